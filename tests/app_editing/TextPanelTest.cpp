// The text panel on a real template: what it shows, the style actions on the active text layer (and none
// while the picture is active), the motion of the active layer, the colour list, the font and colour
// panels with their closing watchers, Cancel's restore and OK's playhead.
#include "EditingTestSupport.h"

#include "app/controls/ZQComboBox.h"
#include "app/controls/ZQMenuTableView.h"
#include "app/editing/FloatingPanelCloser.h"
#include "app/editing/ZQMotionCollectionViewItem.h"
#include "app/editing/ZQMotionEditView.h"
#include "app/editing/ZQNotMouseEventView.h"
#include "app/editing/ZQWordEditView.h"
#include "app/library/ZQPlistHelper.h"
#include "app/project/ZQNotificationNames.h"
#include "frameworks/ZQCommonUtils/ZQColorView.h"
#include "frameworks/ZQCustomUI/ZQHoverButton2.h"
#include "tests/frameworks/WidgetEvents.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/TimeLine/ZQAVRichTextItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoItem.h"
#include "Veltrane/Play/ZQAVVideoPlayer.h"

#include <QColorDialog>
#include <QFontDialog>

using namespace editingtest;

namespace {

// The tests open a panel on a template with two text layers and a picture layer, then act on it
// through its buttons, its public actions or posted notifications. One layer is active at a time:
// the first text on opening, afterwards whichever layer activate names. Edits go to that layer,
// and the tests read the result from the layer, from the panel's controls and from the recorded
// notifications. A recorder is created only after the setup whose posts must not count.
class TextPanelTest : public EditingFixture {};

// Switches the active layer by notification, without touching the panel, so the panel must already
// be open to follow it.
void activate(const std::shared_ptr<ZQAVBaseItem>& layer) {
    core::NotificationCenter::defaultCenter().post(AppNotification::NotificationEidtText,
                                                   ZQBasicEditView::itemObject(layer));
}

bool selected(const QWidget* panel, const char* name) {
    return outlet<ZQHoverButton2>(panel, name)->selected();
}

TEST_F(TextPanelTest, OpeningShowsTheFirstTextLayersStyle) {
    auto title = makeTemplate();
    auto first = title->textArray()[0];
    // The style is set before the panel opens, because the test is about what the panel reads from
    // the layer at that moment.
    first->setIsBoldFont(true);
    first->setHaveUnderLine(true);
    first->setColor(Qt::yellow);
    first->setFontSize(17.6);
    auto panel = openPanel<ZQWordEditView>(title);
    EXPECT_TRUE(selected(panel.get(), "boldBtn"));
    EXPECT_FALSE(selected(panel.get(), "italicBtn"));
    EXPECT_TRUE(selected(panel.get(), "underlineBtn"));
    EXPECT_EQ(outlet<ZQColorView>(panel.get(), "subColorView")->color(), QColor(Qt::yellow));
    // The size label drops the fraction instead of rounding: 17.6 shows as 17.
    EXPECT_EQ(outlet<ZQComboBox>(panel.get(), "sizeBtn")->title(), "17");
    EXPECT_EQ(outlet<ZQComboBox>(panel.get(), "fontsBtn")->title(), first->fontName());
    EXPECT_FALSE(panel->imageEditBgView()->isVisible());
    EXPECT_EQ(panel->subEditItem(), first);
    EXPECT_EQ(outlet<ZQComboBox>(panel.get(), "sizeBtn")->textList(), ZQWordEditView::fontSizes());
    EXPECT_EQ(ZQWordEditView::fontSizes().size(), 25);
    // The index counts from zero, so 62 is the sixteenth of the 25 sizes.
    EXPECT_EQ(ZQWordEditView::fontSizes()[15], "62");
}

TEST_F(TextPanelTest, StyleActionsGoToTheActiveTextLayer) {
    auto title = makeTemplate();
    auto first = title->textArray()[0], second = title->textArray()[1];
    auto panel = openPanel<ZQWordEditView>(title);
    // Recording starts after the opening, so the count at the end covers the user's actions alone.
    apptest::NotificationRecorder posts({AppNotification::NotificationEidtTextChange});
    click(outlet<QWidget>(panel.get(), "boldBtn"));
    EXPECT_TRUE(first->isBoldFont());
    EXPECT_TRUE(selected(panel.get(), "boldBtn"));

    // Another layer: the controls show its own style; the next toggle flips that layer's state.
    activate(second);
    EXPECT_EQ(panel->subEditItem(), second);
    EXPECT_FALSE(selected(panel.get(), "boldBtn"));
    // The first layer is bold and the second is not. A toggle that went by the previous layer's
    // state would switch bold off here instead of on.
    click(outlet<QWidget>(panel.get(), "boldBtn"));
    EXPECT_TRUE(second->isBoldFont());
    EXPECT_TRUE(selected(panel.get(), "boldBtn"));
    panel->actionForFountItalics();
    panel->actionForFountUnderline();
    EXPECT_TRUE(second->isItalicFont());
    EXPECT_TRUE(second->haveUnderLine());
    panel->sizeSelected(QStringLiteral("62"));
    EXPECT_EQ(second->fontSize(), 62.0);
    panel->colorSelected(Qt::red);
    EXPECT_EQ(second->color(), QColor(Qt::red));
    EXPECT_EQ(outlet<ZQColorView>(panel.get(), "subColorView")->color(), QColor(Qt::red));
    // The first layer got only its bold click; italics, chosen while the second was active, must
    // not leak back to it.
    EXPECT_FALSE(first->isItalicFont());
    // One post for each change: bold on the first layer, then bold, italic, underline, size and
    // colour on the second. Switching layers posts under another name and is not recorded.
    EXPECT_EQ(posts.count(AppNotification::NotificationEidtTextChange), 6);
}

TEST_F(TextPanelTest, WhileThePictureIsActiveTheTextControlsAreDisabledAndDoNothing) {
    auto title = makeTemplate();
    auto picture = title->photoLayer();
    ASSERT_TRUE(picture);
    auto panel = openPanel<ZQWordEditView>(title);
    activate(picture);
    EXPECT_TRUE(panel->imageEditBgView()->isVisible());
    for (const char* name : {"fontsBtn", "sizeBtn", "sizeMoreBtn", "boldBtn", "italicBtn", "underlineBtn",
                             "colorBtn", "colorMoreBtn"})
        EXPECT_FALSE(outlet<QWidget>(panel.get(), name)->isEnabled()) << name;
    apptest::NotificationRecorder posts({AppNotification::NotificationEidtTextChange});
    // The actions are called directly because a disabled button would swallow the click. Each
    // action must itself hold back when no text layer is active.
    panel->actionFountBold();
    panel->sizeSelected(QStringLiteral("40"));
    panel->fontSelected(QStringLiteral("Sans"));
    panel->colorSelected(Qt::red);
    panel->fontSelect(QFont(QStringLiteral("Sans"), 20));
    panel->colorSelect(Qt::blue);
    panel->actionForColor();
    panel->actionForSizemore();
    panel->acrtionForColorMore();
    EXPECT_TRUE(posts.names().isEmpty());
    // Null pointers show that the list and both floating panels were not even created, which is
    // stronger than finding them hidden.
    EXPECT_EQ(panel->colorListView(), nullptr);
    EXPECT_EQ(panel->fontPanel(), nullptr);
    EXPECT_EQ(panel->colorPanel(), nullptr);

    // Going back to a text layer must undo the disabling, otherwise the controls would stay dead
    // for the rest of the edit.
    activate(title->textArray()[0]);
    EXPECT_FALSE(panel->imageEditBgView()->isVisible());
    EXPECT_TRUE(outlet<QWidget>(panel.get(), "boldBtn")->isEnabled());
}

TEST_F(TextPanelTest, AMotionGoesToTheActiveLayerOfEitherKind) {
    auto title = makeTemplate();
    auto panel = openPanel<ZQWordEditView>(title);
    const auto& motions = ZQPlistHelper::instance().imageMotionArray();
    apptest::NotificationRecorder posts({AppNotification::NotificationAddImageAnimation});
    // Cells and motions share one order, so cell 1 must set the type of motions[1], and cell 3
    // below that of motions[3].
    click(outlet<QWidget>(panel->motionEditView()->cells()[1], "icon"));
    EXPECT_EQ(title->textArray()[0]->animationType(), motions[1]->motionType());
    activate(title->photoLayer());
    click(outlet<QWidget>(panel->motionEditView()->cells()[3], "icon"));
    EXPECT_EQ(title->photoLayer()->animationType(), motions[3]->motionType());
    ASSERT_EQ(posts.notifications().size(), 2);
    // The notification's object must lead back to the picture layer, so a receiver can tell which
    // layer got the motion.
    EXPECT_EQ(ZQBasicEditView::itemFromObject(posts.notifications()[1].object), title->photoLayer());
}

TEST_F(TextPanelTest, TheColourListOffersElevenColoursThreeHundredPointsHigh) {
    auto title = makeTemplate();
    QWidget window;
    window.resize(400, 700);
    auto* panel = static_cast<ZQWordEditView*>(ZQBasicEditView::loadPanelForItem(title));
    // The panel is given a parent window by hand, and that window then owns it and deletes it.
    // Setting the item and showing the window come before the list opens, so that the button has a
    // real place on the screen to measure from.
    panel->setParent(&window);
    panel->setBaseItem(title);
    window.show();
    panel->actionForColor();
    ZQMenuTableView* list = panel->colorListView();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->colorList(), ZQWordEditView::listColors());
    EXPECT_EQ(list->colorList().size(), 11);
    EXPECT_EQ(list->height(), 300);
    auto* colorBtn = outlet<QWidget>(panel, "colorBtn");
    // The list's position is compared in screen coordinates: its top left corner meets the bottom
    // left corner of the colour button.
    EXPECT_EQ(list->geometry().topLeft(), colorBtn->mapToGlobal(QPoint(0, colorBtn->height())));
    list->selectRow(3);
    EXPECT_EQ(title->textArray()[0]->color(), QColor(Qt::red));
}

