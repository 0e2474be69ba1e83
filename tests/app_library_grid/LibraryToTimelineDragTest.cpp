// Entries dragged out of the real main window's library grids onto the timeline's rows, one after another,
// each through the grid's own drag-out (a press and a move on the grid; the drag runner stands in for the
// window system's drag loop and delivers the drag events to the row as the window would, and, as a real
// drag loop does, it keeps the mouse-up from the grid). Every drag must add the entry it started on, with
// everything left selected as an import leaves it. Built a second time for the X display, the file holds
// instead the drags that run the grid's real QDrag loop with the pointer moved through the window system.
#include "tests/app_shell/ShellTestSupport.h"

#include "Veltrane/Edit/TimeLine/ZQAVBaseItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVFilterItem.h"
#include "app/library/ZQDatabaseUtil.h"
#include "app/library/ZQMaterialEntity.h"
#include "app/library/ZQReAudioEntity.h"
#include "app/library/ZQReFilterEntity.h"
#include "app/library/ZQReImageEntity.h"
#include "app/library/ZQReVideoEntity.h"
#include "app/library/grid/JXGridView.h"
#include "app/library/grid/JXGridViewItem.h"
#include "frameworks/ZQCustomUI/ZQHoverButton.h"
#include "app/library/media/ZQMediaLibraryView.h"
#include "app/project/AppSettings.h"
#include "app/project/ZQNotificationNames.h"
#include "app/project/ZQTrackManager.h"
#include "app/project/ZQTrackType.h"
#include "app/shell/ZQMainWindow.h"
#include "app/timeline/ZQBasicTrackTableCellView.h"
#include "app/timeline/ZQTrackView.h"
#include "platform/core/NotificationCenter.h"
#include "TestSupport.h"
#include "tests/support/WindowDrag.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <map>
#include <memory>

#include <gtest/gtest.h>

namespace {

class LibraryToTimelineDragTest : public shelltest::ShellFixture {
  protected:
    void SetUp() override {
        ShellFixture::SetUp();
        AppSettings::setDefaultFrameRatio(0);  // straight to the main window, no start window
        makeDelegate().applicationDidFinishLaunching();
        window = delegate->window();
        ASSERT_TRUE(window);
        window->show();
        drain();
        timeline = window->findChild<ZQTrackView*>();
        ASSERT_TRUE(timeline);
    }

    // Stores the fixture files under new names as an import does, shows them in the media library and
    // leaves them all selected, as an import leaves its entries.
    void importMedia(const QList<std::pair<const char*, const char*>>& files) {
        ZQDatabaseUtil::Records records;
        QDir().mkpath(path("media"));
        for (const auto& [fixture, name] : files) {
            const QString file = path(QStringLiteral("media/") + name);
            ASSERT_TRUE(QFile::copy(testsupport::fixture(fixture), file)) << name;
            const QUrl url = QUrl::fromLocalFile(file);
            const QString suffix = QFileInfo(file).suffix();
            if (suffix == "mp4")
                records.append(ZQReVideoEntity::createWithFileUrl(url, {}, {}));
            else if (suffix == "mp3" || suffix == "m4a" || suffix == "caf")
                records.append(ZQReAudioEntity::createWithFileUrl(url));
            else
                records.append(ZQReImageEntity::createWithFileUrl(url));
        }
        ASSERT_TRUE(ZQDatabaseUtil::instance().insertResources(records));
        core::NotificationCenter::defaultCenter().post(AppNotification::NotificationReloadResource);
        auto* library = window->findChild<ZQMediaLibraryView*>();
        ASSERT_TRUE(library);
        mediaGrid = library->findChild<JXGridView*>(QStringLiteral("gridView"));
        ASSERT_TRUE(mediaGrid);
        ASSERT_TRUE(testsupport::waitUntil([&] {
            drain();
            return mediaGrid->shownItem(int64_t(files.size()) - 1) != nullptr;
        }));
        mediaGrid->selectItemLastCount(int64_t(files.size()));
        ASSERT_EQ(mediaGrid->selection().selectedIndexes().size(), size_t(files.size()));
    }

