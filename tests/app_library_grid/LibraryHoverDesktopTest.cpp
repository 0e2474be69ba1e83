// The library grids of the real main window on the X display, driven by the real X pointer and keyboard
// (XTEST through xdotool). A pointer resting on an item, a pointer gone from it without a move over the grid
// (a jump elsewhere, a dialog opening over it, its tab changed and shown again, the grid scrolled under
// it) and an import made while the pointer is elsewhere leave the window painting nothing at rest and the
// hover only on the item under the pointer. The "+" of an item takes a click made as the pointer arrives,
// and a click made on it where the item's tooltip lies over it.
#include "tests/app_shell/ShellTestSupport.h"
#include "tests/support/XInput.h"

#include "TestSupport.h"
#include "Veltrane/Edit/TimeLine/ZQAVMainItem.h"
#include "ZQToolsKit/Tools/StringExtension.h"
#include "app/controls/ZQSideBar.h"
#include "app/controls/ZQSideBarButtonCell.h"
#include "app/library/LibraryPlist.h"
#include "app/library/ZQDatabaseUtil.h"
#include "app/library/ZQPlistHelper.h"
#include "app/library/ZQReAudioEntity.h"
#include "app/library/ZQReImageEntity.h"
#include "app/library/ZQReVideoEntity.h"
#include "app/library/grid/GridItemGeometry.h"
#include "app/library/grid/JXGridView.h"
#include "app/library/grid/JXGridViewItem.h"
#include "app/library/media/ZQMediaLibraryView.h"
#include "app/library/media/ZQSourceImportController.h"
#include "app/project/AppSettings.h"
#include "app/project/ZQNotificationNames.h"
#include "app/project/ZQTrackManager.h"
#include "app/project/ZQTrackModel.h"
#include "app/project/ZQTrackResourceInfo.h"
#include "app/shell/ZQMainWindow.h"
#include "app/timeline/BoxIconCache.h"
#include "app/timeline/TimelineLook.h"
#include "app/timeline/ZQTrackView.h"
#include "app/timeline/ZQWatermarkTrackView.h"
#include "frameworks/ZQCustomUI/ZQHoverButton.h"
#include "frameworks/ZQCustomUI/ZQMenu.h"
#include "platform/core/NotificationCenter.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

// Named: the suite's helpers must not meet those of other desktop files built beside it.
namespace libraryhover {

// Paint events that widgets of one window receive.
class PaintCounter : public QObject {
  public:
    explicit PaintCounter(QWidget* window) : window_(window) { qApp->installEventFilter(this); }
    ~PaintCounter() override { qApp->removeEventFilter(this); }
    int count() const { return count_; }
    void reset() { count_ = 0; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == window_)
            ++count_;
        return false;
    }

  private:
    QWidget* window_;
    int count_ = 0;
};

// At rest nothing changes on screen: a late paint or two is allowed, a paint that schedules the next one
// (tens of thousands of widget paints a second on the test display) is not.
constexpr int kAFewPaints = 3;

using xinput::xdotool;
using xinput::xKey;

void xMove(QPoint to) {
    ASSERT_NO_FATAL_FAILURE(
        xdotool({QStringLiteral("mousemove"), QString::number(to.x()), QString::number(to.y())}));
}

// The pointer taken to the point and clicked there at once, as a hand that does not stop on its way does.
void xMoveAndClick(QPoint to) {
    ASSERT_NO_FATAL_FAILURE(xdotool({QStringLiteral("mousemove"), QString::number(to.x()),
                                     QString::number(to.y()), QStringLiteral("click"), QStringLiteral("1")}));
}

void xClickOn(QWidget* widget, QPoint at) {
    ASSERT_TRUE(widget);
    ASSERT_NO_FATAL_FAILURE(xMoveAndClick(widget->mapToGlobal(at)));
}

// Turns of the wheel down where the pointer is.
void xWheelDown(int turns) {
    ASSERT_NO_FATAL_FAILURE(
        xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(turns),
                 QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("5")}));
}

// The shown items of the grid whose hovered flag is set.
std::vector<int64_t> hoveredItems(const JXGridView* grid) {
    std::vector<int64_t> hovered;
    for (int64_t index : grid->indexesForVisibleItems())
        if (grid->shownItem(index)->hovered()) hovered.push_back(index);
    return hovered;
}

