// Another project replacing the open one while an edit panel (and, for the picture-in-picture clips, the
// picture layers and the text templates, its boxes on the preview) is open, through the real main window's
// File menu: the panel ends as its Cancel would, no box, handle or picture of the old project stays on the
// preview, and the preview's time, slider and play button belong to the new project.
#include "tests/app_editing/EditWindowSupport.h"
#include "tests/support/TestSupport.h"

#include "IntegrationSupport.h"

#include "ZQToolsKit/Tools/StringExtension.h"
#include "app/preview/ZQAVPlayerWrapperView.h"
#include "app/preview/ZQAVPreScrollView.h"
#include "app/preview/ZQAVPreView.h"
#include "app/preview/ZQAVPreViewController.h"
#include "app/preview/ZQBasicDragView.h"
#include "app/project/ZQTrackManager.h"
#include "app/shell/ZQMainMenu.h"
#include "app/shell/ZQMainWindow.h"
#include "app/timeline/ZQTrackView.h"
#include "frameworks/ZQCustomUI/ZQHoverButton.h"
#include "frameworks/ZQCustomUI/ZQHoverButton2.h"
#include "frameworks/ZQCustomUI/ZQSlider.h"
#include "tests/frameworks/WidgetEvents.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/TimeLine/ZQAVBaseStackItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVRichTextItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVTextLayerItem.h"
#include "Veltrane/Play/ZQAVVideoPlayer.h"

#include <QLabel>
#include <QMenu>
#include <QTest>

#include <optional>
#include <utility>

namespace {

using editwindow::EditWindowFixture;
using Item = std::shared_ptr<ZQAVBaseItem>;

// The two colours lie 144 apart in red and 160 in blue, while share() counts a pixel within 40 of
// the colour asked for, so a picture of one project is not counted as the other's even when
// encoding shifts its shade a little.
const QColor kOldProjectColour(0xc0, 0x30, 0x30);
const QColor kNewProjectColour(0x30, 0x50, 0xd0);
constexpr int kProjectColourTolerance = 40;

enum class PanelButton { edit, crop, blur };

// One way for a panel to be open at the moment the project is replaced. Both tests walk the same
// table, and `what` names the failing case in the test's trace.
struct OpenPanelCase {
    const char* what;
    ShellPanels::EditKind kind;
    PanelButton button;
    // The item the panel edits, added to the old project (whose main row already holds a clip).
    std::function<Item(EditWindowFixture&)> add;
    // Then another panel opened on the main clip (with its toolbar button), the first panel's changes left
    // as they are.
    std::optional<std::pair<ShellPanels::EditKind, PanelButton>> then = {};
};

// Each case runs in a fixed order: openOldProject() builds the old edit and records its frames,
// the File menu replaces the project, and expectEditEnded() compares what is left with that
// record. The checks on the new project's picture come after that.
class ProjectChangeWindowTest : public EditWindowFixture {
  protected:
    // A clip of one flat colour, generated by FFmpeg's test source. QColor::name() answers
    // "#c03030", which becomes "0xc03030", so the old clip's source reads
    // "color=c=0xc03030:size=160x90:rate=30:duration=3". The 160x90 size is 16:9, the shape
    // chooseNewProject() picks, so the clip can fill the picture and its share can come close to
    // 1.
    QString colourClip(const QString& name, const QColor& colour, double seconds) {
        const QString source = QStringLiteral("color=c=%1:size=160x90:rate=30:duration=%2")
                                   .arg(colour.name().replace(QLatin1Char('#'), QStringLiteral("0x")))
                                   .arg(seconds);
        return makeMedia(name, {"-f", "lavfi", "-i", source, "-c:v", "libx264", "-preset", "veryfast",
                                "-pix_fmt", "yuv420p"});
    }

