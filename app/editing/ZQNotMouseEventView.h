// ZQNotMouseEventView — a coloured area of an edit panel that keeps left-button presses, releases and drags
// from the views beneath it, with an image view over its whole area made on first request. Owned by its
// panel; main thread only.
#pragma once

#include "frameworks/ZQCommonUtils/ZQColorView.h"

#include <QLabel>
#include <QPointer>

class ZQNotMouseEventView : public ZQColorView {
    Q_OBJECT
public:
    explicit ZQNotMouseEventView(QWidget* parent = nullptr);
    static QList<QObject*> instantiateNib() { return {new ZQNotMouseEventView}; }

    // Made, filling the view, on the first request; the same one afterwards.
    QLabel* imageView();
    void setImageView(QLabel* view) { imageView_ = view; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QPointer<QLabel> imageView_;
};
