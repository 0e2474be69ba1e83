// The export dialog: the resolution list of every frame ratio, the free "MyVideo_N" name, the format and
// device modes, the folder box with its chooser, the refused names, and what OK and Cancel leave in the
// shared request.
#include "TestSupport.h"
#include "tests/app_dialogs/DialogTestSupport.h"

#include "ZQToolsKit/Tools/ShownName.h"
#include "app/controls/ZQComboBox.h"
#include "app/controls/ZQMenuTableCellView.h"
#include "app/controls/ZQMenuTableView.h"
#include "app/dialogs/ZQAVExportWindow.h"
#include "app/project/AppSettings.h"
#include "app/project/ZQAVExportTools.h"
#include "frameworks/ZQCustomUI/ZQHoverButton.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/Settings/ZQAVDefaultSettings.h"
#include "Veltrane/Edit/Settings/ZQAVEditTools.h"
#include "Veltrane/Play/ZQAVVideoPlayer.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

namespace {

using dialogtest::DialogFixture;

// Drives the export dialog through its own controls and then checks what reaches the outside: the
// OK action's calls collected in okCalls, and the shared request held by ZQAVExportTools. A test
// sets up ratio, files or language first, because the dialog takes them in when it opens, then
// calls open() and acts by clicks, keys or pick(). The request outlives a dialog, so a test that
// opens several has to clear what an earlier one wrote. The returned QPointer turns null once the
// dialog is deleted, which tests check after settle().
class ExportWindowTest : public DialogFixture {
  protected:
    // Returns a value, so it can only use the non-fatal EXPECT; callers repeat the check with
    // ASSERT_TRUE before they dereference. The OK action captures the fixture and records its
    // argument, so the fixture has to outlive the dialog.
    QPointer<ZQAVExportWindow> open() {
        QPointer<ZQAVExportWindow> dialog = ZQAVExportWindow::present(mainWindow->contextView());
        EXPECT_TRUE(dialog);
        if (dialog) dialog->setOkAction([this](int ok) { okCalls << ok; });
        return dialog;
    }
    // Makes a choice without opening the list: it sets the title, then runs the box's selected
    // block by hand. The block may rewrite the title, as the folder box does when "Desktop"
    // becomes a full path.
    void pick(ZQComboBox* box, const QString& text) {
        box->setTitle(text);
        box->selectedBlock()(text, std::nullopt);
    }
    // A list and not a flag, so that a second call shows: {1, 1} fails a comparison with {1}.
    QList<int> okCalls;
};

TEST_F(ExportWindowTest, ResolutionListOfEveryRatio) {
    // Ratio 5 takes its only resolution from this stored size, so it has to be set before the
    // dialog of that case opens; 500 by 300 must come out as "500x300".
    ZQAVDefaultSettings::SetEditFrameRatioWithSize(5, QSizeF(500, 300));
    struct Case {
        int64_t ratio;
        int count;
        const char* first;
    };
    // The ratios 6 and -1 lie just outside the known 0 to 5. For them the dialog still opens, with
    // an empty list and an empty title.
    const Case cases[] = {{0, 7, "1280x720"}, {1, 4, "360x640"}, {2, 6, "1024x768"}, {3, 5, "768x1024"},
                          {4, 4, "720x720"},  {5, 1, "500x300"}, {6, 0, ""},         {-1, 0, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ratio);
        // The list is checked on a fresh dialog for each ratio, so the builder gets the ratio
        // before open().
        ZQAVBuilder::sharedInstance().setPreViewRatio(c.ratio);
        auto dialog = open();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->solutionBox()->textList().size(), c.count);
        EXPECT_EQ(dialog->solutionBox()->title(), QString::fromLatin1(c.first));
        // The dialog is closed and settled here so that the next pass starts without it.
        QTest::mouseClick(dialog->cancelBtn(), Qt::LeftButton);
        settle();
    }
}