    // The table of panels. The functions that add items capture the clip and picture paths by
    // value, because they run after this method has returned and its local `picture` is gone.
    static QList<OpenPanelCase> panelCases(const QString& mainClip) {
        const QString picture = testsupport::fixture(QStringLiteral("picture.png"));
        return {
            {"the video panel on a main clip", ShellPanels::kVideo, PanelButton::edit,
             [mainClip](EditWindowFixture& t) { return t.addMedia(ZQTrackTypeVideo, mainClip); }},
            {"the video panel on a picture-in-picture clip", ShellPanels::kVideo, PanelButton::edit,
             [mainClip](EditWindowFixture& t) { return t.addMedia(ZQTrackTypePictureInPicture, mainClip); }},
            {"the picture panel on a main picture", ShellPanels::kImage, PanelButton::edit,
             [picture](EditWindowFixture& t) { return t.addMedia(ZQTrackTypeVideo, picture); }},
            {"the picture panel on a picture layer", ShellPanels::kImage, PanelButton::edit,
             [picture](EditWindowFixture& t) { return t.addMedia(ZQTrackTypePictureInPicture, picture); }},
            {"the audio panel", ShellPanels::kAudio, PanelButton::edit,
             [](EditWindowFixture& t) {
                 return t.addMedia(ZQTrackTypeAudio, testsupport::fixture(QStringLiteral("audio.wav")));
             }},
            {"the text panel", ShellPanels::kWord, PanelButton::edit,
             [](EditWindowFixture& t) { return t.addTemplate(ZQTrackTypeText, 0); }},
            {"the text panel, then the video panel on the main clip", ShellPanels::kWord, PanelButton::edit,
             [](EditWindowFixture& t) { return t.addTemplate(ZQTrackTypeText, 0); },
             std::pair(ShellPanels::kVideo, PanelButton::edit)},
            {"the text panel, then the crop panel on the main clip", ShellPanels::kWord, PanelButton::edit,
             [](EditWindowFixture& t) { return t.addTemplate(ZQTrackTypeText, 0); },
             std::pair(ShellPanels::kCut, PanelButton::crop)},
            {"the crop panel", ShellPanels::kCut, PanelButton::crop,
             [mainClip](EditWindowFixture& t) { return t.addMedia(ZQTrackTypeVideo, mainClip); }},
            {"the blur panel", ShellPanels::kGauss, PanelButton::blur,
             [mainClip](EditWindowFixture& t) { return t.addMedia(ZQTrackTypeVideo, mainClip); }},
        };
    }

    QWidget* toolbarButton(PanelButton button) const {
        switch (button) {
            case PanelButton::crop:
                return timeline()->trackCutBtn();
            case PanelButton::blur:
                return timeline()->trackGaussEditBtn();
            case PanelButton::edit:
                break;
        }
        // `edit` leaves the switch instead of returning in it, so the function ends in a return
        // whatever the value.
        return timeline()->trackEditBtn();
    }

    // A click on `action` in the open `menu`, as the pointer makes it.
    void clickMenuItem(QMenu* menu, QAction* action) {
        // A menu opens some time after the click that asks for it, so its visibility is awaited
        // before any position in it is used. A failed ASSERT leaves just this helper, which is why
        // the callers wrap it in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(waitFor([&] { return menu->isVisible(); }, 5)) << "the menu opens";
        const QPoint at = menu->actionGeometry(action).center();
        QTest::mouseMove(menu, at);
        QTest::mouseClick(menu, Qt::LeftButton, {}, at);
    }
    // Clicks the File title on the menu bar. It does not wait for the menu: the clickMenuItem()
    // call that follows does.
    void openFileMenu() {
        ZQMainMenu* bar = window()->mainMenu();
        clickAt(bar, bar->actionGeometry(bar->fileItem()->menuAction()).center());
    }
    // File → New → 16:9.
    void chooseNewProject() {
        ZQMainMenu* bar = window()->mainMenu();
        openFileMenu();
        // The first click opens the submenu and the second picks the ratio in it, so the two must
        // stay in this order.
        ASSERT_NO_FATAL_FAILURE(clickMenuItem(bar->fileItem(), bar->fileNewItem()->menuAction()));
        ASSERT_NO_FATAL_FAILURE(
            clickMenuItem(bar->fileNewItem(), bar->actionNamed("actionForNewWork169Ratio")));
        drain();
    }
    // File → Open…, the file chooser answering `file`.
    void chooseOpenProject(const QString& file) {
        ZQMainMenu* bar = window()->mainMenu();
        // The answer is set before the menu is touched, because the chooser asks for it as soon as
        // the Open item is clicked.
        chooser().scriptAnswer({file});
        openFileMenu();
        ASSERT_NO_FATAL_FAILURE(clickMenuItem(bar->fileItem(), bar->openFileItem()));
        drain();
    }

