/*
 * Gives scroll areas a flat grey look and ends mouse drags before they reach a parent widget.
 * ScrollView and TableView do the latter by overriding mouseMoveEvent; apply() is for areas of
 * other classes, whose handlers it cannot override, so it puts an event filter on the viewport.
 */
#include "ZQToolsKit/Tools/ScrollViewExtension.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPalette>

namespace kit {
namespace {

// Swallows moves made with a button held: the drag ends here instead of travelling to the parents.
class DragSwallower : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseMove &&
            static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton) {
            // Both steps count: returning true keeps the event from the watched widget, and the
            // accepted flag keeps Qt from offering it to the parent.
            event->accept();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

void paintGrey(QWidget* widget) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, ScrollViewExtension::backgroundColor());
    palette.setColor(QPalette::Base, ScrollViewExtension::backgroundColor());
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

void applyLook(QAbstractScrollArea* area) {
    area->setFrameShape(QFrame::NoFrame);
    paintGrey(area);
    // The viewport is a widget of its own lying over the area, so it needs the palette too.
    paintGrey(area->viewport());
}

}  // namespace

QColor ScrollViewExtension::backgroundColor() {
    return QColor(24, 24, 24);
}

void ScrollViewExtension::apply(QAbstractScrollArea* area) {
    if (!area) return;
    applyLook(area);
    // The area is the filter's parent and deletes it.
    area->viewport()->installEventFilter(new DragSwallower(area));
}

ScrollView::ScrollView(QWidget* parent) : QScrollArea(parent) {
    applyLook(this);
}

// Reached by drags its content did not take; they stop here.
void ScrollView::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() != Qt::NoButton) {
        event->accept();
        return;
    }
    QScrollArea::mouseMoveEvent(event);
}

TableView::TableView(QWidget* parent) : QTableView(parent) {
    applyLook(this);
}

// With a button held the base class does not see the move, so dragging over rows cannot extend the
// selection; moves without a button pass on as usual.
void TableView::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() != Qt::NoButton) {
        event->accept();
        return;
    }
    QTableView::mouseMoveEvent(event);
}

}  // namespace kit
