// ZQSideBarContentView — the container of the library panels: fills itself with a colour inside rounded
// corners and draws a border on three sides (bottom, right, top; none on the left). Without colour and
// border it draws nothing. Owned by its parent widget; main thread only.
#pragma once

#include <QColor>
#include <QWidget>

class ZQSideBarContentView : public QWidget {
    Q_OBJECT
public:
    explicit ZQSideBarContentView(QWidget* parent = nullptr) : QWidget(parent) {}
    static QList<QObject*> instantiateNib() { return {new ZQSideBarContentView}; }

    QColor color() const { return color_; }
    void setColor(const QColor& c);
    QColor borderColor() const { return borderColor_; }
    void setBorderColor(const QColor& c);
    float radius() const { return radius_; }
    void setRadius(float r);
    float borderLineWith() const { return borderLineWith_; }
    void setBorderLineWith(float w);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
    QColor borderColor_;
    float radius_ = 0.0f;
    float borderLineWith_ = 0.0f;
};
