// The four template panels over the build's catalogue: what their items show, the add by the centre
// button and by the menu, the preview each panel chooses, the menu's entries and enabled states, the log
// lines, and the language follow-up.
#include "tests/app_library_templates/TemplatesTestSupport.h"
#include "tests/app_library_templates/ShownToolTip.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Play/ZQAVVideoPlayer.h"
#include "Veltrane/Utils/ZQAVPreViewUtil.h"
#include "app/library/ZQPlistHelper.h"
#include "app/library/templates/LibraryMenu.h"
#include "app/library/templates/ZQFilterLibraryView.h"
#include "app/library/templates/ZQOverLayerLibraryView.h"
#include "app/library/templates/ZQTextLibraryView.h"
#include "app/library/templates/ZQTransitionLibraryView.h"
#include "app/project/AppSettings.h"
#include "app/project/ZQNotificationNames.h"
#include "app/project/ZQTrackResourceInfo.h"
#include "frameworks/ZQCustomUI/ZQHoverButton.h"
#include "frameworks/ZQCustomUI/ZQMenu.h"
#include "frameworks/ZQCustomUI/ZQMenuItem.h"

#include <QScrollArea>

#include <gtest/gtest.h>

using namespace templatestest;

namespace {

// Looks filters up by code and menu entries by tag, so the cases do not depend on where the
// catalogue or the menu puts them. Everything else, from owning the panel to pressing the mouse,
// comes from PanelFixture.
class TemplateLibraryTest : public PanelFixture {
  protected:
    // The index of the first filter template with this code.
    static int64_t filterIndex(int64_t code) {
        const auto& filters = ZQPlistHelper::instance().filterArray();
        for (qsizetype i = 0; i < filters.size(); ++i)
            if (filters[i]->filterType() == code) return i;
        // A function that returns a value cannot use ASSERT, so a missing code is recorded as a
        // failure and the case runs on with index 0.
        ADD_FAILURE() << "no filter " << code << " in the catalogue";
        return 0;
    }
    // Chooses the menu entry with the tag in the menu a right-click on the item shows.
    void chooseFromMenu(int64_t index, int tag) {
        ZQMenu* menu = rightClickMenu(index);
        // ASSERT leaves only this helper, not the test that called it: after a missing menu the
        // caller goes on with its next line.
        ASSERT_TRUE(menu);
        for (int row = 0; row < menu->items().size(); ++row)
            if (menu->items()[row]->tag() == tag) {
                // chooseItemAtIndex() takes a row, not a tag, hence the search. It returns true
                // when the entry was carried out and false for a disabled one.
                EXPECT_TRUE(menu->chooseItemAtIndex(row));
                return;
            }
        ADD_FAILURE() << "no entry tagged " << tag;
    }
};

TEST_F(TemplateLibraryTest, ItemsShowEachTemplateWithItsTitlePictureAndAddButton) {
    auto* panel = show(new ZQTextLibraryView);
    const auto& texts = ZQPlistHelper::instance().textArray();
    // The loop below indexes texts[0] to texts[2] directly, so a shorter catalogue has to stop the
    // case here.
    ASSERT_GE(texts.size(), 3);
    EXPECT_EQ(panel->gridView()->objectName(), "gridView");
    EXPECT_EQ(panel->gridView()->itemSize(), QSizeF(110, 110));
    EXPECT_EQ(panel->dataArray().size(), texts.size());
    EXPECT_EQ(panel->resourceType(), ZQTrackTypeText);
    for (int64_t i = 0; i < 3; ++i) {
        JXGridViewItem* view = item(i);
        // item() gives null for a cell without a shown item, and the checks below dereference it.
        ASSERT_TRUE(view) << i;
        EXPECT_EQ(view->itemTitle(), texts[i]->title()) << i;
        EXPECT_EQ(tooltiptest::hoverToolTip(view), texts[i]->title()) << i;
        EXPECT_FALSE(view->itemImage().isNull()) << "the build has the picture " << texts[i]->imageName().toStdString();
        EXPECT_EQ(view->hoverImageName(), "addIcons");
        EXPECT_TRUE(view->rightCornerImageName().isNull());
        EXPECT_TRUE(view->needDownLoad());
        EXPECT_TRUE(view->selectable());
    }
    // The looks: a clear ring at rest, yellow when hovered or selected.
    EXPECT_EQ(panel->defaultLayout()->selectionRingColor.alpha(), 0);
    EXPECT_EQ(panel->hoverLayout()->selectionRingColor, QColor(Qt::yellow));
    EXPECT_EQ(panel->selectionLayout()->selectionRingColor, QColor(Qt::yellow));
}

TEST_F(TemplateLibraryTest, AddingTheThirdTextTemplatePostsTypeFourAndIndexTwo) {
    show(new ZQTextLibraryView);
    apptest::NotificationRecorder recorder({AppNotification::NotificationAddToTrack});
    ASSERT_TRUE(item(2));
    // The count is read straight after the click with no settle() between, so the notification has
    // to go out within the click itself.
    item(2)->centerButton()->click();
    ASSERT_EQ(recorder.count(AppNotification::NotificationAddToTrack), 1);
    const core::Notification posted = recorder.notifications().front();
    EXPECT_FALSE(posted.object.isValid()) << "object nil";
    // Indexes count from 0: the third template is posted as 2.
    EXPECT_EQ(posted.userInfo, ZQTrackResourceInfo::withIndex(ZQTrackTypeText, 2));

    // The menu adds the selected template.
    recorder.clear();
    // The left press moves the selection to template 1 before the menu opens. As the recorder was
    // just cleared, front() below is the menu's post and not the button's earlier one for index 2.
    press(1);
    chooseFromMenu(1, LibraryMenu::kAddToTrack);
    ASSERT_EQ(recorder.count(AppNotification::NotificationAddToTrack), 1);
    EXPECT_EQ(recorder.notifications().front().userInfo, ZQTrackResourceInfo::withIndex(ZQTrackTypeText, 1));
}

TEST_F(TemplateLibraryTest, EachPanelAddsWithItsOwnResourceType) {
    struct Case {
        ZQTemplateLibraryView* panel;
        ZQTrackType type;
    };
    for (const Case& c : {Case{new ZQFilterLibraryView, ZQTrackTypeFilter}, Case{new ZQOverLayerLibraryView, ZQTrackTypeOverlay},
                          Case{new ZQTransitionLibraryView, ZQTrackTypeTransition}}) {
        // show() hands the panel to the fixture, which deletes the one from the round before, so
        // item() below looks into this panel's grid.
        show(c.panel);
        // A new recorder for each panel starts at zero, so the count of 1 belongs to this panel
        // alone.
        apptest::NotificationRecorder recorder({AppNotification::NotificationAddToTrack});
        // With three columns, index 4 is the middle item of the second row, which also tells an
        // index from a row or column number.
        ASSERT_TRUE(item(4));
        item(4)->centerButton()->click();
        ASSERT_EQ(recorder.count(AppNotification::NotificationAddToTrack), 1) << c.type;
        EXPECT_EQ(recorder.notifications().front().userInfo, ZQTrackResourceInfo::withIndex(c.type, 4));
    }
}

TEST_F(TemplateLibraryTest, EachPanelPreviewsAsItsKindNeeds) {
    // Codes and indexes differ: the panel is clicked by index, while the GPU preview is expected
    // to carry the code, here 105.
    const int64_t gpuFilter = filterIndex(105);
    const int64_t imageFilter = filterIndex(7);
    const auto& catalogue = ZQPlistHelper::instance();
    const QString overlayImage = catalogue.overLayerArray().at(1)->imageName();
    const QString textPreview = catalogue.textArray().at(0)->previewPath();
    const int64_t transitionCode = catalogue.transitionArray().at(2)->transitionType();
    const QString filterImage = catalogue.filterArray().at(imageFilter)->imageName();

    struct Case {
        const char* name;
        // A factory rather than a panel: each one is created only when its round starts and goes
        // straight to show(), which owns it.
        std::function<ZQLibraryGridPanel*()> make;
        int64_t index;
        QString doubleClick;  // the call a double click makes
        QString menu;         // the call the menu's "preview" makes
    };
    // Only the overlay differs between the two ways in. For an image named "abc", a double click
    // asks for "169abc" and the menu for plain "abc"; the other kinds make the same call twice.
    const Case cases[] = {
        {"GPU filter", [] { return new ZQFilterLibraryView; }, gpuFilter, "glfilter:105", "glfilter:105"},
        {"image filter", [] { return new ZQFilterLibraryView; }, imageFilter, "image:" + filterImage,
         "image:" + filterImage},
        {"overlay", [] { return new ZQOverLayerLibraryView; }, 1, "image:169" + overlayImage, "image:" + overlayImage},
        {"text", [] { return new ZQTextLibraryView; }, 0, "image:" + textPreview, "image:" + textPreview},
        {"transition", [] { return new ZQTransitionLibraryView; }, 2,
         "transition:" + QString::number(transitionCode), "transition:" + QString::number(transitionCode)},
    };
    for (const Case& c : cases) {
        previewer->calls.clear();
        ZQLibraryGridPanel* panel = show(c.make());
        // Far entries are scrolled into view first.
        panel->scrollView()->ensureVisible(0, int(cellCentre(c.index).y()), 0, 60);
        // Lets the grid follow the scroll, so that the entry has a shown item by the time item()
        // asks for it.
        settle();
        ASSERT_TRUE(item(c.index)) << c.name;
        doubleClick(c.index);
        chooseFromMenu(c.index, LibraryMenu::kPreview);
        // The whole list is compared, so this also proves that the plain presses inside
        // doubleClick() and before the menu preview nothing, that the double click comes first,
        // and that both calls ask for autoplay, since a call without it would end in " (paused)".
        EXPECT_EQ(previewer->calls, (QStringList{c.doubleClick, c.menu})) << c.name;
    }
}

TEST_F(TemplateLibraryTest, PreviewsReachTheEnginesLibraryPlayer) {
    const auto player = ZQAVBuilder::sharedInstance().player();
    ASSERT_TRUE(player);
    // The starting point: without it, preview mode found on after the double click would not prove
    // that the click turned it on.
    ASSERT_FALSE(player->isPreViewMode());

    // A filter without a GPU code shows its picture.
    show(new ZQFilterLibraryView, false);
    // The false passed to show() left the panel its own previewer, so this double click goes
    // through to the engine's player instead of the recorder.
    doubleClick(filterIndex(7));
    EXPECT_TRUE(player->isPreViewMode());
    EXPECT_FALSE(player->preViewImage().isNull());

    // A transition plays its code on the preview composition.
    show(new ZQTransitionLibraryView, false);
    const int64_t code = ZQPlistHelper::instance().transitionArray().at(0)->transitionType();
    doubleClick(0);
    EXPECT_TRUE(player->isPreViewMode());
    // Preview mode is on for a filter's picture too; the type and the code are what show that a
    // transition is playing.
    EXPECT_EQ(ZQAVPreViewUtil::instance().preViewType(), ZQAVPreViewTypeTransition);
    EXPECT_EQ(ZQAVPreViewUtil::instance().transitionType(), code);
    // The player belongs to the shared builder, so the case takes it out of preview mode itself.
    player->endPreView();
    EXPECT_FALSE(player->isPreViewMode());
}

TEST_F(TemplateLibraryTest, MenuEntriesAreEnabledForOneSelectedTemplateOnly) {
    // The argument is the number of selected templates. One enables both entries, two disable
    // both.
    const QList<LibraryMenuEntry> one = LibraryMenu::entries(1);
    EXPECT_EQ(one, (QList<LibraryMenuEntry>{{"Add to timeline", "rightAddToTrack", 0, true},
                                            {"Preview", "rightReview", 1, true}}));
    for (const LibraryMenuEntry& entry : LibraryMenu::entries(2)) EXPECT_FALSE(entry.enabled) << entry.tag;

    // The menu the grid shows with two templates selected.
    auto* panel = show(new ZQOverLayerLibraryView);
    // Both templates are selected through the selection object, without mouse presses. The right
    // press on template 1 then has to keep the pair selected: if it narrowed the selection to one,
    // the entries would come up enabled.
    panel->gridView()->selection().selectItem(0);
    panel->gridView()->selection().selectItem(1);
    ZQMenu* menu = rightClickMenu(1);
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->items().size(), 2);
    for (ZQMenuItem* entry : menu->items()) EXPECT_FALSE(entry->isEnabled()) << entry->tag();
    previewer->calls.clear();
    // Row 1 is the preview entry. Choosing it while disabled has to be refused and must not reach
    // the previewer, whose list was emptied just before.
    EXPECT_FALSE(menu->chooseItemAtIndex(1));
    EXPECT_TRUE(previewer->calls.isEmpty());
}