TEST_F(ExportWindowTest, ProposesTheFirstFreeNameAndPausesThePlayer) {
    const QString folder = AppSettings::exportFileDir();
    // An empty file is enough, since only its existence counts: number 1 is taken, so the dialog
    // must propose MyVideo_2. QFile::open creates no folders, so the assertion below also stops
    // the test if the export folder is absent.
    QFile file(QDir(folder).filePath("MyVideo_1.MP4"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    auto dialog = open();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->nameEditField()->text(), "MyVideo_2");
    EXPECT_EQ(dialog->positionBox()->title(), folder);
    EXPECT_EQ(dialog->formatBox()->title(), "MP4");
    // The comparison covers order as well as content. "Others" is looked up in the language table
    // because it is translated; the entries before it are compared as fixed texts.
    EXPECT_EQ(dialog->positionBox()->textList(), (QStringList{"Zentavo", "Documents", "Downloads", "Desktop",
                                                              AppSettings::GetAppLang("Others")}));
    EXPECT_EQ(dialog->size(), QSize(580, 440));
    EXPECT_FALSE(ZQAVBuilder::sharedInstance().player()->isPlaying());
}

TEST_F(ExportWindowTest, M4AHidesTheResolutionAndMP4ShowsIt) {
    auto dialog = open();
    ASSERT_TRUE(dialog);
    pick(dialog->formatBox(), "M4A");
    EXPECT_FALSE(dialog->solutionBox()->isVisible());
    EXPECT_FALSE(dialog->solutionField()->isVisible());
    // isVisible() is also false for a child of a hidden window. Going back to MP4 therefore shows
    // that the dialog was on screen and that the two checks above saw the controls themselves
    // hidden.
    pick(dialog->formatBox(), "MP4");
    EXPECT_TRUE(dialog->solutionBox()->isVisible());
    EXPECT_TRUE(dialog->solutionField()->isVisible());
}

TEST_F(ExportWindowTest, AudioExportFromTheMenuPreselectsM4A) {
    auto dialog = open();
    ASSERT_TRUE(dialog);
    // The type alone must switch the format box to M4A and hide the resolution; no pick() runs the
    // format box's block here.
    dialog->setExportType(2);
    EXPECT_EQ(dialog->formatBox()->title(), "M4A");
    EXPECT_FALSE(dialog->solutionBox()->isVisible());
    click(dialog->exportBtn());
    EXPECT_EQ(ZQAVExportTools::tools().parameter()->format(), "M4A");
    EXPECT_EQ(okCalls, QList<int>{1});
}

TEST_F(ExportWindowTest, DeviceModeWritesMP4EvenAfterAnAudioExport) {
    // The request keeps its values from one export to the next. In device mode the format box
    // holds a device name, not a format, so the dialog has to write MP4 itself or this M4A would
    // stay.
    ZQAVExportTools::tools().parameter()->setFormat("M4A");  // the previous export's
    auto dialog = open();
    ASSERT_TRUE(dialog);
    click(dialog->DeviceBtn());
    EXPECT_EQ(dialog->formatBox()->title(), "iPhone");
    EXPECT_EQ(dialog->formatBox()->iconImage(), "slectiPhone");
    pick(dialog->formatBox(), "iPad");
    // pick() touches only the title and the block, so the picture is set by hand from the dialog's
    // icon list.
    dialog->formatBox()->setIconImage(dialog->deviceIconArray().at(1));
    EXPECT_EQ(dialog->deviceIconArray().at(1), "slectiPhone");  // the iPad keeps the iPhone's picture
    click(dialog->exportBtn());
    const auto request = ZQAVExportTools::tools().parameter();
    EXPECT_EQ(request->formatDevice(), "iPad");
    EXPECT_EQ(request->format(), "MP4");
    // No resolution was picked, so the request gets the one the box showed on opening.
    EXPECT_EQ(request->solution(), "1280x720");
    EXPECT_EQ(request->fileName(), "MyVideo_1");
    EXPECT_EQ(request->outputPath(), AppSettings::exportFileDir());
    // The dialog is still to be deleted when the click returns; only after settle() does the
    // QPointer tell whether it has gone.
    settle();
    EXPECT_FALSE(dialog);
}

TEST_F(ExportWindowTest, CancelLeavesTheRequestAndOpensNothing) {
    auto request = ZQAVExportTools::tools().parameter();
    // A marker value: if Cancel wrote the field's "changed" into the request, the comparison below
    // would fail. The request is fetched before the dialog opens and read again through the same
    // pointer.
    request->setFileName("before");
    auto dialog = open();
    ASSERT_TRUE(dialog);
    dialog->nameEditField()->setText("changed");
    click(dialog->cancelBtn());
    settle();
    EXPECT_FALSE(dialog);
    EXPECT_TRUE(okCalls.isEmpty());
    EXPECT_EQ(request->fileName(), "before");
    // isNull() is stricter than isEmpty(): a null QString was never given a value, while writing
    // "" from an empty box would already fail here.
    EXPECT_TRUE(request->outputPath().isNull());
    EXPECT_TRUE(request->format().isNull());
    EXPECT_TRUE(request->solution().isNull());
}

TEST_F(ExportWindowTest, RefusesNamesThatAreNotFileNames) {
    auto dialog = open();
    ASSERT_TRUE(dialog);
    // Covers the empty name, the two directory names, and a slash alone or inside a name. The name
    // with a NUL is joined from parts, because a plain C string would end at the NUL and test only
    // "a".
    const QString refused[] = {"", ".", "..", "/", "a/b", "../up", QString("a") + QChar(u'\0') + "b"};
    for (const QString& name : refused) {
        SCOPED_TRACE(name.toStdString());
        dialog->nameEditField()->setText(name);
        EXPECT_FALSE(dialog->exportBtn()->isEnabled());
        QTest::mouseClick(dialog->exportBtn(), Qt::LeftButton);  // a disabled button takes no click
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(okCalls.isEmpty());
        EXPECT_TRUE(ZQAVExportTools::tools().parameter()->fileName().isNull());
    }
    // Dots are refused only when they are the whole name: a leading dot and "a..b" are accepted,
    // and so is a space. Going from refused to accepted names also shows that the button is
    // enabled again as the text changes.
    for (const QString& name :
         {QString("clip"), QString(".hidden-not"), QString("a..b"), QString("My Video")}) {
        dialog->nameEditField()->setText(name);
        EXPECT_TRUE(dialog->exportBtn()->isEnabled()) << name.toStdString();
    }
    // The loop leaves its last name, "My Video", in the field, so that is the one exported.
    click(dialog->exportBtn());
    EXPECT_EQ(ZQAVExportTools::tools().parameter()->fileName(), "My Video");
}

TEST_F(ExportWindowTest, FolderChoicesAndACancelledChooser) {
    auto dialog = open();
    ASSERT_TRUE(dialog);
    // The list shows a short label, but the title must end up as the real path, since that is what
    // the export later uses.
    pick(dialog->positionBox(), "Desktop");
    EXPECT_EQ(dialog->positionBox()->title(), AppSettings::desktopDir());

    // The answer is scripted before the choice that asks for it. drain() then lets the chooser
    // request run before anything is checked.
    chooser().scriptCancel();
    pick(dialog->positionBox(), AppSettings::GetAppLang("Others"));
    drain();
    ASSERT_EQ(chooser().requests.size(), 1);
    EXPECT_EQ(chooser().requests.first().mode, FileChooserMode::OpenFolder);
    EXPECT_TRUE(ZQAVEditTools::instance().openWorkType());
    // pick() had put the "Others" label into the title. A cancelled chooser must bring back the
    // folder chosen before, or the label would stand where a path belongs.
    EXPECT_EQ(dialog->positionBox()->title(), AppSettings::desktopDir());

    const QString chosen = QDir(root()).filePath("chosen");
    QDir().mkpath(chosen);
    chooser().scriptAnswer({chosen});
    pick(dialog->positionBox(), AppSettings::GetAppLang("Others"));
    drain();
    EXPECT_EQ(dialog->positionBox()->title(), chosen);
    // The chosen folder has to reach the request too, not just the box's title.
    click(dialog->exportBtn());
    EXPECT_EQ(ZQAVExportTools::tools().parameter()->outputPath(), chosen);
}

TEST_F(ExportWindowTest, KeysGoToTheDialogAndNeverToTheMainWindow) {
    int exports = 0;
    // The shortcut belongs to the main window, so a key that slipped past the dialog would show as
    // exports being 1.
    auto* exportAction = new QAction(mainWindow.get());
    exportAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    mainWindow->addAction(exportAction);
    QObject::connect(exportAction, &QAction::triggered, [&exports] { ++exports; });
    mainWindow->activateWindow();
    // Activation arrives asynchronously, and both shortcuts and key focus depend on the active
    // window, so each switch between the windows is waited for.
    ASSERT_TRUE(testsupport::waitUntil([&] { return QApplication::activeWindow() == mainWindow.get(); }));

    auto dialog = open();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(testsupport::waitUntil([&] { return QApplication::activeWindow() == dialog; }));
    // With the proposed name selected, the first typed letter replaces it; otherwise "Trip" would
    // be added to MyVideo_1.
    dialog->nameEditField()->selectAll();
    dialog->nameEditField()->setFocus();
    // Keys go to the window and not to the name field directly, so the dialog's own focus and
    // shortcuts decide who gets them.
    QWindow* window = dialog->windowHandle();
    for (const char letter : std::string("Trip")) QTest::keyClick(window, letter);
    QTest::keyClick(window, Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(dialog->nameEditField()->text(), "Trip");
    EXPECT_EQ(exports, 0);
    // Escape is the Cancel button: the dialog goes, the request untouched.
    QTest::keyClick(window, Qt::Key_Escape);
    settle();
    EXPECT_FALSE(dialog);
    EXPECT_TRUE(okCalls.isEmpty());
    EXPECT_TRUE(ZQAVExportTools::tools().parameter()->fileName().isNull());

    // The counterpart to the zero above: the same keys now trigger the action once. Without this,
    // a shortcut that never worked would pass as a dialog that holds it back.
    mainWindow->activateWindow();
    ASSERT_TRUE(testsupport::waitUntil([&] { return QApplication::activeWindow() == mainWindow.get(); }));
    QTest::keyClick(mainWindow->windowHandle(), Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(exports, 1);  // the window has its shortcuts back
}

// ---- Replacing an existing file ----

// Types a name into the name field as a user does: select all, then the keys.
void typeName(ZQAVExportWindow* dialog, const QString& name) {
    QLineEdit* field = dialog->nameEditField();
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, name);
    // A fatal assertion leaves only this helper, not the test that called it; the failure is
    // recorded and the caller goes on.
    ASSERT_EQ(field->text(), name);
}

// Creates the file or empties an existing one; the folder must already be there. The fixed content
// lets a test tell later that the file was left alone.
void touch(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("old export");
}

// Typed in the name field: Enter is Export, and once the replace question is up it answers it, Escape with
// No (back in the dialog), Enter with Yes.
TEST_F(ExportWindowTest, EnterExportsAndTheReplaceQuestionTakesEscapeAsNoAndEnterAsYes) {
    const QString folder = AppSettings::exportFileDir();
    QDir().mkpath(folder);
    touch(QDir(folder).filePath(QStringLiteral("Trip.MP4")));
    auto dialog = open();
    ASSERT_TRUE(dialog);
    // Focus follows activation, so keys are sent only once the dialog is the active window.
    ASSERT_TRUE(testsupport::waitUntil([&] { return QApplication::activeWindow() == dialog; }));
    typeName(dialog, "Trip");
    QWindow* window = dialog->windowHandle();
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(dialog->replaceView()->isVisible()) << "Enter pressed Export, which asks first";
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(dialog->replaceView()->isVisible());
    ASSERT_TRUE(dialog && dialog->isVisible()) << "Escape answered the question, not the dialog";
    EXPECT_TRUE(okCalls.isEmpty());
    // The keypad's Enter is a key of its own in Qt, apart from Return, so both are tried as
    // Export.
    QTest::keyClick(window, Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_TRUE(dialog->replaceView()->isVisible());
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_EQ(okCalls, QList<int>{1}) << "Enter answered Yes";
    settle();
}

TEST_F(ExportWindowTest, AFileOfTheSameNameAndFormatIsReplacedOnlyAfterYes) {
    const QString folder = AppSettings::exportFileDir();
    struct Case {
        const char* existing;  // the file already in the folder
        ZQAVExportWindow::ExportType mode;
        const char* format;  // picked in the format box (video mode)
        bool asked;
    };
    // The file looked for is name, dot and format as written in the box: "Trip" with "MP4" gives
    // Trip.MP4. The lower-case row relies on a file system that tells Trip.mp4 from Trip.MP4.
    const Case cases[] = {
        {"Trip.MP4", ZQAVExportWindow::Video, "MP4", true},
        {"Trip.MOV", ZQAVExportWindow::Video, "MOV", true},
        {"Trip.MOV", ZQAVExportWindow::Video, "MP4", false},    // another format is another file
        {"Trip.mp4", ZQAVExportWindow::Video, "MP4", false},    // names differ in case
        {"Trip.MP4", ZQAVExportWindow::Device, nullptr, true},  // a device export writes MP4
        {"Trip.M4A", ZQAVExportWindow::Audio, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.existing) + " " + (c.format ? c.format : "") + " mode " +
                     std::to_string(c.mode));
        // Starts from an empty folder. Otherwise the Trip.MP4 of the first row would still be
        // there in the third, which exports MP4 and expects no question.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        touch(QDir(folder).filePath(QString::fromLatin1(c.existing)));
        okCalls.clear();
        // The request is shared by all passes: after Yes it holds "Trip", which would fail the
        // next pass's check that nothing was written before the answer.
        ZQAVExportTools::tools().parameter()->setFileName(QString());
        auto dialog = open();
        ASSERT_TRUE(dialog);
        // Video rows do neither step and rely on the mode in which a new dialog opens.
        if (c.mode == ZQAVExportWindow::Device) click(dialog->DeviceBtn());
        if (c.mode == ZQAVExportWindow::Audio) dialog->setExportType(ZQAVExportWindow::Audio);
        if (c.format) pick(dialog->formatBox(), QString::fromLatin1(c.format));
        typeName(dialog, "Trip");
        QTest::mouseClick(dialog->exportBtn(), Qt::LeftButton);
        // With no file in the way, the one click exports at once, so there is no question to go
        // through and the pass ends here.
        if (!c.asked) {
            EXPECT_FALSE(dialog->replaceView()->isVisible());
            EXPECT_EQ(okCalls, QList<int>{1});
            settle();
            continue;
        }
        // Asked, naming the file; nothing exported yet.
        ASSERT_TRUE(dialog->replaceView()->isVisible());
        const QString existing = QString::fromLatin1(c.existing);
        EXPECT_EQ(dialog->replaceField()->text(), AppSettings::GetAppLang("export_replace_file")
                                                      .replace("{0}", kit::ShownName::isolated(existing)));
        EXPECT_TRUE(okCalls.isEmpty());
        EXPECT_TRUE(ZQAVExportTools::tools().parameter()->fileName().isNull());

        // No: back in the dialog with the name selected, the file untouched.
        QTest::mouseClick(dialog->replaceNoBtn(), Qt::LeftButton);
        EXPECT_FALSE(dialog->replaceView()->isVisible());
        ASSERT_TRUE(dialog && dialog->isVisible());
        // The name comes back selected and, once the window is active, focused, so the user can
        // type another one straight away.
        EXPECT_EQ(dialog->nameEditField()->selectedText(), "Trip");
        ASSERT_TRUE(testsupport::waitUntil([&] { return QApplication::activeWindow() == dialog; }));
        EXPECT_TRUE(dialog->nameEditField()->hasFocus());
        EXPECT_TRUE(okCalls.isEmpty());
        QFile untouched(QDir(folder).filePath(existing));
        ASSERT_TRUE(untouched.open(QIODevice::ReadOnly));
        EXPECT_EQ(untouched.readAll(), "old export");

        // A typed key replaces the selected name; a free name exports without a question.
        QTest::keyClicks(dialog->nameEditField(), "Trip 2");
        EXPECT_EQ(dialog->nameEditField()->text(), "Trip 2");
        // Brings back the taken name, so that the question appears a second time and can be
        // answered with Yes.
        typeName(dialog, "Trip");

        // Yes: the export goes on as OK does.
        QTest::mouseClick(dialog->exportBtn(), Qt::LeftButton);
        ASSERT_TRUE(dialog->replaceView()->isVisible());
        QTest::mouseClick(dialog->replaceYesBtn(), Qt::LeftButton);
        EXPECT_EQ(okCalls, QList<int>{1});
        const auto request = ZQAVExportTools::tools().parameter();
        EXPECT_EQ(request->fileName(), "Trip");
        // Put together, the request's folder, name and format must give the very path of the
        // existing file. That shows the question was about the file the export will write, also in
        // device mode, where Trip and MP4 give Trip.MP4.
        EXPECT_EQ(
            QStringLiteral("%1/%2.%3").arg(request->outputPath(), request->fileName(), request->format()),
            QDir(folder).filePath(existing));
        settle();
        EXPECT_FALSE(dialog);
    }
}

// A name pasted into the name field that could turn or break the question's text: the question names the
// file isolated, on one line, as plain text.
TEST_F(ExportWindowTest, TheReplaceQuestionNamesTheFileIsolated) {
    const QString folder = AppSettings::exportFileDir();
    QDir().mkpath(folder);
    // A right-to-left override, right-to-left text with brackets, a line break and markup. The
    // tags are left unclosed because a closing tag contains a slash, and such a name is refused
    // before any question.
    for (const QString& name : {QStringLiteral("\u202Eevil"), QStringLiteral("رحلة (1)"),
                                QStringLiteral("two\nlines"), QStringLiteral("<b>bold <i>x")}) {
        SCOPED_TRACE(name.toStdString());
        auto dialog = open();
        ASSERT_TRUE(dialog);
        QLineEdit* field = dialog->nameEditField();
        field->setFocus();
        field->selectAll();
        QApplication::clipboard()->setText(name);
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        // A line edit may change what is pasted, so the file and the expected text are built from
        // what the field really holds.
        const QString pasted = field->text();
        ASSERT_FALSE(pasted.isEmpty());
        touch(QDir(folder).filePath(pasted + QStringLiteral(".MP4")));
        QTest::mouseClick(dialog->exportBtn(), Qt::LeftButton);
        ASSERT_TRUE(dialog->replaceView()->isVisible());
        EXPECT_EQ(dialog->replaceField()->text(),
                  AppSettings::GetAppLang("export_replace_file")
                      .replace("{0}", kit::ShownName::isolated(pasted + QStringLiteral(".MP4"))));
        EXPECT_EQ(dialog->replaceField()->textFormat(), Qt::PlainText);
        QTest::mouseClick(dialog->replaceNoBtn(), Qt::LeftButton);
        // No only closes the question; the dialog itself has to be closed before the next name.
        dialog->close();
        settle();
    }
}

TEST_F(ExportWindowTest, TheReplaceQuestionIsAskedInTheUsersLanguage) {
    // Set before open(), so that the dialog's texts are built in German.
    ASSERT_TRUE(AppSettings::SetAppLanguage(QStringLiteral("de")));
    const QString folder = AppSettings::exportFileDir();
    auto dialog = open();
    ASSERT_TRUE(dialog);
    // The proposed name is free: the default numbering skips existing files and asks nothing.
    const QString proposed = dialog->nameEditField()->text();
    EXPECT_EQ(proposed, "MyVideo_1");
    // The file is made after the dialog has proposed its name. Made earlier, it would be skipped
    // by the numbering and no question would come up.
    touch(QDir(folder).filePath(proposed + ".MP4"));
    QTest::mouseClick(dialog->exportBtn(), Qt::LeftButton);
    ASSERT_TRUE(dialog->replaceView()->isVisible());
    // The German sentence is written out instead of being taken from the language table, so a
    // missing or untranslated entry fails here.
    EXPECT_EQ(
        dialog->replaceField()->text(),
        QString::fromUtf8("„") + kit::ShownName::isolated("MyVideo_1.MP4") +
            QString::fromUtf8("“ ist in diesem Ordner bereits vorhanden. Möchten Sie die Datei ersetzen?"));
    EXPECT_EQ(dialog->replaceNoBtn()->title(), "Nein");
    EXPECT_EQ(dialog->replaceYesBtn()->title(), "Ja");
    // The picture is saved for a person to look at; the test checks only that saving works.
    const QImage shot = dialog->grab().toImage();
    QDir().mkpath(testsupport::renderDir());
    EXPECT_TRUE(shot.save(testsupport::renderDir() + "/export_replace_question_de.png"));
    QTest::mouseClick(dialog->replaceNoBtn(), Qt::LeftButton);
    EXPECT_EQ(dialog->nameEditField()->selectedText(), proposed);
    QTest::mouseClick(dialog->cancelBtn(), Qt::LeftButton);
    settle();

    // A new dialog proposes the next free number.
    auto next = open();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->nameEditField()->text(), "MyVideo_2");
}

}  // namespace