TEST_F(TextPanelTest, TheFontPanelClosesOnAClickElsewhereAndLeavesNoWatcher) {
    auto title = makeTemplate();
    auto panel = openPanel<ZQWordEditView>(title);
    // Three rounds show that each opening starts the watch anew and each closing ends it. A
    // watcher left over from one round would show up in the check that follows the closing click.
    for (int opening = 0; opening < 3; ++opening) {
        panel->actionForSizemore();
        ASSERT_TRUE(panel->fontPanel());
        EXPECT_TRUE(panel->fontPanel()->isVisible());
        EXPECT_TRUE(panel->fontPanelCloser()->isWatching());
        // A click inside the font panel keeps it open.
        events::click(panel->fontPanel(), QPointF(5, 5));
        EXPECT_TRUE(panel->fontPanel()->isVisible());
        // A click in another window of the application closes it and ends the watch.
        events::click(outlet<QWidget>(panel.get(), "basicSettingsLabel"), QPointF(2, 2));
        EXPECT_FALSE(panel->fontPanel()->isVisible());
        EXPECT_FALSE(panel->fontPanelCloser()->isWatching());
    }
}

TEST_F(TextPanelTest, TheFloatingPanelsChangeTheLayerAndCloseOnDeactivation) {
    auto title = makeTemplate();
    auto first = title->textArray()[0];
    auto panel = openPanel<ZQWordEditView>(title);
    panel->acrtionForColorMore();
    ASSERT_TRUE(panel->colorPanel());
    // QColorDialog reports a changed current colour at once, so the layer must follow without the
    // dialog being accepted.
    panel->colorPanel()->setCurrentColor(QColor(10, 200, 30));
    EXPECT_EQ(first->color(), QColor(10, 200, 30));
    EXPECT_EQ(outlet<ZQColorView>(panel.get(), "subColorView")->color(), QColor(10, 200, 30));
    // The signal is emitted by hand to stand for the application losing the focus, which a test
    // can't bring about reliably through the window system.
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_FALSE(panel->colorPanel()->isVisible());
    EXPECT_FALSE(panel->colorPanelCloser()->isWatching());

    panel->actionForSizemore();
    // Starting from the panel's current font changes the size alone and leaves family and style as
    // they were.
    QFont font = panel->fontPanel()->currentFont();
    font.setPointSizeF(41.7);
    emit panel->fontPanel()->currentFontChanged(font);  // the user's choice in the font panel
    // The layer keeps the fraction, 41.7, while the size label cuts it to 41.
    EXPECT_NEAR(first->font().pointSize(), 41.7, 0.01);
    EXPECT_EQ(outlet<ZQComboBox>(panel.get(), "sizeBtn")->title(), "41");
}

