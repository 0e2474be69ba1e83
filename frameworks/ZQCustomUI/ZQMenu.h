// ZQMenu — a pop-up menu drawn in code: rows of ZQMenuItem (and separators) in the order added, on a
// rounded background; on a screen that does not composite (ScreenCompositing) the background is an opaque
// rectangle with a thin frame, as a see-through window shows wrongly or not at all there. It pops up at a
// screen point or next to a view, highlights the enabled row under the mouse, and on a release over an
// enabled row closes and then calls that item's action. A click outside closes it (it is a pop-up window).
// A menu made with NewMenu deletes itself once closed (a sub-menu is kept by its item). Main thread only.
#pragma once

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QWidget>

class ZQMenuItem;

class ZQMenu : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSeparatorHeight = 9;
    static constexpr int kVerticalPadding = 4;

    explicit ZQMenu(QWidget* parent = nullptr);
    static ZQMenu* NewMenu() { return new ZQMenu; }

    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double h);
    double radius() const { return radius_; }
    void setRadius(double r);
    QFont itemFont() const { return itemFont_; }
    void setItemFont(const QFont& font);
    QColor backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const QColor& c);
    double xOffsetBetweenIconTitle() const { return xOffset_; }
    void setXOffsetBetweenIconTitle(double offset);

    // Takes the item (the menu owns it).
    void addItem(ZQMenuItem* item);
    QList<ZQMenuItem*> items() const { return items_; }

    // Shows the menu with its top-left corner at a screen point, kept on the screen.
    void popMenuToMouseLocation(QPoint screenPoint);
    // Shows the menu joined to a view: below it for direction 1, above it otherwise, starting at the view's
    // left edge moved by offset.x().
    void popMenuToView(QWidget* view, QPointF offset, int direction);

    // Row geometry and the choice rules.
    QRect rowRect(int index) const;
    int itemIndexAt(QPoint point) const;
    bool canChoose(int index) const;
    int hoveredIndex() const { return hovered_; }
    // Closes the menu and calls the item's action; false (nothing happens) for a row that cannot be chosen.
    bool chooseItemAtIndex(int index);
    // Where the title of an item starts in its row.
    double titleX(const ZQMenuItem* item) const;

    QSize sizeHint() const override;
    // Whether the menu paints every pixel of its window itself (no see-through corners).
    bool drawsOpaque() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setHovered(int index);
    void openSubMenu(int index);
    void closeChain();
    void showAt(QPoint topLeft);

    QList<ZQMenuItem*> items_;
    double rowHeight_ = 30.0;
    double radius_ = 4.0;
    QFont itemFont_;
    QColor backgroundColor_{Qt::white};
    double xOffset_ = 0.0;
    int hovered_ = -1;
    int pressed_ = -1;
    QPointer<ZQMenu> parentMenu_;
    QPointer<ZQMenu> openSubMenu_;
};
