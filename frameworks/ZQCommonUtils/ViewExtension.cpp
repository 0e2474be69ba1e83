/*
 * Reads and writes single parts of a widget's geometry. A null view reads as 0 and is ignored by
 * the setters, which round to whole pixels and write the whole rectangle back.
 */
#include "frameworks/ZQCommonUtils/ViewExtension.h"

#include <cmath>

namespace ViewExtension {

double x(const QWidget* view) { return view ? view->geometry().x() : 0.0; }
double y(const QWidget* view) { return view ? view->geometry().y() : 0.0; }
double width(const QWidget* view) { return view ? view->geometry().width() : 0.0; }
double height(const QWidget* view) { return view ? view->geometry().height() : 0.0; }

void setX(QWidget* view, double x) {
    if (!view) return;
    QRect frame = view->geometry();
    // moveLeft keeps the width, where setLeft would resize; 10.5 becomes 11.
    frame.moveLeft(int(std::lround(x)));
    view->setGeometry(frame);
}

void setY(QWidget* view, double y) {
    if (!view) return;
    QRect frame = view->geometry();
    frame.moveTop(int(std::lround(y)));
    view->setGeometry(frame);
}

void setWidth(QWidget* view, double width) {
    if (!view) return;
    QRect frame = view->geometry();
    // A negative width is passed on as 0; the left edge stays.
    frame.setWidth(std::max(0, int(std::lround(width))));
    view->setGeometry(frame);
}

void setHeight(QWidget* view, double height) {
    if (!view) return;
    QRect frame = view->geometry();
    frame.setHeight(std::max(0, int(std::lround(height))));
    view->setGeometry(frame);
}

}  // namespace ViewExtension
