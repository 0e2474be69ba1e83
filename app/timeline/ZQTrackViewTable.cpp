// ZQTrackView: the track table — its rows, their layout under the ruler, reloads, and the track-list
// upkeep of library template drags.
#include "app/timeline/ZQTrackView.h"

#include "app/project/ZQNotificationNames.h"
#include "app/project/ZQTrackManager.h"
#include "app/timeline/TimelineGeometry.h"
#include "app/timeline/TimelineViews.h"
#include "app/timeline/TrackTableWidget.h"
#include "app/timeline/ZQBasicTrackTableCellView.h"
#include "app/timeline/ZQImageTableCellView.h"
#include "app/timeline/ZQTimeShaftView.h"
#include "app/timeline/ZoomRules.h"
#include "frameworks/ZQCommonUtils/ZQColorView.h"
#include "frameworks/ZQCustomUI/ZQHoverButton2.h"
#include "frameworks/ZQCustomUI/ZQSlider.h"
#include "platform/core/SystemLog.h"

#include <QLabel>
#include <QScrollBar>

namespace {
// Header width truncated to whole pixels: layoutRows places the cells from this x, and syncRuler
// adds it to the column width for the ruler.
constexpr int kHeaderPixels = int(TimelineGeometry::kHeaderWidth);

// Gives the text form that clipScrollView posts: x -200, y 400, width 1000 and height 300 become
// "{{-200, 400}, {1000, 300}}".
QString rectText(const QRectF& r) {
    return QStringLiteral("{{%1, %2}, {%3, %4}}").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}
}  // namespace

// An index outside rows_ gives null, so the -1 that rowOf returns for an unknown cell can be
// passed straight in; callers must check the result.
ZQBasicTrackTableCellView* ZQTrackView::rowAt(int row) const {
    return row >= 0 && row < rows_.size() ? rows_[row].cell.data() : nullptr;
}

ZQImageTableCellView* ZQTrackView::headerAt(int row) const {
    return row >= 0 && row < rows_.size() ? rows_[row].header.data() : nullptr;
}

int ZQTrackView::rowOf(const ZQBasicTrackTableCellView* cell) const {
    for (int i = 0; i < rows_.size(); ++i)
        if (rows_[i].cell == cell) return i;
    return -1;
}

// Builds the two widgets of a row without any content; fillRow has to follow with the model. A
// maker set through setRowMaker takes precedence over the factory.
ZQTrackView::Row ZQTrackView::makeRow(uint32_t type) {
    Row row;
    row.type = type;
    row.header = new ZQImageTableCellView(tableView_);
    row.cell = rowMaker_ ? rowMaker_(type, tableView_) : TrackRowFactory::makeRow(type, tableView_);
    // A custom maker may return a cell with another parent. QWidget::setParent hides the widget,
    // so this has to come before the show() calls below.
    if (row.cell->parentWidget() != tableView_) row.cell->setParent(tableView_);
    row.cell->setDelegate(this);
    row.cell->setSuperScrollView(scrollView_);
    row.cell->setDragSession(dragSession_);
    row.header->show();
    row.cell->show();
    return row;
}

void ZQTrackView::fillRow(Row& row, const std::shared_ptr<ZQTrackModel>& model) {
    row.cell->setTrackType(row.type);
    row.cell->setTrackItem(model);
    row.header->setTrackItem(model);
}

void ZQTrackView::releaseRow(Row& row) {
    TimelineViews::release(row.cell);
    TimelineViews::release(row.header);
}

// reloadData keeps a row whose type still matches, so rows built by the previous maker would
// survive it. Releasing them all first forces each one through the new maker.
void ZQTrackView::setRowMaker(TrackRowFactory::Maker maker) {
    rowMaker_ = std::move(maker);
    for (Row& row : rows_) releaseRow(row);
    rows_.clear();
    reloadData();
}

// Matches rows to tracks by position and reuses the widgets where the type agrees. With rows of
// types A, B, C and tracks now A, C, the last row is dropped, row 0 is kept and row 1 is rebuilt
// as C. Reused rows are filled again too, since their model may be a different one.
void ZQTrackView::reloadData() {
    const auto& tracks = ZQTrackManager::trackManager().tracklists();
    while (rows_.size() > tracks.size()) {
        Row last = rows_.takeLast();
        releaseRow(last);
    }
    for (int i = 0; i < tracks.size(); ++i) {
        // A null track still gets a row, of type 0, so that row i always stands for track i.
        const uint32_t type = tracks[i] ? tracks[i]->trackType() : 0;
        if (i < rows_.size() && (rows_[i].type != type || !rows_[i].cell || !rows_[i].header)) {
            releaseRow(rows_[i]);
            rows_[i] = makeRow(type);
        } else if (i >= rows_.size()) {
            rows_.append(makeRow(type));
        }
        fillRow(rows_[i], tracks[i]);
    }
    layoutRows();
}

