// The import sheet over the real main window on the X display, driven with the X pointer: however long its
// lists and names and in whichever language, the sheet stays within the window and the screen's available
// area, its button (Cancel while the import runs, OK after) can be clicked, the lists scroll, and a rule
// and a gap part one wrapped entry from the next. File names that hold a right-to-left override, Arabic
// letters, a line break or markup are listed isolated, one entry each. Serial: the cases move the display's
// one pointer.
#include "tests/app_shell/ShellTestSupport.h"
#include "tests/support/DrawnText.h"
#include "tests/support/TestSupport.h"
#include "tests/support/XInput.h"

#include "ZQToolsKit/Tools/ShownName.h"
#include "app/library/ZQDatabaseUtil.h"
#include "app/library/media/ZQMediaLibraryView.h"
#include "app/library/media/ZQSourceImportController.h"
#include "app/project/AppSettings.h"
#include "app/project/ZQNotificationNames.h"
#include "app/shell/ZQMainWindow.h"
#include "frameworks/ZQCustomUI/ZQHoverButton.h"
#include "frameworks/ZQCustomUI/ZQMenu.h"
#include "platform/core/NotificationCenter.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

using xinput::xClickOn;
using xinput::xdotool;

// What the lists of a run should hold: how many files of each kind, and how long their names are.
struct Mix {
    int refused = 0;   // text in a file named .mp4: no media
    int cutShort = 0;  // a clip that holds less than its header claims: imported and listed
    int imported = 0;  // a small picture: imported without a word
    int nameLength = 40;
};

