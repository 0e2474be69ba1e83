// The fixture of the timeline view cases run with the real builder: the new project's tracks (main,
// picture in picture, text, audio) in a shown 1000 × 400 timeline view, the view's own set-up zoom step run;
// afterwards the view goes and everything it released is deleted. Also the project, its tracks and the
// missing-file dialogs on screen.
#pragma once

#include "TimelineTestSupport.h"

#include "app/dialogs/ZQDeleteFileWindow.h"
#include "app/project/ZQTrackManager.h"
#include "app/timeline/ZQTrackView.h"

#include <QApplication>

#include <memory>

namespace timelinetest {

class TrackViewFixture : public TimelineFixture {
  protected:
    void SetUp() override {
        TimelineFixture::SetUp();
        project().reloadData();
        view = std::make_unique<ZQTrackView>();
        view->resize(1000, 400);
        view->show();
        drain();
        advance(0.3);  // the set-up's zoom step
    }
    void TearDown() override {
        view.reset();
        drainAndDelete();
        TimelineFixture::TearDown();
    }
    // The time scale 1.0: 12 points a second.
    void setUnitZoom() {
        view->setTimeScale(1.0);
        drain();
    }

    static ZQTrackManager& project() { return ZQTrackManager::trackManager(); }
    static ZQTrackManager::TrackList& tracks() { return project().tracklists(); }
    static QList<ZQDeleteFileWindow*> missingFileDialogs() { return timelinetest::missingFileDialogs(); }

    std::unique_ptr<ZQTrackView> view;
};

}  // namespace timelinetest
