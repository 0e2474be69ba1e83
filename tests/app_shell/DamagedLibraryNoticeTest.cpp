// The program started over a media library file that is damaged (3,000 random bytes written into it) or
// no SQLite file at all, on a real X display without a window manager, driven with the X keyboard and
// pointer: the notice comes over the main window with the X keyboard, names the file and its kept copy,
// and goes with Return, the keypad's Enter or Escape; the copy holds every byte of the old file; a folder
// imported from the File menu then fills the library grid; and nothing is said again, for that import or
// at the next start. With the start window first, the library is first used, and the notice comes, once
// a ratio is chosen. The program itself, started as a child process over a foreign library file, shows the
// notice in front with the keyboard too.
#include "tests/app_shell/ShellTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/support/XInput.h"

#include "app/dialogs/DamagedLibraryWindow.h"
#include "app/library/ZQDatabaseUtil.h"
#include "app/library/ZQReAudioEntity.h"
#include "app/library/media/ZQMediaLibraryView.h"
#include "app/project/AppSettings.h"
#include "app/shell/ZQFrameOptionButton.h"
#include "app/shell/ZQMainMenu.h"
#include "app/shell/ZQMainSelectWindow.h"
#include "app/shell/ZQMainWindow.h"

#include "frameworks/ZQCustomUI/ZQHoverButton.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QProcess>
#include <QThread>

#include <random>

// Named: the suite is built as one unit with the other desktop cases, which have helpers of these names.
namespace damagedlibrarynotice {

using shelltest::Program;
using shelltest::ShellFixture;

using xinput::focusedWindowName;
using xinput::xClickAt;
using xinput::xClickOn;
using xinput::xdotool;
using xinput::xKey;

using xinput::hasXFocus;

// The shown notices.
QList<DamagedLibraryWindow*> notices() {
    QList<DamagedLibraryWindow*> shown;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* notice = qobject_cast<DamagedLibraryWindow*>(top); notice && notice->isVisible())
            shown.append(notice);
    }
    return shown;
}

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString libraryPath() {
    return QDir(AppSettings::pathForDBDir()).filePath(ZQDatabaseUtil::kFileName);
}

// The kept copies in the library's folder (their companions aside), as full paths.
QStringList keptCopies() {
    const QDir folder(AppSettings::pathForDBDir());
    QStringList copies;
    for (const QString& name : folder.entryList({QStringLiteral("*-damaged-*.sqlite")}, QDir::Files))
        copies.append(folder.filePath(name));
    return copies;
}

class DamagedLibraryNoticeTest : public ShellFixture {
  protected:
    void SetUp() override {
        ShellFixture::SetUp();
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "these cases need an X display";
    }

    // A library that held 30 files, then damaged: 3,000 random bytes over its rows, or a text file in its
    // place. Answers the bytes it is left with.
    QByteArray damageLibrary(bool foreign) {
        ZQDatabaseUtil::resetForTesting();
        for (const QString& name : QDir(AppSettings::pathForDBDir()).entryList(QDir::Files))
            QFile::remove(QDir(AppSettings::pathForDBDir()).filePath(name));
        ZQDatabaseUtil::Records records;
        for (int i = 0; i < 30; ++i) {
            auto record = ZQReAudioEntity::create();
            record->setFid(QString::number(1000 + i));
            record->setFilePath(path(QStringLiteral("earlier/song-%1.mp3").arg(i)));
            record->setFileName(QStringLiteral("song-%1.mp3").arg(i));
            records.append(record);
        }
        EXPECT_TRUE(ZQDatabaseUtil::instance().insertResources(records));
        ZQDatabaseUtil::resetForTesting();
        QFile file(libraryPath());
        EXPECT_TRUE(file.open(QIODevice::ReadWrite));
        if (foreign) {
            file.resize(0);
            file.write(QByteArray("This is a text file, not a database.\n").repeated(50));
        } else {
            std::mt19937 generator(7);
            QByteArray noise(3000, '\0');
            for (char& byte : noise) byte = char(generator() & 0xff);
            EXPECT_GT(file.size(), 4096 + noise.size());
            file.seek(4096);
            file.write(noise);
        }
        file.close();
        return contents(libraryPath());
    }

