// Shared set-up of the library panel tests: the application fixture (throw-away folders and settings, the
// build's resources and catalogue, fresh singletons, a virtual clock) with a fresh catalogue and thumbnail
// cache per case; a previewer that records the calls; a panel shown at a fixed size; mouse presses on the
// panel's grid; the menu the grid popped up; and a server on 127.0.0.1 that holds the second half of a file
// until told to send it.
#pragma once

#include "app/library/templates/LibraryPreviewer.h"
#include "app/library/templates/ZQLibraryGridPanel.h"
#include "tests/support/AppTestSupport.h"

#include <QStringList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

class ZQMenu;

namespace templatestest {

class RecordingPreviewer : public LibraryPreviewer {
  public:
    void playWithImageName(const QString& name, bool autoPlay) override { add("image", name, autoPlay); }
    void playWithPreViewSource(const QString& path, bool autoPlay) override { add("source", path, autoPlay); }
    void playWithTransitionType(int64_t type, bool autoPlay) override {
        add("transition", QString::number(type), autoPlay);
    }
    void playWithGLFilterType(int64_t type, bool autoPlay) override { add("glfilter", QString::number(type), autoPlay); }

    // "<kind>:<argument>", one per call; a call without autoPlay is marked " (paused)".
    QStringList calls;

  private:
    void add(const char* kind, const QString& argument, bool autoPlay) {
        calls.append(QStringLiteral("%1:%2%3").arg(QLatin1String(kind), argument, autoPlay ? "" : " (paused)"));
    }
};

class PanelFixture : public apptest::AppFixture {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Takes the panel, gives it the recording previewer (else it keeps the engine's player), and shows it at 360 x 480 (three columns).
    template <class Panel>
    Panel* show(Panel* panel, bool recordPreviews = true) {
        panel_.reset(panel);
        if (recordPreviews) panel->setPreviewer(previewer);
        showPanel();
        return panel;
    }
    JXGridViewItem* item(int64_t index) const;
    // The centre of an item's cell in the grid.
    QPointF cellCentre(int64_t index) const;
    void press(int64_t index, Qt::MouseButton button = Qt::LeftButton);
    void doubleClick(int64_t index);
    // The context menu shown by a right press on the item; null when none showed.
    ZQMenu* rightClickMenu(int64_t index);
    // Runs the main loop's pending work.
    static void settle();

    std::shared_ptr<RecordingPreviewer> previewer = std::make_shared<RecordingPreviewer>();
    std::unique_ptr<ZQLibraryGridPanel> panel_;

  private:
    void showPanel();
};

// Serves one file of `body` at any path: the head and the first `firstPart` bytes at once, the rest on
// release() (or at once when released already). Counts the requests.
class HeldFileServer {
  public:
    HeldFileServer(QByteArray body, qsizetype firstPart);
    QString url(const QString& path) const;
    void release();
    int requests() const { return requests_; }

  private:
    QTcpServer server_;
    QByteArray body_;
    qsizetype firstPart_;
    bool released_ = false;
    int requests_ = 0;
    QList<QPointer<QTcpSocket>> waiting_;
};

}  // namespace templatestest