// The item under the X pointer, if any.
std::optional<int64_t> itemUnderPointer(const JXGridView* grid) {
    return grid->geometryNow().indexForItemAtLocation(grid->mapFromGlobal(QCursor::pos()));
}

// The libraries in the order of their tabs.
enum class Library { media = 0, text = 1, filters = 2, overlays = 3, transitions = 4, animations = 5 };

const char* panelName(Library library) {
    switch (library) {
        case Library::media:
            return "mediaLibraryView";
        case Library::text:
            return "textLibraryView";
        case Library::filters:
            return "filterLibraryView";
        case Library::overlays:
            return "overLayerLibraryView";
        case Library::transitions:
            return "transitionLibraryView";
        case Library::animations:
            return "animationLibraryView";
    }
    return "";
}

class LibraryHoverTest : public shelltest::ShellFixture {
  protected:
    void launch() {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        AppSettings::setDefaultFrameRatio(0);  // straight to the main window
        makeDelegate().applicationDidFinishLaunching();
        window = delegate->window();
        ASSERT_TRUE(window);
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return window->isVisible() && window->windowHandle()->isExposed(); }));
        paints = std::make_unique<PaintCounter>(window);
        settle(300);
    }
    void TearDown() override {
        paints.reset();
        ShellFixture::TearDown();
    }

    // Runs the event loop (and the main queue's clock) for about `ms` of real time.
    void settle(int ms) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms) {
            advance(0.02);
            QTest::qWait(20);
        }
    }
    bool settleUntil(const std::function<bool()>& done) {
        return testsupport::waitUntil(
            [&] {
                advance(0.02);
                return done();
            },
            20000);
    }
    // The paints of the main window in one second, once what the last step started has been drawn: on a
    // busy machine its repaints can come late, so the count starts after a quiet half second (or after
    // ten seconds, when a window that never stops painting has none).
    int paintsInOneSecond() {
        QElapsedTimer waited;
        waited.start();
        do {
            paints->reset();
            settle(500);
        } while (paints->count() > 0 && waited.elapsed() < 10000);
        paints->reset();
        settle(1000);
        return paints->count();
    }

    // Media records of some fixtures, stored and shown as the library lists them at start.
    void storeMedia() {
        ZQDatabaseUtil::Records records;
        QDir().mkpath(path("media"));
        for (const char* name : {"clip_av.mp4", "picture.png", "audio.mp3", "colorbars.mp4"}) {
            const QString file = path(QStringLiteral("media/") + name);
            ASSERT_TRUE(QFile::copy(testsupport::fixture(name), file)) << name;
            const QUrl url = QUrl::fromLocalFile(file);
            if (file.endsWith(".mp4"))
                records.append(ZQReVideoEntity::createWithFileUrl(url, {}, {}));
            else if (file.endsWith(".mp3"))
                records.append(ZQReAudioEntity::createWithFileUrl(url));
            else
                records.append(ZQReImageEntity::createWithFileUrl(url));
        }
        ASSERT_TRUE(ZQDatabaseUtil::instance().insertResources(records));
        core::NotificationCenter::defaultCenter().post(AppNotification::NotificationReloadResource);
    }

    // The library's tab clicked with the X pointer; its grid once its first items show.
    JXGridView* openLibrary(Library library, int items = 2) {
        ZQSideBarButtonCell* tab = window->sideBar()->buttonAtRow(int(library));
        EXPECT_TRUE(tab);
        if (!tab) return nullptr;
        xClickOn(tab, tab->rect().center());
        auto* panel = window->findChild<QWidget*>(QString::fromLatin1(panelName(library)));
        EXPECT_TRUE(panel) << panelName(library);
        if (!panel) return nullptr;
        auto* grid = panel->findChild<JXGridView*>();
        const bool shown = settleUntil(
            [&] { return panel->isVisible() && grid && grid->shownItem(std::max(0, items - 1)); });
        EXPECT_TRUE(shown) << "the grid of " << panelName(library) << " shows its items";
        return shown ? grid : nullptr;
    }

    // A point on the item's picture, on the screen.
    static QPoint onPicture(JXGridViewItemBase* item) {
        return item->mapToGlobal(QPoint(item->width() / 3, item->height() * 3 / 8));
    }
    // The centre of the item's "+" (shown only while the item is hovered), on the screen.
    static QPoint onPlus(JXGridViewItemBase* item) {
        auto* view = qobject_cast<JXGridViewItem*>(item);
        const double inset = view ? view->currentLayout()->contentInset : 12;
        return item->mapToGlobal(
            GridItemGeometry::centerButtonCenter(QSizeF(item->size()), inset, true).toPoint());
    }
    // The preview, beside the libraries: part of the main window, no grid's.
    QPoint onPreview() const {
        QWidget* preview = window->findChild<QWidget*>(QStringLiteral("preView"));
        EXPECT_TRUE(preview);
        return preview ? preview->mapToGlobal(preview->rect().center()) : QPoint();
    }
    // A point of the screen outside the main window.
    QPoint offTheWindow() const {
        const QRect screen = window->screen()->geometry();
        const QRect frame = window->frameGeometry().adjusted(-4, -4, 4, 4);
        for (QPoint corner : {screen.bottomRight() - QPoint(2, 2), screen.topLeft() + QPoint(2, 2),
                              screen.topRight() + QPoint(-2, 2), screen.bottomLeft() + QPoint(2, -2)})
            if (!frame.contains(corner)) return corner;
        ADD_FAILURE() << "the main window covers the whole screen";
        return {};
    }
    int timelineItems() const {
        int count = 0;
        for (const auto& track : ZQTrackManager::trackManager().tracklists())
            count += int(track->trackItems().size());
        return count;
    }
    static bool importSheetShown() {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (qobject_cast<ZQSourceImportController*>(top) && top->isVisible()) return true;
        return false;
    }

    QPointer<ZQMainWindow> window;
    std::unique_ptr<PaintCounter> paints;
};