namespace {

// A folder and a file whose names look like markup are shown as written: the folder box and its list,
// and the question whether to replace the file, all in plain text; the tool tips escape them.
TEST_F(ExportWindowTest, NamesThatLookLikeMarkupAreShownAsWritten) {
    // The tags stay unclosed in the folder and file names, since the slash of a closing tag would
    // split the path.
    const QString folder = QDir(root()).filePath("<b>dir<u>y");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString name = "<b>bold<u>x";
    QFile existing(QDir(folder).filePath(name + ".MP4"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();

    auto dialog = open();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.data()));
    // The folder from the chooser, reached by clicking the box and then "Others" in its list.
    chooser().scriptAnswer({folder});
    ZQComboBox* box = dialog->positionBox();
    QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
    ASSERT_TRUE(box->menuView());
    ZQMenuTableView* list = box->menuView();
    // The position in the text list is used as the row number below. indexOf() gives -1 for a
    // missing text, which the assertion stops before cellAt() is called with it.
    const int others = int(list->textList().indexOf(AppSettings::GetAppLang("Others")));
    ASSERT_GE(others, 0);
    for (int row = 0; row < list->textList().size(); ++row)
        EXPECT_EQ(list->cellAt(row)->titleLabel()->textFormat(), Qt::PlainText) << row;
    QTest::mouseClick(list->cellAt(others), Qt::LeftButton, {}, QPoint(10, 10));
    drain();
    ASSERT_EQ(box->title(), folder);
    // QLabel's default format guesses markup from the text, and this path would pass for it. Each
    // filled label in the box must therefore be set to plain text.
    for (QLabel* label : box->findChildren<QLabel*>()) {
        if (!label->text().isEmpty()) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
        }
    }