// An index missing from either list is ignored. The full layout at the end is needed because a
// changed type can change the row's height and so move the rows below it.
void ZQTrackView::reloadRow(int row) {
    const auto& tracks = ZQTrackManager::trackManager().tracklists();
    if (row < 0 || row >= rows_.size() || row >= tracks.size()) return;
    const uint32_t type = tracks[row] ? tracks[row]->trackType() : 0;
    if (rows_[row].type != type) {
        releaseRow(rows_[row]);
        rows_[row] = makeRow(type);
    }
    fillRow(rows_[row], tracks[row]);
    layoutRows();
}

// The track must already be in the manager's list, because type and model are read from there. The
// index may equal rows_.size(), which appends the row.
void ZQTrackView::insertRowAtIndex(int row) {
    const auto& tracks = ZQTrackManager::trackManager().tracklists();
    if (row < 0 || row > rows_.size() || row >= tracks.size()) return;
    const uint32_t type = tracks[row] ? tracks[row]->trackType() : 0;
    rows_.insert(row, makeRow(type));
    fillRow(rows_[row], tracks[row]);
    layoutRows();
}

// Checks only rows_, so it works after the track has left the manager's list, as in
// basicTrackViewDragEnded.
void ZQTrackView::removeRowAtIndex(int row) {
    if (row < 0 || row >= rows_.size()) return;
    releaseRow(rows_[row]);
    rows_.removeAt(row);
    layoutRows();
}

// Stacks the rows from the top, header at the left and cell beside it, with heights taken from the
// type alone. Whatever changes rows_ or columnWidth_ has to end here.
void ZQTrackView::layoutRows() {
    int y = 0;
    const int width = int(std::lround(columnWidth_));
    for (Row& row : rows_) {
        const int height = TrackRowFactory::rowHeight(row.type);
        if (row.header) row.header->setGeometry(0, y, kHeaderPixels, height);
        if (row.cell) row.cell->setGeometry(kHeaderPixels, y, width, height);
        y += height;
    }
    const int viewportHeight = scrollView_->viewport()->height();
    // The table is at least as tall as the viewport: rows adding up to 120 in a viewport of 300
    // give a table of 300.
    tableView_->resize(kHeaderPixels + width, std::max(y, viewportHeight));
    QRectF shaft = timeShaftView_->frame();
    shaft.setHeight(std::max(double(height()), double(tableView_->height())));
    timeShaftView_->setFrame(shaft);
    // Qt stacks a newly created child above its siblings, so the playhead is brought back to the
    // front after rows may have been made.
    timeShaftView_->raise();
    syncRuler();
}

// The ruler is moved by hand to follow the horizontal scroll: at scroll value 200 its frame starts
// at x = -200 and its visible window at 200.
void ZQTrackView::syncRuler() {
    const double left = scrollView_->horizontalScrollBar()->value();
    lineView_->setFrame(QRectF(-left, 0, kHeaderPixels + columnWidth_, ZQTimeLineView::kHeight));
    lineView_->setVisibleWindow(left, scrollView_->viewport()->width());
    lineView_->update();
}

// The arguments are a proposal: outside an edge drag, columnAtLayout may replace time and width,
// which change as a pair. During a drag (leftAndRightDrag_ not 0) they are taken as given. Rows
// are laid out but not refilled, so callers that change the scale also call reloadData.
void ZQTrackView::applyColumn(double totalTime, double width) {
    totalTime_ = totalTime;
    columnWidth_ = width;
    // The layout rule: the column always fills the visible width (the rows show no clip beyond it, so
    // their clip views need no reload for it).
    if (leftAndRightDrag_ == 0) {
        if (const auto visible =
                ZoomRules::columnAtLayout(scrollView_->viewport()->width(), columnWidth_, timeScale_)) {
            totalTime_ = visible->totalTime;
            columnWidth_ = visible->width;
        }
    }
    layoutRows();
}

// The left group advances by 32, a 24-pixel button and a gap of 8. The right group is measured
// back from the export button: with w = 1000 and an export width of 90, export starts at 900,
// zoom-in at 864, the slider at 734 and zoom-out at 706.
void ZQTrackView::layoutViews() {
    const int w = width();
    const int h = height();
    // The toolbar: edit buttons on the left, the zoom on the right, export at the far right.
    int x = 10;
    const int buttonY = (kToolbarHeight - 24) / 2;
    for (ZQHoverButton2* button : {trackCancelBtn_, trackRecoverBtn_}) {
        button->setGeometry(x, buttonY, 24, 24);
        x += 32;
    }
    trackLIneView1_->setGeometry(x, 10, 1, kToolbarHeight - 20);
    x += 9;
    for (ZQHoverButton2* button :
         {trackEditBtn_, trackCutBtn_, trackGaussEditBtn_, trackTrimBtn_, trackDeleteBtn_}) {
        button->setGeometry(x, buttonY, 24, 24);
        x += 32;
    }
    trackLineview2_->setGeometry(x, 10, 1, kToolbarHeight - 20);
    x += 9;
    dragTrack_->setGeometry(x, buttonY, 24, 24);
    const int exportWidth = exportButtonWidth();
    const int exportLeft = w - 10 - exportWidth;
    trackExportBtn_->setGeometry(exportLeft, buttonY - 2, exportWidth, 28);
    zoomInBtn_->setGeometry(exportLeft - 36, buttonY, 24, 24);
    timeScaleView_->setGeometry(exportLeft - 166, buttonY + 2, 126, 20);
    zoomOutBtn_->setGeometry(exportLeft - 194, buttonY, 24, 24);
    rulerArea_->setGeometry(0, kToolbarHeight, w, int(ZQTimeLineView::kHeight));
    const int top = kToolbarHeight + int(ZQTimeLineView::kHeight);
    // A view shorter than toolbar plus ruler gives the scroll view height 0 instead of a negative
    // one.
    scrollView_->setGeometry(0, top, w, std::max(0, h - top));
}

