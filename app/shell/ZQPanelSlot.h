// ZQPanelSlot — the place of a panel that this build does not have yet: an empty view of the area's
// colour, named after the panel it stands for (objectName, e.g. "preView"), which keeps the engine item an
// edit panel would have been given. The main window hosts it exactly where the panel goes, so landing the
// panel changes only its factory in ShellPanels. Owned by its parent view; main thread only.
#pragma once

#include <QColor>
#include <QWidget>

#include <memory>

class ZQAVBaseItem;

class ZQPanelSlot : public QWidget {
    Q_OBJECT
  public:
    ZQPanelSlot(const QString& panelName, const QColor& color, QWidget* parent = nullptr);

    QString panelName() const { return objectName(); }
    QColor color() const { return color_; }

    // What an edit panel's setBaseItem would have received.
    std::shared_ptr<ZQAVBaseItem> baseItem() const { return baseItem_; }
    void setBaseItem(std::shared_ptr<ZQAVBaseItem> item) { baseItem_ = std::move(item); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QColor color_;
    std::shared_ptr<ZQAVBaseItem> baseItem_;
};