    int rowOfType(uint32_t type) const {
        const auto& tracks = ZQTrackManager::trackManager().tracklists();
        for (int i = 0; i < tracks.size(); ++i)
            if (tracks[i]->trackType() == type) return i;
        return -1;
    }
    // The file names of the items on every row, by row type.
    using Rows = std::map<uint32_t, QStringList>;
    static Rows itemsByRow() {
        Rows rows;
        for (const auto& track : ZQTrackManager::trackManager().tracklists()) {
            QStringList& names = rows[track->trackType()];
            for (const auto& item : track->trackItems()) names.append(item->assetUrl().fileName());
        }
        return rows;
    }
    // How many items each row type holds.
    static std::string counts() {
        std::map<uint32_t, int> byType;
        for (const auto& track : ZQTrackManager::trackManager().tracklists())
            byType[track->trackType()] += int(track->trackItems().size());
        std::string text;
        for (const auto& [type, n] : byType) text += std::to_string(type) + ":" + std::to_string(n) + " ";
        return text;
    }
    // "type: names in order; ..." with each row's names sorted.
    static std::string describe(Rows rows) {
        QStringList parts;
        for (auto& [type, names] : rows) {
            names.sort();
            parts.append(QStringLiteral("%1: %2").arg(type).arg(names.join(',')));
        }
        return parts.join("; ").toStdString();
    }