// ---- a picture saved over on disk while the program runs

// A one-colour picture written over whatever is at `file` (a new size and modification time).
void writePicture(const QString& file, QSize size, QColor colour) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    ASSERT_TRUE(picture.save(file, "PNG"));
}

bool nearColour(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24 &&
           std::abs(a.blue() - b.blue()) < 24;
}

// The box of the timeline clip of `file`, painted as it shows now, and the colour in the middle of its icon
// (the square at its left end).
QColor boxIconColour(ZQMainWindow* window, const QString& file) {
    for (auto* box : window->findChildren<ZQWatermarkTrackView*>()) {
        if (!box->trackItem() || box->trackItem()->assetUrl().toLocalFile() != file) continue;
        const QImage painted = box->grab().toImage();
        const int side = painted.height();
        return painted.pixelColor(side / 2, side / 2);
    }
    ADD_FAILURE() << "no box of " << file.toStdString();
    return {};
}

// A picture in the library and on the timeline is saved over by another program with another shape and
// colour. The pointer resting on its tile shows the new cover and the new figures in the tip, and the
// clip's box on the timeline shows the new picture as its icon.
TEST_F(LibraryHoverTest, APictureSavedOverShowsItsNewCoverFiguresAndBoxIcon) {
    ASSERT_NO_FATAL_FAILURE(launch());
    QDir().mkpath(path("media"));
    const QString file = path("media/holiday.png");
    ASSERT_NO_FATAL_FAILURE(writePicture(file, QSize(400, 300), Qt::red));
    const auto record = ZQReImageEntity::createWithFileUrl(QUrl::fromLocalFile(file));
    ASSERT_TRUE(settleUntil([&] {
        return QFile::exists(record->coverPath()) && QFile::exists(ZQReImageEntity::pictureCoverPath(file));
    })) << "the import's covers are written";
    ASSERT_TRUE(ZQDatabaseUtil::instance().insertResources({record}));
    core::NotificationCenter::defaultCenter().post(AppNotification::NotificationReloadResource);
    core::NotificationCenter::defaultCenter().post(AppNotification::NotificationAddToTrack, QVariant(),
                                                   ZQTrackResourceInfo::withPath(ZQTrackTypeVideo, file));
    ASSERT_TRUE(settleUntil([&] { return timelineItems() == 1; })) << "the picture is on the timeline";
    settle(300);
    EXPECT_TRUE(nearColour(boxIconColour(window, file), Qt::red)) << "the icon of the picture as imported";
    JXGridView* grid = openLibrary(Library::media, 1);
    ASSERT_TRUE(grid);
    auto* tile = qobject_cast<JXGridViewItem*>(grid->shownItem(0));
    ASSERT_TRUE(tile);
    ASSERT_TRUE(tile->toolTip().contains(QStringLiteral("400x300"))) << tile->toolTip().toStdString();
    ASSERT_TRUE(nearColour(tile->itemImage().pixelColor(tile->itemImage().rect().center()), Qt::red));

    ASSERT_NO_FATAL_FAILURE(writePicture(file, QSize(300, 400), Qt::blue));
    const QString sizeNow =
        kit::StringExtension::convertDoubleFileSizeToString(double(QFileInfo(file).size()));
    ASSERT_NE(record->fileSize(), sizeNow) << "the test needs another byte size";

    ASSERT_NO_FATAL_FAILURE(xMove(onPicture(tile)));
    EXPECT_TRUE(settleUntil([&] {
        return tile->hovered() && QToolTip::isVisible() &&
               QToolTip::text().contains(QStringLiteral("300x400")) && QToolTip::text().contains(sizeNow);
    })) << "the tip shows the figures of the file now: "
        << QToolTip::text().toStdString();
    EXPECT_TRUE(settleUntil([&] {
        return nearColour(tile->itemImage().pixelColor(tile->itemImage().rect().center()), Qt::blue);
    })) << "the tile shows the picture now";
    const auto stored = ZQDatabaseUtil::instance().getImageEntityWithFilePath(file);
    ASSERT_TRUE(stored);
    EXPECT_EQ(std::dynamic_pointer_cast<ZQReImageEntity>(stored)->imagePix(), QStringLiteral("300x400"))
        << "the library keeps the new figures";
    EXPECT_EQ(stored->fileSize(), sizeNow);
    EXPECT_TRUE(nearColour(boxIconColour(window, file), Qt::blue)) << "the box shows the picture now";
}

