// ZQSideBar — the vertical tab bar at the left of the library area: a column of ZQSideBarButtonCell
// buttons of `buttonsHeight` each, hanging from the bar's top edge (its top 2 points above the bar), of
// which exactly one is selected once one has been. A click selects the button and tells the delegate its
// row; selecting in code tells no one. When the bar is shorter than the column, the column scrolls: the
// wheel over the bar, or a thin scroller along its right edge that shows only then. Owned by the main
// window; main thread only.
#pragma once

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QStringList>
#include <QWidget>

class QButtonGroup;
class ZQScroller;
class ZQSideBarButtonCell;
class ZQSideBarDelegate;

class ZQSideBar : public QWidget {
    Q_OBJECT
public:
    explicit ZQSideBar(QWidget* parent = nullptr);
    static QList<QObject*> instantiateNib() { return {new ZQSideBar}; }

    QColor backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const QColor& c);
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double w);
    double buttonsHeight() const { return buttonsHeight_; }
    void setButtonsHeight(double h);
    // Not owned: the owner clears it before it goes away.
    ZQSideBarDelegate* sidebarDelegate() const { return delegate_; }
    void setSidebarDelegate(ZQSideBarDelegate* delegate) { delegate_ = delegate; }

    // Appends a button at the bottom: `image` shows while selected, `alternateImage` otherwise.
    void addButtonWithTitle(const QString& title, const QPixmap& image, const QPixmap& alternateImage);
    // Selects that button; a row outside the buttons selects row 0. The delegate is not told.
    void selectButtonAtRow(int row);
    // Renames button i to titles[i] for every i that is both.
    void updateUIWithTitleArray(const QStringList& titles);

    int numberOfButtons() const { return int(cells_.size()); }
    ZQSideBarButtonCell* buttonAtRow(int row) const;
    // -1 before any button was selected.
    int selectedRow() const;
    // The width at which every title fits its button (with the scroller's room at either side), and
    // never less than `minimum`.
    int widthForTitles(int minimum) const;
    // The column of buttons, in the bar's coordinates (moved up by the scroll offset).
    QRect matrixFrame() const;
    // How far the column is scrolled up, from 0 to maximumScrollOffset(); 0 while it fits.
    int scrollOffset() const { return scrollOffset_; }
    int maximumScrollOffset() const;
    void setScrollOffset(int offset);
    // The scroller along the right edge, visible only while the column does not fit.
    ZQScroller* scroller() const { return scroller_; }
    static constexpr int kScrollerWidth = 6;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutMatrix();
    void buttonClicked();

    QColor backgroundColor_{15, 15, 15};
    double borderWidth_ = 2.0;
    double buttonsHeight_ = 80.0;
    ZQSideBarDelegate* delegate_ = nullptr;
    QWidget* matrix_ = nullptr;
    QButtonGroup* group_ = nullptr;
    QList<ZQSideBarButtonCell*> cells_;
    ZQScroller* scroller_ = nullptr;
    int scrollOffset_ = 0;
    int wheelRemainder_ = 0;
};