    // A press on the grid's entry and a move: the grid starts its drag, which the runner carries to the row
    // (enter, move, drop) while the loop holds the mouse. No mouse-up reaches the grid.
    // With `over`, the drag first passes over that row (entering and leaving it) before the drop.
    void dragEntry(JXGridView* grid, int64_t index, uint32_t rowType, QList<QUrl>* carried, uint32_t over = 0) {
        JXGridViewItemBase* view = grid->shownItem(index);
        ASSERT_TRUE(view) << index;
        grid->setDragRunner([&](std::unique_ptr<QMimeData> mime, const QImage&, JXGridView*) {
            *carried = mime->urls();
            if (over) {
                ZQBasicTrackTableCellView* passed = timeline->rowAt(rowOfType(over));
                ASSERT_TRUE(passed);
                const QPoint at(40, passed->height() / 2);
                QDragEnterEvent enter(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(passed, &enter);
                QDragMoveEvent move(at + QPoint(4, 0), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(passed, &move);
                QDragLeaveEvent leave;
                QApplication::sendEvent(passed, &leave);
            }
            ASSERT_GE(rowOfType(rowType), 0) << "no row of type " << rowType;
            ZQBasicTrackTableCellView* row = timeline->rowAt(rowOfType(rowType));
            ASSERT_TRUE(row);
            const QPoint at(40, row->height() / 2);
            QDragEnterEvent enter(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(row, &enter);
            QDragMoveEvent move(at + QPoint(4, 0), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(row, &move);
            QDropEvent drop(QPointF(at + QPoint(4, 0)), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
            static_cast<QObject*>(row)->event(&drop);  // a drop reaches the widget straight from its window
        });
        // The cell where the entry is laid out (a lay-out animation may still be moving its view there).
        const QPointF from = grid->geometryNow().rectForItemAtIndex(index).center();
        QMouseEvent down(QEvent::MouseButtonPress, from, grid->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(grid, &down);
        for (int step = 1; step <= 2; ++step) {
            const QPointF to = from + QPointF(8 * step, 8 * step);
            QMouseEvent move(QEvent::MouseMove, to, grid->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
            QCoreApplication::sendEvent(grid, &move);
        }
        grid->setDragRunner({});
        drain();
        advance(1.0);  // the drag's end notice
    }

    // A drag as a user makes it, through the window system: a press on the grid's entry and a move start
    // the grid's own drag (QDrag), whose loop then takes the pointer to each of `path`'s points in turn (a
    // point of the window, asked for when the pointer goes there, since rows may come and go meanwhile)
    // and releases the button at the last one. `during` runs after each move, inside the drag.
    using Stop = windowdrag::Stop;
    void dragThroughWindow(JXGridView* grid, int64_t index, const QList<Stop>& path, QList<QUrl>* carried) {
        // On the picture of the entry where it shows, as the user sees it.
        JXGridViewItemBase* entry = grid->shownItem(index);
        ASSERT_TRUE(entry);
        dragThroughWindowFrom(grid, entry->mapTo(window, QPoint(entry->width() / 2, entry->height() * 3 / 8)),
                              path, carried);
    }
    // The same drag, pressed at `from`, a point of the window.
    void dragThroughWindowFrom(JXGridView* grid, QPoint from, const QList<Stop>& path, QList<QUrl>* carried) {
        QWindow* handle = window->windowHandle();
        ASSERT_TRUE(handle);
        ASSERT_NO_FATAL_FAILURE(windowdrag::dragThroughWindow(handle, grid, from, path, [&](QDrag* drag) {
            if (drag->mimeData()) *carried = drag->mimeData()->urls();
        }));
        drain();
        advance(1.0);  // the drag's end notice
    }
    // A drag that carried `carried` brought `filter` onto the filter row, the first row below the main row,
    // as its only item.
    void expectTheFilterLanded(const QList<QUrl>& carried, const ZQReFilterEntity& filter) {
        ASSERT_FALSE(carried.isEmpty()) << "the drag carries an entry";
        EXPECT_TRUE(carried[0].fileName().startsWith(
            QStringLiteral("%1-%2.").arg(ZQTrackTypeFilter).arg(filter.resourceIndex())))
            << carried[0].fileName().toStdString() << ": the drag carries the entry pressed, "
            << filter.title().toStdString();
        ASSERT_EQ(rowOfType(ZQTrackTypeFilter), 1) << "the filter row appears below the main row";
        const auto& items = ZQTrackManager::trackManager().tracklists()[1]->trackItems();
        ASSERT_EQ(items.size(), 1) << "the filter lands on its row";
        const auto dropped = std::dynamic_pointer_cast<ZQAVFilterItem>(items.front());
        ASSERT_TRUE(dropped);
        EXPECT_EQ(dropped->filterType(), filter.filterType());
        EXPECT_EQ(dropped->title().toStdString(), filter.title().toStdString());
    }
    // The side bar's library `library` chosen; its panel (named `panelName`) shown, and its grid once every
    // entry of `entries` is shown. Null, with the case failed, when any is not.
    JXGridView* openLibrary(int library, const char* panelName, std::initializer_list<int64_t> entries) {
        window->sideBar(window->sideBar(), library);
        drain();
        auto* panel = window->findChild<QWidget*>(QString::fromLatin1(panelName));
        if (!panel || !panel->isVisible()) {
            ADD_FAILURE() << "the library's panel " << panelName << " is shown";
            return nullptr;
        }
        JXGridView* grid = panel->findChild<JXGridView*>();
        if (!grid) {
            ADD_FAILURE() << "the panel " << panelName << " holds a grid";
            return nullptr;
        }
        // Shown, and where they show: a lay-out animation (the panel resized as the timeline's rows change)
        // moves views for a moment after they are shown.
        const bool shown = testsupport::waitUntil([&] {
            drain();
            for (int64_t entry : entries)
                if (!grid->shownItem(entry)) return false;
            for (const QAbstractAnimation* animation : grid->findChildren<QAbstractAnimation*>())
                if (animation->state() == QAbstractAnimation::Running) return false;
            return true;
        });
        if (!shown) {
            ADD_FAILURE() << "the grid of " << panelName << " shows its entries";
            return nullptr;
        }
        return grid;
    }
    // A point in the middle height of the row of the type, `x` points into its clip area.
    std::function<QPoint()> onRow(uint32_t type, int x = 60) {
        return [this, type, x] {
            ZQBasicTrackTableCellView* row = timeline->rowAt(rowOfType(type));
            return row ? row->mapTo(window, QPoint(x, row->height() / 2)) : QPoint(-1, -1);
        };
    }

    int64_t indexOf(const QString& fileName) const {
        for (int64_t i : mediaGrid->indexesForVisibleItems()) {
            auto* item = qobject_cast<JXGridViewItem*>(mediaGrid->shownItem(i));
            auto record = item ? std::get_if<std::shared_ptr<ZQResourceEntity>>(&item->model()) : nullptr;
            if (record && *record && (*record)->fileName() == fileName) return i;
        }
        return -1;
    }

    QPointer<ZQMainWindow> window;
    ZQTrackView* timeline = nullptr;
    JXGridView* mediaGrid = nullptr;
};

#if !defined(VT_DRAGS_THROUGH_THE_WINDOW_SYSTEM)
TEST_F(LibraryToTimelineDragTest, EachDragAddsTheEntryItStartedOnToItsRow) {
    ASSERT_NO_FATAL_FAILURE(importMedia({{"clip_av.mp4", "clip_a.mp4"},
                                         {"colorbars.mp4", "clip_b.mp4"},
                                         {"picture.png", "photo.png"},
                                         {"audio.mp3", "song.mp3"},
                                         {"audio.m4a", "tune.m4a"},
                                         {"audio.caf", "voice.caf"}}));
    struct Step {
        const char* entry;
        uint32_t row;
    };
    const uint32_t pictureInPicture = 2;
    const Step steps[] = {
        {"clip_a.mp4", ZQTrackTypeVideo}, {"clip_b.mp4", ZQTrackTypeVideo}, {"photo.png", ZQTrackTypeVideo},
        {"song.mp3", ZQTrackTypeAudio},   {"clip_b.mp4", pictureInPicture}, {"photo.png", pictureInPicture},
        {"clip_a.mp4", ZQTrackTypeVideo}, {"tune.m4a", ZQTrackTypeAudio},   {"voice.caf", ZQTrackTypeAudio},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.entry) + " onto row type " + std::to_string(step.row));
        ZQTrackManager::trackManager().setProjectChange(false);  // each drag must mark it again
        const auto before = itemsByRow();
        const int64_t index = indexOf(QString::fromLatin1(step.entry));
        ASSERT_GE(index, 0);
        QList<QUrl> carried;
        ASSERT_NO_FATAL_FAILURE(dragEntry(mediaGrid, index, step.row, &carried));
        ASSERT_EQ(carried.size(), 6) << "the drag carries the whole selection";
        EXPECT_EQ(carried[0].fileName().toStdString(), step.entry) << "led by the entry it started on";
        auto expected = before;
        expected[step.row].append(QString::fromLatin1(step.entry));
        EXPECT_EQ(describe(itemsByRow()), describe(expected)) << "one item, of the dragged entry, on that row only";
        EXPECT_TRUE(ZQTrackManager::trackManager().projectChange());
    }
    EXPECT_EQ(mediaGrid->selection().selectedIndexes().size(), 6u) << "the drags leave the selection as it was";
    // For review: the library with its selection and the rows with what was dragged onto them.
    const QString folder = testsupport::renderDir() + "/library";
    QDir().mkpath(folder);
    window->grab().save(folder + "/media_drags_onto_rows.png");
}

// Templates from the text, filter and overlay libraries, one after another; a filter or an overlay is first
// dragged over the main row, which makes its row appear, and dropped there.
TEST_F(LibraryToTimelineDragTest, EachTemplateDragLandsTheTemplateItStartedOnOnItsRow) {
    struct Step {
        int library;  // the side bar's row
        const char* panel;
        int64_t entry;
        uint32_t row;
        uint32_t over;  // 0: dropped straight on the row
        const char* extension;
    };
    const Step steps[] = {
        {1, "textLibraryView", 1, ZQTrackTypeText, 0, "txt"},
        {2, "filterLibraryView", 2, ZQTrackTypeFilter, ZQTrackTypeVideo, "filter"},
        {3, "overLayerLibraryView", 0, ZQTrackTypeOverlay, ZQTrackTypeVideo, "layer"},
        {1, "textLibraryView", 0, ZQTrackTypeText, 0, "txt"},
        {2, "filterLibraryView", 1, ZQTrackTypeFilter, 0, "filter"},
    };
    std::map<uint32_t, int> expected;
    for (const auto& track : ZQTrackManager::trackManager().tracklists())
        expected[track->trackType()] += int(track->trackItems().size());
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.panel) + " entry " + std::to_string(step.entry));
        JXGridView* grid = openLibrary(step.library, step.panel, {step.entry});
        ASSERT_TRUE(grid);
        // The placeholder of the entry's own template: "<row type>-<catalogue index>.<extension>".
        auto* view = qobject_cast<JXGridViewItem*>(grid->shownItem(step.entry));
        ASSERT_TRUE(view);
        auto record = std::get_if<std::shared_ptr<ZQMaterialEntity>>(&view->model());
        ASSERT_TRUE(record && *record);
        const QString placeholder =
            QStringLiteral("%1-%2.%3").arg(step.row).arg((*record)->resourceIndex()).arg(step.extension);
        QList<QUrl> carried;
        ZQTrackManager::trackManager().setProjectChange(false);
        ASSERT_NO_FATAL_FAILURE(dragEntry(grid, step.entry, step.row, &carried, step.over));
        ASSERT_FALSE(carried.isEmpty());
        EXPECT_EQ(carried[0].fileName().toStdString(), placeholder.toStdString()) << carried.size() << " carried; selected " << grid->selection().selectedIndexes().size();
        ++expected[step.row];
        std::string want;
        for (const auto& [type, n] : expected) want += std::to_string(type) + ":" + std::to_string(n) + " ";
        EXPECT_EQ(counts(), want) << "one item, on that row only";
        EXPECT_TRUE(ZQTrackManager::trackManager().projectChange()) << "the drop changes the project";
    }
}

// The pointer over an entry, moved by the window system (it reaches the widget under it, as a real mouse
// does), shows the entry's add button; moving on to another entry takes it there; a click on the button
// adds the entry to its row. Entries of the media library and of the text library.
TEST_F(LibraryToTimelineDragTest, ThePointerOverAnEntryShowsTheAddButtonThatAddsIt) {
    ASSERT_NO_FATAL_FAILURE(importMedia({{"clip_av.mp4", "clip_a.mp4"}, {"picture.png", "photo.png"}}));
    struct Step {
        int library;  // the side bar's row
        const char* panel;
        int64_t entry;
        int64_t other;  // another entry of the same grid
        uint32_t row;
    };
    const Step steps[] = {
        {0, "mediaLibraryView", 0, 1, ZQTrackTypeVideo},
        {0, "mediaLibraryView", 1, 0, ZQTrackTypeVideo},
        {1, "textLibraryView", 2, 0, ZQTrackTypeText},
    };
    QWindow* handle = window->windowHandle();
    ASSERT_TRUE(handle);
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.panel) + " entry " + std::to_string(step.entry));
        JXGridView* grid = openLibrary(step.library, step.panel, {step.entry, step.other});
        ASSERT_TRUE(grid);
        auto* item = qobject_cast<JXGridViewItem*>(grid->shownItem(step.entry));
        auto* other = qobject_cast<JXGridViewItem*>(grid->shownItem(step.other));
        ASSERT_TRUE(item && other);
        auto* button = item->findChild<ZQHoverButton*>(QStringLiteral("centerButton"));
        auto* otherButton = other->findChild<ZQHoverButton*>(QStringLiteral("centerButton"));
        ASSERT_TRUE(button && otherButton);
        // On the picture of an entry, above its title: where the entry is laid out (a lay-out animation may
        // still be moving its view there).
        auto pictureOf = [&](JXGridViewItem* entry) {
            const QRectF cell = grid->geometryNow().rectForItemAtIndex(entry == item ? step.entry : step.other);
            return grid->mapTo(window, QPointF(cell.center().x(), cell.top() + cell.height() * 3 / 8).toPoint());
        };
        // What the pointer changes shows at the next drawing.
        auto shows = [&](QWidget* widget) {
            return testsupport::waitUntil([&] {
                drain();
                return widget->isVisible();
            }, 2000);
        };
        // The pointer passes over the entry on to the other one (which also clears the marks an import
        // leaves on its entries).
        QTest::mouseMove(handle, pictureOf(item));
        QTest::mouseMove(handle, pictureOf(other));
        drain();
        EXPECT_TRUE(other->hovered());
        EXPECT_FALSE(item->hovered());
        EXPECT_FALSE(button->isVisible()) << "no add button while the pointer is on another entry";
        QTest::mouseMove(handle, pictureOf(item));
        drain();
        ASSERT_TRUE(item->hovered()) << "the entry under the pointer is hovered";
        EXPECT_FALSE(other->hovered());
        ASSERT_TRUE(shows(button)) << "the add button shows on the entry under the pointer";
        EXPECT_FALSE(otherButton->isVisible());
        const int before = int(ZQTrackManager::trackManager().tracklists()[rowOfType(step.row)]->trackItems().size());
        ZQTrackManager::trackManager().setProjectChange(false);  // each add must mark it again
        const QPoint on = button->mapTo(window, button->rect().center());
        QTest::mouseMove(handle, on);
        QTest::mouseClick(handle, Qt::LeftButton, {}, on);
        drain();
        advance(1.0);
        EXPECT_EQ(int(ZQTrackManager::trackManager().tracklists()[rowOfType(step.row)]->trackItems().size()),
                  before + 1)
            << "the add button put the entry on its row";
        EXPECT_TRUE(ZQTrackManager::trackManager().projectChange());
        // On to the other entry: the button goes with the pointer.
        QTest::mouseMove(handle, pictureOf(other));
        drain();
        EXPECT_FALSE(item->hovered());
        EXPECT_FALSE(button->isVisible());
        EXPECT_TRUE(shows(otherButton));
    }
}