    // The first movable box on the preview dragged by its margin.
    void dragFirstBox() {
        ZQAVPreScrollView* surface = preview()->preScrollView();
        ZQBasicDragView* box = nullptr;
        // The loop runs over all the boxes but keeps the first that can be dragged; once `box` is
        // set, later ones leave it alone.
        for (ZQBasicDragView* view : preview()->playBgView()->dragViews())
            if (!view->nonCanDrag()) box = box ? box : view;
        ASSERT_TRUE(box) << "a movable box";
        // The grip is 2 points along the box's own x axis and level with its middle.
        const QPointF margin(2, box->boundingRect().center().y());
        // The point goes from box to scene to viewport coordinates, since the mouse events below
        // are sent to the viewport.
        const QPointF from = surface->mapFromScene(box->mapToScene(margin));
        events::press(surface->viewport(), from);
        events::drag(surface->viewport(), from + QPointF(10, 6));
        events::drag(surface->viewport(), from + QPointF(30, 20));
        // The release is at the last drag point, so it adds no movement: the whole drag is 30
        // right and 20 down in the viewport.
        events::release(surface->viewport(), from + QPointF(30, 20));
        drain();
    }

    // The frames of the item's boxes (its own, or its texts' and picture's for a template).
    static QList<QRectF> boxFrames(const Item& item) {
        // The frames are compared as whole lists, so their order must stay fixed: the texts first,
        // then the picture. An item that is neither a template nor a stack item gives an empty
        // list, which compares equal before and after.
        QList<QRectF> frames;
        if (auto title = std::dynamic_pointer_cast<ZQAVRichTextItem>(item)) {
            for (const auto& text : title->textArray()) frames << text->frame();
            if (auto photo = title->photoLayer()) frames << photo->frame();
        } else if (auto stack = std::dynamic_pointer_cast<ZQAVBaseStackItem>(item)) {
            frames << stack->frame();
        }
        return frames;
    }

    // What the preview's picture area shows.
    QImage shown() {
        ZQAVPreScrollView* surface = preview()->preScrollView();
        const QRectF r = surface->renderRectInViewport();
        // The viewport is grabbed as the user sees it, with whatever boxes and handles are drawn
        // over the film, then cut to the film's rectangle. That is how a leftover of the old
        // project would show up in the colour shares.
        return surface->viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32).copy(r.toRect());
    }
    static double share(const QImage& picture, const QColor& colour) {
        // A null picture counts as 0 instead of dividing zero by zero. It would satisfy a check
        // that no old colour is there, so the tests first require a high share of the expected
        // colour.
        if (picture.isNull()) return 0;
        return double(e2e::countNear(picture, colour, kProjectColourTolerance)) /
               (double(picture.width()) * picture.height());
    }
    // The name of the icon on the play button: the tests expect "playPlay" while stopped and
    // "playPause" while playing. It is a std::string so that a failed comparison prints as
    // readable text.
    std::string playImage() const {
        return preview()->playBtn()->property("playImage").toString().toStdString();
    }
    std::string timeText() const { return preview()->timeField()->text().toStdString(); }

    // The old project: a main clip, the case's item, the playhead inside, the panel open (and its boxes
    // moved, where it has any). Answers the item, or null after a failure.
    Item openOldProject(const OpenPanelCase& c, const QString& mainClip, QList<QRectF>* framesBefore) {
        // This helper returns a value, so it cannot use ASSERT macros, which need a void function.
        // It uses EXPECT and returns null by hand, and the caller asserts on the item.
        EXPECT_TRUE(addMedia(ZQTrackTypeVideo, mainClip));
        const Item item = c.add(*this);
        if (!item) return nullptr;
        QWidget* panel = openPanel(item, toolbarButton(c.button), c.kind);
        EXPECT_TRUE(panel);
        if (!panel) return nullptr;
        *framesBefore = boxFrames(item);
        // The frames were recorded with the panel open but nothing moved yet, so they are what a
        // cancelled edit must return to. Panels that put no box on the preview skip the drag.
        if (!preview()->playBgView()->dragViews().isEmpty()) {
            dragFirstBox();
            // If the drag moved nothing, the later comparison with the recorded frames would pass
            // without proving that anything was put back.
            EXPECT_NE(boxFrames(item), *framesBefore) << "the drag moves a box";
        }
        if (c.then) {
            const auto& mainRow = manager().tracklists().first()->trackItems();
            // The main clip was added first, so it is the first item of the main row. The
            // emptiness test comes before first(), which must not be called on an empty list.
            EXPECT_TRUE(!mainRow.isEmpty() &&
                        openPanel(mainRow.first(), toolbarButton(c.then->second), c.then->first));
            *framesBefore = boxFrames(item);  // another panel keeps what the first one changed
            EXPECT_TRUE(preview()->playBgView()->dragViews().isEmpty()) << "the boxes go with their panel";
        }
        // The old project's position on the label.
        ZQAVBuilder::sharedInstance().player()->nextStep();
        ZQAVBuilder::sharedInstance().player()->nextStep();
        // The label has to leave its initial text here, or the later check that it shows that text
        // again for an empty project could not fail.
        EXPECT_TRUE(waitFor([&] { return timeText() != ZQAVPreViewState::kInitialTime.toStdString(); }, 5))
            << "the label shows the old project";
        // It also makes the change flag start from false, so that the later projectChange() checks
        // are not answered by the edits made above.
        manager().setProjectChange(false);  // no save prompt in between
        return item;
    }