class ImportSheetScreenTest : public shelltest::ShellFixture {
  protected:
    void SetUp() override {
        ShellFixture::SetUp();
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "these cases need an X display";
        AppSettings::setDefaultFrameRatio(0);  // straight to the main window
        makeDelegate().applicationDidFinishLaunching();
        window = delegate->window();
        ASSERT_TRUE(window);
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return window->isVisible() && window->windowHandle()->isExposed(); }));
        panel = window->findChild<ZQMediaLibraryView*>(QStringLiteral("mediaLibraryView"));
        ASSERT_TRUE(panel && panel->isVisible()) << "the media library shows first";
        settle();
    }

    // Runs the event loop and the virtual clock a little, for the window system's answers.
    void settle(int steps = 10) {
        for (int step = 0; step < steps; ++step) {
            advance(0.02);
            QTest::qWait(20);
        }
    }
    // Runs the event loop, without moving the clock (nothing is stored meanwhile), until `done` holds.
    static bool waitFor(const std::function<bool()>& done) { return testsupport::waitUntil(done, 120000); }
    // Moves the clock on in small steps until `done` holds.
    bool advanceUntil(const std::function<bool()>& done) {
        return testsupport::waitUntil(
            [&] {
                advance(0.05);
                return done();
            },
            120000);
    }

    // A name of `length` characters for file `index`, ending in `extension`: words, then one long word.
    static QString longName(int index, int length, const QString& extension) {
        QString name = QStringLiteral("%1 holiday at the beach with the family ").arg(index);
        while (name.size() < length - extension.size()) name += QStringLiteral("_sunset%1").arg(index % 10);
        name.truncate(length - extension.size());
        return name + extension;
    }
    // The files of the mix in a folder of their own, in the order imported.
    QStringList makeFiles(const QString& folder, const Mix& mix) {
        QDir().mkpath(path(folder));
        QStringList files;
        int index = 0;
        const auto add = [&](const QString& extension, const QString& fixture) {
            const QString file =
                path(folder + QLatin1Char('/') + longName(index++, mix.nameLength, extension));
            if (fixture.isEmpty()) {
                QFile text(file);
                EXPECT_TRUE(text.open(QIODevice::WriteOnly));
                text.write("This is a text file, not a movie.\n");
            } else {
                EXPECT_TRUE(QFile::copy(testsupport::fixture(fixture), file)) << fixture.toStdString();
            }
            files.append(file);
        };
        for (int k = 0; k < std::max({mix.refused, mix.cutShort, mix.imported}); ++k) {
            if (k < mix.refused) add(QStringLiteral(".mp4"), QString());
            if (k < mix.cutShort) add(QStringLiteral(".mp4"), QStringLiteral("clip_datacut.mp4"));
            if (k < mix.imported) add(QStringLiteral(".png"), QStringLiteral("picture.png"));
        }
        return files;
    }
    // The Import button and its "files" entry, clicked with the X pointer; the chooser answers `files`.
    QPointer<ZQSourceImportController> importWithTheButton(const QStringList& files) {
        chooser().scriptAnswer(files);
        [&] { ASSERT_NO_FATAL_FAILURE(xClickOn(panel->importButton())); }();
        if (!waitFor([&] { return panel->shownMenu() && panel->shownMenu()->isVisible(); })) {
            ADD_FAILURE() << "the Import button shows its menu";
            return nullptr;
        }
        ZQMenu* menu = panel->shownMenu();
        [&] { ASSERT_NO_FATAL_FAILURE(xinput::xClickAt(menu->mapToGlobal(menu->rowRect(0).center()))); }();
        QPointer<ZQSourceImportController> sheet;
        waitFor([&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* shown = qobject_cast<ZQSourceImportController*>(top); shown && shown->isVisible())
                    sheet = shown;
            return bool(sheet);
        });
        EXPECT_TRUE(sheet) << "the import sheet shows";
        return sheet;
    }
    static void setLanguage(const QString& code) {
        ASSERT_TRUE(AppSettings::SetAppLanguage(code));
        core::NotificationCenter::defaultCenter().post(AppNotification::NotificationLangrageChange);
    }

    // The sheet with its frame within the window and the screen's available area; its button within both,
    // with nothing over it.
    void expectWithinReach(ZQSourceImportController* sheet) {
        settle();
        const QRect frame = sheet->frameGeometry();
        const QRect screen = window->screen()->availableGeometry();
        const auto text = [](const QRect& r) {
            return QStringLiteral("%1x%2 at %3,%4")
                .arg(r.width())
                .arg(r.height())
                .arg(r.x())
                .arg(r.y())
                .toStdString();
        };
        EXPECT_TRUE(screen.contains(frame))
            << "the sheet " << text(frame) << " within the screen's " << text(screen);
        EXPECT_TRUE(window->frameGeometry().contains(frame))
            << "the sheet " << text(frame) << " within its window " << text(window->frameGeometry());
        ZQHoverButton* button = sheet->cancelButton();
        ASSERT_TRUE(button->isVisible());
        const QRect shownButton(button->mapToGlobal(QPoint(0, 0)), button->size());
        EXPECT_TRUE(screen.contains(shownButton)) << "the button at " << text(shownButton);
        EXPECT_EQ(QApplication::widgetAt(shownButton.center()), button) << "nothing covers the button";
    }

    // The wheel turned down over the list with the X pointer scrolls it.
    static void expectScrollsWithTheWheel(QListWidget* list) {
        ASSERT_TRUE(list->isVisible());
        QScrollBar* bar = list->verticalScrollBar();
        EXPECT_TRUE(bar->isVisible()) << list->objectName().toStdString() << " shows a scroll bar";
        ASSERT_GT(bar->maximum(), 0) << list->objectName().toStdString() << " holds more than it shows";
        const int before = bar->value();
        const QPoint centre = list->viewport()->mapToGlobal(list->viewport()->rect().center());
        ASSERT_NO_FATAL_FAILURE(
            xdotool({QStringLiteral("mousemove"), QString::number(centre.x()), QString::number(centre.y()),
                     QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("3"),
                     QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("5")}));
        EXPECT_TRUE(testsupport::waitUntil([&] { return bar->value() > before; }))
            << list->objectName().toStdString() << " scrolled with the wheel";
    }

    // Between two wrapped entries of the list: a gap between their text, and a rule across the gap.
    static void expectEntriesParted(QListWidget* list) {
        list->scrollToTop();
        QCoreApplication::processEvents();
        // The text drawn, row by row.
        std::map<int, QRectF> textOfRow;
        for (const DrawnText& piece : drawnText(*list->viewport())) {
            const QModelIndex index = list->indexAt(piece.rect.center().toPoint());
            if (!index.isValid()) continue;
            QRectF& rect = textOfRow[index.row()];
            rect = rect.isNull() ? piece.rect : rect.united(piece.rect);
        }
        const QImage shown = list->viewport()->grab().toImage();
        const QColor background = shown.pixelColor(shown.width() - 3, 1);
        int pairs = 0;
        for (auto it = textOfRow.begin(); std::next(it) != textOfRow.end(); ++it) {
            const auto next = std::next(it);
            if (next->first != it->first + 1) continue;
            ++pairs;
            const double gap = next->second.top() - it->second.bottom();
            EXPECT_GE(gap, 4) << "between the text of rows " << it->first << " and " << next->first;
            // A line of another colour than the list's across the gap.
            bool ruled = false;
            for (int y = int(it->second.bottom()) + 1; y < int(next->second.top()) && !ruled; ++y) {
                int marked = 0;
                for (int x = 10; x < shown.width() - 30; ++x) marked += shown.pixelColor(x, y) != background;
                ruled = marked > (shown.width() - 40) * 8 / 10;
            }
            EXPECT_TRUE(ruled) << "a rule between rows " << it->first << " and " << next->first;
        }
        EXPECT_GE(pairs, 1) << "two entries show one above the other";
    }

    QPointer<ZQMainWindow> window;
    QPointer<ZQMediaLibraryView> panel;
};