int ZQTrackView::exportButtonWidth() const {
    // The title is centred over the whole button and the icon sits at its left edge: the button grows so
    // that a long title (another language's) keeps clear of the icon on both sides.
    constexpr int kMinWidth = 90;
    constexpr int kIconInset = 8;
    constexpr int kGap = 6;
    QLabel* icon = trackExportBtn_->imageView();
    const int iconWidth =
        icon && !icon->pixmap().isNull() ? int(icon->pixmap().deviceIndependentSize().width()) : 0;
    const int textWidth = trackExportBtn_->fontMetrics().horizontalAdvance(trackExportBtn_->text());
    // The side space counts twice because the title is centred. A 60-pixel title with a 16-pixel
    // icon needs 60 + 2 * (8 + 16 + 6) = 120; without an icon it needs 88 and gets the minimum of
    // 90.
    return std::max(kMinWidth, textWidth + 2 * (kIconInset + iconWidth + kGap));
}

// layoutViews runs first because columnAtLayout reads the viewport width it sets. A replaced
// column needs the rows refilled; otherwise a layout is enough.
void ZQTrackView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutViews();
    if (leftAndRightDrag_ != 0) return;
    QRectF shaft = timeShaftView_->frame();
    shaft.setHeight(height());
    timeShaftView_->setFrame(shaft);
    if (const auto column =
            ZoomRules::columnAtLayout(scrollView_->viewport()->width(), columnWidth_, timeScale_)) {
        totalTime_ = column->totalTime;
        columnWidth_ = column->width;
        reloadData();
    } else {
        layoutRows();
    }
}

void ZQTrackView::clipScrollView(ZQClipScrollView* view, QPointF) {
    // The table's frame in window coordinates, shifted back by the clip view's scroll origin.
    const QRectF frame(mapTo(window(), QPointF(0, 0)) - view->origin(), QSizeF(size()));
    core::NotificationCenter::defaultCenter().post(AppNotification::NotifacationTrackScrollEnd,
                                                   QVariant::fromValue<QObject*>(scrollView_),
                                                   {{AppNotification::newFrame, rectText(frame)}});
    syncRuler();
}

// ---- Template drags over the rows

namespace {
// Library templates are texts, filters, overlays and transitions; a placeholder name may say anything.
bool isTemplateType(uint32_t trackType) {
    // Relies on the template types being contiguous in the enum: any value placed between text and
    // transition passes as a template.
    if (trackType >= ZQTrackTypeText && trackType <= ZQTrackTypeTransition) return true;
    core::SystemLog::warning(
        QStringLiteral("timeline: a dragged template names no template type: %1").arg(trackType));
    return false;
}
}  // namespace

// Makes sure one track of the dragged type exists. Transitions get no track of their own here.
void ZQTrackView::basicTrackViewAddCell(ZQBasicTrackTableCellView*, uint32_t trackType) {
    if (!isTemplateType(trackType) || trackType == ZQTrackTypeTransition) return;
    auto& tracks = ZQTrackManager::trackManager().tracklists();
    for (const auto& track : tracks)
        if (track && track->trackType() == trackType) return;
    // The new track goes second, or first when the list is empty. It enters the list before
    // insertRowAtIndex, which reads it from there.
    const int at = std::min<int>(1, int(tracks.size()));
    tracks.insert(at, ZQTrackModel::create(trackType, at));
    insertRowAtIndex(at);
}

void ZQTrackView::basicTrackViewDragEnded(ZQBasicTrackTableCellView*, uint32_t trackType) {
    if (!isTemplateType(trackType)) return;
    auto& tracks = ZQTrackManager::trackManager().tracklists();
    // Walks backwards so that a removal shifts only indexes already visited. Track and row go
    // together, which keeps both lists aligned.
    for (int i = int(tracks.size()) - 1; i >= 0; --i) {
        if (!tracks[i] || tracks[i]->trackType() != trackType || !tracks[i]->trackItems().isEmpty()) continue;
        tracks.removeAt(i);
        removeRowAtIndex(i);
    }
    ZQTrackManager::reloadIndex();
}
