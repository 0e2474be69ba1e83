/*
 * Adds per-subview limits and a divider colour to QSplitter. A mouse drag on a handle is turned
 * into a position in the split view and passed to dragDivider, which clamps it between the two
 * constrain methods and hands the result to moveSplitter. The limits sit in a list parallel to the
 * subviews, and syncConstraints must run before that list is indexed, since subviews can be added
 * at any time.
 */
#include "app/controls/ZQSplitView.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

// The divider: painted in the split view's colour; a drag goes through the split view's limits.
class ZQSplitViewHandle : public QSplitterHandle {
public:
    ZQSplitViewHandle(Qt::Orientation orientation, ZQSplitView* parent)
        : QSplitterHandle(orientation, parent), view_(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), view_->dividerColor());
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        // Remembers where inside the handle it was grabbed, so the divider does not jump to the
        // pointer on the first move.
        pressOffset_ = along(event->position().toPoint());
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!(event->buttons() & Qt::LeftButton)) return;
        // The handle itself moves during the drag, so the position is taken relative to the split
        // view, which stays put.
        const QPoint inView = view_->mapFromGlobal(event->globalPosition().toPoint());
        // QSplitter numbers a handle like the widget that follows it: handle 1 lies after subview
        // 0.
        const int index = view_->indexOf(this) - 1;  // the divider after subview `index`
        view_->dragDivider(index, along(inView) - pressOffset_);
        event->accept();
    }

private:
    int along(QPoint p) const { return orientation() == Qt::Horizontal ? p.x() : p.y(); }

    ZQSplitView* view_;
    int pressOffset_ = 0;
};

}  // namespace

ZQSplitView::ZQSplitView(Qt::Orientation orientation, QWidget* parent) : QSplitter(orientation, parent) {
    setHandleWidth(1);
    setChildrenCollapsible(false);
    // No subviews exist yet, so this appends nothing here; syncConstraints fills the list later.
    initSplitView();
}

void ZQSplitView::initSplitView() {
    for (int i = 0; i < count(); ++i) constraints_.append(ZQSubviewConstraint{});
}

// The list only grows, and a limit belongs to an index rather than to a particular widget.
void ZQSplitView::syncConstraints() {
    while (constraints_.size() < count()) constraints_.append(ZQSubviewConstraint{});
}

const QList<ZQSubviewConstraint>& ZQSplitView::subViewContranits() {
    syncConstraints();
    return constraints_;
}

bool ZQSplitView::setMinSize(double size, int index) {
    syncConstraints();
    if (index < 0 || index >= count()) return false;
    constraints_[index].minSize = size;
    return true;
}

bool ZQSplitView::setMaxSize(double size, int index) {
    syncConstraints();
    if (index < 0 || index >= count()) return false;
    constraints_[index].maxSize = size;
    return true;
}

double ZQSplitView::originOf(int index) const {
    const QRect frame = widget(index)->geometry();
    return orientation() == Qt::Horizontal ? frame.x() : frame.y();
}

double ZQSplitView::sizeOf(int index) const {
    const QRect frame = widget(index)->geometry();
    return orientation() == Qt::Horizontal ? frame.width() : frame.height();
}

double ZQSplitView::splitViewConstrainMinCoordinateOfSubviewAt(ZQSplitView*, double proposed, int index) {
    syncConstraints();
    if (index < 0 || index >= count()) return proposed;
    const ZQSubviewConstraint& constraint = constraints_[index];
    // An origin of 200 and a minimum of 150 give 350. With only a maximum set, minSize is 0 and
    // the limit is the subview's own origin.
    return constraint.hasSizeContraints() ? originOf(index) + constraint.minSize : proposed;
}

double ZQSplitView::splitViewConstrainMaxCoordinateOfSubviewAt(ZQSplitView*, double proposed, int index) {
    syncConstraints();
    if (index < 0 || index + 1 >= count()) return proposed;
    // A maximum is taken as a position in the split view, without adding the origin. Without one,
    // the two neighbours share their space: origin 0, sizes 300 and 500 and a next minimum of 200
    // give 600.
    if (constraints_[index].maxSize != 0.0) return constraints_[index].maxSize;
    // The next subview keeps its own minimum.
    return originOf(index) + sizeOf(index) + sizeOf(index + 1) - constraints_[index + 1].minSize;
}

void ZQSplitView::dragDivider(int index, double position) {
    // The last subview has no divider after it.
    if (index < 0 || index + 1 >= count()) return;
    const double low = splitViewConstrainMinCoordinateOfSubviewAt(this, position, index);
    const double high = splitViewConstrainMaxCoordinateOfSubviewAt(this, position, index);
    // With limits 150 and 100, a position of 50 stays 50 here and becomes 150 in the next step.
    double clamped = std::min(position, high);
    clamped = std::max(clamped, low);  // the minimum wins when the two limits cross
    // moveSplitter expects the handle's number, which is one more than the subview before it.
    moveSplitter(int(std::lround(clamped)), index + 1);
}

void ZQSplitView::setDeviderColor(const QColor& color) {
    dividerColor_ = color;
    // The handles paint the colour themselves, so each needs its own repaint.
    for (int i = 0; i < count(); ++i)
        if (QSplitterHandle* h = handle(i)) h->update();
}

QSplitterHandle* ZQSplitView::createHandle() { return new ZQSplitViewHandle(orientation(), this); }
