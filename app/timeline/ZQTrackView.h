// ZQTrackView — the timeline editor of the main window: an edit toolbar with the zoom slider over a time
// ruler and the track table, one row per track of the open project (ZQTrackManager::tracklists, row i is
// entry i), each a 64-point header (ZQImageTableCellView) and a clip row (ZQBasicTrackTableCellView and its
// subclasses, made by TrackRowFactory). The header column scrolls horizontally with the rows, so time t
// lies at x = 64 + t ÷ timeScale × 12 in table coordinates; the ruler is a widget of its own above the
// table, kept in step with the horizontal scroll bar and fixed vertically.
//
// It is the hub of the timeline: it observes the timeline notifications, turns files and library items
// into engine items (addToTrack, addTrackUrl, addsubTrakWithIndex), keeps the selected clip and the
// toolbar state (loadEditBar), follows the engine player's time with both playheads (ceil(6.2 − timeScale)
// times a second, re-added on "updatePlayer" and on every zoom change), jumps the playheads and seeks the
// player when a clip is clicked, zooms (setTimeScale), and opens the export dialogs.
//
// Rows are replaced on every reload (reloadData, reloadRow, insertRowAtIndex, removeRowAtIndex): a row
// rebuilds its clip views in reloadSacle, releasing the old ones with TimelineViews::release. Moves, trims,
// copy and paste, and the audio-track upkeep hook into the row-cell delegate messages and the protected
// handlers below.
//
// Made once by the main window; main thread only. Deferred steps hold the view through a QPointer.
//
//   auto* timeline = new ZQTrackView(mainWindow);
//   timeline->setTimeScale(1.0);
//   timeline->addTrackUrl(QUrl::fromLocalFile(path), ZQTrackTypeVideo);
#pragma once

#include "Veltrane/Edit/TimeLine/ZQAVBaseItem.h"
#include "app/project/ZQTrackModel.h"
#include "app/project/ZQTrackType.h"
#include "app/timeline/EditBarRules.h"
#include "app/timeline/TrackRowFactory.h"
#include "app/timeline/ZQBasicTrackTableCellViewDelegate.h"
#include "app/timeline/ZQBasicTrackView.h"
#include "app/timeline/ZQTimeLineView.h"
#include "app/timeline/ZQTrackMoveView.h"
#include "app/timeline/ZQTrackScrollView.h"
#include "frameworks/ZQCustomUI/ZQSliderCell.h"
#include "platform/core/NotificationCenter.h"
#include "platform/media/TimeObserver.h"

#include <QList>
#include <QPointer>
#include <QUrl>
#include <QVariantMap>
#include <QWidget>

#include <memory>
#include <optional>

class TrackDragSession;
class TrackTableWidget;
class ZQColorView;
class ZQHoverButton;
class ZQHoverButton2;
class ZQImageTableCellView;
class ZQSlider;
class ZQTimeShaftView;