#else
// A filter or an overlay dragged out of its library over the main row, with no row of its type yet: the
// row appears below the main row while the drag lasts; dropped there, the template lands on it; released
// anywhere else, the empty row goes again and the project is as it was. All through the window system.
TEST_F(LibraryToTimelineDragTest, ATemplateDraggedOverTheMainRowMakesItsRowForTheDrop) {
    struct Step {
        int library;  // the side bar's row
        const char* panel;
        uint32_t row;
        enum { onNewRow, onMainRow, backToLibrary } release;  // where the button is let go
    };
    const Step steps[] = {
        {2, "filterLibraryView", ZQTrackTypeFilter, Step::backToLibrary},
        {2, "filterLibraryView", ZQTrackTypeFilter, Step::onNewRow},
        {2, "filterLibraryView", ZQTrackTypeFilter, Step::onMainRow},
        {3, "overLayerLibraryView", ZQTrackTypeOverlay, Step::onMainRow},
        {3, "overLayerLibraryView", ZQTrackTypeOverlay, Step::onNewRow},
    };
    for (const Step& step : steps) {
        const bool drop = step.release == Step::onNewRow;
        SCOPED_TRACE(std::string(step.panel) + " released " + std::to_string(int(step.release)));
        manager().openNewProjectWithRatioType(0);
        advance(1.0);
        ASSERT_EQ(rowOfType(step.row), -1) << "a new project has no row of the type";
        const int rowsBefore = timeline->numberOfRows();
        manager().setProjectChange(false);
        JXGridView* grid = openLibrary(step.library, step.panel, {1});
        ASSERT_TRUE(grid);
        const QPoint library =
            grid->mapTo(window, grid->geometryNow().rectForItemAtIndex(2).center().toPoint());
        int shownAt = -1;
        QList<Stop> path{{onRow(ZQTrackTypeVideo), [&] { shownAt = rowOfType(step.row); }}};
        if (step.release == Step::onNewRow)
            path.append({onRow(step.row), {}});
        else if (step.release == Step::onMainRow)
            path.append({onRow(ZQTrackTypeVideo, 120), {}});
        else
            path.append({[library] { return library; }, {}});
        // The entry's own placeholder: "<row type>-<catalogue index>.<extension>".
        auto* view = qobject_cast<JXGridViewItem*>(grid->shownItem(1));
        ASSERT_TRUE(view);
        auto record = std::get_if<std::shared_ptr<ZQMaterialEntity>>(&view->model());
        ASSERT_TRUE(record && *record);
        QList<QUrl> carried;
        ASSERT_NO_FATAL_FAILURE(dragThroughWindow(grid, 1, path, &carried));
        ASSERT_FALSE(carried.isEmpty());
        EXPECT_TRUE(carried[0].fileName().startsWith(
            QStringLiteral("%1-%2.").arg(step.row).arg((*record)->resourceIndex())))
            << carried[0].fileName().toStdString() << ": the drag carries the entry pressed";
        EXPECT_EQ(shownAt, 1) << "over the main row, the type's row shows below it";
        if (drop) {
            ASSERT_EQ(rowOfType(step.row), 1);
            EXPECT_EQ(ZQTrackManager::trackManager().tracklists()[1]->trackItems().size(), 1)
                << "the template lands on its row";
            EXPECT_EQ(timeline->numberOfRows(), rowsBefore + 1);
            EXPECT_TRUE(manager().projectChange());
            EXPECT_TRUE(timeline->trackExportBtn()->enabledToAlpha());
        } else {
            EXPECT_EQ(rowOfType(step.row), -1) << "the empty row goes with the drag";
            EXPECT_EQ(timeline->numberOfRows(), rowsBefore);
            EXPECT_FALSE(manager().projectChange());
            EXPECT_FALSE(timeline->trackExportBtn()->enabledToAlpha());
        }
    }
}

