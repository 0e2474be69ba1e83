// ZQColorView — the coloured base view: fills its bounds with a colour (nothing without one), optionally
// with rounded corners (all four, or the ones chosen), and draws a border when it has a border colour and
// width. Base of many views of
// the application, which call its drawing first (`drawColorView`). Owned by its parent widget; main thread.
#pragma once

#include <QColor>
#include <QWidget>

class ZQColorView : public QWidget {
    Q_OBJECT
public:
    explicit ZQColorView(QWidget* parent = nullptr);
    static QList<QObject*> instantiateNib() { return {new ZQColorView}; }

    // An invalid colour is "none": nothing is filled.
    QColor color() const { return color_; }
    void setColor(const QColor& color);
    QColor borderColor() const { return borderColor_; }
    void setBorderColor(const QColor& color);
    double borderLineWith() const { return borderLineWith_; }
    void setBorderLineWith(double width);
    double radius() const { return radius_; }
    void setRadius(double radius);
    // Which corners the radius rounds (a combination of Corner); the others stay square.
    enum Corner { TopLeft = 1, TopRight = 2, BottomLeft = 4, BottomRight = 8, AllCorners = 15 };
    int roundedCorners() const { return roundedCorners_; }
    void setRoundedCorners(int corners);

protected:
    void paintEvent(QPaintEvent* event) override;
    // The view's own drawing: fill, then border. Subclasses that paint call it first.
    void drawColorView(QPainter& painter);

private:
    QColor color_;
    QColor borderColor_;
    double borderLineWith_ = 0.0;
    double radius_ = 0.0;
    int roundedCorners_ = AllCorners;
};