TEST_F(TemplateLibraryTest, MenuHasTheLibraryLook) {
    show(new ZQTransitionLibraryView);
    ZQMenu* menu = rightClickMenu(0);
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->rowHeight(), 40);
    EXPECT_EQ(menu->radius(), 6);
    EXPECT_EQ(menu->itemFont().pointSizeF(), 12);
    EXPECT_EQ(menu->backgroundColor(), QColor(Qt::white));
    ASSERT_EQ(menu->items().size(), 2);
    for (ZQMenuItem* entry : menu->items()) {
        // One item was right-clicked and nothing was selected beforehand, so the entries are
        // enabled, unlike with two selected.
        EXPECT_TRUE(entry->isEnabled());
        EXPECT_EQ(entry->titleColor(), QColor(Qt::black));
        EXPECT_EQ(entry->titleDownColor(), QColor(Qt::black));
        EXPECT_EQ(entry->hoverBackgroundColor(), QColor(92, 159, 228));
        EXPECT_FALSE(entry->iconImage().isNull()) << "the build has the menu icons";
    }
}

TEST_F(TemplateLibraryTest, ALanguageChangeRetitlesAtOnceAndKeepsTheOrder) {
    auto* panel = show(new ZQTextLibraryView);
    const auto& texts = ZQPlistHelper::instance().textArray();
    // Pins the English title first, so that the German one below can only come from the change.
    ASSERT_EQ(item(0)->itemTitle(), "Simple Title");

    // The language is set before the notification goes out, so that whoever reads the titles on
    // hearing it already gets the German ones.
    ASSERT_TRUE(AppSettings::SetAppLanguage(QStringLiteral("de")));
    core::NotificationCenter::defaultCenter().post(AppNotification::NotificationLangrageChange);
    settle();
    EXPECT_EQ(item(0)->itemTitle(), "Einfacher Titel");
    EXPECT_EQ(tooltiptest::hoverToolTip(item(0)), "Einfacher Titel");
    // title() is read again here, after the change, so the item is compared with its template's
    // present title.
    EXPECT_EQ(item(1)->itemTitle(), texts[1]->title()) << "the same template stays at each index";
    EXPECT_EQ(panel->dataArray().front(), texts.front());

    // This menu is opened after the change, so its entries have to be built in the new language.
    ZQMenu* menu = rightClickMenu(0);
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->items()[0]->title(), "Zur Zeitleiste hinzufügen");
    EXPECT_EQ(menu->items()[1]->title(), "Vorschau");
}

TEST_F(TemplateLibraryTest, FilterAndOverlayPanelsLogTheirGridEvents) {
    {
        // Created before the panel, so lines written while it is being shown are caught as well.
        // The block ends its life before the text panel's turn.
        appkit::LogCatcher log;
        show(new ZQFilterLibraryView);
        doubleClick(3);
        rightClickMenu(3);
        EXPECT_EQ(log.count("didDoubleClickItemAtIndex: 3"), 1);
        // At least one, not exactly one: the double click contains an ordinary press and the right
        // click adds another, and each may report a selection. The double click itself is sent
        // once and must be logged once.
        EXPECT_GE(log.count("didSelectItemAtIndex: 3"), 1);
        EXPECT_EQ(log.count("rightMouseButtonClickedOnItemAtIndex: [3]"), 1);
    }
    {
        // The text panel writes nothing.
        appkit::LogCatcher quiet;
        show(new ZQTextLibraryView);
        doubleClick(1);
        EXPECT_EQ(quiet.count("didDoubleClickItemAtIndex"), 0);
        EXPECT_EQ(quiet.count("didSelectItemAtIndex"), 0);
    }
}

}  // namespace
