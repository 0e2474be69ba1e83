// The test world the application suites run in (pins, per-case services) and the two services the shell
// offers: the recording shell and the file choosers (scripted and the platform's dialog).
#include "tests/support/AppTestSupport.h"

#include "app/shell/QtFileChooserService.h"
#include "platform/core/MainQueue.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QWidget>

namespace {

using apptest::AppFixture;

// Checks the ground the application tests stand on: the pinned environment, the recording services
// installed for each case, and the two ways of choosing a file. The service tests all follow one
// contract: choose() returns at once, and the answer arrives later through the callback, with an
// empty list for a cancelled choice. Hence they look at the answers once before drain() or the
// dialog's end, and again after it.
TEST(AppTestMain, PinsTheMachineDependentSettingsBeforeTheApplication) {
    EXPECT_EQ(qgetenv("QT_SCALE_FACTOR"), "1");
    EXPECT_EQ(qgetenv("QT_FONT_DPI"), "96");
    EXPECT_EQ(qgetenv("VT_AUDIO_SINK"), "silent");
    // The C locale keeps number and date formats the same on every machine.
    EXPECT_EQ(QLocale().name(), QLocale::c().name());
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const QString path = qEnvironmentVariable(name);
        EXPECT_TRUE(QFileInfo(path).isDir()) << name;
        // The folder's name shows that it belongs to the test run and is not the user's own.
        EXPECT_TRUE(path.contains(QStringLiteral("vt-app-test-"))) << name << " " << path.toStdString();
    }
    // In Qt's permission flags 0x0070 is the group and 0x0007 is everyone else, so the mask leaves
    // the owner's rights out of the check.
    EXPECT_EQ(QFileInfo(qEnvironmentVariable("XDG_RUNTIME_DIR")).permissions() & 0x0077, 0)
        << "others may enter the runtime folder";
    EXPECT_TRUE(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
                    .startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
}

class ServicesTest : public AppFixture {};

TEST_F(ServicesTest, EachCaseGetsRecordersThatForgetTheLastCase) {
    // Addresses are compared, so the global accessors must yield the very objects the fixture
    // holds, not equal ones.
    EXPECT_EQ(&ShellServices::instance(), &shell());
    EXPECT_EQ(&FileChooserService::instance(), &chooser());
    EXPECT_EQ(&core::DesktopServices::instance(), &desktop());
    EXPECT_EQ(&CommPowerService::instance(), &power());
    ShellServices::instance().setMainWindowTitle(QStringLiteral("a"));
    ShellServices::instance().requestTermination();
    // The exact list also shows that no request of an earlier case is left in the recorder.
    EXPECT_EQ(shell().requests, (QStringList{QStringLiteral("title:a"), QStringLiteral("terminate")}));
    EXPECT_EQ(shell().terminationRequests, 1);
}

TEST_F(ServicesTest, UninstallingRestoresTheDefaults) {
    ShellServices::install(nullptr);
    EXPECT_NE(dynamic_cast<RecordingShellServices*>(&ShellServices::instance()), nullptr);
    FileChooserService::install(nullptr);
    EXPECT_EQ(dynamic_cast<QtFileChooserService*>(&FileChooserService::instance()), nullptr)
        << "the platform's dialog is the shell's to install";
    // Without one, a request is answered as cancelled, later, as a chooser answers.
    QList<QStringList> answers;
    FileChooserService::instance().choose(FileChooserRequest{},
                                          [&answers](const QStringList& paths) { answers.append(paths); });
    EXPECT_TRUE(answers.isEmpty()) << "answered inside choose()";
    drain();
    // One answer that is an empty list, which is different from no answer at all: a caller waiting
    // for its callback does get it.
    EXPECT_EQ(answers, QList<QStringList>{QStringList()});
}

// Three requests meet two scripted answers: the first gets a.ve, the second an empty list, and the
// third stays pending until answerPending() is called.
TEST_F(ServicesTest, TheScriptedChooserAnswersLaterInOrderAndWaitsWithoutAScript) {
    chooser().scriptAnswer({QStringLiteral("/tmp/a.ve")});
    chooser().scriptCancel();
    QList<QStringList> answers;
    FileChooserRequest request;
    request.allowedTypes = {QStringLiteral("ve")};
    for (int i = 0; i < 3; ++i)
        chooser().choose(request, [&answers](const QStringList& paths) { answers.append(paths); });
    EXPECT_TRUE(answers.isEmpty()) << "answered inside choose()";
    drain();
    ASSERT_EQ(answers.size(), 2);
    EXPECT_EQ(answers[0], QStringList{QStringLiteral("/tmp/a.ve")});
    EXPECT_TRUE(answers[1].isEmpty());
    EXPECT_EQ(chooser().pendingCount(), 1);
    EXPECT_TRUE(chooser().answerPending({QStringLiteral("/tmp/b.ve")}));
    // No drain() in between: answerPending() calls back directly.
    EXPECT_EQ(answers.size(), 3);
    EXPECT_EQ(chooser().requests.size(), 3);
    EXPECT_EQ(chooser().requests[0].allowedTypes, QStringList{QStringLiteral("ve")});
}

// Finds the service's dialog among the parent's children by its object name. The last one is taken
// because an earlier, already answered dialog may still be a child.
QFileDialog* openChooser(QWidget* parent) {
    const auto dialogs = parent->findChildren<QFileDialog*>(QtFileChooserService::kDialogObjectName);
    return dialogs.isEmpty() ? nullptr : dialogs.last();
}

TEST_F(ServicesTest, ThePlatformChooserIsWindowModalAndAnswersOnceWithoutBlocking) {
    QWidget parent;
    parent.resize(400, 300);
    parent.show();
    QtFileChooserService service;
    FileChooserRequest request{FileChooserMode::Save};
    request.folder = root();
    request.proposedName = QStringLiteral("VideoEdit_1");
    request.allowedTypes = {QStringLiteral("ve")};
    request.parent = &parent;

    QList<QStringList> answers;
    service.choose(request, [&answers](const QStringList& paths) { answers.append(paths); });
    QFileDialog* dialog = openChooser(&parent);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog->defaultSuffix(), QStringLiteral("ve"));
    EXPECT_TRUE(answers.isEmpty());
    dialog->reject();
    drain();
    // Exactly one callback for a rejected dialog.
    ASSERT_EQ(answers.size(), 1);
    EXPECT_TRUE(answers[0].isEmpty());