const char* const kLanguages[] = {"en", "de", "zh"};

TEST_F(ImportSheetScreenTest, NineRefusedFilesWithLongNamesLeaveOKWithinReach) {
    for (const char* code : kLanguages) {
        SCOPED_TRACE(code);
        ASSERT_NO_FATAL_FAILURE(setLanguage(QString::fromLatin1(code)));
        const QStringList files = makeFiles(QStringLiteral("long-%1").arg(code), Mix{9, 0, 0, 220});
        QPointer<ZQSourceImportController> sheet = importWithTheButton(files);
        ASSERT_TRUE(sheet);
        ASSERT_TRUE(advanceUntil([&] { return sheet && sheet->isShowingRefusals(); }));
        ASSERT_EQ(sheet->refusalList()->count(), 9);
        EXPECT_EQ(sheet->cancelButton()->title(), AppSettings::GetAppLang(QStringLiteral("ok")));
        ASSERT_NO_FATAL_FAILURE(expectWithinReach(sheet));
        ASSERT_NO_FATAL_FAILURE(expectEntriesParted(sheet->refusalList()));
        ASSERT_NO_FATAL_FAILURE(expectScrollsWithTheWheel(sheet->refusalList()));
        if (qEnvironmentVariableIsSet("VT_SCREENSHOT_DIR"))
            sheet->grab().save(QDir(qEnvironmentVariable("VT_SCREENSHOT_DIR"))
                                   .filePath(QStringLiteral("import-long-names-%1.png").arg(code)));
        ASSERT_NO_FATAL_FAILURE(xClickOn(sheet->cancelButton()));
        EXPECT_TRUE(advanceUntil([&] { return sheet.isNull(); })) << "OK, clicked, closes the sheet";
    }
}

TEST_F(ImportSheetScreenTest, FiftyFourMixedFilesLeaveCancelAndThenOKWithinReach) {
    const Mix mix{18, 18, 18, 150};
    for (const char* code : kLanguages) {
        SCOPED_TRACE(code);
        ASSERT_NO_FATAL_FAILURE(setLanguage(QString::fromLatin1(code)));
        const QStringList files = makeFiles(QStringLiteral("mixed-%1").arg(code), mix);
        ASSERT_EQ(files.size(), 54);
        QPointer<ZQSourceImportController> sheet = importWithTheButton(files);
        ASSERT_TRUE(sheet);
        // Every file read, none stored yet (the clock stands): the import runs, with Cancel.
        ASSERT_TRUE(waitFor([&] {
            return sheet && sheet->refusalList()->count() == mix.refused &&
                   sheet->cutShortList()->count() == mix.cutShort;
        }));
        EXPECT_FALSE(sheet->isShowingRefusals());
        EXPECT_EQ(sheet->cancelButton()->title(), AppSettings::GetAppLang(QStringLiteral("cancel")));
        ASSERT_NO_FATAL_FAILURE(expectWithinReach(sheet));
        ASSERT_NO_FATAL_FAILURE(expectScrollsWithTheWheel(sheet->refusalList()));
        ASSERT_NO_FATAL_FAILURE(expectScrollsWithTheWheel(sheet->cutShortList()));
        ASSERT_NO_FATAL_FAILURE(expectEntriesParted(sheet->cutShortList()));

        ASSERT_TRUE(advanceUntil([&] { return sheet && sheet->isShowingRefusals(); }));
        ASSERT_NO_FATAL_FAILURE(expectWithinReach(sheet));
        if (qEnvironmentVariableIsSet("VT_SCREENSHOT_DIR"))
            sheet->grab().save(QDir(qEnvironmentVariable("VT_SCREENSHOT_DIR"))
                                   .filePath(QStringLiteral("import-mixed-%1.png").arg(code)));
        ASSERT_NO_FATAL_FAILURE(xClickOn(sheet->cancelButton()));
        EXPECT_TRUE(advanceUntil([&] { return sheet.isNull(); })) << "OK, clicked, closes the sheet";
    }
}