    // Nothing of the old edit is left: no panel, no box, no clip edit mode; the old item as before.
    void expectEditEnded(const Item& item, const QList<QRectF>& framesBefore) {
        // Every kind of panel is checked, not just the one the case opened. A panel that does not
        // exist counts as gone, as does one that is hidden.
        for (int kind = 0; kind < ShellPanels::kEditKindCount; ++kind) {
            QWidget* open = panel(ShellPanels::EditKind(kind));
            EXPECT_TRUE(!open || !open->isVisible()) << "panel " << kind << " has gone";
        }
        EXPECT_TRUE(preview()->playBgView()->dragViews().isEmpty()) << "no box is left on the preview";
        // The scene is searched as well as the list of boxes, because a box dropped from the list
        // could still be in the scene and be drawn.
        int boxes = 0;
        for (QGraphicsItem* shownItem : preview()->preScrollView()->scene()->items())
            if (dynamic_cast<ZQBasicDragView*>(shownItem)) ++boxes;
        EXPECT_EQ(boxes, 0) << "no box is left in the preview's scene";
        EXPECT_EQ(ZQAVBuilder::sharedInstance().player()->editItem(), nullptr) << "no clip edit mode";
        // `item` is a shared pointer, so the old item can still be read after its project has been
        // replaced. Where a second panel was opened, the recorded frames include the first panel's
        // drag, and that drag must survive.
        EXPECT_EQ(boxFrames(item), framesBefore) << "the moved boxes went back, as Cancel puts them";
    }
};

TEST_F(ProjectChangeWindowTest, FileNewEndsEveryPanelAndShowsTheEmptyProject) {
    const QString oldClip = colourClip(QStringLiteral("old.mp4"), kOldProjectColour, 3);
    const QString newClip = colourClip(QStringLiteral("new.mp4"), kNewProjectColour, 2);
    // All cases run in one window, one after another, so each must leave an empty, unchanged
    // project for the next.
    for (const OpenPanelCase& c : panelCases(oldClip)) {
        SCOPED_TRACE(c.what);
        QList<QRectF> framesBefore;
        const Item item = openOldProject(c, oldClip, &framesBefore);
        ASSERT_TRUE(item);

        ASSERT_NO_FATAL_FAILURE(chooseNewProject());
        settle();
        // Without a track the loop below would check nothing and still pass.
        ASSERT_TRUE(manager().tracklists().size() > 0);
        for (const auto& track : manager().tracklists())
            ASSERT_TRUE(track->trackItems().isEmpty()) << "a new project";
        expectEditEnded(item, framesBefore);
        EXPECT_FALSE(manager().projectChange()) << "ending the old edit changes nothing of the new project";
        EXPECT_EQ(timeText(), ZQAVPreViewState::kInitialTime.toStdString())
            << "the label shows the empty project";
        EXPECT_DOUBLE_EQ(preview()->progressSlider()->doubleValue(), 0);
        EXPECT_DOUBLE_EQ(preview()->progressSlider()->minValue(), 0);
        EXPECT_DOUBLE_EQ(preview()->progressSlider()->maxValue(), 100);
        EXPECT_EQ(playImage(), "playPlay");
        EXPECT_GT(share(shown(), Qt::black), 0.99) << "the empty project's picture is black";

        // Play on the empty project: nothing runs, so the button stays as it is.
        clickOn(preview()->playBtn());
        drain();
        // Time is allowed to pass so that playback wrongly started by the click would have a
        // chance to show on the button and in the state.
        advance(0.5);
        EXPECT_EQ(playImage(), "playPlay") << "nothing to play";
        EXPECT_FALSE(preview()->controller().state().isPlaying);

        // The new project's first clip shows alone: nothing of the old project is drawn over it.
        ASSERT_TRUE(addMedia(ZQTrackTypeVideo, newClip));
        ASSERT_FALSE(frameAt(0.5).isNull());
        drain();
        const QImage picture = shown();
        // Up to 3% of the picture may differ from the clip's colour, but the next check allows not
        // a single pixel near the old project's colour.
        EXPECT_GT(share(picture, kNewProjectColour), 0.97) << "only the new clip shows";
        EXPECT_EQ(share(picture, kOldProjectColour), 0);
        // Just the end of the label, the film's length, is compared; the position before it is
        // left open after the frame at 0.5 s was asked for.
        EXPECT_TRUE(QString::fromStdString(timeText())
                        .endsWith(kit::StringExtension::convertDoubleToFrameString(filmSeconds())))
            << timeText();
        // EXPECT failures let the case run to its end, so the picture is saved here and the test
        // stops. The kind in the file name repeats between cases, but at most one file is written
        // per run.
        if (HasFailure()) {
            shown().save(path(QStringLiteral("failed_new_%1.png").arg(int(c.kind))));
            return;
        }
        // Adding the clip edited the project, so the flag is cleared again to keep a save prompt
        // from interrupting the File menu.
        manager().setProjectChange(false);
        ASSERT_NO_FATAL_FAILURE(chooseNewProject());
        settle();
    }
}