// A HEIC on the timeline whose library cover is missing (never imported into the library) shows its icon.
TEST_F(LibraryHoverTest, AHeicClipWithoutACoverShowsItsIcon) {
    const QString heic = testsupport::fixture("picture.heic");
    ASSERT_TRUE(QFile::exists(heic)) << "the fixtures make picture.heic";
    ASSERT_NO_FATAL_FAILURE(launch());
    const QString file = path("photo.heic");
    ASSERT_TRUE(QFile::copy(heic, file));
    core::NotificationCenter::defaultCenter().post(AppNotification::NotificationAddToTrack, QVariant(),
                                                   ZQTrackResourceInfo::withPath(ZQTrackTypeVideo, file));
    ASSERT_TRUE(settleUntil([&] { return timelineItems() == 1; })) << "the picture is on the timeline";
    settle(300);
    ASSERT_TRUE(AppSettings::thumbImageWithImagePath(file).isNull()) << "no library cover";
    // The icon is drawn from the picture: most of the box shows the picture's colour bars, not its fill.
    QImage painted;
    for (auto* box : window->findChildren<ZQWatermarkTrackView*>())
        if (box->trackItem() && box->trackItem()->assetUrl().toLocalFile() == file)
            painted = box->grab().toImage();
    ASSERT_FALSE(painted.isNull()) << "the clip's box";
    int filled = 0, yellow = 0, blue = 0;
    for (int y = 0; y < painted.height(); ++y)
        for (int x = 0; x < painted.width(); ++x) {
            const QColor c = painted.pixelColor(x, y);
            filled += nearColour(c, TimelineLook::clipFill());
            yellow += c.red() > 200 && c.green() > 200 && c.blue() < 60;
            blue += c.blue() > 200 && c.red() < 60 && c.green() < 60;
        }
    const int pixels = painted.width() * painted.height();
    EXPECT_LT(filled, pixels / 2) << "the box shows its fill, no icon";
    EXPECT_GT(yellow, pixels / 20) << "the picture's yellow bar";
    EXPECT_GT(blue, pixels / 20) << "the picture's blue bar";
}

// ---- an import with the pointer elsewhere

