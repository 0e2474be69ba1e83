// A split from the timeline's toolbar while the crop or blur panel holds the clip, through the real main
// window. The panels show the clip unturned (the blur panel also uncropped); the user turns the clip in the
// video panel (OK), confirms a crop or a blur area, opens the panel, changes something there, drags the ruler
// into the clip and splits. The panel ends as its Cancel does, and both parts are the clip as last confirmed:
// turn, crop and blur areas, in the player's frame and in an exported film.
#include "tests/app_editing/EditWindowSupport.h"
#include "tests/support/TestSupport.h"

#include "IntegrationSupport.h"

#include "app/editing/ClipPictureArea.h"
#include "app/editing/ZQCutEditView.h"
#include "app/editing/ZQGaussEditView.h"
#include "app/project/ZQTrackManager.h"
#include "app/shell/ZQMainWindow.h"
#include "app/timeline/TimelineGeometry.h"
#include "app/timeline/ZQTimeLineView.h"
#include "app/timeline/ZQTimeShaftView.h"
#include "app/timeline/ZQTrackView.h"
#include "frameworks/ZQCustomUI/ZQHoverButton2.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/TimeLine/ZQAVMainItem.h"
#include "Veltrane/Play/ZQAVVideoPlayer.h"

#include <QCoreApplication>
#include <QFile>
#include <QTest>

#include <cmath>

namespace {

using editwindow::TwoClipsFixture;
using Item = std::shared_ptr<ZQAVBaseItem>;

// The mean difference of two pictures (the second scaled to the first), over every other pixel: the
// largest of the three channel differences, 0 to 255.
double difference(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.scaled(a.size()).convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    int count = 0;
    for (int row = 0; row < x.height(); row += 2) {
        for (int col = 0; col < x.width(); col += 2) {
            const QColor p = x.pixelColor(col, row), q = y.pixelColor(col, row);
            sum += std::max({std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                             std::abs(p.blue() - q.blue())});
            ++count;
        }
    }
    return count ? sum / count : 255;
}

class SplitUnderPanelWindowTest : public TwoClipsFixture {
  protected:
    // The times probed: in the first part and in the second, on either side of the cut.
    static constexpr double kFirst = 0.4, kCut = 0.8, kSecond = 1.6;

    QWidget* cropButton() const { return timeline()->trackCutBtn(); }
    QWidget* blurButton() const { return timeline()->trackGaussEditBtn(); }
    static Item engineEditItem() { return ZQAVBuilder::sharedInstance().player()->editItem(); }

