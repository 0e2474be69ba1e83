// The main window: panels routed by the edited item's class (a replaced panel released once the event is
// over), the crop and blur panels, the recovery offer, the language change, the close button (with a
// save that fails), the More menu and the slots waiting for their panels.
#include "tests/app_shell/ShellTestSupport.h"

#include "app/controls/ZQSideBar.h"
#include "app/controls/ZQSideBarButtonCell.h"
#include "app/dialogs/ZQAboutWindow.h"
#include "app/dialogs/ZQFileRecoveryWindow.h"
#include "app/dialogs/ZQWorkChangeSaveWindow.h"
#include "app/editing/ZQBasicEditView.h"
#include "app/editing/ZQCutEditView.h"
#include "app/editing/ZQGaussEditView.h"
#include "app/project/AppSettings.h"
#include "app/project/ZQNotificationNames.h"
#include "app/project/ZQTrackManager.h"
#include "app/project/ZQTrackModel.h"
#include "app/shell/ShellAddresses.h"
#include "app/shell/ZQMainWindow.h"
#include "app/shell/ZQPanelSlot.h"
#include "app/timeline/ZQTrackView.h"

#include "Veltrane/Edit/TimeLine/ZQAVFilterItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVOverLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVPhotoItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVPhotoLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVRichTextItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoStackItem.h"
#include "Veltrane/Edit/TimeLine/audio/ZQAVAudioItem.h"
#include "ZQToolsKit/Tools/ShownName.h"
#include "ZQToolsKit/Tools/ZQUserDefaultKit.h"
#include "frameworks/ZQCustomUI/ZQHoverButton.h"
#include "frameworks/ZQCustomUI/ZQHoverButton2.h"
#include "frameworks/ZQCustomUI/ZQMenu.h"
#include "frameworks/ZQCustomUI/ZQMenuItem.h"
#include "frameworks/ZQCustomUI/ZQWindowContextView.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>

namespace {

using shelltest::ShellFixture;
using Item = std::shared_ptr<ZQAVBaseItem>;

// The name is read as Latin-1, so it has to stay plain ASCII.
QUrl fixtureUrl(const char* name) {
    return QUrl::fromLocalFile(testsupport::fixture(QString::fromLatin1(name)));
}

media::Time zero() {
    return media::Time::zero();
}

// Each test starts with a launched delegate and its main window, set up with a frame ratio of 0.
// The tests post a notification and read the window's state on the next line, without turning the
// event loop between, so they rely on the window handling it inside the post call.
class MainWindowTest : public ShellFixture {
  protected:
    // The base fixture goes first because makeDelegate and the launch build on it. The frame ratio
    // is set before the launch. A failed assertion here is fatal, so googletest skips the test
    // body and no test runs with a null window.
    void SetUp() override {
        ShellFixture::SetUp();
        AppSettings::setDefaultFrameRatio(0);
        makeDelegate().applicationDidFinishLaunching();
        window = delegate->window();
        ASSERT_TRUE(window);
    }
    // Taking an Item turns a pointer to any derived item class into the base-class pointer before
    // it is wrapped. QVariant stores the static type, so the receiver always finds the same type
    // inside. A null item is sent as an invalid variant, not as a variant holding a null pointer.
    static void post(const QString& name, const Item& item = nullptr) {
        core::NotificationCenter::defaultCenter().post(name, item ? QVariant::fromValue(item) : QVariant());
    }
    // Lists the object names of the open edit panels in the order of their kinds. Comparing the
    // result with a one-element list therefore checks two things at once: the right panel is open
    // and no second one is left beside it.
    QStringList openPanels() const {
        QStringList names;
        for (int kind = 0; kind < ShellPanels::kEditKindCount; ++kind)
            if (QWidget* panel = window->editPanel(ShellPanels::EditKind(kind))) names << panel->objectName();
        return names;
    }
    // The one open edit panel; null when none.
    QWidget* openPanel() const {
        // Kinds are tried in their numeric order, so the lowest kind would win if two were open.
        // Callers compare openPanels() with a single name first, which makes the answer
        // unambiguous.
        for (int kind = 0; kind < ShellPanels::kEditKindCount; ++kind)
            if (QWidget* panel = window->editPanel(ShellPanels::EditKind(kind))) return panel;
        return nullptr;
    }
    // The item the panel was given (an edit panel of the build, or the slot standing for one).
    static Item slotItem(QWidget* panel) {
        // A slot and a built panel are different classes that each hand out their item through
        // baseItem(), so both casts are tried. Null means either a widget of neither class or a
        // panel that holds no item.
        if (auto* slot = qobject_cast<ZQPanelSlot*>(panel)) return slot->baseItem();
        if (auto* edit = qobject_cast<ZQBasicEditView*>(panel)) return edit->baseItem();
        return nullptr;
    }

