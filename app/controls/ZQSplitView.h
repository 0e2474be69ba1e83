// ZQSplitView — a split view that is its own delegate: it keeps a ZQSubviewConstraint per subview and
// limits every divider drag by them (splitViewConstrainMin/MaxCoordinateOfSubviewAt), and draws its
// dividers in its own colour. A Qt::Horizontal split view has its subviews side by side (positions are x
// and widths), a Qt::Vertical one stacks them (y and heights). Owned by its parent widget; main thread.
#pragma once

#include "app/controls/ZQSubviewConstraint.h"

#include <QColor>
#include <QList>
#include <QSplitter>

class ZQSplitView : public QSplitter {
    Q_OBJECT
public:
    explicit ZQSplitView(Qt::Orientation orientation = Qt::Horizontal, QWidget* parent = nullptr);

    // Appends one fresh constraint per subview the view has now (also done for subviews added later, the
    // first time their constraint is needed).
    void initSplitView();
    // One constraint per subview, by index.
    const QList<ZQSubviewConstraint>& subViewContranits();

    // Sets that subview's limit; false (and nothing changes) when no subview has that index.
    bool setMinSize(double size, int index);
    bool setMaxSize(double size, int index);

    // The delegate's limits of the divider after subview `index`: `proposed` is the platform's position.
    double splitViewConstrainMinCoordinateOfSubviewAt(ZQSplitView* splitView, double proposed, int index);
    double splitViewConstrainMaxCoordinateOfSubviewAt(ZQSplitView* splitView, double proposed, int index);
    // Moves the divider after subview `index` to `position` within those limits (what a drag does).
    void dragDivider(int index, double position);

    QColor dividerColor() const { return dividerColor_; }
    void setDeviderColor(const QColor& color);

protected:
    QSplitterHandle* createHandle() override;

private:
    void syncConstraints();
    double originOf(int index) const;
    double sizeOf(int index) const;

    QList<ZQSubviewConstraint> constraints_;
    QColor dividerColor_{15, 15, 15};
};