TEST_F(LibraryHoverTest, AnImportWithThePointerElsewhereLeavesItsItemsSelectedButNotHoveredAndPaintsNothing) {
    ASSERT_NO_FATAL_FAILURE(launch());
    auto* panel = window->findChild<ZQMediaLibraryView*>(QStringLiteral("mediaLibraryView"));
    ASSERT_TRUE(panel && panel->isVisible()) << "the media library shows first";
    QStringList files;
    QDir().mkpath(path("import"));
    for (const char* name : {"clip_av.mp4", "picture.png", "audio.mp3"}) {
        files << path(QStringLiteral("import/") + name);
        ASSERT_TRUE(QFile::copy(testsupport::fixture(name), files.last()));
    }
    chooser().scriptAnswer(files);

    // Import, then its "files" entry, with the X pointer; the pointer then rests on the preview.
    ASSERT_NO_FATAL_FAILURE(xClickOn(panel->importButton(), panel->importButton()->rect().center()));
    ASSERT_TRUE(settleUntil([&] { return panel->shownMenu() && panel->shownMenu()->isVisible(); }));
    ZQMenu* menu = panel->shownMenu();
    ASSERT_NO_FATAL_FAILURE(xClickOn(menu, menu->rowRect(0).center()));
    ASSERT_NO_FATAL_FAILURE(xMove(onPreview()));
    ASSERT_TRUE(settleUntil([&] { return panel->dataArray().size() == files.size() && !importSheetShown(); }))
        << "the import ended";
    auto* grid = panel->findChild<JXGridView*>();
    ASSERT_TRUE(grid);
    ASSERT_TRUE(settleUntil([&] {
        return grid->selection().selectedIndexes().size() == size_t(files.size());
    })) << "the import selects what it stored";

    EXPECT_EQ(hoveredItems(grid), std::vector<int64_t>{}) << "no item is under the pointer";
    EXPECT_FALSE(grid->lastHoveredIndex());
    const int painted = paintsInOneSecond();
    EXPECT_LE(painted, kAFewPaints) << "paints in one second after the import";
}

// ---- a resting pointer, and the ways it leaves an item without a move over the grid

enum class Away {
    jumpOntoThePreview,
    jumpOffTheWindow,
    dialogOpensOverIt,
    tabChangedAndShownAgain,
    gridScrolled
};

struct RestCase {
    const char* name;
    Library library;
    Away away;
};

void PrintTo(const RestCase& c, std::ostream* out) {
    *out << c.name;
}

const RestCase kRestCases[] = {
    {"MediaItemThenAJumpOntoThePreview", Library::media, Away::jumpOntoThePreview},
    {"TextTemplateThenAJumpOffTheWindow", Library::text, Away::jumpOffTheWindow},
    {"FilterThenAJumpOntoThePreview", Library::filters, Away::jumpOntoThePreview},
    {"TextTemplateThenADialogOverIt", Library::text, Away::dialogOpensOverIt},
    {"TextTemplateThenItsTabChangedAndShownAgain", Library::text, Away::tabChangedAndShownAgain},
    {"FilterThenTheGridScrolledUnderThePointer", Library::filters, Away::gridScrolled},
};

class RestingPointerTest : public LibraryHoverTest, public testing::WithParamInterface<RestCase> {};