    // Accepting a typed name answers the path with the allowed extension.
    service.choose(request, [&answers](const QStringList& paths) { answers.append(paths); });
    dialog = openChooser(&parent);
    ASSERT_NE(dialog, nullptr);
    dialog->selectFile(QDir(root()).filePath(QStringLiteral("mine")));
    // accept() is protected in QFileDialog but public in QDialog, hence the cast; the call is
    // virtual and still runs the file dialog's own version.
    static_cast<QDialog*>(dialog)->accept();
    drain();
    ASSERT_EQ(answers.size(), 2);
    ASSERT_EQ(answers[1].size(), 1);
    // "mine" was typed without an extension, and the default suffix "ve" makes it mine.ve.
    EXPECT_EQ(QFileInfo(answers[1][0]).fileName(), QStringLiteral("mine.ve"));
}

TEST_F(ServicesTest, AFolderChooserOffersFoldersOnly) {
    QWidget parent;
    parent.show();
    QtFileChooserService service;
    FileChooserRequest request{FileChooserMode::OpenFolder};
    request.parent = &parent;
    bool answered = false;
    service.choose(request, [&answered](const QStringList&) { answered = true; });
    QFileDialog* dialog = openChooser(&parent);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
    EXPECT_TRUE(dialog->testOption(QFileDialog::ShowDirsOnly));
    // Closing the window instead of pressing a button must also produce an answer, or the caller
    // would wait forever.
    dialog->close();
    drain();
    EXPECT_TRUE(answered);
}

}  // namespace