// A press on a filter of the library, where its picture shows in the main window (left, middle or right
// part of it, in each column and on a lower row), picks that filter: the pointer over it hovers it and shows
// its add button, the press selects it, its drag carries it, and the drag over the main row and on to the
// filter row that appears puts that very filter there. Where the pointer goes is read from the entry's own
// view as shown, not from the grid's lay-out arithmetic, so a hit test that disagrees with the drawing fails.
TEST_F(LibraryToTimelineDragTest, APressOnAFilterPicksTheFilterUnderThePointer) {
    struct Step {
        int64_t entry;
        double across;  // where across the entry's picture, 0 its left edge, 1 its right one
    };
    const Step steps[] = {{0, 0.2}, {0, 0.5}, {1, 0.2}, {1, 0.75}, {2, 0.5}, {2, 0.75}, {7, 0.2}, {8, 0.5}};
    QWindow* handle = window->windowHandle();
    ASSERT_TRUE(handle);
    for (const Step& step : steps) {
        SCOPED_TRACE("entry " + std::to_string(step.entry) + " at " + std::to_string(step.across));
        manager().openNewProjectWithRatioType(0);
        advance(1.0);
        ASSERT_EQ(rowOfType(ZQTrackTypeFilter), -1) << "a new project has no filter row";
        manager().setProjectChange(false);
        JXGridView* grid = openLibrary(2, "filterLibraryView", {step.entry});
        ASSERT_TRUE(grid);
        auto* item = qobject_cast<JXGridViewItem*>(grid->shownItem(step.entry));
        ASSERT_TRUE(item && item->isVisible());
        auto* record = std::get_if<std::shared_ptr<ZQMaterialEntity>>(&item->model());
        ASSERT_TRUE(record);
        const auto filter = std::dynamic_pointer_cast<ZQReFilterEntity>(*record);
        ASSERT_TRUE(filter);
        auto* button = item->findChild<ZQHoverButton*>(QStringLiteral("centerButton"));
        ASSERT_TRUE(button);
        // The picture spans the item's width less its content inset on each side, above the title.
        const QRect picture = item->rect().adjusted(12, 12, -12, -item->height() / 2);
        const QPoint local(picture.left() + int(picture.width() * step.across), picture.center().y());
        const QPoint at = item->mapTo(window, local);
        QWidget* viewport = grid->parentWidget();
        ASSERT_TRUE(viewport && viewport->rect().contains(item->mapTo(viewport, local))) << "the entry shows";
        QWidget* under = window->childAt(at);
        ASSERT_TRUE(under == item || item->isAncestorOf(under)) << "the pointer is over the entry's own view";
        // The pointer comes from the side, as a hand moves it.
        QTest::mouseMove(handle, at - QPoint(6, 0));
        QTest::mouseMove(handle, at);
        EXPECT_TRUE(testsupport::waitUntil(
            [&] {
                drain();
                return item->hovered() && button->isVisible();
            },
            2000))
            << "the entry under the pointer is hovered and shows its add button";
        for (int64_t i : grid->indexesForVisibleItems()) {
            if (i == step.entry) continue;
            EXPECT_FALSE(grid->shownItem(i)->hovered()) << "entry " << i << " is hovered";
        }
        QList<QUrl> carried;
        const QList<Stop> path{{onRow(ZQTrackTypeVideo), {}}, {onRow(ZQTrackTypeFilter), {}}};
        ASSERT_NO_FATAL_FAILURE(dragThroughWindowFrom(grid, at, path, &carried));
        EXPECT_EQ(grid->selection().selectedIndexes(), std::vector<int64_t>{step.entry})
            << "the press selects it";
        ASSERT_NO_FATAL_FAILURE(expectTheFilterLanded(carried, *filter));
        EXPECT_TRUE(manager().projectChange());
        EXPECT_TRUE(timeline->trackExportBtn()->enabledToAlpha());
    }
}

