// The export progress dialog against an export whose reports the test drives: the output path, progress,
// the cancel question, the result panel, each finish action (the sound, the shut-down countdown on the
// virtual clock with its save step before the one power-off request, nothing), the close box cancelling
// first, and reports that arrive too late.
#include "tests/app_dialogs/DialogTestSupport.h"
#include "tests/support/TestSupport.h"

#include "ZQToolsKit/Tools/ShownName.h"
#include "app/controls/PlainToolTip.h"
#include "app/controls/ZQComboBox.h"
#include "app/controls/ZQMenuTableView.h"
#include "app/dialogs/ZQAVExportProgressWindow.h"
#include "app/project/AppSettings.h"
#include "app/project/ZQAVExportTools.h"
#include "app/project/ZQNotificationNames.h"
#include "app/project/ZQTrackManager.h"
#include "frameworks/ZQCommonUtils/ZQColorView.h"
#include "frameworks/ZQCommonUtils/ZQImageLibrary.h"
#include "frameworks/ZQCustomUI/ZQHoverButton.h"
#include "frameworks/ZQCustomUI/ZQMaskWindow.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

namespace {

using dialogtest::DialogFixture;

// The failing outcome the tests hand to the export's completion. A default core::Error stands for
// success, so the two differ only in the value passed; the message here is the text failureField()
// must show.
const core::Error kWriteFailed{QStringLiteral("veltrane.export"), 6, QStringLiteral("disk full")};

// A power service that notes, at each request, how many save steps the shell had run by then.
class OrderedPowerService : public CommPowerService {
  public:
    explicit OrderedPowerService(RecordingShellServices& shell) : shell_(shell) {}
    // Notes both values at the moment of the request, because a count read afterwards could not
    // tell a save before the request from one after it. Each request adds one entry to both lists,
    // so their size is the number of requests. The empty error returned reports success.
    core::Error powerOff() override {
        savesBeforeRequest << shell_.saveRequests;
        canQuitAtRequest << ZQTrackManager::trackManager().canQuit();
        return {};
    }
    QList<int> savesBeforeRequest;
    QList<bool> canQuitAtRequest;

  private:
    // Borrowed from the fixture, not owned: the shell services must outlive this service.
    RecordingShellServices& shell_;
};

// Drives the dialog from both sides. SetUp fills the shared export request, open() presents the
// dialog that reads it, and the test then plays the exporter by calling script->progress and
// script->completion by hand, while script->calls records what the dialog asked of the export, in
// order.
class ExportProgressTest : public DialogFixture {
  protected:
    void SetUp() override {
        DialogFixture::SetUp();
        useScriptedExport();
        // The same request object the dialog takes its values from. A test that needs another
        // name, format or solution changes it here before open(), since the output path is already
        // fixed once open() returns.
        auto request = ZQAVExportTools::tools().parameter();
        request->setFileName(QStringLiteral("MyVideo_1"));
        request->setOutputPath(QStringLiteral("/home/me/Videos"));
        request->setFormat(QStringLiteral("MP4"));
        request->setSolution(QStringLiteral("1280x720"));
    }