    // Runs the clock and the main loop until `done` holds (`seconds` of real time at most).
    bool settleUntil(const std::function<bool()>& done, int seconds = 5) {
        return testsupport::waitUntil(
            [&] {
                advance(0.05);
                return done();
            },
            seconds * 1000);
    }

    // The file paths the media library's grid lists, in its order.
    QStringList listed() const {
        QStringList paths;
        if (!delegate || !delegate->window()) return paths;
        for (ZQMediaLibraryView* view : delegate->window()->findChildren<ZQMediaLibraryView*>())
            for (const auto& record : view->dataArray()) paths.append(record->filePath());
        return paths;
    }

    // A folder of a clip and a picture to import.
    QStringList mediaFolder(const QString& name) {
        const QString folder = path(name);
        EXPECT_TRUE(QDir().mkpath(folder));
        const QStringList files = {folder + "/clip.mp4", folder + "/picture.png"};
        EXPECT_TRUE(QFile::copy(testsupport::fixture("clip_av.mp4"), files[0]));
        EXPECT_TRUE(QFile::copy(testsupport::fixture("picture.png"), files[1]));
        return files;
    }

    // Imports the folder as a user does: File, Import, the folder entry, all with the X pointer.
    void importFolder(const QString& folder) {
        ZQMainMenu* menu = delegate->window()->mainMenu();
        chooser().scriptAnswer({folder});
        ASSERT_NO_FATAL_FAILURE(
            xClickAt(menu->mapToGlobal(menu->actionGeometry(menu->fileItem()->menuAction()).center())));
        ASSERT_TRUE(settleUntil([menu] { return menu->fileItem()->isVisible(); })) << "the File menu opened";
        QMenu* importMenu = menu->importFileItem();
        ASSERT_NO_FATAL_FAILURE(xClickAt(menu->fileItem()->mapToGlobal(
            menu->fileItem()->actionGeometry(importMenu->menuAction()).center())));
        ASSERT_TRUE(settleUntil([importMenu] { return importMenu->isVisible(); }))
            << "the Import submenu opened";
        ASSERT_NO_FATAL_FAILURE(xClickAt(
            importMenu->mapToGlobal(importMenu->actionGeometry(menu->importDocumentSubItem()).center())));
    }

    // Ends the run: its windows, its store and its state, so that the next run starts as a new process.
    void endRun() {
        closeAllWindows();
        delegate.reset();
        ZQDatabaseUtil::resetForTesting();
        apptest::resetAppSingletons();
    }
};

