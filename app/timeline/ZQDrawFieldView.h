// ZQDrawFieldView — a clip's title: a coloured view that draws its title in Arial 12 (RGB 98, 163, 223)
// at its origin, shortened with an ellipsis when the frame is narrower than the title; it hides itself at
// a frame change when not even the ellipsis fits. The title's size is measured once per setTitle. Owned by
// its clip view; main thread only.
#pragma once

#include "frameworks/ZQCommonUtils/ZQColorView.h"

#include <QFont>
#include <QRectF>
#include <QSizeF>

class ZQDrawFieldView : public ZQColorView {
    Q_OBJECT
  public:
    explicit ZQDrawFieldView(QWidget* parent = nullptr);

    QString title() const { return title_; }
    void setTitle(const QString& title);
    QSizeF titleSize() const { return titleSize_; }
    // The text drawn at the current width: the title, or its elided form.
    QString shownTitle() const;
    QRectF frame() const { return frame_; }
    void setFrame(const QRectF& frame);

    static QFont titleFont();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString title_;
    QSizeF titleSize_;
    QRectF frame_;
};