TEST_P(RestingPointerTest, PaintsNothingAndTheHoverFollowsThePointer) {
    const RestCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(launch());
    if (c.library == Library::media) {
        ASSERT_NO_FATAL_FAILURE(storeMedia());
    }
    JXGridView* grid = openLibrary(c.library);
    ASSERT_TRUE(grid);

    // The pointer comes to rest on the first item.
    JXGridViewItemBase* item = grid->shownItem(0);
    ASSERT_TRUE(item);
    ASSERT_NO_FATAL_FAILURE(xMove(onPicture(item)));
    ASSERT_TRUE(settleUntil([&] { return item->hovered(); })) << "the item under the pointer is hovered";
    int painted = paintsInOneSecond();
    EXPECT_LE(painted, kAFewPaints) << "paints in one second with the pointer resting on an item";
    EXPECT_EQ(hoveredItems(grid), std::vector<int64_t>{0});

    // The pointer leaves the item without moving over the grid.
    switch (c.away) {
        case Away::jumpOntoThePreview:
            ASSERT_NO_FATAL_FAILURE(xMove(onPreview()));
            break;
        case Away::jumpOffTheWindow:
            ASSERT_NO_FATAL_FAILURE(xMove(offTheWindow()));
            break;
        case Away::dialogOpensOverIt:
            // Ctrl+Q asks whether to save: the prompt and its veil come over the window.
            ASSERT_NO_FATAL_FAILURE(xKey("ctrl+q"));
            ASSERT_TRUE(settleUntil([] { return savePrompt() != nullptr; })) << "the prompt opened";
            break;
        case Away::tabChangedAndShownAgain: {
            const int tab = int(c.library == Library::media ? Library::text : Library::media);
            ZQSideBarButtonCell* other = window->sideBar()->buttonAtRow(tab);
            ASSERT_NO_FATAL_FAILURE(xClickOn(other, other->rect().center()));
            ASSERT_TRUE(settleUntil([&] { return !grid->isVisible(); }));
            ZQSideBarButtonCell* back = window->sideBar()->buttonAtRow(int(c.library));
            ASSERT_NO_FATAL_FAILURE(xClickOn(back, back->rect().center()));
            ASSERT_TRUE(settleUntil([&] { return grid->isVisible(); }));
            break;
        }
        case Away::gridScrolled: {
            ASSERT_NO_FATAL_FAILURE(xWheelDown(4));
            ASSERT_TRUE(settleUntil([&] { return grid->pos().y() < -item->height(); }))
                << "the wheel scrolled the first row out from under the pointer";
            break;
        }
    }
    settle(300);
    painted = paintsInOneSecond();
    EXPECT_LE(painted, kAFewPaints) << "paints in one second once the pointer has left the item";
    if (c.away == Away::gridScrolled) {
        const auto under = itemUnderPointer(grid);
        EXPECT_EQ(hoveredItems(grid), under ? std::vector<int64_t>{*under} : std::vector<int64_t>{})
            << "only the item now under the pointer is hovered";
        EXPECT_EQ(grid->lastHoveredIndex(), under);
    } else {
        EXPECT_EQ(hoveredItems(grid), std::vector<int64_t>{}) << "no item is hovered";
        EXPECT_FALSE(grid->lastHoveredIndex());
    }

    if (c.away == Away::dialogOpensOverIt) {
        ASSERT_NO_FATAL_FAILURE(xKey("Escape"));
        EXPECT_TRUE(settleUntil([] { return savePrompt() == nullptr; }));
        EXPECT_TRUE(exits.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(EveryWayAway, RestingPointerTest, testing::ValuesIn(kRestCases),
                         [](const testing::TestParamInfo<RestCase>& info) {
                             return std::string(info.param.name);
                         });

// ---- the "+" and the first click

struct PlusCase {
    const char* name;
    Library library;
};

void PrintTo(const PlusCase& c, std::ostream* out) {
    *out << c.name;
}

const PlusCase kPlusCases[] = {
    {"TextTemplate", Library::text},
    {"Filter", Library::filters},
    {"MediaItem", Library::media},
};

class FirstClickTest : public LibraryHoverTest, public testing::WithParamInterface<PlusCase> {};

// The pointer comes from the preview straight onto an item's "+" and clicks there with no pause: the
// click adds the item to the timeline, each time.
TEST_P(FirstClickTest, ThePlusTakesTheClickMadeAsThePointerArrives) {
    const PlusCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(launch());
    if (c.library == Library::media) {
        ASSERT_NO_FATAL_FAILURE(storeMedia());
    }
    JXGridView* grid = openLibrary(c.library);
    ASSERT_TRUE(grid);
    apptest::NotificationRecorder adds({AppNotification::NotificationAddToTrack});
    for (int64_t index : {int64_t(0), int64_t(1)}) {
        SCOPED_TRACE(index);
        JXGridViewItemBase* item = grid->shownItem(index);
        ASSERT_TRUE(item);
        ASSERT_NO_FATAL_FAILURE(xMove(onPreview()));
        settle(300);
        ASSERT_FALSE(item->hovered());
        const int before = timelineItems();
        adds.clear();
        ASSERT_NO_FATAL_FAILURE(xMoveAndClick(onPlus(item)));
        EXPECT_TRUE(settleUntil([&] { return adds.count(AppNotification::NotificationAddToTrack) == 1; }))
            << "the click reached the +";
        EXPECT_TRUE(settleUntil([&] { return timelineItems() == before + 1; }))
            << "the item is on the timeline";
        EXPECT_TRUE(grid->selection().selectedIndexes().empty()) << "the click went to the +, not the grid";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryLibrary, FirstClickTest, testing::ValuesIn(kPlusCases),
                         [](const testing::TestParamInfo<PlusCase>& info) {
                             return std::string(info.param.name);
                         });

// ---- the "+" under the item's tooltip

// What reaches the program's widgets from the X pointer: where it last arrived (a move, or an entry into a
// widget or window, the tooltip's included) and what the last press reached first.
class PointerRecorder : public QObject {
  public:
    PointerRecorder() { qApp->installEventFilter(this); }
    ~PointerRecorder() override { qApp->removeEventFilter(this); }
    std::optional<QPoint> lastArrival() const { return lastArrival_; }
    std::string pressedWidget() const { return pressed_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto* pointer = dynamic_cast<const QSinglePointEvent*>(event);
        if (!pointer) return false;
        if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter)
            lastArrival_ = pointer->globalPosition().toPoint();
        // A press reaches the window, then the widget under the pointer, then that widget's parents.
        if (event->type() == QEvent::MouseButtonPress) {
            if (watched->isWindowType())
                pressed_.clear();
            else if (pressed_.empty())
                pressed_ = std::string(watched->metaObject()->className()) + " \"" +
                           watched->objectName().toStdString() + "\"";
        }
        return false;
    }

  private:
    std::optional<QPoint> lastArrival_;
    std::string pressed_;
};

// The points of a glide from one point to another in steps of at most `step` pixels, the start left out.
QList<QPoint> glide(QPoint from, QPoint to, double step) {
    const int steps = std::max(1, int(std::ceil(QLineF(from, to).length() / step)));
    QList<QPoint> points;
    for (int k = 1; k <= steps; ++k) {
        const QPoint at = from + (to - from) * (double(k) / steps);
        if (points.isEmpty() || points.last() != at) points.append(at);
    }
    return points;
}

struct ToolTipCase {
    const char* name;
    Library library;
    bool glides;  // the pointer glides onto the "+" in small steps; else it jumps there
};

void PrintTo(const ToolTipCase& c, std::ostream* out) {
    *out << c.name;
}

const ToolTipCase kToolTipCases[] = {
    {"TextTemplateJumpedOnto", Library::text, false},
    {"TextTemplateGlidedOnto", Library::text, true},
    {"Filter", Library::filters, false},
    {"Overlay", Library::overlays, false},
    {"Transition", Library::transitions, false},
    {"AnimationClip", Library::animations, false},
    {"MediaItem", Library::media, false},
};

class PlusUnderToolTipTest : public LibraryHoverTest, public testing::WithParamInterface<ToolTipCase> {
  protected:
    // Two clips of the animation list, cached and downloaded (their files in the clips' folder). Made
    // before the main window, whose panel reads the cache once; no service is asked (it has no address).
    void cacheDownloadedClips() {
        QDir().mkpath(AppSettings::pathForSourceAnimation());
        QVariantList clips;
        for (const char* name : {"Stars", "Snow"})
            clips.append(QVariantMap{{"sourceName", name},
                                     {"downFileUrl", QStringLiteral("https://cdn.example/%1.mp4").arg(name)},
                                     {"videoFormat", "640x360"},
                                     {"videoSize", "200 KB"}});
        ASSERT_TRUE(LibraryPlist::writeXmlFile(clips, ZQPlistHelper::animationCachePath()));
        ZQPlistHelper::resetForTesting();
        ASSERT_EQ(ZQPlistHelper::instance().animationArray().size(), 2);
        for (const auto& clip : ZQPlistHelper::instance().animationArray())
            ASSERT_TRUE(QFile::copy(testsupport::fixture("clip_av.mp4"), clip->previewPath()));
    }

    ZQTrackView* timeline() const { return window->findChild<ZQTrackView*>(); }
    std::shared_ptr<ZQAVMainItem> selectedMainClip() const {
        ZQTrackView* view = timeline();
        return view ? std::dynamic_pointer_cast<ZQAVMainItem>(view->selectedItem()) : nullptr;
    }
    // A clip on the main track, selected as its add leaves it: a transition goes onto the selected main clip.
    void addAMainClip() {
        const QString file = path("main.mp4");
        ASSERT_TRUE(QFile::copy(testsupport::fixture("clip_av.mp4"), file));
        core::NotificationCenter::defaultCenter().post(AppNotification::NotificationAddToTrack, QVariant(),
                                                       ZQTrackResourceInfo::withPath(ZQTrackTypeVideo, file));
        ASSERT_TRUE(settleUntil([&] { return selectedMainClip() != nullptr; }))
            << "the clip is added and selected";
    }

    // The tooltip on screen; null when none shows.
    static QWidget* shownToolTip() {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->windowType() == Qt::ToolTip && top->isVisible() &&
                top->objectName() == QLatin1String("qtooltip_label"))
                return top;
        return nullptr;
    }
    // The item's "+" on the screen, as laid out while the item is hovered.
    static QRect plusOnScreen(JXGridViewItemBase* item) {
        auto* plus = item->findChild<ZQHoverButton*>(QStringLiteral("centerButton"));
        EXPECT_TRUE(plus);
        return plus ? QRect(plus->mapToGlobal(QPoint(0, 0)), plus->size()) : QRect();
    }
    static bool plusShown(JXGridViewItemBase* item) {
        auto* plus = item->findChild<ZQHoverButton*>(QStringLiteral("centerButton"));
        return plus && plus->isVisible();
    }
};

// Most users rest on an item to read its name before they add it. The tooltip shows below the pointer,
// over the lower part of the item's "+"; the pointer then goes onto the "+" where the tooltip lies, and
// a click there adds the item, each time.
TEST_P(PlusUnderToolTipTest, AClickOnThePlusWhereTheToolTipLiesAddsTheItem) {
    const ToolTipCase& c = GetParam();
    if (c.library == Library::animations) {
        ASSERT_NO_FATAL_FAILURE(cacheDownloadedClips());
    }
    ASSERT_NO_FATAL_FAILURE(launch());
    if (c.library == Library::media) {
        ASSERT_NO_FATAL_FAILURE(storeMedia());
    }
    if (c.library == Library::transitions) {
        ASSERT_NO_FATAL_FAILURE(addAMainClip());
    }
    JXGridView* grid = openLibrary(c.library);
    ASSERT_TRUE(grid);
    JXGridViewItemBase* item = grid->shownItem(0);
    ASSERT_TRUE(item);
    const int clipsBefore = timelineItems();
    std::optional<int64_t> transition;  // the first transition's code, for the transitions
    if (c.library == Library::transitions) {
        transition = ZQPlistHelper::instance().transitionArray().at(0)->transitionType();
        ASSERT_NE(selectedMainClip()->transitionType(), *transition) << "the clip has another transition";
    }
    apptest::NotificationRecorder adds({AppNotification::NotificationAddToTrack});
    PointerRecorder pointer;

    // The pointer rests on the picture above the "+" (shown once the item is hovered) until the item's
    // tooltip shows.
    const QPoint rest = onPlus(item) - QPoint(6, 20);
    ASSERT_NO_FATAL_FAILURE(xMove(rest));
    ASSERT_TRUE(settleUntil([&] { return item->hovered() && shownToolTip(); })) << "the tooltip shows";
    EXPECT_EQ(QToolTip::text(), item->toolTip()) << "the item's tooltip";
    const QRect covered = shownToolTip()->frameGeometry() & plusOnScreen(item);
    ASSERT_FALSE(covered.isEmpty()) << "the tooltip lies over the +";

    // Onto the "+" where the tooltip lies. At each point, once the pointer's arrival there has reached the
    // program, the item is still hovered and shows its "+".
    const QPoint target = covered.center();
    for (QPoint at : c.glides ? glide(rest, target, 2) : QList<QPoint>{target}) {
        ASSERT_NO_FATAL_FAILURE(xMove(at));
        ASSERT_TRUE(settleUntil([&] { return pointer.lastArrival() == at; }))
            << "the pointer's arrival at " << at.x() << "," << at.y() << " reached the program";
        if (hoveredItems(grid) != std::vector<int64_t>{0} || !plusShown(item)) {
            ADD_FAILURE() << "the tooltip took the item's hover and its + away, the pointer at " << at.x()
                          << "," << at.y();
            break;
        }
    }
    EXPECT_TRUE(shownToolTip()) << "the tooltip still lies over the + as the click comes";

    ASSERT_NO_FATAL_FAILURE(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
    EXPECT_TRUE(settleUntil([&] { return adds.count(AppNotification::NotificationAddToTrack) == 1; }))
        << "the click reached the +; the press reached " << pointer.pressedWidget();
    if (transition) {
        EXPECT_TRUE(settleUntil([&] {
            return selectedMainClip() && selectedMainClip()->transitionType() == *transition;
        })) << "the selected clip has the transition";
    } else {
        EXPECT_TRUE(settleUntil([&] { return timelineItems() == clipsBefore + 1; }))
            << "the item is on the timeline";
    }
    EXPECT_TRUE(grid->selection().selectedIndexes().empty()) << "the click went to the +, not the grid";
    EXPECT_TRUE(settleUntil([] { return !shownToolTip(); })) << "the press closed the tooltip";
}

INSTANTIATE_TEST_SUITE_P(EveryLibrary, PlusUnderToolTipTest, testing::ValuesIn(kToolTipCases),
                         [](const testing::TestParamInfo<ToolTipCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace libraryhover
