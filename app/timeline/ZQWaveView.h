// ZQWaveView — the loudness of a file as a filled area chart along the bottom of a clip: point i at
// x = i × width ÷ count, its value × height above the bottom edge, in the wave colour at full opacity, no
// background. Given a file it reads the waveform itself (media::WaveformReader, 1024 points, the first
// channel); given samples it draws them. A newer file or newer samples always win: the result of an
// earlier, slower read of another file is dropped, and so is any result once the view is gone.
//
// Owned by its clip view; main thread only.
#pragma once

#include "platform/media/WaveformReader.h"

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QSizeF>
#include <QUrl>
#include <QVector>
#include <QWidget>

class ZQWaveView : public QWidget {
    Q_OBJECT
  public:
    explicit ZQWaveView(QWidget* parent = nullptr);

    QUrl filePath() const { return filePath_; }
    // Stores the URL; reads its waveform when it names an existing file (not a folder), else keeps the
    // points it has.
    void setFilePath(const QUrl& url);
    // Replaces the points with the samples (the first and last drawn at 0) and redraws.
    void setSampleData(const QVector<float>& samples);
    void backGroundColorWaveColor(const QColor& background, const QColor& wave);

    const QVector<QPointF>& points() const { return points_; }
    qint64 pointCount() const { return points_.size(); }
    QColor waveColor() const { return waveColor_; }
    QColor backgroundColor() const { return backgroundColor_; }
    // Frame in points; the widget follows.
    QRectF frame() const { return frame_; }
    void setFrame(const QRectF& frame);

    // The chart's outline for a view of `size` (y downward, as painted); empty without points.
    static QPainterPath chartPath(const QVector<QPointF>& points, QSizeF size);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void applySamples(const QVector<float>& samples);

    QUrl filePath_;
    QVector<QPointF> points_;
    QColor waveColor_{Qt::black};
    QColor backgroundColor_;
    QRectF frame_;
    media::WaveformReader reader_;
};