    // Guarded, so it turns null when the window is deleted instead of dangling. A test that
    // launches a second time has to assign it again from the new delegate.
    QPointer<ZQMainWindow> window;
};

// Runs one table of items through the same window. For each row a text panel is opened first, then
// the row's item is posted, and the open panel, its item, the window's editItem and the panel's
// place are compared.
TEST_F(MainWindowTest, EachItemClassOpensItsPanelAndOthersOpenNone) {
    struct Case {
        const char* what;
        Item item;
        QString panel;  // empty: none
    };
    // Several classes share a panel: both video classes use the video panel and both photo classes
    // the image panel. The filter and the overlay have none, so their rows expect the open panel
    // to close and nothing to take its place.
    const QList<Case> cases{
        {"video", ZQAVVideoItem::create(fixtureUrl("clip_av.mp4"), zero()), "videoEditView"},
        {"picture-in-picture video",
         ZQAVVideoStackItem::create(fixtureUrl("clip_av.mp4"),
                                    media::TimeRange(zero(), media::Time(600, 600)), zero()),
         "videoEditView"},
        {"photo", ZQAVPhotoItem::create(fixtureUrl("picture.jpg"), zero()), "imageEditView"},
        {"photo layer", ZQAVPhotoLayerItem::create(fixtureUrl("picture.png"), zero()), "imageEditView"},
        {"audio", ZQAVAudioItem::create(fixtureUrl("audio.wav"), zero()), "audioEditView"},
        {"text template", ZQAVRichTextItem::create("Title", "", {}, zero()), "wordEditView"},
        {"filter", ZQAVFilterItem::create("Blur", 1, zero()), ""},
        {"overlay", ZQAVOverLayerItem::create("overlay1", zero()), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.item);
        // A panel of another kind is open first: it closes whichever panel the item gets.
        post(AppNotification::KNotificationEditFile, ZQAVRichTextItem::create("Other", "", {}, zero()));
        // Fatal on purpose: without the text panel open, the rows that expect no panel would pass
        // even if posting their item closed nothing.
        ASSERT_EQ(openPanels(), QStringList{"wordEditView"});
        post(AppNotification::KNotificationEditFile, c.item);
        if (c.panel.isEmpty()) {
            // Posting an item without a panel is not ignored: the text panel opened above has to
            // be gone and editItem has to be empty again.
            EXPECT_TRUE(openPanels().isEmpty());
            EXPECT_EQ(window->editItem(), nullptr);
        } else {
            // For the text template row this is the same kind as the panel opened before it, so
            // the name alone cannot tell the two apart. The item comparison on the next line does.
            EXPECT_EQ(openPanels(), QStringList{c.panel});
            EXPECT_EQ(slotItem(openPanel()), c.item);
            EXPECT_EQ(window->editItem(), c.item);
            // The panel covers the library area exactly, in the area's scrolling host.
            QWidget* panel = openPanel();
            // The panel is not a direct child of the library area. A scroll area sits between
            // them, so the geometry check is made on the scroll area and the panel's own position
            // is mapped to the library area.
            QScrollArea* area = ZQMainWindow::editAreaOf(panel);
            ASSERT_TRUE(area);
            EXPECT_EQ(area->parentWidget(), static_cast<QWidget*>(window->leftBackgoundview()));
            EXPECT_EQ(area->geometry(), window->leftBackgoundview()->rect());
            // As tall as the area, or its own minimum height when the area is shorter (it scrolls then).
            const QRect place = window->leftBackgoundview()->rect();
            // Mapped through the scroll area, this also shows that a freshly opened panel is
            // scrolled to its top.
            EXPECT_EQ(panel->mapTo(window->leftBackgoundview(), QPoint(0, 0)), place.topLeft());
            // With an area 500 high and a panel whose minimum is 620, the panel is 620 high and
            // the bar's range ends at 120. With a minimum of 400 the panel is stretched to 500 and
            // the range ends at 0, so there is nothing to scroll.
            EXPECT_EQ(panel->height(), std::max(place.height(), panel->minimumHeight()));
            EXPECT_EQ(area->verticalScrollBar()->maximum(), std::max(0, panel->minimumHeight() - place.height()));
        }
        // Carries out the pending deferred deletions, so panels replaced in this round do not live
        // on into the next one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Two rules about a panel's life. Posting the item that is already being edited must not rebuild
// its panel, and a panel that is replaced while its own code is still running may only be hidden
// then, with its deletion deferred until that code has returned.
TEST_F(MainWindowTest, AReplacedPanelLivesUntilTheEventIsOverAndTheSameItemKeepsItsPanel) {
    const Item text = ZQAVRichTextItem::create("Title", "", {}, zero());
    // Guarded pointers are what make the test possible: they become null at the moment the panel
    // is deleted, so its lifetime can be checked without touching freed memory.
    post(AppNotification::KNotificationEditFile, text);
    QPointer<QWidget> first = window->editPanel(ShellPanels::kWord);
    ASSERT_TRUE(first);
    post(AppNotification::KNotificationEditFile, text);
    EXPECT_EQ(window->editPanel(ShellPanels::kWord), first.data()) << "the same item leaves its panel alone";

    // The panel itself posts the next edit (as a panel's button would): it must outlive that call.
    const Item other = ZQAVRichTextItem::create("Other", "", {}, zero());
    // Stands in for a button handler. The signal is emitted from inside a member call on the first
    // panel, so the post, and the replacement it causes, run while that panel is still on the call
    // stack.
    QObject::connect(first.data(), &QObject::objectNameChanged, [other] {
        core::NotificationCenter::defaultCenter().post(AppNotification::KNotificationEditFile,
                                                       QVariant::fromValue(other));
    });
    // The trailing dot matters: Qt emits objectNameChanged only when the name really changes, so
    // setting the same name again would post nothing.
    first->setObjectName(QStringLiteral("wordEditView."));
    // Fatal because the next line uses the panel. A null pointer here would mean it was deleted
    // while its own setObjectName was still running.
    ASSERT_TRUE(first) << "released during the event that replaced it";
    EXPECT_FALSE(first->isVisible());
    QPointer<QWidget> second = window->editPanel(ShellPanels::kWord);
    ASSERT_TRUE(second);
    EXPECT_NE(second.data(), first.data());
    EXPECT_EQ(slotItem(second), other);
    // A deferred deletion waits for its event to be delivered. Sending those events by hand
    // replaces the return to the event loop that would do it in the running program.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first) << "released once the event is over";

    post(AppNotification::KNotificationEndEdit);
    EXPECT_TRUE(openPanels().isEmpty());
    EXPECT_EQ(window->editItem(), nullptr);
    post(AppNotification::KNotificationEditFile, other);
    EXPECT_EQ(openPanels(), QStringList{"wordEditView"})
        << "after the end of editing the same item opens again";
}

// The two notifications find their clip differently. The crop one carries no item and goes by the
// selection on the main track, while the blur one carries the item to edit and ignores the
// selection.
TEST_F(MainWindowTest, CropPanelTakesTheFirstSelectedMainClipAndBlurOnlyAMainClip) {
    post(AppNotification::KNtificationCutItemSelected);
    EXPECT_TRUE(openPanels().isEmpty()) << "nothing selected: nothing happens";

    auto first = ZQAVVideoItem::create(fixtureUrl("clip_av.mp4"), zero());
    auto second = ZQAVPhotoItem::create(fixtureUrl("picture.jpg"), media::Time(3000, 600));
    ZQTrackModel* main = nullptr;
    // Track type 1 is the main track. The launch has already created it, so it is looked up here
    // and not made.
    for (const auto& track : manager().tracklists())
        if (track->trackType() == 1) main = track.get();
    ASSERT_TRUE(main);
    main->trackItems() << first << second;
    // Only the second clip is selected, so a crop panel that simply took the first clip on the
    // track would fail the item check below.
    second->setSelected(true);
    // Opening a text panel first sets editItem and leaves a panel to be replaced. Without it, the
    // later checks for a lone crop panel and an empty editItem would not show that the crop
    // notification clears anything.
    post(AppNotification::KNotificationEditFile, ZQAVRichTextItem::create("Title", "", {}, zero()));
    post(AppNotification::KNtificationCutItemSelected);
    EXPECT_EQ(openPanels(), QStringList{"cutEditView"});
    QPointer<QWidget> crop = window->editPanel(ShellPanels::kCut);
    EXPECT_TRUE(qobject_cast<ZQCutEditView*>(crop));
    EXPECT_EQ(slotItem(crop), second);
    EXPECT_EQ(window->editItem(), nullptr) << "the crop panel leaves editItem unset";

    post(AppNotification::KNotificationEditGuassFile, ZQAVFilterItem::create("Blur", 1, zero()));
    EXPECT_EQ(openPanels(), QStringList{"cutEditView"}) << "a filter has no blur panel: nothing changes";
    // This clip is not selected, which shows that the blur panel takes the posted item and not the
    // selected one.
    post(AppNotification::KNotificationEditGuassFile, first);
    EXPECT_EQ(openPanels(), QStringList{"gaussEditView"});
    QPointer<QWidget> blur = window->editPanel(ShellPanels::kGauss);
    EXPECT_TRUE(qobject_cast<ZQGaussEditView*>(blur));
    // The conversion to Item gives both sides the same pointer type for the comparison.
    EXPECT_EQ(slotItem(blur), Item(first));

    // The end of editing removes the blur panel; both go once the events are over.
    post(AppNotification::KNotificationEndEdit);
    EXPECT_TRUE(openPanels().isEmpty());
    // The panel is already out of the window's list but must still exist, hidden, until its
    // deferred deletion runs. The crop panel was replaced earlier with no such pass since, so the
    // single pass below releases both.
    ASSERT_TRUE(blur);
    EXPECT_FALSE(blur->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(crop);
    EXPECT_FALSE(blur);
}

// The same notification is posted twice. With another item attached it leaves editItem as it is;
// with no item it clears editItem. In neither case is the panel closed, which is the job of the
// end-of-editing notification.
TEST_F(MainWindowTest, SelectionClearedForgetsTheEditedItemOnly) {
    const Item text = ZQAVRichTextItem::create("Title", "", {}, zero());
    post(AppNotification::KNotificationEditFile, text);
    post(AppNotification::NtificationCancelItemSelected, ZQAVFilterItem::create("Blur", 1, zero()));
    EXPECT_EQ(window->editItem(), text);
    post(AppNotification::NtificationCancelItemSelected);
    EXPECT_EQ(window->editItem(), nullptr);
    EXPECT_EQ(openPanels(), QStringList{"wordEditView"}) << "the panel stays open";
}

TEST_F(MainWindowTest, TheWindowHostsEveryPanelOrItsNamedSlot) {
    const QStringList libraries{"mediaLibraryView",     "textLibraryView",       "filterLibraryView",
                                "overLayerLibraryView", "transitionLibraryView", "animationLibraryView"};
    ASSERT_EQ(window->libraryViews().size(), 6);
    // Every panel has landed: no slot is left waiting.
    const QStringList waiting = ShellPanels::waitingSlots();
    // Not fatal, so when a slot is still waiting the loop below goes on and checks that the
    // waiting names and the slot widgets agree.
    EXPECT_TRUE(waiting.isEmpty()) << waiting.join(", ").toStdString();
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(window->libraryViews()[i]->objectName(), libraries[i]);
        // isVisibleTo asks whether the view would show if the window did. The answer depends on
        // the view's own hidden state and not on whether the window is on screen.
        EXPECT_EQ(window->libraryViews()[i]->isVisibleTo(window), i == 0);
        EXPECT_EQ(bool(qobject_cast<ZQPanelSlot*>(window->libraryViews()[i])), waiting.contains(libraries[i]))
            << "a panel of the build takes its place, a missing one leaves its slot";
    }
    EXPECT_EQ(window->preView()->objectName(), "preView");
    EXPECT_EQ(window->preView()->parentWidget(), static_cast<QWidget*>(window->preBgView()));
    EXPECT_EQ(window->trackView()->objectName(), "trackView");
    EXPECT_EQ(window->trackView()->parentWidget(), window->trackBackgoundView());
    EXPECT_TRUE(qobject_cast<ZQTrackView*>(window->trackView()));
    EXPECT_EQ(window->sideBar()->numberOfButtons(), 6);
    EXPECT_EQ(window->sideBar()->selectedRow(), 0);

    // With two arguments sideBar is the handler for a chosen row, not the getter. It is called
    // directly with row 4, so this checks the switching of the library views without a click on
    // the bar.
    window->sideBar(window->sideBar(), 4);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(window->libraryViews()[i]->isVisibleTo(window), i == 4);
}

TEST_F(MainWindowTest, ALandedPanelReplacesItsSlot) {
    // What landing the preview panel amounts to: its factory.
    closeAllWindows();
    // SetUp has already launched with the build's own panels. That window and its delegate have to
    // go first, so that the second launch builds a window from the factories set below.
    delegate.reset();
    // A plain widget under the expected object name is enough to count as landed: the later check
    // only asks that the preview is no longer a slot.
    ShellPanels::current().preview = [] {
        auto* panel = new QWidget;
        panel->setObjectName(QStringLiteral("preView"));
        return panel;
    };
    ShellPanels::current().editPanels[ShellPanels::kAudio].make = [] {
        auto* panel = new QWidget;
        panel->setObjectName(QStringLiteral("audioEditView"));
        return panel;
    };
    Item given;
    // The window does not know the panel's class, so it hands over the item through this function.
    // Recording the argument shows that opening the panel calls it with the posted item.
    ShellPanels::current().editPanels[ShellPanels::kAudio].setBaseItem =
        [&given](QWidget*, const Item& item) { given = item; };
    makeDelegate().applicationDidFinishLaunching();
    window = delegate->window();
    ASSERT_TRUE(window);
    EXPECT_FALSE(qobject_cast<ZQPanelSlot*>(window->preView()));
    auto audio = ZQAVAudioItem::create(fixtureUrl("audio.wav"), zero());
    post(AppNotification::KNotificationEditFile, audio);
    EXPECT_EQ(given, Item(audio));
}

// The title follows the open file's name without its extension and does not change with the
// language. Only when no file is open is it a translated word, so both cases are tried after the
// switch to German.
TEST_F(MainWindowTest, LanguageChangeRetitlesTheSideBarAndKeepsTheFileName) {
    const QString file = writeProject(QStringLiteral("Holiday.ve"));
    // openFile returns an error, so a null one means that the project was opened.
    ASSERT_TRUE(manager().openFile(file).isNull());
    window->langrageChange();
    EXPECT_EQ(window->title(), kit::ShownName::isolated("Holiday"));
    ASSERT_TRUE(AppSettings::SetAppLanguage(QStringLiteral("de")));
    post(AppNotification::NotificationLangrageChange);
    EXPECT_EQ(window->title(), kit::ShownName::isolated("Holiday"));
    EXPECT_EQ(window->sideBar()->buttonAtRow(0)->text(), AppSettings::GetAppLang("medias"));
    // Guards the line above: if the switch had not taken effect, both sides there would be the
    // same English word and the comparison would still pass.
    EXPECT_NE(AppSettings::GetAppLang("medias"), "Media");

    manager().openNewProjectWithRatioType(0);
    post(AppNotification::NotificationLangrageChange);
    // The new project has no file name, so the title falls back to the word for an untitled
    // project, looked up in the language now in use.
    EXPECT_EQ(window->title(), AppSettings::GetAppLang("untitled"));
}

// ---- Recovery ----

class RecoveryOfferTest : public ShellFixture {
  protected:
    // An auto-saved untitled project of `sets` times the four default tracks, then a new launch.
    void launchWithMarker(int sets = 1) {
        // The earlier run found no work of a run before it: its auto-save is its own.
        AppSettings::clearDefoultSave();
        auto& project = manager();
        // Each reloadData adds the four default tracks, so 1 set gives 4 rows and 2 sets give 8. A
        // fresh launch also has 4, which is why tests that must tell recovered work from a new
        // project use 2.
        for (int i = 0; i < sets; ++i) project.reloadData();
        project.setProjectChange(true);
        ASSERT_TRUE(project.autoSaveFile().isNull());
        // Read before the singletons are reset. The marker names the auto-saved file and is what
        // makes the next launch offer it.
        autoSaved = marker();
        ASSERT_FALSE(autoSaved.isEmpty());
        // Dropping the singletons stands for the end of the earlier process. The new launch then
        // knows about that run only through the stored marker and the file on disk.
        apptest::resetAppSingletons();
        AppSettings::setDefaultFrameRatio(0);
        makeDelegate().applicationDidFinishLaunching();
        ASSERT_TRUE(delegate->window());
    }
    // Path of the auto-saved file from the earlier run, filled in by launchWithMarker and compared
    // later with the marker and the file's contents.
    QString autoSaved;
};

// The steps bracket each delay from both sides. The offer is absent at 0.2 s and there at 0.26 s,
// around a quarter second; after the click the project is not yet open at 0.4 s and is open at
// 0.51 s, around half a second.
TEST_F(RecoveryOfferTest, OfferedAQuarterSecondAfterSetUpAndRecoveredHalfASecondAfterTheChoice) {
    launchWithMarker();
    advance(0.2);
    EXPECT_FALSE(recoveryPrompt());
    advance(0.06);
    auto* prompt = qobject_cast<ZQFileRecoveryWindow*>(recoveryPrompt());
    ASSERT_TRUE(prompt);
    // While the offer is unanswered the new run holds no unsaved work of its own. This is the
    // baseline for the check after recovery, where the answer has to turn to false.
    EXPECT_TRUE(manager().canQuit());
    click(prompt->saveBtn());
    advance(0.4);
    EXPECT_TRUE(manager().canQuit()) << "not yet recovered";
    advance(0.11);
    EXPECT_FALSE(manager().canQuit()) << "recovered: quitting asks first";
    EXPECT_TRUE(manager().currentFileName().isEmpty()) << "still untitled";
    EXPECT_EQ(manager().tracklists().size(), 4);
    EXPECT_EQ(marker(), autoSaved) << "the recovered project stays marked until saved";
}

// Declining forgets the marker but does not delete the file, so the work can still be found on
// disk. The second half launches with a marker whose file does not exist and expects no offer.
TEST_F(RecoveryOfferTest, DecliningDropsTheMarkerAndAGoneFileOffersNothing) {
    launchWithMarker();
    advance(0.3);
    auto* prompt = qobject_cast<ZQFileRecoveryWindow*>(recoveryPrompt());
    ASSERT_TRUE(prompt);
    click(prompt->cancelBtn());
    advance(1);
    EXPECT_TRUE(marker().isEmpty());
    EXPECT_TRUE(QFile::exists(autoSaved)) << "the auto-saved file stays where it is";

    // A marker naming a file that is gone offers nothing.
    closeAllWindows();
    delegate.reset();
    AppSettings::setDefoultSavework(path("gone.ve"));
    makeDelegate().applicationDidFinishLaunching();
    // Well past the quarter second after which an offer would appear, so its absence is not just a
    // matter of time.
    advance(1);
    EXPECT_FALSE(recoveryPrompt());
}

// A file that cannot be opened gives an empty array, the same as an empty file. Callers that
// compare two readings must first make sure that the original was not empty, or two failures would
// count as equal.
static QByteArray contents(const QString& file) {
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// Both rounds let auto-save ticks pass while the offer is up and expect the file and the marker
// unchanged. One round then recovers and checks that auto-saving resumes; the other ends the run
// by a signal and checks that the ending writes nothing either.
TEST_F(RecoveryOfferTest, WhileTheOfferIsUnansweredNoAutoSaveTouchesTheOfferedFile) {
    enum class Answer { Recover, Signal };
    for (Answer answer : {Answer::Recover, Answer::Signal}) {
        SCOPED_TRACE(answer == Answer::Recover ? "recover" : "a signal ends the run");
        // Each round needs a start of its own: the window, delegate and singletons of the round
        // before are dropped, and its recorded exits are cleared because the signal round compares
        // the whole list.
        closeAllWindows();
        delegate.reset();
        apptest::resetAppSingletons();
        exits.clear();
        AppSettings::saveTime(QStringLiteral("1"));  // a tick every minute
        launchWithMarker(2);
        // The bytes as they stand after the new launch and before its first tick. The later
        // comparisons are against this copy.
        const QByteArray offered = contents(autoSaved);
        ASSERT_FALSE(offered.isEmpty());
        advance(0.3);
        auto* prompt = qobject_cast<ZQFileRecoveryWindow*>(recoveryPrompt());
        ASSERT_TRUE(prompt);
        // One second beyond the fourth tick, so a tick due exactly on the boundary has certainly
        // run.
        advance(4 * ZQTrackManager::kAutoSaveTickSeconds + 1);
        EXPECT_EQ(contents(autoSaved), offered) << "four ticks passed the offered file by";
        EXPECT_EQ(marker(), autoSaved);
        if (answer == Answer::Signal) {
            delegate->requestTermination(TerminationSource::Signal);
            EXPECT_EQ(exits, QList<int>{0});
            EXPECT_EQ(contents(autoSaved), offered) << "the end wrote nothing over it";
            EXPECT_EQ(marker(), autoSaved) << "the next launch offers it again";
            // The signal has ended this run, so there is no answer to give and the recovery steps
            // below do not apply.
            continue;
        }
        click(prompt->saveBtn());
        advance(ZQMainWindow::kRecoveryOpenDelay + 0.1);
        EXPECT_EQ(manager().tracklists().size(), 8) << "the offered project opened whole";
        EXPECT_TRUE(manager().currentFileName().isEmpty());
        // Settled: the auto-save writes the recovered project again.
        manager().tracklists().removeLast();
        manager().setProjectChange(true);
        // Ticks repeat at this interval, so advancing by one whole interval always contains one,
        // wherever the last tick fell.
        advance(ZQTrackManager::kAutoSaveTickSeconds);
        // Reads the file back instead of asking the manager: 8 recovered rows less the one removed
        // leaves 7 on disk.
        EXPECT_EQ(ZQProjectFile::read(autoSaved).tracks.size(), 7) << "the next tick wrote the edit";
    }
}

// Documents handed over while the offer is up wait for its answer: no second offer stacks on it, OK opens
// the file that was offered, and the answered offer refuses no quit.
TEST_F(RecoveryOfferTest, DocumentsHandedOverDuringTheOfferWaitForItsAnswer) {
    // Counts the offers on screen, adding 1 for each visible recovery window. An answered offer
    // that is hidden but not yet deleted does not count.
    auto offers = [] {
        int shown = 0;
        for (QWidget* window : QApplication::topLevelWidgets())
            shown += qobject_cast<ZQFileRecoveryWindow*>(window) && window->isVisible();
        return shown;
    };
    // The two answers lead to the same end, the second document open, by different ways.
    // Recovering leaves unsaved work, so the user is asked before it is replaced; declining leaves
    // nothing to lose, so the document opens without a prompt.
    for (const bool recover : {true, false}) {
        SCOPED_TRACE(recover ? "recover" : "decline");
        closeAllWindows();
        delegate.reset();
        apptest::resetAppSingletons();
        exits.clear();
        const QString first = writeProject(QStringLiteral("First.ve"));
        const QString second = writeProject(QStringLiteral("Second.ve"));
        launchWithMarker(2);  // the earlier run's work: eight rows
        advance(0.3);
        auto* offer = qobject_cast<ZQFileRecoveryWindow*>(recoveryPrompt());
        ASSERT_TRUE(offer);
        // Two separate calls, as when two documents are opened one after the other. The later one
        // replaces the earlier as the document that waits.
        delegate->applicationOpenUrls({first});
        delegate->applicationOpenUrls({second});
        advance(3);
        EXPECT_EQ(offers(), 1) << "one offer at a time";
        EXPECT_TRUE(manager().currentFileName().isEmpty()) << "the documents wait for the answer";
        if (recover) {
            // Whatever the marker names by now, OK opens the file that was offered.
            const QString elsewhere = path("Elsewhere.ve");
            // Points the marker at another project while the offer is still up. The eight rows
            // expected after OK belong to the offered work, so they show that the offer kept its
            // own path and did not read the marker again.
            ASSERT_TRUE(QFile::copy(first, elsewhere));
            AppSettings::setDefoultSavework(elsewhere);
            click(offer->saveBtn());
            advance(ZQMainWindow::kRecoveryOpenDelay + 0.1);
            EXPECT_EQ(manager().tracklists().size(), 8) << "the offered project opened whole";
            EXPECT_TRUE(manager().currentFileName().isEmpty()) << "still untitled";
            // The waiting document is taken up a moment after the recovery, so the save prompt
            // needs this further delay to appear.
            advance(AppDelegate::kDocumentPromptDelay + 0.1);
            ZQWorkChangeSaveWindow* prompt = savePrompt();
            ASSERT_TRUE(prompt) << "the recovered work is not replaced without asking";
            EXPECT_EQ(prompt->openNewUrl(), second) << "the last document handed over";
            click(prompt->notSaveBtn());
            advance(1);
        } else {
            click(offer->cancelBtn());
            advance(AppDelegate::kRecoveryChoiceDelay + 0.1);
        }
        EXPECT_EQ(offers(), 0);
        EXPECT_EQ(manager().currentFileName(), second);
        EXPECT_EQ(delegate->window()->title(), kit::ShownName::isolated("Second"));
        EXPECT_FALSE(savePrompt());
        // The recovered work was dropped for the document, which is on disk as it stands: nothing is left
        // to ask about, and the answered offer refuses nothing.
        delegate->requestTermination(TerminationSource::Window);
        EXPECT_FALSE(savePrompt());
        // A single exit with code 0 means that the request went straight through, without a prompt
        // and without a second exit.
        EXPECT_EQ(exits, QList<int>{0});
    }
}

// Cancelling the prompt must not count as giving up the work: the marker stays, so if the process
// dies afterwards the next launch still offers the auto-saved file.
TEST_F(RecoveryOfferTest, ACancelledSavePromptKeepsTheAutoSavedWorkOnOfferAfterAKilledRun) {
    AppSettings::setDefaultFrameRatio(0);
    AppSettings::saveTime(QStringLiteral("1"));
    makeDelegate().applicationDidFinishLaunching();
    QPointer<ZQMainWindow> window = delegate->window();
    ASSERT_TRUE(window);
    // The launch made four rows and this adds four, so the eight rows found at the end can only be
    // the recovered work and not a new project.
    manager().reloadData();  // the user's work: eight rows
    manager().setProjectChange(true);
    advance(ZQTrackManager::kAutoSaveTickSeconds + 0.5);
    ASSERT_EQ(marker(), ZQTrackManager::autoSaveFilePath()) << "auto-saved";

    click(window->closeButton());
    ZQWorkChangeSaveWindow* prompt = savePrompt();
    ASSERT_TRUE(prompt);
    click(prompt->cancelBtn());
    drain();
    EXPECT_EQ(marker(), ZQTrackManager::autoSaveFilePath()) << "cancelling decided nothing";

    // The run is killed here: nothing of it runs any more. The next launch offers the work.
    closeAllWindows();
    delegate.reset();
    apptest::resetAppSingletons();
    AppSettings::setDefaultFrameRatio(0);
    makeDelegate().applicationDidFinishLaunching();
    advance(0.3);
    auto* offer = qobject_cast<ZQFileRecoveryWindow*>(recoveryPrompt());
    ASSERT_TRUE(offer);
    click(offer->saveBtn());
    advance(ZQMainWindow::kRecoveryOpenDelay + 0.1);
    EXPECT_EQ(manager().tracklists().size(), 8);
}

// ---- Close button ----

TEST_F(MainWindowTest, CloseButtonHidesAsksOrSavesAndQuits) {
    // Four outcomes of the close button in turn: with quitting on close turned off the window is
    // only put away; with it on, a changed project brings up the save prompt, cancelling that
    // keeps the program running, and an unchanged project quits at once.
    AppSettings::setCloseWindowExitProgra(false);
    window->winButtonActionForClose();
    EXPECT_TRUE(window->isMinimized()) << "no tray here: hiding minimises";
    EXPECT_TRUE(exits.isEmpty());

    // The first part left the window minimised; it is brought back so that the next close starts
    // from a normal window.
    window->showNormal();
    AppSettings::setCloseWindowExitProgra(true);
    manager().setProjectChange(true);
    window->winButtonActionForClose();
    ZQWorkChangeSaveWindow* prompt = savePrompt();
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->size(), QSize(580, 192));
    // The prompt also serves the case of starting a new project; here it must know that it was
    // raised by a close.
    EXPECT_FALSE(prompt->openNewProject());
    EXPECT_TRUE(exits.isEmpty());
    prompt->actionForCancel();
    // Lets the cancelled prompt finish closing before the button is used again.
    drain();

    manager().setProjectChange(false);
    window->winButtonActionForClose();
    EXPECT_EQ(exits, QList<int>{0});
    EXPECT_TRUE(QFile::exists(ZQTrackManager::autoSaveFilePath())) << "the untitled project was auto-saved";
    // The file exists but the marker is empty: after a proper quit the next launch has nothing to
    // offer.
    EXPECT_TRUE(marker().isEmpty());
    EXPECT_EQ(openGLStops, 1);
}

// Nothing marks the project as changed, yet closing still tries to write it because it has a file.
// The write is made to fail, and then the program must neither end nor harm the file already on
// disk.
TEST_F(MainWindowTest, CloseButtonWithAFailingSaveKeepsTheWindowAndShowsTheError) {
    const QString file = writeProject(QStringLiteral("Mine.ve"));
    ASSERT_TRUE(manager().openFile(file).isNull());
    QFile read(file);
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    const QByteArray old = read.readAll();
    read.close();
    // The failure is switched on for this one call only and lifted right after it, so nothing
    // later in the test is affected.
    failSaves();
    window->winButtonActionForClose();
    restoreSaves();
    EXPECT_TRUE(exits.isEmpty()) << "nothing written, nothing ended";
    EXPECT_TRUE(window->isVisible());
    ZQWorkChangeSaveWindow* prompt = savePrompt();
    ASSERT_TRUE(prompt);
    EXPECT_TRUE(prompt->errorLabel()->isVisible());
    EXPECT_EQ(prompt->errorLabel()->text(), AppSettings::GetAppLang("project_save_failed"));
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    // Compared byte for byte with the copy read before the close, which would also show a file
    // left cut short or half written.
    EXPECT_EQ(read.readAll(), old);
}

// ---- More menu ----

TEST_F(MainWindowTest, MoreMenuListsItsItemsAndDisablesThoseWithoutAnAddress) {
    // The caller owns the menu that buildMoreMenu returns, so each one is held in a unique_ptr.
    std::unique_ptr<ZQMenu> menu(window->buildMoreMenu());
    QStringList titles;
    QList<bool> enabled;
    for (ZQMenuItem* item : menu->items()) {
        titles << item->title();
        enabled << item->isEnabled();
    }
    // The order matters beyond this test: the other menu tests pick items by position, such as 2
    // for the language list, 5 for Help and 7 for About. An item added or moved here shifts those
    // numbers too.
    EXPECT_EQ(titles, (QStringList{"Settings", "Video tutorials", "Language", "Tutorial", "Forum", "Help",
                                   "Check for updates", "About"}));
    const CommAppInfo info = AppSettings::getCommAppInfo();
    EXPECT_EQ(enabled[1], false) << "no video-tutorial address configured";
    EXPECT_EQ(enabled[3], !ShellAddresses::webAddress(info.urlFAQ).isEmpty());
    EXPECT_EQ(enabled[4], !ShellAddresses::webAddress(info.urlForum).isEmpty());
    ASSERT_TRUE(menu->items()[2]->subMenu());
    // One entry for each language file found, so a newly added language appears in the list by
    // itself.
    EXPECT_EQ(menu->items()[2]->subMenu()->items().size(), AppSettings::getAppLangInfos().size());

    // A configured web address enables the item and is what opens; any other scheme stays off.
    ZQUserDefaultKit::saveToUserDefaultsForKeyNSStringValue(ShellAddresses::kTutorialVideoKey,
                                                            QStringLiteral("file:///etc/passwd"));
    // Whether an item is enabled is checked on a menu built after the setting was stored, so a new
    // menu is made for each address and the earlier ones are left as they were.
    std::unique_ptr<ZQMenu> refused(window->buildMoreMenu());
    EXPECT_FALSE(refused->items()[1]->isEnabled());
    ZQUserDefaultKit::saveToUserDefaultsForKeyNSStringValue(
        ShellAddresses::kTutorialVideoKey, QStringLiteral("https://videos.example.org/channel"));
    std::unique_ptr<ZQMenu> configured(window->buildMoreMenu());
    ASSERT_TRUE(configured->items()[1]->isEnabled());
    // Triggers the item without showing the menu. The test desktop records the address instead of
    // opening a browser.
    configured->items()[1]->sendAction();
    EXPECT_EQ(desktop().openedUrls, QList<QUrl>{QUrl("https://videos.example.org/channel")});
}

// Goes through the entries that open a web address in three states: no address, an address with a
// scheme that is not accepted, and a web address. Only the last may enable the entry and open
// anything.
TEST_F(MainWindowTest, HelpEntriesStayOffUntilTheirAddressIsSetAndThenOpenIt) {
    struct Entry {
        const char* what;
        QString key;
        // A way to find the entry and not the item itself, since items belong to their menu and a
        // new menu is built for each state. Two of the entries sit one level down, in the submenu
        // of Help.
        std::function<ZQMenuItem*(ZQMenu*)> item;
    };
    const QList<Entry> entries{
        {"tutorial", AppSettings::kKeyTutorialUrl, [](ZQMenu* m) { return m->items()[3]; }},
        {"forum", AppSettings::kKeyForumUrl, [](ZQMenu* m) { return m->items()[4]; }},
        {"tech support", AppSettings::kKeySupportUrl,
         [](ZQMenu* m) { return m->items()[5]->subMenu()->items()[0]; }},
        {"feedback", AppSettings::kKeyFeedbackUrl,
         [](ZQMenu* m) { return m->items()[5]->subMenu()->items()[1]; }},
        {"check update", AppSettings::kKeyUpdateUrl, [](ZQMenu* m) { return m->items()[6]; }},
    };
    std::unique_ptr<ZQMenu> bare(window->buildMoreMenu());
    for (const Entry& entry : entries) {
        SCOPED_TRACE(entry.what);
        ZQMenuItem* item = entry.item(bare.get());
        EXPECT_FALSE(item->isEnabled()) << "no address: off";
        // The action is sent although the entry is off, to show that it opens nothing even when it
        // is triggered past the disabled state.
        item->sendAction();
        EXPECT_TRUE(desktop().openedUrls.isEmpty()) << "nothing pretends to have acted";
    }
    for (const Entry& entry : entries) {
        SCOPED_TRACE(entry.what);
        // Each entry gets an address of its own, with spaces turned into hyphens: "tech support"
        // ends in "tech-support". An entry wired to another entry's setting would therefore open
        // the wrong address and be noticed.
        const QString address =
            QStringLiteral("https://help.example.org/") + QString::fromLatin1(entry.what).replace(' ', '-');
        ZQUserDefaultKit::saveToUserDefaultsForKeyNSStringValue(entry.key, QStringLiteral("ftp://x.org/a"));
        std::unique_ptr<ZQMenu> refused(window->buildMoreMenu());
        EXPECT_FALSE(entry.item(refused.get())->isEnabled()) << "only web addresses count";
        ZQUserDefaultKit::saveToUserDefaultsForKeyNSStringValue(entry.key, address);
        std::unique_ptr<ZQMenu> menu(window->buildMoreMenu());
        ZQMenuItem* item = entry.item(menu.get());
        ASSERT_TRUE(item->isEnabled());
        item->sendAction();
        ASSERT_FALSE(desktop().openedUrls.isEmpty());
        // The recorded list grows over the rounds, so only its last element belongs to this entry.
        EXPECT_EQ(desktop().openedUrls.last(), QUrl(address));
    }
}

TEST_F(MainWindowTest, TheAboutBoxShowsItsLinkOnlyWithAProductAddress) {
    // Opens the box through item 7 of a fresh menu, then looks for it among the top-level windows.
    // The menu is destroyed when the lambda returns, so the box has to live independently of it.
    // Only a visible box counts, so one closed earlier is not mistaken for the new one.
    auto openAbout = [this]() -> ZQAboutWindow* {
        std::unique_ptr<ZQMenu> menu(window->buildMoreMenu());
        menu->items()[7]->sendAction();
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* about = qobject_cast<ZQAboutWindow*>(top); about && about->isVisible()) return about;
        return nullptr;
    };
    ZQAboutWindow* about = openAbout();
    ASSERT_TRUE(about);
    EXPECT_FALSE(about->clickUrlBtn()->isVisible()) << "no product address: no link";
    EXPECT_TRUE(about->contactLabel()->text().isEmpty());
    about->close();
    drain();

    ZQUserDefaultKit::saveToUserDefaultsForKeyNSStringValue(AppSettings::kKeyProductUrl,
                                                            QStringLiteral("https://morvella.example.org/"));
    // The box is opened again after the address is stored, because the link is decided for the box
    // being shown.
    about = openAbout();
    ASSERT_TRUE(about);
    ASSERT_TRUE(about->clickUrlBtn()->isVisible());
    about->clickUrlBtn()->click();
    EXPECT_EQ(desktop().openedUrls, QList<QUrl>{QUrl("https://morvella.example.org/")});
}

TEST_F(MainWindowTest, ChoosingALanguageSwitchesAndTellsEveryView) {
    const QStringList files = AppSettings::getAppLangInfos();
    // menuLuanguageClick takes a position in this list, so German is found by its file name and
    // not by a fixed number. The pattern needs the slash and the end of the path, and the index is
    // -1 when no file matches.
    const int german = int(files.indexOf(QRegularExpression(".*/de\\.txt$")));
    ASSERT_GE(german, 0);
    // Created before the switch so that it catches the notification. The count below must be
    // exactly 1, since a second post would make every view redo its texts.
    apptest::NotificationRecorder posts({AppNotification::NotificationLangrageChange});
    window->menuLuanguageClick(german);
    EXPECT_EQ(AppSettings::AppLanguage(), "de");
    EXPECT_EQ(posts.count(AppNotification::NotificationLangrageChange), 1);
    // The expected word is looked up after the switch, so it comes from the new language, and the
    // window has to have updated its title by itself.
    EXPECT_EQ(window->title(), AppSettings::GetAppLang("untitled"));
}

TEST_F(MainWindowTest, EngineStartsOnceAfterTheWindowShows) {
    // Launching returns before the engine starts, and the count goes to 1 only once time advances.
    // The further two seconds show that the start is not repeated.
    EXPECT_EQ(openGLStarts, 0);
    advance(0.2);
    EXPECT_EQ(openGLStarts, 1);
    EXPECT_TRUE(window->openGLStarted());
    advance(2);
    EXPECT_EQ(openGLStarts, 1);
}

}  // namespace