// The X platform keeps a drag's object until the drop's answer has come back through the server, so on a
// busy machine the next drag may start while the last one's object is still there. The next drag still
// carries, and lands on its row, the entry pressed, and ends.
TEST_F(LibraryToTimelineDragTest, ADragStartedWhileTheLastDragsObjectLingersLandsTheEntryPressed) {
    manager().openNewProjectWithRatioType(0);
    advance(1.0);
    JXGridView* grid = openLibrary(2, "filterLibraryView", {1});
    ASSERT_TRUE(grid);
    auto* item = qobject_cast<JXGridViewItem*>(grid->shownItem(1));
    ASSERT_TRUE(item);
    auto* record = std::get_if<std::shared_ptr<ZQMaterialEntity>>(&item->model());
    ASSERT_TRUE(record);
    const auto filter = std::dynamic_pointer_cast<ZQReFilterEntity>(*record);
    ASSERT_TRUE(filter);
    // The last drag's object as the platform keeps it: the grid's child, holding what that drag carried.
    auto lingering = std::make_unique<QDrag>(grid);
    auto* lastCarried = new QMimeData;
    lastCarried->setUrls({QUrl::fromLocalFile(path(QStringLiteral("last-drag.filter")))});
    lingering->setMimeData(lastCarried);
    QList<QUrl> carried;
    const QList<Stop> route{{onRow(ZQTrackTypeVideo), {}}, {onRow(ZQTrackTypeFilter), {}}};
    ASSERT_NO_FATAL_FAILURE(dragThroughWindow(grid, 1, route, &carried));
    expectTheFilterLanded(carried, *filter);
}

#endif

}  // namespace
