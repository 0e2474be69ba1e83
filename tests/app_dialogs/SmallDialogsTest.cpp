// The settings dialog (what it shows of the settings and what each choice stores), the recovery dialog's
// one report, the missing-file dialog's notification after it has gone, and the about box's texts and
// links.
#include "tests/app_dialogs/DialogTestSupport.h"

#include "ZQToolsKit/Tools/ShownName.h"
#include "ZQToolsKit/Tools/ZQUserDefaultKit.h"
#include "app/controls/ZQComboBox.h"
#include "app/controls/ZQMenuTableView.h"
#include "app/dialogs/ZQAboutWindow.h"
#include "app/dialogs/ZQDeleteFileWindow.h"
#include "app/dialogs/ZQFileRecoveryWindow.h"
#include "app/dialogs/ZQSetWindow.h"
#include "app/project/AppSettings.h"
#include "app/project/ZQNotificationNames.h"
#include "frameworks/ZQCustomUI/ZQCheckHoverButton.h"
#include "frameworks/ZQCustomUI/ZQHoverButton2.h"
#include "frameworks/ZQCustomUI/ZQUrlTextView.h"

#include <QPointer>

namespace {

using dialogtest::DialogFixture;

// Opens the settings, recovery, missing-file and about dialogs one at a time, acts on their
// buttons and boxes, and checks results that live outside them: stored settings, the reported
// value, a posted notification and the addresses handed to the desktop. Settings are written
// before open(), because the dialogs show what they find when they open. Where a test needs the
// dialog to be gone, it calls settle() first and then looks at the QPointer.
class SmallDialogsTest : public DialogFixture {
  protected:
    // The dialog type cannot be deduced and is named at the call; it needs a static present() that
    // takes the context view. As the function returns a value it only uses EXPECT, so callers
    // assert again.
    template <class T>
    QPointer<T> open() {
        QPointer<T> dialog = T::present(mainWindow->contextView());
        EXPECT_TRUE(dialog);
        return dialog;
    }
    // Collects the states in button order, so a single comparison shows that the chosen button is
    // on and the others are off.
    static QList<int> ratioStates(ZQSetWindow* dialog) {
        QList<int> states;
        for (ZQCheckHoverButton* button : dialog->ratioButtons()) states << button->state();
        return states;
    }
};

// ---- Settings ----

TEST_F(SmallDialogsTest, SettingsShowTheStoredRatioAndStoreTheChosenOne) {
    // The value -1 stands for "Ask each time", the first button, so the states must start as 1
    // followed by five zeros.
    AppSettings::setDefaultFrameRatio(-1);
    auto dialog = open<ZQSetWindow>();
    ASSERT_TRUE(dialog);
    ASSERT_EQ(dialog->ratioButtons().size(), 6);
    EXPECT_EQ(dialog->ratioButtons().first()->title(), "Ask each time");
    EXPECT_EQ(ratioStates(dialog), (QList<int>{1, 0, 0, 0, 0, 0}));

    // A button's position is not the ratio it stores: the button at 3 stores 1, while the one at 2
    // stores 2.
    ZQCheckHoverButton* nineSixteen = dialog->ratioButtons().at(3);
    EXPECT_EQ(nineSixteen->title(), "9 : 16");
    click(nineSixteen);
    EXPECT_EQ(AppSettings::defaultFrameRatio(), 1);
    EXPECT_EQ(ratioStates(dialog), (QList<int>{0, 0, 0, 1, 0, 0}));
    click(dialog->ratioButtons().at(2));  // 4 : 3
    EXPECT_EQ(AppSettings::defaultFrameRatio(), 2);
    EXPECT_EQ(ratioStates(dialog), (QList<int>{0, 0, 1, 0, 0, 0}));
}

TEST_F(SmallDialogsTest, SettingsIntervalStoredAsTextAndAnUnlistedOneShown) {
    // 7 is not among the offered intervals. It must still show as the title, without being added
    // to the list.
    AppSettings::saveTime("7");
    auto dialog = open<ZQSetWindow>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->minuteBOx()->title(), "7");
    EXPECT_EQ(dialog->minuteBOx()->textList(), (QStringList{"5", "15", "30", "45", "60"}));
    dialog->minuteBOx()->setTitle("15");
    dialog->minuteBOx()->selectedBlock()("15", std::nullopt);
    EXPECT_EQ(AppSettings::getSaveTime(), "15");
    // getSaveTime() returns text either way, so the stored type is checked as well: a number 15 in
    // the settings would fail here.
    EXPECT_EQ(ZQUserDefaultKit::getFromUserDefaults_NSString(AppSettings::kKeySaveTime).typeId(),
              QMetaType::QString);
}

TEST_F(SmallDialogsTest, SettingsCloseChoicesNeverBothOn) {
    for (const bool exits : {true, false}) {
        AppSettings::setCloseWindowExitProgra(exits);
        auto dialog = open<ZQSetWindow>();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->extitBtn()->state(), exits ? 1 : 0);
        EXPECT_EQ(dialog->hideTaskbarNotification()->state(), exits ? 0 : 1);
        // The order covers both switching and clicking a button that is already on: the exit
        // button comes twice in a row and must stay on. When the pass starts with exits false, the
        // first click also lands on a button already on.
        for (ZQCheckHoverButton* button : {dialog->hideTaskbarNotification(), dialog->extitBtn(),
                                           dialog->extitBtn(), dialog->hideTaskbarNotification()}) {
            click(button);
            EXPECT_EQ(button->state(), 1);
            // A sum of 1 rules out both being on and both being off.
            EXPECT_EQ(dialog->extitBtn()->state() + dialog->hideTaskbarNotification()->state(), 1);
            EXPECT_EQ(AppSettings::closeWindowExitProgram(), button == dialog->extitBtn());
        }
        dialog->dismissWindow();
        settle();
    }
}

