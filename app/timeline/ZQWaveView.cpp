/*
 * Draws a row of loudness values as one filled shape. Samples arrive either from an asynchronous
 * file read or straight from the caller, and both ways end in applySamples, which rebuilds the
 * points and asks for a repaint. Scaling to the widget happens only in chartPath at paint time, so
 * a resize needs no new read.
 */
#include "app/timeline/ZQWaveView.h"

#include "ZQToolsKit/Tools/ToolFile.h"
#include "app/timeline/TimelineViews.h"

#include <QPainter>
#include <QPainterPath>

ZQWaveView::ZQWaveView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("waveView"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::ClickFocus);
}

void ZQWaveView::setFilePath(const QUrl& url) {
    filePath_ = url;
    const QString path = url.toLocalFile();
    if (path.isEmpty() || !ToolFile::isFileExistsAtPath(path)) return;
    reader_.read(path, media::WaveformReader::kPointCount, [this](const media::Waveform& waveform) {
        // An empty result leaves the points already shown in place.
        if (!waveform.isEmpty()) applySamples(waveform.channels.first());
    });
}

void ZQWaveView::setSampleData(const QVector<float>& samples) {
    reader_.cancel();  // a read still under way would replace these newer points
    applySamples(samples);
}

void ZQWaveView::applySamples(const QVector<float>& samples) {
    points_.resize(samples.size());
    for (qsizetype i = 0; i < samples.size(); ++i) points_[i] = QPointF(double(i), double(samples[i]));
    // Pulling both ends to 0 puts them on the bottom edge, so the closing line runs along it
    // instead of slanting across the chart. Samples 0.5, 0.8, 0.3 become 0, 0.8, 0; one or two
    // samples give a flat line.
    if (!points_.isEmpty()) {
        points_.first().setY(0);
        points_.last().setY(0);
    }
    update();
}

void ZQWaveView::backGroundColorWaveColor(const QColor& background, const QColor& wave) {
    backgroundColor_ = background;
    // An invalid colour falls back to black.
    waveColor_ = wave.isValid() ? wave : QColor(Qt::black);
    update();
}

void ZQWaveView::setFrame(const QRectF& frame) {
    frame_ = frame;
    TimelineViews::applyFrame(this, frame);
}

QPainterPath ZQWaveView::chartPath(const QVector<QPointF>& points, QSizeF size) {
    QPainterPath path;
    if (points.isEmpty()) return path;
    // Dividing by the count, not count - 1, ends the outline one step short of the right edge: 4
    // points over 100 lie at 0, 25, 50 and 75. A value of 0.25 in a height of 40 gives y = 30.
    const double step = size.width() / double(points.size());
    for (qsizetype i = 0; i < points.size(); ++i) {
        const QPointF p(double(i) * step, size.height() - points[i].y() * size.height());
        if (i == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    path.closeSubpath();
    return path;
}

void ZQWaveView::paintEvent(QPaintEvent*) {
    if (points_.isEmpty()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = waveColor_;
    fill.setAlpha(255);
    painter.fillPath(chartPath(points_, size()), fill);
}