class ZQTrackView : public QWidget,
                    public ZQBasicTrackTableCellViewDelegate,
                    public ZQTimeLineViewDelegate,
                    public ZQTrackScrollViewDelegate,
                    public ZQClipScrollViewDelegate,
                    public ZQSliderCellDelegate,
                    public ZQTrackMoveViewDelegate {
    Q_OBJECT
  public:
    static constexpr int kToolbarHeight = 40;
    static constexpr double kTrackPlayheadWidth = 2.0;
    // Deferred steps, in seconds.
    static constexpr double kSetUpStepDelay = 0.3;
    static constexpr double kDeleteParkDelay = 0.5;
    static constexpr double kOpenParkDelay = 0.8;
    static constexpr double kSelectDelay = 0.3;
    static constexpr double kSelectOverlayDelay = 0.5;

    explicit ZQTrackView(QWidget* parent = nullptr);
    ~ZQTrackView() override;

    // ---- State
    double timeScale() const { return timeScale_; }
    double totalTime() const { return totalTime_; }
    // The track column's width (the clip rows' width).
    double columnWidth() const { return columnWidth_; }
    std::shared_ptr<ZQAVBaseItem> selectedItem() const { return selectedItem_; }
    const media::TimeObserver& playerObserver() const { return playerObserver_; }
    // Set by the trim drag (1 left edge, 2 right edge); layout leaves the column alone while it runs.
    int leftAndRightDrag() const { return leftAndRightDrag_; }
    void setLeftAndRightDrag(int edge) { leftAndRightDrag_ = edge; }
    // A playhead scrub from the ruler: where the mouse was pressed (screen), the ruler playhead's frame
    // then, and whether the scrub runs (the move handling continues it).
    bool timeLineDarg() const { return timeLineDarg_; }
    void setTimeLineDarg(bool on) { timeLineDarg_ = on; }
    QPointF startDragPoint() const { return startDragPoint_; }
    QRectF dragStartFrame() const { return dragStartFrame_; }

    // ---- Views
    ZQTrackScrollView* scrollView() const { return scrollView_; }
    TrackTableWidget* tableView() const { return tableView_; }
    ZQTimeLineView* lineView() const { return lineView_; }
    // The playhead line over the rows (scrolls with them).
    ZQTimeShaftView* timeShaftView() const { return timeShaftView_; }
    ZQSlider* timeScaleView() const { return timeScaleView_; }
    ZQHoverButton2* trackCancelBtn() const { return trackCancelBtn_; }
    ZQHoverButton2* trackRecoverBtn() const { return trackRecoverBtn_; }
    ZQHoverButton2* trackEditBtn() const { return trackEditBtn_; }
    ZQHoverButton2* trackCutBtn() const { return trackCutBtn_; }
    ZQHoverButton2* trackGaussEditBtn() const { return trackGaussEditBtn_; }
    ZQHoverButton2* trackTrimBtn() const { return trackTrimBtn_; }
    ZQHoverButton2* trackDeleteBtn() const { return trackDeleteBtn_; }
    ZQHoverButton2* zoomOutBtn() const { return zoomOutBtn_; }
    ZQHoverButton2* zoomInBtn() const { return zoomInBtn_; }
    ZQHoverButton2* dragTrack() const { return dragTrack_; }
    ZQHoverButton* trackExportBtn() const { return trackExportBtn_; }
    TrackDragSession* dragSession() const { return dragSession_; }

    // ---- Rows (row i shows track i of the project)
    int numberOfRows() const { return int(rows_.size()); }
    ZQBasicTrackTableCellView* rowAt(int row) const;
    ZQImageTableCellView* headerAt(int row) const;
    int rowOf(const ZQBasicTrackTableCellView* cell) const;
    // The rows again from the project's track list: a row whose type still fits is reused.
    void reloadData();
    void reloadRow(int row);
    void insertRowAtIndex(int row);
    void removeRowAtIndex(int row);
    // Replaces the maker of the rows (tests, and the typed rows until the factory makes them); every row is
    // made again with it.
    void setRowMaker(TrackRowFactory::Maker maker);

    // ---- Toolbar and selection
    void loadEditBar();
    void setSelectedItem(const std::shared_ptr<ZQAVBaseItem>& item);
    void actionForEdit();
    void actionForCut();
    void actionForMasic();
    void actionForTrim();
    void actionForDelete();
    void actionForExport();
    void langrageChange();

    // ---- Zoom
    // The one way to change the scale.
    void setTimeScale(double scale);
    void timeScaleValueChange();
    void timeActionForZoomin();
    void timeActionForZoomout();
    void itemActionForZoomBalance();

    // ---- Adding
    void addToTrack(const QVariantMap& resourceInfo);
    // A media file as a clip of type 1 to 3.
    void addTrackUrl(const QUrl& url, uint32_t type);
    // A library template (types 4 to 6) or a transition on the selected main clip (7).
    void addsubTrakWithIndex(int64_t index, uint32_t type);

    // ---- Playheads and player
    // Both playheads centred on `seconds`.
    void parkPlayheads(float seconds = 0.0f);
    void updatePlayerObserver();
    void resetPlayerObserverWithRate(int rate);

    // ZQBasicTrackTableCellViewDelegate (the track-list upkeep of template drags)
    void basicTrackViewAddCell(ZQBasicTrackTableCellView* row, uint32_t trackType) override;
    void basicTrackViewDragEnded(ZQBasicTrackTableCellView* row, uint32_t trackType) override;
    // Copy, paste and split from a row's clip menu and the toolbar (ZQTrackViewEdit.cpp).
    void basicTrackViewaCopy(ZQBasicTrackTableCellView* row, const QString& copyUrl) override;
    void basicTrackViewaPaste(ZQBasicTrackTableCellView* row) override;
    void basicTrackViewaCut(ZQBasicTrackTableCellView* row,
                            const std::shared_ptr<ZQAVBaseItem>& item) override;
    // The copy buffer (a ZQTrackResourceInfo map); it outlives project changes.
    const std::optional<QVariantMap>& messegeCopy() const { return messegeCopy_; }
    // ZQTimeLineViewDelegate
    void timeLineViewTimeShaftViewStartDraged(ZQTimeLineView* view, ZQTimeShaftView* shaft) override;
    // ZQClipScrollViewDelegate
    void clipScrollView(ZQClipScrollView* view, QPointF point) override;
    // ZQSliderCellDelegate
    void SliderCellStopTrackingAtInViewMouseIsUp(ZQSliderCell* cell, QPointF lastPoint, QPointF stopPoint,
                                                 QWidget* view, bool mouseIsUp) override;

    // ---- Moves and trims of clips (ZQTrackViewMove.cpp)
    // A clip is being moved; the table row showing the clip moved off the main track; the clip view.
    bool trackViewNeedDrag() const { return trackViewNeedDrag_; }
    int dragedIndex() const { return dragedIndex_; }
    ZQBasicTrackView* dragView() const { return dragView_; }
    // The snap positions of the current drag (row-cell x) and the guide showing the chosen one.
    const QList<double>& timeLines() const { return timeLines_; }
    ZQTimeShaftView* adsorbTimeLineView();
    ZQTrackMoveView* trackMovedView();
    void loadTimeLineWithExceptItem(const ZQAVBaseItem* item);
    double checkTimeLine(ZQBasicTrackView* view);
    void checkEndTimeLine(ZQBasicTrackView* view);
    void trackTableCellViewStartDragimage(ZQBasicTrackTableCellView* row, ZQBasicTrackView* view,
                                          unsigned kind) override;
    void trackTableCellViewUpdataCell(ZQBasicTrackTableCellView* row) override;
    // A clip pressed, or just added from a drop: both playheads to its start, the player there, the edit
    // bar for its item. Positions are the track table's content coordinates, so a scrolled table agrees.
    void trackTableCellVie(ZQBasicTrackTableCellView* row, ZQBasicTrackView* view) override;
    void trackMovedViewDrag(ZQTrackMoveView* view, QPointF point) override;
    void trackMovedViewDragEnd(ZQTrackMoveView* view, QPointF point) override;
    // The ruler's release ends a playhead scrub, whether or not the mouse moved.
    void timeLineViewTimeShaftViewEndDraged(ZQTimeLineView* view, ZQTimeShaftView* shaft) override;
    // A step of the scrub: both playheads follow the mouse (never left of time 0), the player is paused
    // and sought there. Nothing while the export button shows disabled (an empty timeline).
    void timeLineViewMouseDragged(ZQTimeLineView* view, QPointF screenPoint) override;

  protected:
    // Notification handlers whose work belongs to copy and paste and to the audio-track upkeep.
    virtual void selectedCopy(const core::Notification&);
    virtual void selectedPaste(const core::Notification&);
    // The audio-track upkeep (ZQTrackViewAudio.cpp): a clip's detached sound placed on the first audio
    // track, and the audio tracks re-sorted after an audio clip's speed changed.
    virtual void updateAudioSpeedChange(const core::Notification&);
    virtual void videoWithAudioSeparation(const core::Notification& notification);

    void trackItemSelected(const core::Notification& notification);
    void deleteItem();
    void sureExport();
    void skipTrackTime(const core::Notification& notification);
    void openFileReloadTrack();
    void notificationvideoAddFile(const core::Notification& notification);
    void videoSpeedChange();

    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    struct Row {
        QPointer<ZQImageTableCellView> header;
        QPointer<ZQBasicTrackTableCellView> cell;
        uint32_t type = 0;
    };

    void setUpToolbar();
    void setTrackEditView();
    void setUpTable();
    void notifacation();
    void observe(const QString& name, core::NotificationCenter::Block block);
    void layoutViews();
    int exportButtonWidth() const;
    void layoutRows();
    void syncRuler();
    void applyColumn(double totalTime, double width);
    Row makeRow(uint32_t type);
    void fillRow(Row& row, const std::shared_ptr<ZQTrackModel>& model);
    void releaseRow(Row& row);
    void addObserverWithRate(int rate);
    void showMissingFile(const QString& path);
    bool anyTrackHasClips() const;
    void afterDelay(double seconds, std::function<void(ZQTrackView*)> step);
    // The first track of the type and its row; made and inserted below the main track when missing.
    std::shared_ptr<ZQTrackModel> trackForType(uint32_t type, int& row, bool& made);
    void undoMadeTrack(int row);
    void fileNewItem(const std::shared_ptr<ZQTrackModel>& track, const std::shared_ptr<ZQAVBaseItem>& item,
                     qsizetype index, bool builderFirst);
    void selectLater(const std::shared_ptr<ZQAVBaseItem>& item, double delay);
    void markAdded();
    std::optional<double> trackEnd(const ZQTrackModel& track) const;

    // Moves and trims (ZQTrackViewMove.cpp).
    void mainTrackStep(double d, bool atEnd);
    void otherTrackTrimStep(double d, bool atEnd);
    void repackAfterDrop(uint32_t trackType);
    bool trackViewNeedDrag_ = false;
    int dragedIndex_ = 0;
    QPointer<ZQBasicTrackView> dragView_;
    QList<double> timeLines_;
    QPointer<ZQTimeShaftView> adsorbTimeLineView_;
    ZQTrackMoveView* trackMovedView_ = nullptr;

    double timeScale_ = 0.0;
    double totalTime_ = 0.0;
    double columnWidth_ = 0.0;
    int leftAndRightDrag_ = 0;
    bool timeLineDarg_ = false;
    QPointF startDragPoint_;
    QRectF dragStartFrame_;
    std::shared_ptr<ZQAVBaseItem> selectedItem_;
    std::optional<QVariantMap> messegeCopy_;
    media::TimeObserver playerObserver_;
    TrackRowFactory::Maker rowMaker_;
    QList<Row> rows_;
    QList<core::NotificationCenter::ObserverToken> tokens_;

    ZQHoverButton2* trackCancelBtn_ = nullptr;
    ZQHoverButton2* trackRecoverBtn_ = nullptr;
    ZQHoverButton2* trackEditBtn_ = nullptr;
    ZQHoverButton2* trackCutBtn_ = nullptr;
    ZQHoverButton2* trackGaussEditBtn_ = nullptr;
    ZQHoverButton2* trackTrimBtn_ = nullptr;
    ZQHoverButton2* trackDeleteBtn_ = nullptr;
    ZQHoverButton2* zoomOutBtn_ = nullptr;
    ZQHoverButton2* zoomInBtn_ = nullptr;
    ZQHoverButton2* dragTrack_ = nullptr;
    ZQHoverButton* trackExportBtn_ = nullptr;
    ZQColorView* trackLIneView1_ = nullptr;
    ZQColorView* trackLineview2_ = nullptr;
    ZQSlider* timeScaleView_ = nullptr;
    ZQTrackScrollView* scrollView_ = nullptr;
    TrackTableWidget* tableView_ = nullptr;
    QWidget* rulerArea_ = nullptr;
    ZQTimeLineView* lineView_ = nullptr;
    ZQTimeShaftView* timeShaftView_ = nullptr;
    TrackDragSession* dragSession_ = nullptr;
};
