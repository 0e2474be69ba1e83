// JXGridViewItemBase — what the library grid needs of an item view: its reuse identifier, the index it is
// placed at, and the selected, selectable and hovered flags. Every item clears its `selected` flag when any
// grid posts "JXGridViewDeSelectAllItems" (and sets it on "JXGridViewSelectAllItems"). Pointer moves over an
// item go on to its grid, which hovers the item under the pointer. The item's tooltip lets the pointer
// through to the item and its controls beneath it. Owned by its grid (as a child widget) or by the grid's
// reuse queue; main thread only.
#pragma once

#include "platform/core/NotificationCenter.h"

#include <QSizeF>
#include <QWidget>

#include <cstdint>
#include <limits>

class JXGridViewItemBase : public QWidget {
    Q_OBJECT
  public:
    static constexpr int64_t kNotPlaced = std::numeric_limits<int64_t>::max();

    explicit JXGridViewItemBase(QWidget* parent = nullptr);
    ~JXGridViewItemBase() override;

    static QSizeF defaultItemSize() { return QSizeF(310, 225); }

    QString reuseIdentifier() const { return reuseIdentifier_; }
    void setReuseIdentifier(const QString& identifier) { reuseIdentifier_ = identifier; }
    int64_t index() const { return index_; }
    void setIndex(int64_t index) { index_ = index; }
    bool selected() const { return selected_; }
    virtual void setSelected(bool selected);
    bool selectable() const { return selectable_; }
    void setSelectable(bool selectable) { selectable_ = selectable; }
    bool hovered() const { return hovered_; }
    virtual void setHovered(bool hovered);
    // Whether the grid may recycle the view once it leaves the visible rows. The selection lives in the
    // grid, which gives a view its look again whenever it is shown, so a selected view is reusable too.
    virtual bool isReuseable() const { return true; }

    virtual void prepareForReuse();
    void selectAll() { setSelected(true); }
    void deSelectAll() { setSelected(false); }

  protected:
    bool event(QEvent* event) override;
    // Observers for the lifetime of the item (removed with it).
    void observe(const QString& name, core::NotificationCenter::Block block);

  private:
    QString reuseIdentifier_ = QStringLiteral("JXGridViewItem");
    int64_t index_ = kNotPlaced;
    bool selected_ = false;
    bool selectable_ = true;
    bool hovered_ = false;
    QList<core::NotificationCenter::ObserverToken> observers_;
};