// ---- Recovery ----

TEST_F(SmallDialogsTest, RecoveryReportsOnceByEveryWayOfClosing) {
    struct Case {
        const char* name;
        int way;  // 0 OK, 1 Cancel, 2 close box
        int expected;
    };
    for (const Case& c : {Case{"ok", 0, 1}, Case{"cancel", 1, 0}, Case{"close box", 2, 0}}) {
        SCOPED_TRACE(c.name);
        auto dialog = open<ZQFileRecoveryWindow>();
        ASSERT_TRUE(dialog);
        // The callback writes to this local list, so the dialog must be gone before the pass ends.
        // Comparing the whole list also catches a second report, for example one from the click
        // and one from the closing.
        QList<int> reports;
        dialog->setOkAction([&reports](int save) { reports << save; });
        EXPECT_EQ(dialog->titleLabel()->text(), AppSettings::GetAppLang("project_recovery_remind"));
        click(c.way == 0 ? dialog->saveBtn() : c.way == 1 ? dialog->cancelBtn() : dialog->closeButton());
        settle();
        EXPECT_FALSE(dialog);
        EXPECT_EQ(reports, QList<int>{c.expected});
    }
}

// ---- Missing file ----

TEST_F(SmallDialogsTest, MissingFileOkPostsThePathAfterTheDialogHasGone) {
    auto dialog = open<ZQDeleteFileWindow>();
    ASSERT_TRUE(dialog);
    // The tags in the path must be shown as written, so the label is checked for plain text and
    // for the isolated form of the name.
    const QString path = "/media/clips/holiday <b>01</b>.mov";
    dialog->setPathString(path);
    EXPECT_EQ(dialog->pathLabel()->text(), kit::ShownName::isolated(path));
    EXPECT_EQ(dialog->pathLabel()->textFormat(), Qt::PlainText);
    // Starts as true so that the check below also fails when no notification arrives.
    bool visibleAtPost = true;
    QVariant object;
    // Registered before the click, since the post happens within it. The callback refers to local
    // variables, so it is removed again right after.
    auto token = core::NotificationCenter::defaultCenter().addObserver(
        AppNotification::NotificationDeleteLibary, [&](const core::Notification& n) {
            visibleAtPost = dialog && dialog->isVisible();
            object = n.object;
        });
    click(dialog->sureBtn());
    core::NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_FALSE(visibleAtPost);
    // The notification carries the path as it was set, not the isolated form made for the label.
    EXPECT_EQ(object.toString(), path);
    settle();
    EXPECT_FALSE(dialog);
}

// ---- About ----

TEST_F(SmallDialogsTest, AboutFallsBackToEnglishAndShowsTheProduct) {
    AppSettings::AppLanguage();   // as at start-up: the current table and the English one
    AppSettings::readLang("zz");  // then a table without any text
    auto dialog = open<ZQAboutWindow>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->learnLabel()->text(), "More information:");
    EXPECT_TRUE(dialog->urlView()->text().startsWith("More information:"));
    // No product address is set: no line leads to one.
    EXPECT_FALSE(dialog->learnLabel()->isVisible());
    EXPECT_FALSE(dialog->urlView()->isVisible());
    EXPECT_FALSE(dialog->clickUrlBtn()->isVisible());
    // The title is compared with a fixed text because it must show even though the current
    // language table is empty.
    EXPECT_EQ(dialog->titleLabel()->text(), "Tandrik");
    EXPECT_TRUE(dialog->versionLabel()->text().contains(AppSettings::AppVersion()));
    EXPECT_FALSE(dialog->bottomLabel()->text().isEmpty());
}

TEST_F(SmallDialogsTest, AboutOpensOnlyWebAddresses) {
    // The product's address is a setting of its own; the About box links to it once it is set.
    ZQUserDefaultKit::saveToUserDefaultsForKeyNSStringValue(AppSettings::kKeyProductUrl,
                                                            QStringLiteral("https://morvella.example.org/"));
    auto dialog = open<ZQAboutWindow>();
    ASSERT_TRUE(dialog);
    const QString product = AppSettings::getCommAppInfo().urlProduct;
    ASSERT_EQ(product, QStringLiteral("https://morvella.example.org/"));
    EXPECT_EQ(dialog->clickUrlBtn()->title(), product);
    EXPECT_TRUE(dialog->learnLabel()->isVisible());
    EXPECT_TRUE(dialog->urlView()->isVisible());
    click(dialog->clickUrlBtn());
    // One click must open exactly one address, the stored one.
    EXPECT_EQ(desktop().openedUrls, QList<QUrl>{QUrl(product)});
    EXPECT_TRUE(dialog->urlView()->html().contains(product));

    // An empty address, schemes other than web ones, and a web scheme without a host.
    const QString refused[] = {
        "", "file:///etc/passwd", "javascript:alert(1)", "mailto:a@b.c", "ftp://host/x", "http://"};
    for (const QString& address : refused) {
        SCOPED_TRACE(address.toStdString());
        dialog->setProductUrl(address);
        EXPECT_FALSE(dialog->clickUrlBtn()->isVisible());
        // "More information:" with nothing after it is not shown, neither as the line nor as the link.
        EXPECT_FALSE(dialog->learnLabel()->isVisible());
        EXPECT_FALSE(dialog->urlView()->isVisible());
        // Called directly because the button is hidden by now. Hiding it is not enough: the method
        // itself must open nothing for these addresses.
        dialog->clickUrl();
    }
    // Still just the one address opened by the click on the valid link.
    EXPECT_EQ(desktop().openedUrls.size(), 1);
}

}  // namespace
