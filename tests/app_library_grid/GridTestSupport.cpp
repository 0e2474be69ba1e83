/*
 * Builds a grid of numbered 100 x 100 items in a scroll area and drives it by setting the scroll
 * bar and sending mouse events straight to the widget. The data source counts the views it
 * creates, so a test can prove reuse. A test calls makeGrid before it presses, because press needs
 * the grid.
 */
#include "tests/app_library_grid/GridTestSupport.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QScrollBar>

namespace gridtest {

JXGridViewItemBase* NumberedSource::gridViewItemAtIndexInSection(JXGridView* grid, int64_t index, int64_t) {
    // Only a failed dequeue creates and counts a view, so `made` stands still while views are
    // recycled.
    auto* item = qobject_cast<JXGridViewItem*>(grid->dequeueReusableItemWithIdentifier(QStringLiteral("JXGridViewItem")));
    if (!item) {
        item = JXGridViewItem::create(JXGridViewItemLayout::defaultLayout(), QStringLiteral("JXGridViewItem"));
        ++made;
    }
    item->setItemTitle(QStringLiteral("Item %1").arg(index));
    if (index < int64_t(models.size())) item->setModel(models[size_t(index)]);
    return item;
}

void GridFixture::SetUp() {
    librarytest::LibraryFixture::SetUp();
    area = std::make_unique<QScrollArea>();
    area->setFrameShape(QFrame::NoFrame);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void GridFixture::TearDown() {
    // The grid goes with its area; the drain then runs what is still pending before the library
    // fixture comes down.
    area.reset();
    drain();
    librarytest::LibraryFixture::TearDown();
}

void GridFixture::makeGrid(QSize viewport, int64_t count) {
    // The bar is always shown and takes its width from the area, so adding it keeps a 300 wide
    // viewport at 300.
    const int bar = area->verticalScrollBar()->sizeHint().width();
    area->resize(viewport.width() + bar, viewport.height());
    grid = new JXGridView;
    grid->setItemSize(QSizeF(100, 100));
    grid->attachToScrollArea(area.get());
    grid->setDataSource(&source);
    source.count = count;
    area->show();
    drain();
    grid->reloadData();
    drain();
}

void GridFixture::drain() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

void GridFixture::scrollTo(int y) {
    area->verticalScrollBar()->setValue(y);
    drain();
}

void GridFixture::press(QPointF point, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
    QMouseEvent down(QEvent::MouseButtonPress, point, grid->mapToGlobal(point), button, button, modifiers);
    QCoreApplication::sendEvent(grid, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, point, grid->mapToGlobal(point), button, Qt::NoButton, modifiers);
    QCoreApplication::sendEvent(grid, &up);
}

}  // namespace gridtest