    // The same name twice: the question names the file as it is written.
    dialog->nameEditField()->clear();
    QTest::keyClicks(dialog->nameEditField(), name);
    ASSERT_EQ(dialog->nameEditField()->text(), name);
    QTest::mouseClick(dialog->exportBtn(), Qt::LeftButton);
    ASSERT_TRUE(dialog->replaceView()->isVisible());
    QLabel* question = dialog->replaceField();
    EXPECT_EQ(question->textFormat(), Qt::PlainText);
    EXPECT_TRUE(question->text().contains(name + ".MP4")) << question->text().toStdString();
    // What it renders is not the markup's rendering (tags hidden, "boldx" in bold and underlined).
    const QImage shown = question->grab().toImage();
    // The same label is drawn again as rich text, so the format is the only difference between the
    // two pictures. If they were equal, the first one would have shown markup too; plain text is
    // restored afterwards.
    question->setTextFormat(Qt::RichText);
    const QImage asMarkup = question->grab().toImage();
    question->setTextFormat(Qt::PlainText);
    EXPECT_NE(shown, asMarkup);
    QTest::mouseClick(dialog->replaceNoBtn(), Qt::LeftButton);
    QTest::mouseClick(dialog->cancelBtn(), Qt::LeftButton);
    settle();
}

}  // namespace
