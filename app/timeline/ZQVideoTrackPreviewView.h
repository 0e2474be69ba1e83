// ZQVideoTrackPreviewView — the clip view of a video clip, on the main row and on picture-in-picture rows:
// a blue bar with a strip of thumbnail tiles along its top (only for the part of the clip inside the
// track table's visible window), the waveform of the whole source under it while the clip carries its own
// sound, and on the main row the transition badge. The strip is laid out by VideoStripLayout, the edge
// trims by VideoClipTrim; a clip whose media is gone shows no tiles and no waveform and is never trimmed.
// The strip is rebuilt 1.0 s after the table last scrolled. Tiles still coming for a strip that was
// rebuilt, or for a view that is gone, are dropped; the clip's thumbnail generator is cancelled only by a
// reload of the strip, which asks for its tiles again.
//
// Owned by its row; removed with TimelineViews::release. Main thread only.
#pragma once

#include "app/timeline/VideoClipTrim.h"
#include "app/timeline/VideoStripLayout.h"
#include "app/timeline/ZQBasicTrackView.h"
#include "app/timeline/ZQImageManger.h"
#include "app/timeline/ZQTransforTrackView.h"
#include "platform/core/MainQueue.h"

#include <QList>
#include <QPointer>

class QScrollArea;
class ZQAssetThumb;
class ZQWaveView;

class ZQVideoTrackPreviewView : public ZQBasicTrackView, public ZQTransforTrackViewDelegate {
    Q_OBJECT
  public:
    static constexpr double kScrollReloadDelay = 1.0;

    explicit ZQVideoTrackPreviewView(QWidget* parent = nullptr);
    ~ZQVideoTrackPreviewView() override;

    void setTrackItem(const std::shared_ptr<ZQAVBaseItem>& item) override;
    void setFrame(const QRectF& frame) override;
    void followScale() override;
    void setCheckView(bool on) override;
    void cancelCheck(const core::Notification& notification) override;
    void deleteCheck(const core::Notification& notification) override;

    // The scroll area of the whole track table: its visible window bounds the strip.
    void setSuperScrollView(QScrollArea* view) { superScrollView_ = view; }
    bool imageTrack() const { return imageTrack_; }
    void setImageTrack(bool on) { imageTrack_ = on; }
    bool videoWithAudioSeparation() const { return videoWithAudioSeparation_; }
    // The clip's sound went to an audio track: the waveform hides and the strip becomes the silent kind.
    void setVideoWithAudioSeparation(bool on);

    // A transition dropped on a main-row clip.
    void addTransforType(int64_t transitionType);
    ZQTransforTrackView* transforView();
    bool hasTransforView() const { return transforView_ != nullptr; }

    // Edge trims proposed by the timeline (frames in the row's coordinates).
    void setMovedLeftFrame(const QRectF& frame);
    void setMovedLeftEnd(const QRectF& frame);
    void setMovedFrame(const QRectF& frame);
    void setMovedRigthEnd(const QRectF& frame);

    // The strip laid out again for the current window and zoom, its tiles asked for.
    void setUI();
    void reloadScrollView();
    void cancelLoadImage();
    const VideoStripLayout::Layout& stripLayout() const { return layout_; }
    const QList<ZQImageCollectionViewItem>& tiles() const { return tiles_; }
    ZQWaveView* waveView() const { return waveView_; }
    double maxRightWidth() const { return trim_.maxRightWidth; }

    // ZQDragViewDelegate
    void dragViewMouseUpDrag(ZQDragView* view, QPointF point, bool drag) override;
    // ZQTransforTrackViewDelegate
    void transforTrackViewWithDeleteView(ZQTransforTrackView* view) override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    VideoStripLayout::Input stripInput() const;
    // The thumbnail generator of the clip's file: a main-track or a picture-in-picture video's.
    std::shared_ptr<ZQAssetThumb> assetThumb() const;
    double sourceAtSpeed() const;
    void applyTrim();
    void scrollEnd();

    QPointer<QScrollArea> superScrollView_;
    bool imageTrack_ = false;
    bool videoWithAudioSeparation_ = false;
    VideoStripLayout::Layout layout_;
    VideoClipTrim::State trim_;
    QList<ZQImageCollectionViewItem> tiles_;
    ZQImageManger::RequesterToken stripRequests_;  // the tiles asked for the strip now shown
    ZQWaveView* waveView_ = nullptr;
    QPointer<ZQTransforTrackView> transforView_;
    core::MainQueue::StepId reloadStep_ = 0;
};