TEST_F(DamagedLibraryNoticeTest, TheUserIsToldOnceAndImportsFillTheNewLibrary) {
    const struct {
        const char* what;
        bool foreign;
        bool startWindowFirst;
        const char* key;  // as xdotool names it
    } cases[] = {
        {"3,000 random bytes in the library; Return closes the notice", false, false, "Return"},
        {"a text file for a library; Escape closes the notice", true, false, "Escape"},
        {"3,000 random bytes, the start window first; the keypad's Enter closes the notice", false, true,
         "KP_Enter"},
    };
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray damaged = damageLibrary(c.foreign);
        AppSettings::setDefaultFrameRatio(c.startWindowFirst ? -1 : 0);
        makeDelegate().applicationDidFinishLaunching();
        if (c.startWindowFirst) {
            QPointer<ZQMainSelectWindow> start = delegate->mainSelectWindow();
            ASSERT_TRUE(start);
            ASSERT_TRUE(hasXFocus(start));
            advance(1.0);
            EXPECT_TRUE(notices().isEmpty()) << "the library is not used yet";
            EXPECT_TRUE(keptCopies().isEmpty());
            ASSERT_NO_FATAL_FAILURE(xClickOn(start->ratio169Button()));
            ASSERT_TRUE(settleUntil([this] { return delegate->window() != nullptr; }))
                << "a ratio was chosen";
        }
        QPointer<ZQMainWindow> window = delegate->window();
        ASSERT_TRUE(window);

        // The notice, over the main window and with the keyboard, names the file and where it is kept.
        ASSERT_TRUE(settleUntil([] { return !notices().isEmpty(); })) << "the user is told";
        ASSERT_EQ(notices().size(), 1);
        QPointer<DamagedLibraryWindow> notice = notices().first();
        EXPECT_EQ(notice->parentWidget(), window.data());
        ASSERT_EQ(keptCopies().size(), 1);
        const QString kept = keptCopies().first();
        EXPECT_EQ(contents(kept), damaged) << "no byte of the old file is lost";
        EXPECT_EQ(notice->path(), libraryPath());
        EXPECT_EQ(notice->keptPath(), kept);
        const QString text = notice->messageLabel()->text();
        EXPECT_TRUE(text.contains(libraryPath())) << text.toStdString();
        EXPECT_TRUE(text.contains(kept)) << text.toStdString();
        ASSERT_TRUE(hasXFocus(notice)) << "the notice has the X keyboard";
        ASSERT_NO_FATAL_FAILURE(xKey(c.key));
        ASSERT_TRUE(settleUntil([&notice] { return !notice || !notice->isVisible(); }))
            << c.key << " closed it";
        EXPECT_TRUE(hasXFocus(window)) << "the main window has the keyboard again";

        // The new library takes imports, shown in the grid; the old rows are gone with the old file.
        EXPECT_TRUE(listed().isEmpty());
        const QStringList files = mediaFolder(QStringLiteral("import%1").arg(run++));
        ASSERT_NO_FATAL_FAILURE(importFolder(QFileInfo(files[0]).absolutePath()));
        ASSERT_TRUE(settleUntil([&] { return listed().size() == 2; }, 30)) << "the grid lists the import";
        QStringList shown = listed();
        shown.sort();
        EXPECT_EQ(shown, files);
        advance(2.0);
        EXPECT_TRUE(notices().isEmpty()) << "told once";
        EXPECT_EQ(keptCopies(), QStringList{kept});

        // The next start finds the new library with the import, and has nothing to tell.
        endRun();
        AppSettings::setDefaultFrameRatio(0);
        makeDelegate().applicationDidFinishLaunching();
        ASSERT_TRUE(settleUntil([&] { return listed().size() == 2; }));
        advance(2.0);
        EXPECT_TRUE(notices().isEmpty()) << "nothing to tell at the next start";
        EXPECT_EQ(keptCopies(), QStringList{kept});
        EXPECT_EQ(contents(kept), damaged);
        endRun();
    }
}

TEST_F(DamagedLibraryNoticeTest, TheProgramStartedOverAForeignLibraryFileShowsTheNoticeWithTheKeyboard) {
    Program program(path(QStringLiteral("program")));
    {
        QFile settings(path(QStringLiteral("program/config/Morvella/Morvella.conf")));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("[General]\nKFrameRatio=0\nuserdefaultAppLanguage=en\n");
    }
    const QString folder = program.dataHome + QStringLiteral("/Morvella/database");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QByteArray foreign = QByteArray("This is a text file, not a database.\n").repeated(50);
    {
        QFile library(folder + "/" + ZQDatabaseUtil::kFileName);
        ASSERT_TRUE(library.open(QIODevice::WriteOnly));
        library.write(foreign);
    }
    QFile english(testsupport::resourceDir() + QStringLiteral("/Lan/en.txt"));
    ASSERT_TRUE(english.open(QIODevice::ReadOnly));
    const QJsonObject texts = QJsonDocument::fromJson(english.readAll()).object().value("en").toObject();
    const QString title = texts.value("library_damaged_title").toString();
    ASSERT_FALSE(title.isEmpty());

    QProcess running;
    ASSERT_NO_FATAL_FAILURE(program.start(running, {}));
    QString log;
    ASSERT_TRUE(Program::waitForLog(running, log, "a new library starts")) << log.toStdString();
    QElapsedTimer timer;
    timer.start();
    while (focusedWindowName() != title && timer.elapsed() < 20000) QThread::msleep(100);
    EXPECT_EQ(focusedWindowName(), title) << "the notice has the X keyboard";
    ASSERT_NO_FATAL_FAILURE(xKey("Return"));
    timer.restart();
    while (focusedWindowName() != texts.value("untitled").toString() && timer.elapsed() < 20000)
        QThread::msleep(100);
    EXPECT_EQ(focusedWindowName(), texts.value("untitled").toString()) << "the main window has it again";

    const QStringList kept = QDir(folder).entryList({QStringLiteral("*-damaged-*.sqlite")}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(contents(folder + "/" + kept.first()), foreign);
    EXPECT_TRUE(log.contains(kept.first())) << log.toStdString();
    running.kill();
    running.waitForFinished(10000);
}

}  // namespace damagedlibrarynotice