TEST_F(ImportSheetScreenTest, CancelClickedWhileFiftyFourFilesImportStoresNothing) {
    const Mix mix{18, 18, 18, 150};
    const QStringList files = makeFiles(QStringLiteral("cancelled"), mix);
    QPointer<ZQSourceImportController> sheet = importWithTheButton(files);
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(waitFor([&] {
        return sheet && sheet->refusalList()->count() == mix.refused &&
               sheet->cutShortList()->count() == mix.cutShort;
    }));
    ASSERT_NO_FATAL_FAILURE(expectWithinReach(sheet));
    ASSERT_NO_FATAL_FAILURE(xClickOn(sheet->cancelButton()));
    ASSERT_TRUE(advanceUntil([&] { return sheet.isNull(); })) << "Cancel, clicked, closes the sheet";
    ZQSourceImportController::waitForAnalyses();
    settle();
    for (const QString& file : files)
        EXPECT_FALSE(ZQDatabaseUtil::instance().isSourceExistWithPath(file)) << file.toStdString();
}

// Names that could turn or break the sheet's text: each is listed as one entry, the name isolated before
// the reason, drawn on one line, its markup as written.
TEST_F(ImportSheetScreenTest, NamesThatCouldTurnOrBreakTheTextAreListedIsolatedOneEntryEach) {
    QDir().mkpath(path(QStringLiteral("names")));
    const QStringList names = {QStringLiteral("\u202Ereversed.mp4"), QStringLiteral("رحلة (1).mp4"),
                               QStringLiteral("two\nlines.mp4"), QStringLiteral("<b>bold <i>x.mp4")};
    QStringList files;
    for (const QString& name : names) {
        files.append(path(QStringLiteral("names/") + name));
        QFile text(files.last());
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("not media");
    }
    QPointer<ZQSourceImportController> sheet = importWithTheButton(files);
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(advanceUntil([&] { return sheet && sheet->isShowingRefusals(); }));
    QListWidget* list = sheet->refusalList();
    ASSERT_EQ(list->count(), names.size());
    const QString reason = AppSettings::GetAppLang(QStringLiteral("import_refused_not_media"));
    std::map<int, QList<DrawnText>> drawnOfRow;
    for (const DrawnText& piece : drawnText(*list->viewport()))
        drawnOfRow[list->indexAt(piece.rect.center().toPoint()).row()].append(piece);
    for (int row = 0; row < names.size(); ++row) {
        SCOPED_TRACE(names[row].toStdString());
        EXPECT_EQ(list->item(row)->text(),
                  kit::ShownName::isolated(names[row]) + QStringLiteral(": ") + reason);
        // One line: every piece of the row on one baseline.
        const QList<DrawnText>& pieces = drawnOfRow[row];
        ASSERT_FALSE(pieces.isEmpty());
        QString drawn;
        for (const DrawnText& piece : pieces) {
            EXPECT_EQ(piece.rect.bottom(), pieces.first().rect.bottom())
                << "\"" << piece.text.toStdString() << "\"";
            drawn += piece.text;
        }
        EXPECT_TRUE(drawn.contains(reason)) << "the reason drawn whole: " << drawn.toStdString();
    }
    EXPECT_TRUE(list->item(3)->text().contains(QStringLiteral("<b>bold <i>x.mp4")));
    ASSERT_NO_FATAL_FAILURE(xClickOn(sheet->cancelButton()));
    EXPECT_TRUE(advanceUntil([&] { return sheet.isNull(); }));
}

}  // namespace