TEST_F(TextPanelTest, CancelRestoresEveryTextAndThePicturesPlaceAndMotion) {
    auto title = makeTemplate();
    auto first = title->textArray()[0], second = title->textArray()[1];
    // The frames are copied before the panel opens, since the layers themselves are altered below
    // and could not serve as the reference.
    const QRectF firstFrame = first->frame(), secondFrame = second->frame(), pictureFrame = title->photoLayer()->frame();
    const QString secondFont = second->fontName();
    const QColor secondColor = second->color();
    auto panel = openPanel<ZQWordEditView>(title);
    panel->actionFountBold();
    panel->sizeSelected(QStringLiteral("72"));
    activate(second);
    panel->colorSelected(Qt::green);
    panel->actionForFountItalics();
    panel->fontSelected(QStringLiteral("Monospace"));
    // Text and frame are set on the layer itself, past the panel's actions. Cancel therefore has
    // to restore from a state taken earlier; undoing only the panel's own changes would miss
    // these.
    second->setText(QStringLiteral("Typed on the preview"));
    second->setFrame(secondFrame.translated(20, 30));
    activate(title->photoLayer());
    click(outlet<QWidget>(panel->motionEditView()->cells()[2], "icon"));
    title->photoLayer()->setFrame(pictureFrame.adjusted(5, 5, 40, 40));

    // The recorder starts after all the edits, so the list at the end holds what Cancel posts and
    // nothing else.
    apptest::NotificationRecorder posts({AppNotification::KNotificationEndEdit});
    click(outlet<QWidget>(panel.get(), "cancelBtn"));
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(first->isBoldFont());
    // 30 points, like the text Subtitle and motion 0 below, is the template's starting value,
    // written out because it was not copied beforehand.
    EXPECT_EQ(first->fontSize(), 30.0);
    EXPECT_EQ(first->frame(), firstFrame);
    EXPECT_EQ(second->text(), QStringLiteral("Subtitle"));
    EXPECT_FALSE(second->isItalicFont());
    EXPECT_EQ(second->color(), secondColor);
    EXPECT_EQ(second->fontName(), secondFont);
    EXPECT_EQ(second->frame(), secondFrame);
    EXPECT_EQ(title->photoLayer()->frame(), pictureFrame);
    EXPECT_EQ(title->photoLayer()->animationType(), 0);
    EXPECT_EQ(posts.names(), QStringList{AppNotification::KNotificationEndEdit});
}

