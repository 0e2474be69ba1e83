// kit::ScrollViewExtension — the look and drag rule every scroll area and table of the application shares:
// the area fills its bounds with grey 24/255, draws no frame of its own, and swallows mouse drags that
// reach it, so a drag never moves an enclosing view; a table also ignores drags over its rows. Windows use
// kit::ScrollView and kit::TableView, or apply() on a scroll area made elsewhere. Main thread only.
#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QScrollArea>
#include <QTableView>

namespace kit {

namespace ScrollViewExtension {

// Grey 24/255, opaque.
QColor backgroundColor();
// Gives the area the shared look and makes its viewport swallow mouse moves made with a button held:
// the moves its content leaves unhandled (a scroll area), or every one (an item view such as a table).
void apply(QAbstractScrollArea* area);

}  // namespace ScrollViewExtension

class ScrollView : public QScrollArea {
  public:
    explicit ScrollView(QWidget* parent = nullptr);

  protected:
    void mouseMoveEvent(QMouseEvent* event) override;
};

class TableView : public QTableView {
  public:
    explicit TableView(QWidget* parent = nullptr);

  protected:
    void mouseMoveEvent(QMouseEvent* event) override;
};

}  // namespace kit
