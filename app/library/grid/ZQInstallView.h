// ZQInstallView — the download ring over a grid item: a half-dark veil with a light blue pie of the
// progress growing clockwise from 12 o'clock. Owned by its item; main thread only.
#pragma once

#include <QPainterPath>
#include <QWidget>

class ZQInstallView : public QWidget {
    Q_OBJECT
  public:
    explicit ZQInstallView(QWidget* parent = nullptr) : QWidget(parent) {}

    double progress() const { return progress_; }
    void setProgress(double progress);

    // The pie for a view of this size, in the view's coordinates (y down).
    static QPainterPath piePath(QSizeF size, double progress);
    static QColor pieColor() { return QColor::fromRgbF(0, 191.0f / 255.0f, 1.0f, 1.0f); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    double progress_ = 0.0;
};