TEST_F(TextPanelTest, OkLeavesThePlayheadAFifthOfASecondIntoTheTemplate) {
    auto& builder = ZQAVBuilder::sharedInstance();
    builder.installAsNoticeReceiver();
    builder.addAsset(makeVideoClip());
    auto title = makeTemplate();
    title->setStartTime(media::Time::makeWithSeconds(1.0));  // over the clip, whose 2 s the film lasts
    builder.addAsset(title);
    drain();
    auto player = builder.player();
    ASSERT_TRUE(player->playItem());
    // The player gets ready asynchronously, and the position read at the end has meaning only once
    // it has. The current player may still be null while waiting, hence the check before its
    // status is asked.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        const auto shown = player->currentPlayer();
        return shown && shown->status() == media::Player::Status::ReadyToPlay;
    }));
    auto panel = openPanel<ZQWordEditView>(title);
    drain();  // the seeks that laying out the template's copy asked for
    // Created after the drain, so the opening's own notifications stay out of the final
    // comparison.
    apptest::NotificationRecorder posts({AppNotification::KNotificationEndEdit});
    click(outlet<QWidget>(panel.get(), "sureBtn"));
    drain();
    EXPECT_FALSE(panel->isVisible());
    // The template starts at 1.0 s, so the playhead must stand at 1.2 s, inside the clip's 2 s.
    EXPECT_NEAR(player->currentPlayer()->currentTime().seconds(), title->startTime().seconds() + 0.2, 1e-6);
    EXPECT_EQ(posts.names(), QStringList{AppNotification::KNotificationEndEdit});
}

}  // namespace
