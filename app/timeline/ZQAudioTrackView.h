// ZQAudioTrackView — an audio clip on an audio row: a dark box with a sound icon, the file's name and a
// window onto the waveform of the whole file at the item's speed. The waveform is as wide as the whole
// file on the timeline (asset seconds ÷ speed) and sits shifted left by the part the clip leaves out, so
// trims slide the box's edges over a waveform that stays put and can never pass either end of the file.
// A committed trim writes the item's timeRange in timeline time (the engine multiplies by the speed) and,
// for the left edge, its start time. A clip whose file has no length is not trimmed at all.
//
// The waveform is read with media::WaveformReader; a result for a file the clip no longer shows, or for
// a clip that is gone, is dropped. Owned by its row; removed with TimelineViews::release. Main thread.
#pragma once

#include "app/timeline/ZQBasicTrackView.h"
#include "platform/media/WaveformReader.h"

#include <QUrl>

class QLabel;
class ZQDrawImageView;
class ZQWaveView;

class ZQAudioTrackView : public ZQBasicTrackView {
    Q_OBJECT
  public:
    static constexpr double kTitleHeight = 20.0;

    explicit ZQAudioTrackView(QWidget* parent = nullptr);

    void setTrackItem(const std::shared_ptr<ZQAVBaseItem>& item) override;
    void setFrame(const QRectF& frame) override;
    // The clip's width and its waveform's place and width, again at the present scale.
    void followScale() override;
    void setCheckView(bool on) override;
    void cancelCheck(const core::Notification& notification) override;

    QUrl filePath() const { return filePath_; }
    // Shows the file's name and reads its waveform (not while the zoom is changing).
    void setFilePath(const QUrl& url);

    // Edge trims proposed by the timeline (frames in the row's coordinates).
    void setMovedLeftFrame(const QRectF& frame);
    void setMovedLeftEnd(const QRectF& frame);
    void setMovedFrame(const QRectF& frame);
    void setMovedRigthEnd(const QRectF& frame);

    ZQWaveView* waveView() const { return waveView_; }
    QLabel* titleLable() const { return titleLable_; }
    // The whole file on the timeline, in seconds (asset seconds ÷ speed).
    double sourceSeconds() const;

    // ZQDragViewDelegate
    void dragViewMouseUpDrag(ZQDragView* view, QPointF point, bool drag) override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QRectF waveFrameInRow() const;
    void showTitle();
    void placeWave(double x);
    void commitRange(bool withStart);
    bool trimmable() const { return maxWidth() > 0; }

    QUrl filePath_;
    ZQWaveView* waveView_ = nullptr;
    QLabel* titleLable_ = nullptr;
    QString title_;
    ZQDrawImageView* imageView_ = nullptr;
    media::WaveformReader wavePlayer_;
};