    // The clip turned a quarter with the video panel's rotate button, kept with OK.
    void turnInVideoPanel(const Item& clip) {
        QWidget* panel = openEditPanel(clip, ShellPanels::kVideo);
        ASSERT_TRUE(panel);
        clickOn(child<QWidget>(panel, "rotateRightBtn"));
        clickOn(child<QWidget>(panel, "sureBtn"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        settle();
    }
    // The clip of the main track that starts at `seconds`.
    Item mainClipAt(double seconds) const {
        for (const auto& track : manager().tracklists()) {
            if (track->trackType() != ZQTrackTypeVideo) continue;
            for (const auto& item : track->trackItems())
                if (std::abs(item->startTime().seconds() - seconds) < 0.02) return item;
        }
        return nullptr;
    }
};

struct SplitCase {
    const char* what;
    ShellPanels::EditKind panel;
};

TEST_F(SplitUnderPanelWindowTest, ASplitUnderTheCropOrBlurPanelKeepsBothPartsAsConfirmed) {
    for (const SplitCase& c :
         {SplitCase{"crop panel", ShellPanels::kCut}, SplitCase{"blur panel", ShellPanels::kGauss}}) {
        SCOPED_TRACE(c.what);
        const bool crop = c.panel == ShellPanels::kCut;
        const QImage unturnedFirst = frameAt(kFirst), unturnedSecond = frameAt(kSecond);
        ASSERT_FALSE(unturnedFirst.isNull() || unturnedSecond.isNull());

        // What the user confirms: a quarter turn; for the blur panel also a crop (the crop panel's OK) and a
        // blurred area (the blur panel's OK).
        ASSERT_NO_FATAL_FAILURE(turnInVideoPanel(a));
        ASSERT_NE(a->radians(), a->defaultRadians());
        if (!crop) {
            auto* cropPanel = qobject_cast<ZQCutEditView*>(openPanel(a, cropButton(), ShellPanels::kCut));
            ASSERT_TRUE(cropPanel);
            ASSERT_NO_FATAL_FAILURE(dragCropCorner(cropPanel));
            clickOn(child<QWidget>(cropPanel, "sureBtn"));
            QWidget* blurPanel = openPanel(a, blurButton(), ShellPanels::kGauss);
            ASSERT_TRUE(blurPanel);
            ASSERT_TRUE(waitFor(
                [&] { return qobject_cast<ZQGaussEditView*>(blurPanel)->cutBgView()->hasPicture(); }, 10));
            clickOn(child<QWidget>(blurPanel, "addItemBtn"));
            clickOn(child<QWidget>(blurPanel, "sureBtn"));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            settle();
            ASSERT_FALSE(a->cropFrame().isEmpty());
            ASSERT_EQ(a->gaussAreas().size(), 1);
        }
        const double turn = a->radians();
        const QRectF confirmedCrop = a->cropFrame();
        const QList<QRectF> confirmedAreas = a->gaussAreas();
        const QImage first = frameAt(kFirst), second = frameAt(kSecond);
        ASSERT_FALSE(first.isNull() || second.isNull());
        ASSERT_GT(difference(first, unturnedFirst), 20) << "the turn shows in the player's frame";

        // The panel opens (the playhead goes to the clip's start), the user changes something there, drags
        // the ruler into the clip and splits with the toolbar.
        QWidget* open = openPanel(a, crop ? cropButton() : blurButton(), c.panel);
        ASSERT_TRUE(open);
        EXPECT_DOUBLE_EQ(a->radians(), a->defaultRadians()) << "shown unturned while the panel is open";
        if (crop) {
            ASSERT_NO_FATAL_FAILURE(dragCropCorner(qobject_cast<ZQCutEditView*>(open)));
            ASSERT_NE(a->cropFrame(), confirmedCrop) << "the drag crops anew";
        } else {
            EXPECT_TRUE(a->cropFrame().isEmpty()) << "shown uncropped while the blur panel is open";
            ASSERT_TRUE(
                waitFor([&] { return qobject_cast<ZQGaussEditView*>(open)->cutBgView()->hasPicture(); }, 10));
            clickOn(child<QWidget>(open, "addItemBtn"));
            ASSERT_EQ(a->gaussAreas().size(), 2) << "a second area, not confirmed";
        }
        ASSERT_NO_FATAL_FAILURE(dragRulerTo(kCut));
        const double cut = playhead();
        ASSERT_TRUE(timeline()->trackTrimBtn()->isEnabled()) << "the toolbar stays usable";
        clickOn(timeline()->trackTrimBtn());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        settle();

        // The panel has ended as Cancel ends it, and the clip is in two parts cut at the playhead.
        EXPECT_FALSE(window()->editPanel(c.panel) && window()->editPanel(c.panel)->isVisible())
            << "the panel is gone";
        EXPECT_EQ(engineEditItem(), nullptr) << "the panel's engine edit has ended";
        const Item secondPart = mainClipAt(a->startTime().seconds() + a->timeRange().duration.seconds());
        ASSERT_TRUE(secondPart && secondPart != Item(a) && secondPart != Item(b)) << "the clip was split";
        EXPECT_NEAR(a->timeRange().duration.seconds(), cut, 0.02) << "the first part ends at the playhead";
        const auto later = std::dynamic_pointer_cast<ZQAVMainItem>(secondPart);
        ASSERT_TRUE(later);
        for (const auto& [name, part] : {std::pair{"first part", a}, std::pair{"second part", later}}) {
            SCOPED_TRACE(name);
            EXPECT_DOUBLE_EQ(part->radians(), turn) << "keeps the turn";
            EXPECT_EQ(part->cropFrame(), confirmedCrop) << "keeps the confirmed crop, not the panel's";
            EXPECT_EQ(part->gaussAreas(), confirmedAreas) << "keeps the confirmed blur areas";
        }
        {
            SCOPED_TRACE("the player's frame");
            const QImage shownFirst = frameAt(kFirst), shownSecond = frameAt(kSecond);
            ASSERT_FALSE(shownFirst.isNull() || shownSecond.isNull());
            EXPECT_LT(difference(shownFirst, first), 6) << "the first part shows as confirmed";
            EXPECT_LT(difference(shownSecond, second), 6) << "the second part shows as confirmed";
        }
        {
            SCOPED_TRACE("the exported film");
            const QString film = exportFilm(QStringLiteral("split.mp4"));
            ASSERT_FALSE(film.isEmpty());
            for (const auto& [t, confirmed, unturned] :
                 {std::tuple{kFirst, first, unturnedFirst}, std::tuple{kSecond, second, unturnedSecond}}) {
                SCOPED_TRACE(t);
                const QImage exported = e2e::fileFrameAt(film, media::Time::makeWithSeconds(t, 600));
                ASSERT_FALSE(exported.isNull());
                const QImage shown = exported.convertToFormat(QImage::Format_ARGB32);
                EXPECT_LT(difference(shown, confirmed.scaled(shown.size())),
                          difference(shown, unturned.scaled(shown.size())) / 2)
                    << "turned as confirmed";
                EXPECT_LT(difference(shown, confirmed.scaled(shown.size())), 15);
            }
            QFile::remove(film);
        }

        // The next case starts from a fresh project with the two clips.
        ASSERT_NO_FATAL_FAILURE(startAgainWithTwoClips());
    }
}

}  // namespace