    // The QPointer turns null when the dialog is deleted, which is how the tests see that it has
    // gone after settle(). The check here is an EXPECT because a fatal assertion cannot stand in a
    // function that returns a value, so callers assert the pointer again before they use it.
    QPointer<ZQAVExportProgressWindow> open() {
        QPointer<ZQAVExportProgressWindow> dialog =
            ZQAVExportProgressWindow::present(mainWindow->contextView());
        EXPECT_TRUE(dialog);
        return dialog;
    }
    // Picks by position, so it works in whatever language the box shows: 0 is the sound, 1 the
    // shut-down, 2 nothing. It sets the title and then calls the selection block itself, as a menu
    // choice would; the index must lie within textList() and the block must be set.
    void chooseFinishAction(ZQAVExportProgressWindow* dialog, int index) {
        ZQComboBox* box = dialog->completedBox();
        const QString text = box->textList().at(index);
        box->setTitle(text);
        box->selectedBlock()(text, std::nullopt);
    }
    // Can be called more than once and after the dialog has gone, which the test of late reports
    // relies on.
    void succeed() { script->completion(core::Error()); }
    // Takes the raw pointer before the move, as the unique_ptr is empty afterwards. The installed
    // service owns the object, so the reference holds only while that service stays installed.
    // Call it before the countdown can end, or the request goes to the service installed earlier.
    OrderedPowerService& orderedPower() {
        auto service = std::make_unique<OrderedPowerService>(shell());
        OrderedPowerService* raw = service.get();
        CommPowerService::install(std::move(service));
        return *raw;
    }
};

TEST_F(ExportProgressTest, StartsTheExportOfTheRequestAsItIsBuilt) {
    auto dialog = open();
    ASSERT_TRUE(dialog);
    // Opening the dialog is enough to start the export; nothing has been clicked yet.
    EXPECT_EQ(script->calls, QStringList{"start"});
    EXPECT_EQ(script->outputPath, "/home/me/Videos/MyVideo_1.MP4");  // the format's own case
    EXPECT_EQ(script->solution, "1280x720");
    EXPECT_EQ(dialog->titleField()->text(), kit::ShownName::isolated("MyVideo_1.MP4"));
    EXPECT_EQ(dialog->title(), "Exporting");
    EXPECT_EQ(dialog->completedBox()->title(), "Play a sound");
    EXPECT_TRUE(dialog->maskWindow());
    EXPECT_EQ(dialog->size(), QSize(540, 270));
    EXPECT_FALSE(dialog->minButton()->isVisible());
    EXPECT_FALSE(dialog->zoomButton()->isVisible());
    for (QWidget* panel : {dialog->cancelView(), dialog->successView(), dialog->shutDownView()})
        EXPECT_FALSE(panel->isVisible()) << panel->objectName().toStdString();

    // Reports are fractions and the bar counts in percent: 0.5 gives 50, and 1.7 would give 170
    // but stops at 100.
    script->progress(0.5);
    EXPECT_EQ(dialog->progressView()->value(), 50);
    script->progress(1.7);  // out of range reports stay on the bar
    EXPECT_EQ(dialog->progressView()->value(), 100);
}

TEST_F(ExportProgressTest, ARequestWithoutFormatWritesMp4) {
    // With no format in the request the extension falls back to lower-case "mp4", while a given
    // "MP4" keeps its capitals. The missing solution must reach the export as a null string, not
    // as some default size.
    ZQAVExportTools::tools().parameter()->setFormat(QString());
    ZQAVExportTools::tools().parameter()->setSolution(QString());
    auto dialog = open();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(script->outputPath, "/home/me/Videos/MyVideo_1.mp4");
    EXPECT_TRUE(script->solution.isNull());
    EXPECT_EQ(dialog->titleField()->text(), kit::ShownName::isolated("MyVideo_1.mp4"));
}

// The name of the file being written, as the dialog shows it: isolated, on one line, as plain text.
TEST_F(ExportProgressTest, TheFileBeingWrittenIsNamedIsolated) {
    // A right-to-left override, a right-to-left name with brackets, a line break and markup: each
    // could upset the title if shown raw. The path must keep the name unchanged; only the text on
    // show is isolated.
    for (const QString& name : {QStringLiteral("\u202Eevil"), QStringLiteral("رحلة (1)"),
                                QStringLiteral("two\nlines"), QStringLiteral("<b>bold <i>x")}) {
        SCOPED_TRACE(name.toStdString());
        ZQAVExportTools::tools().parameter()->setFileName(name);
        auto dialog = open();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(script->outputPath, "/home/me/Videos/" + name + ".MP4") << "the file as named";
        EXPECT_EQ(dialog->titleField()->text(), kit::ShownName::isolated(name + ".MP4"));
        EXPECT_EQ(dialog->titleField()->textFormat(), Qt::PlainText);
        // Ends this round's export before closing, so that the close has nothing to cancel, and
        // settle() lets the dialog go before the next round opens its own.
        succeed();
        dialog->close();
        settle();
    }
}

TEST_F(ExportProgressTest, EachFinishActionOnSuccessAndOnFailure) {
    struct Case {
        const char* name;
        int action;
        bool fails;
        bool successPanel;
        bool countdown;
        int sounds;
        const char* message;
        const char* image;
    };
    // A failure overrides the chosen action: with "shut down" chosen, success starts the countdown
    // in place of the result panel, but failure shows the result panel and no countdown. The sound
    // belongs to success alone.
    const Case cases[] = {
        {"sound", 0, false, true, false, 1, "Export successful", "iconOK"},
        {"shut down", 1, false, false, true, 0, "Export successful", "iconOK"},
        {"nothing", 2, false, true, false, 0, "Export successful", "iconOK"},
        {"sound, failed", 0, true, true, false, 0, "Export failed", "iconAlert2"},
        {"shut down, failed", 1, true, true, false, 0, "Export failed", "iconAlert2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list gathers sounds across rounds; without this the one from the first row would
        // still be counted in the second, which expects none.
        sounds.clear();
        auto dialog = open();
        ASSERT_TRUE(dialog);
        // Action 0 is left unpicked, so those rows also prove that the sound is the default.
        if (c.action != 0) chooseFinishAction(dialog, c.action);
        EXPECT_EQ(dialog->exportType(), c.action);
        script->completion(c.fails ? kWriteFailed : core::Error());
        EXPECT_EQ(dialog->successView()->isVisible(), c.successPanel);
        EXPECT_EQ(dialog->shutDownView()->isVisible(), c.countdown);
        EXPECT_EQ(dialog->countdownRunning(), c.countdown);
        EXPECT_EQ(dialog->successField()->text(), c.message);
        EXPECT_EQ(dialog->failureField()->isVisible(), c.fails) << "the reason shows under a failure";
        EXPECT_EQ(dialog->failureField()->text(), c.fails ? kWriteFailed.message : QString());
        const QImage expected = ZQImageLibrary::imageNamed(c.image).toImage();
        // Two null images compare equal, so a missing picture would let the comparison below pass.
        ASSERT_FALSE(expected.isNull()) << c.image;
        EXPECT_EQ(dialog->successImageView()->pixmap().toImage(), expected);
        // Fatal on a mismatch, because first() below must not be called on an empty list.
        ASSERT_EQ(sounds.size(), c.sounds);
        if (c.sounds) {
            EXPECT_TRUE(sounds.first().endsWith("success.wav")) << sounds.first().toStdString();
        }
        // Closes the dialog in the rows without a countdown too. In the "shut down" row it also
        // stops the countdown, which is why no power-off is counted after the loop.
        dialog->actionForCancelShutDown();
        settle();
        EXPECT_FALSE(dialog);
    }
    EXPECT_EQ(power().powerOffRequests, 0);
}

TEST_F(ExportProgressTest, CountdownTicksAndCancelStopsItAndCloses) {
    auto dialog = open();
    ASSERT_TRUE(dialog);
    chooseFinishAction(dialog, 1);
    succeed();
    EXPECT_EQ(dialog->title(), "Export successful");
    EXPECT_EQ(dialog->countDownLabel()->text(), "The computer will shut down in 60 seconds.");
    advance(1.0);
    EXPECT_EQ(dialog->countDownLabel()->text(), "The computer will shut down in 59 seconds.");
    EXPECT_EQ(dialog->timeCount(), 59);
    click(dialog->shutDownCancel());
    EXPECT_FALSE(dialog && dialog->countdownRunning());
    settle();
    EXPECT_FALSE(dialog);
    // Twice the 60 seconds of the countdown, so a timer left running would have reached its end by
    // now and saved or asked for the power-off.
    advance(120.0);
    EXPECT_EQ(shell().saveRequests, 0);
    EXPECT_EQ(power().powerOffRequests, 0);
    EXPECT_FALSE(ZQTrackManager::trackManager().canQuit());
}

TEST_F(ExportProgressTest, CountdownEndSavesThenRequestsOnePowerOff) {
    OrderedPowerService& ordered = orderedPower();
    auto dialog = open();
    ASSERT_TRUE(dialog);
    chooseFinishAction(dialog, 1);
    succeed();
    // 58 of the 60 seconds leave 2 on the counter. Nothing may be saved or requested before the
    // end; the next 2 seconds reach it.
    advance(58.0);
    EXPECT_EQ(dialog->timeCount(), 2);
    EXPECT_EQ(shell().saveRequests, 0);
    EXPECT_TRUE(ordered.savesBeforeRequest.isEmpty());
    advance(2.0);
    EXPECT_EQ(shell().saveRequests, 1);
    EXPECT_EQ(ordered.savesBeforeRequest, QList<int>{1});  // the save ran before the one request
    EXPECT_EQ(ordered.canQuitAtRequest, QList<bool>{true});
    EXPECT_EQ(shell().terminationRequests, 0);  // no quit decision with its prompt on the way
    settle();
    EXPECT_FALSE(dialog);
    // Runs on well past the end to show that the countdown does not fire a second time: the list
    // still holds one entry.
    advance(120.0);
    EXPECT_EQ(ordered.savesBeforeRequest.size(), 1);
}

TEST_F(ExportProgressTest, YesShutsDownAtOnceAfterTheSave) {
    OrderedPowerService& ordered = orderedPower();
    auto dialog = open();
    ASSERT_TRUE(dialog);
    chooseFinishAction(dialog, 1);
    succeed();
    advance(1.0);
    click(dialog->shutDownSure());
    EXPECT_EQ(shell().saveRequests, 1);
    EXPECT_EQ(ordered.savesBeforeRequest, QList<int>{1});
    EXPECT_EQ(ordered.canQuitAtRequest, QList<bool>{true});
    settle();
    EXPECT_FALSE(dialog);
    advance(120.0);  // the countdown stopped with it
    EXPECT_EQ(ordered.savesBeforeRequest.size(), 1);
    EXPECT_EQ(shell().saveRequests, 1);
}

TEST_F(ExportProgressTest, AFailedSaveSendsNoRequestAndShowsTheError) {
    // Set once for both rounds, so the countdown and the "yes" button each meet the failing save;
    // that makes the 2 save requests counted at the end.
    shell().saveResult = core::Error(QStringLiteral("ZQProjectFile"), 2, QStringLiteral("no room left"));
    for (const bool byCountdown : {true, false}) {
        SCOPED_TRACE(byCountdown ? "countdown" : "yes");
        auto dialog = open();
        ASSERT_TRUE(dialog);
        chooseFinishAction(dialog, 1);
        succeed();
        if (byCountdown)
            advance(60.0);
        else
            click(dialog->shutDownSure());
        // Unlike a successful save, a failed one keeps the dialog open, as the error is shown in
        // it.
        ASSERT_TRUE(dialog);
        EXPECT_EQ(power().powerOffRequests, 0);
        EXPECT_FALSE(ZQTrackManager::trackManager().canQuit());  // a later quit still asks about the changes
        EXPECT_TRUE(dialog->shutDownErrorLabel()->isVisible());
        EXPECT_EQ(dialog->shutDownErrorLabel()->text(), AppSettings::GetAppLang("project_save_failed"));
        // The label carries the general translated text and the tool tip the particular reason
        // from the save's error.
        EXPECT_EQ(dialog->shutDownErrorLabel()->toolTip(), PlainToolTip::of("no room left"));
        EXPECT_FALSE(dialog->countDownLabel()->isVisible());  // no promise of a shut-down left on show
        EXPECT_FALSE(dialog->countdownRunning());
        click(dialog->shutDownCancel());
        settle();
        EXPECT_FALSE(dialog);
    }
    EXPECT_EQ(shell().saveRequests, 2);
    EXPECT_EQ(power().powerOffRequests, 0);
}

TEST_F(ExportProgressTest, CancelQuestionResumesOrCancels) {
    auto dialog = open();
    ASSERT_TRUE(dialog);
    click(dialog->cancelBtn());
    EXPECT_TRUE(dialog->cancelView()->isVisible());
    EXPECT_EQ(dialog->giveupField()->text(), AppSettings::GetAppLang("export_cancel_confirm"));
    click(dialog->cancelNoBtn());
    EXPECT_FALSE(dialog->cancelView()->isVisible());
    // Asking the question sends "pause" and answering "no" sends "resume". A "yes" goes from
    // "pause" straight to "cancel", with no "resume" between, as the second half of the test
    // shows.
    EXPECT_EQ(script->calls, (QStringList{"start", "pause", "resume"}));
    script->progress(0.8);
    EXPECT_EQ(dialog->progressView()->value(), 80);

    click(dialog->cancelBtn());
    click(dialog->cancelConfirmBtn());
    EXPECT_EQ(script->calls, (QStringList{"start", "pause", "resume", "pause", "cancel"}));
    settle();
    EXPECT_FALSE(dialog);
}

// Escape and Enter answer the panel in front: while the export runs Escape asks whether to cancel and
// Enter does nothing; the question takes Escape as "no" and Enter as "yes"; the countdown takes Escape
// as its cancel; the result closes on Enter.
TEST_F(ExportProgressTest, EscapeAndEnterAnswerThePanelInFront) {
    // The key goes to the window, which passes it to whatever has the focus, so the dialog must be
    // active first. A failed assertion leaves only this lambda, not the test around it.
    auto type = [](ZQAVExportProgressWindow* dialog, Qt::Key key) {
        ASSERT_TRUE(testsupport::waitUntil([&] { return QApplication::activeWindow() == dialog; }));
        QTest::keyClick(dialog->windowHandle(), key);
    };
    {
        SCOPED_TRACE("running");
        auto dialog = open();
        ASSERT_TRUE(dialog);
        type(dialog, Qt::Key_Return);
        EXPECT_EQ(script->calls, QStringList{"start"});
        type(dialog, Qt::Key_Escape);
        EXPECT_TRUE(dialog->cancelView()->isVisible());
        type(dialog, Qt::Key_Escape);
        EXPECT_FALSE(dialog->cancelView()->isVisible());
        EXPECT_EQ(script->calls, (QStringList{"start", "pause", "resume"}));
        // Brings the question back for a second time, so that Return now has something to confirm;
        // with no question up, the Return above left the calls unchanged.
        type(dialog, Qt::Key_Escape);
        type(dialog, Qt::Key_Return);
        EXPECT_EQ(script->calls, (QStringList{"start", "pause", "resume", "pause", "cancel"}));
        settle();
        EXPECT_FALSE(dialog);
    }
    {
        SCOPED_TRACE("shut-down countdown");
        auto dialog = open();
        ASSERT_TRUE(dialog);
        chooseFinishAction(dialog, 1);
        succeed();
        type(dialog, Qt::Key_Escape);
        settle();
        EXPECT_FALSE(dialog);
        advance(120.0);
        EXPECT_EQ(power().powerOffRequests, 0);
    }
    {
        SCOPED_TRACE("result");
        auto dialog = open();
        ASSERT_TRUE(dialog);
        chooseFinishAction(dialog, 2);
        succeed();
        type(dialog, Qt::Key_Return);
        settle();
        EXPECT_FALSE(dialog);
    }
}

TEST_F(ExportProgressTest, CloseBoxCancelsTheExportBeforeClosing) {
    auto dialog = open();
    ASSERT_TRUE(dialog);
    QStringList seenAtClose;
    // Copies the calls at the moment the signal is sent, since the list read after the click could
    // not show whether the cancel came before or after the close.
    QObject::connect(dialog.data(), &ZQBaseWindow::windowClosed, [&] { seenAtClose = script->calls; });
    click(dialog->closeButton());
    // No "pause" here: the close box cancels outright, without the question that the cancel button
    // raises.
    EXPECT_EQ(script->calls, (QStringList{"start", "cancel"}));
    EXPECT_EQ(seenAtClose, (QStringList{"start", "cancel"}));  // cancelled while the dialog was whole
    settle();
    EXPECT_FALSE(dialog);  // released (deleteLater), not deleted inside its own call
    // Counted again once the dialog is gone, so its destruction must not send a second cancel.
    EXPECT_EQ(script->calls.count("cancel"), 1);
}

TEST_F(ExportProgressTest, CloseBoxAfterTheResultCancelsNothing) {
    auto dialog = open();
    ASSERT_TRUE(dialog);
    succeed();
    click(dialog->closeButton());
    settle();
    EXPECT_FALSE(dialog);
    EXPECT_EQ(script->calls, QStringList{"start"});
}

TEST_F(ExportProgressTest, LateReportsChangeNothing) {
    // After the cancel, while the dialog still exists: no result, no sound.
    auto dialog = open();
    ASSERT_TRUE(dialog);
    click(dialog->cancelBtn());
    click(dialog->cancelConfirmBtn());
    script->progress(0.9);
    succeed();
    // The dialog may already have gone at this point, as its deletion does not have to wait for
    // settle().
    if (dialog) {
        EXPECT_FALSE(dialog->successView()->isVisible());
        EXPECT_NE(dialog->progressView()->value(), 90);
    }
    settle();
    EXPECT_FALSE(dialog);
    // After the dialog has gone.
    script->progress(0.3);
    // The callbacks outlive the dialog, so they must cope with its absence. The default action is
    // the sound, so a late success that was still taken up would leave an entry in sounds.
    succeed();
    script->completion(kWriteFailed);
    EXPECT_TRUE(sounds.isEmpty());

    // A second completion after the first changes nothing either.
    auto second = open();
    ASSERT_TRUE(second);
    // Failure first, then success: the first result stands, and the later success neither changes
    // the text nor plays the default sound.
    script->completion(kWriteFailed);
    succeed();
    EXPECT_EQ(second->successField()->text(), "Export failed");
    EXPECT_TRUE(sounds.isEmpty());
}

TEST_F(ExportProgressTest, TextsFollowTheLanguage) {
    auto dialog = open();
    ASSERT_TRUE(dialog);
    chooseFinishAction(dialog, 2);
    AppSettings::SetAppLanguage(QStringLiteral("de"));
    // The dialog takes up the new language on this notification, so it is posted after the
    // language is set.
    core::NotificationCenter::defaultCenter().post(AppNotification::NotificationLangrageChange);
    EXPECT_EQ(dialog->title(), AppSettings::GetAppLang("exporting"));
    // Guards the line above, which would also hold if the language had not changed at all.
    EXPECT_NE(dialog->title(), "Exporting");
    EXPECT_EQ(dialog->completedBox()->title(), AppSettings::GetAppLang("enum_finishaction_dodothing"));
    // The choice is kept as an index, so translating the box's title must not move it back to the
    // default.
    EXPECT_EQ(dialog->exportType(), 2);
}

}  // namespace