TEST_F(ProjectChangeWindowTest, FileOpenEndsEveryPanelAndShowsTheOpenedProject) {
    const QString oldClip = colourClip(QStringLiteral("old.mp4"), kOldProjectColour, 3);
    // The project opened: one clip of 2 s in another colour.
    ASSERT_TRUE(addMedia(ZQTrackTypeVideo, colourClip(QStringLiteral("new.mp4"), kNewProjectColour, 2)));
    const QString other = path(QStringLiteral("Other.ve"));
    // The save answers null on success. The file is written once and reopened by every case below.
    ASSERT_TRUE(manager().saveCurrentVallueWithFilePath(other).isNull());
    manager().setProjectChange(false);
    ASSERT_NO_FATAL_FAILURE(chooseNewProject());
    settle();

    for (const OpenPanelCase& c : panelCases(oldClip)) {
        SCOPED_TRACE(c.what);
        QList<QRectF> framesBefore;
        const Item item = openOldProject(c, oldClip, &framesBefore);
        ASSERT_TRUE(item);

        ASSERT_NO_FATAL_FAILURE(chooseOpenProject(other));
        settle();
        // Checked first, because everything after it would otherwise be measured on some other
        // project.
        ASSERT_EQ(manager().currentFileName(), other) << "the menu opened the project";
        expectEditEnded(item, framesBefore);
        EXPECT_FALSE(manager().projectChange())
            << "ending the old edit changes nothing of the opened project";
        // The film's length is awaited before the label is compared with it. The opened clip lasts
        // 2 s, so 1.5 is passed once it is loaded, while an empty film stays below.
        EXPECT_TRUE(waitFor([&] { return filmSeconds() > 1.5; }, 10))
            << "the player plays the opened project";
        EXPECT_EQ(
            timeText(),
            "00:00:00.00 / " + kit::StringExtension::convertDoubleToFrameString(filmSeconds()).toStdString())
            << "the label shows the opened project";
        EXPECT_DOUBLE_EQ(preview()->progressSlider()->doubleValue(), 0);
        EXPECT_DOUBLE_EQ(preview()->progressSlider()->minValue(), 0);
        EXPECT_DOUBLE_EQ(preview()->progressSlider()->maxValue(), 100);
        EXPECT_EQ(playImage(), "playPlay");
        ASSERT_FALSE(frameAt(0.5).isNull());
        drain();
        const QImage picture = shown();
        EXPECT_GT(share(picture, kNewProjectColour), 0.97) << "only the opened project's clip shows";
        EXPECT_EQ(share(picture, kOldProjectColour), 0);

        // Play runs the opened project: the label moves on, and the button pauses again.
        const std::string before = timeText();
        // `before` was read after the seek to 0.5 s, so a change of the label from here on comes
        // from playing.
        clickOn(preview()->playBtn());
        EXPECT_EQ(playImage(), "playPause");
        EXPECT_TRUE(waitFor([&] { return timeText() != before; }, 5)) << "the time moves while playing";
        // The second click also stops playback, so the next case does not start with a running
        // player.
        clickOn(preview()->playBtn());
        EXPECT_EQ(playImage(), "playPlay");
        if (HasFailure()) {
            shown().save(path(QStringLiteral("failed_open_%1.png").arg(int(c.kind))));
            return;
        }
        manager().setProjectChange(false);
        ASSERT_NO_FATAL_FAILURE(chooseNewProject());
        settle();
    }
}

}  // namespace
