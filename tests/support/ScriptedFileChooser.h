// A file chooser for tests: it records every request and answers from a script, as the real chooser does:
// later, on the main loop (never inside choose()). A request with no scripted answer waits until the test
// answers it with answerPending(). An empty answer is a cancelled chooser.
#pragma once

#include "app/services/FileChooserService.h"

#include <QList>
#include <QStringList>

#include <deque>

class ScriptedFileChooser : public FileChooserService {
  public:
    void choose(const FileChooserRequest& request, FileChooserAnswer answer) override;

    // The answer of the next request (an empty list: the user cancels).
    void scriptAnswer(const QStringList& paths) { script_.push_back(paths); }
    void scriptCancel() { script_.push_back({}); }
    // Answers the oldest waiting request now; false when none waits.
    bool answerPending(const QStringList& paths);
    int pendingCount() const { return int(pending_.size()); }

    // Every request so far, in order.
    QList<FileChooserRequest> requests;

  private:
    std::deque<QStringList> script_;
    std::deque<FileChooserAnswer> pending_;
};
