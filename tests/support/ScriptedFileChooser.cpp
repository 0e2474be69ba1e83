/*
 * Answers file requests from a script or, once that is empty, parks their callbacks in a first-in,
 * first-out queue.
 */
#include "tests/support/ScriptedFileChooser.h"

#include "platform/core/MainQueue.h"

void ScriptedFileChooser::choose(const FileChooserRequest& request, FileChooserAnswer answer) {
    requests.append(request);
    if (script_.empty()) {
        pending_.push_back(std::move(answer));
        return;
    }
    const QStringList paths = script_.front();
    script_.pop_front();
    core::MainQueue::async([answer = std::move(answer), paths] { answer(paths); });
}

bool ScriptedFileChooser::answerPending(const QStringList& paths) {
    if (pending_.empty()) return false;
    // The entry leaves the queue before the call, since the answer may itself call choose().
    FileChooserAnswer answer = std::move(pending_.front());
    pending_.pop_front();
    answer(paths);
    return true;
}
