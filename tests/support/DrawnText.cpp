/*
 * Collects the text of a widget by rendering it into a paint device that has no pixels.
 * QWidget::render paints on TextRecordingDevice, which reports the widget's own measurements and
 * hands over TextRecordingEngine. The engine follows the painter's transform and adds one entry to
 * pieces per text item, so the order of entries is the order of painting.
 */
#include "tests/support/DrawnText.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QWidget>

namespace {

// A paint engine that draws nothing and keeps the text it is asked to draw.
class TextRecordingEngine : public QPaintEngine {
  public:
    // Claiming all features keeps QPainter from emulating what an engine lacks, so text arrives as
    // text items in untransformed coordinates.
    TextRecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    void updateState(const QPaintEngineState& state) override {
        if (state.state() & QPaintEngine::DirtyTransform) transform_ = state.transform();
    }
    void drawTextItem(const QPointF& baseline, const QTextItem& item) override {
        // The item is placed by its baseline, so the top is the baseline less the ascent: baseline
        // (10, 30), ascent 12, descent 4 and width 50 give a rectangle at (10, 18), 50 by 16.
        // Under a translation by (5, 100) it is kept at (15, 118).
        const QRectF rect(baseline.x(), baseline.y() - item.ascent(), item.width(),
                          item.ascent() + item.descent());
        pieces.append({item.text(), transform_.mapRect(rect)});
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
    void drawRects(const QRectF*, int) override {}
    void drawRects(const QRect*, int) override {}
    void drawLines(const QLineF*, int) override {}
    void drawLines(const QLine*, int) override {}
    void drawEllipse(const QRectF&) override {}
    void drawEllipse(const QRect&) override {}
    void drawPoints(const QPointF*, int) override {}
    void drawPoints(const QPoint*, int) override {}

    QList<DrawnText> pieces;

  private:
    QTransform transform_;
};

// A surface of the widget's size and resolution, painted through the recording engine.
class TextRecordingDevice : public QPaintDevice {
  public:
    explicit TextRecordingDevice(const QWidget& widget) : widget_(widget) {}

    QPaintEngine* paintEngine() const override { return &engine; }

    // Mutable because paintEngine() is const yet must return a pointer through which the painter
    // changes the engine.
    mutable TextRecordingEngine engine;

  protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
            case PdmWidth:
                return widget_.width();
            case PdmHeight:
                return widget_.height();
            case PdmWidthMM:
                return widget_.widthMM();
            case PdmHeightMM:
                return widget_.heightMM();
            case PdmDpiX:
                return widget_.logicalDpiX();
            case PdmDpiY:
                return widget_.logicalDpiY();
            case PdmPhysicalDpiX:
                return widget_.physicalDpiX();
            case PdmPhysicalDpiY:
                return widget_.physicalDpiY();
            case PdmNumColors:
                return INT_MAX;
            case PdmDepth:
                return 32;
            // Both ratio metrics say 1, the second as a fixed-point value that Qt divides by the
            // same scale, so positions stay in the widget's logical units.
            case PdmDevicePixelRatio:
                return 1;
            case PdmDevicePixelRatioScaled:
                return int(QPaintDevice::devicePixelRatioFScale());
        }
        return 0;
    }

  private:
    const QWidget& widget_;
};

}  // namespace

QList<DrawnText> drawnText(QWidget& widget) {
    TextRecordingDevice device(widget);
    widget.render(&device);
    return device.engine.pieces;
}
