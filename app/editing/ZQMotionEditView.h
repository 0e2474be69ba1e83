// ZQMotionEditView — the preset picker of the edit panels: a scrolling grid of 80 × 90 cells, one per
// option record of the template catalogue (motions or masks), the chosen one ringed. It shows and marks the
// catalogue's own records, so a choice is marked in every picker that shows the same list and outlives
// the picker and the edited item.
//
// A choice, in this order: every record of the list unmarked, the panel's block called with the record,
// the record marked, every cell refreshed from its record. The panel's block therefore runs while no
// record of the list is marked.
//
// Owned by its panel; main thread only.
//
//   auto* picker = ViewExtension::loadForNib<ZQMotionEditView>();
//   picker->setEditList(ZQMotionEditView::records(ZQPlistHelper::instance().imageMotionArray()));
//   picker->setCheckBlcok([](const std::shared_ptr<ZQEditBasicEntity>& record) { /* apply */ });
#pragma once

#include <QList>
#include <QWidget>

#include <functional>
#include <memory>

class QScrollArea;
class ZQEditBasicEntity;
class ZQMotionCollectionViewItem;
class ZQScroller;

class ZQMotionEditView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLineSpacing = 20;
    static constexpr int kItemSpacing = 7;

    explicit ZQMotionEditView(QWidget* parent = nullptr);
    static QList<QObject*> instantiateNib() { return {new ZQMotionEditView}; }

    using Record = std::shared_ptr<ZQEditBasicEntity>;
    using CheckBlock = std::function<void(const Record& record)>;

    // A catalogue list as the picker's records (the same objects).
    template <class T>
    static QList<Record> records(const QList<std::shared_ptr<T>>& list) {
        return QList<Record>(list.begin(), list.end());
    }

    QList<Record> editList() const { return editList_; }
    // Stores the list and reloads the grid.
    void setEditList(const QList<Record>& list);
    void setCheckBlcok(CheckBlock block) { checkBlcok_ = std::move(block); }
    // Unmarks every record of the list.
    void reloadCheck();
    // Refreshes every cell from its record (cells are reused; extra ones are released later).
    void reloadData();

    QScrollArea* scrollView() const { return scrollView_; }
    ZQScroller* HScroller() const { return hScroller_; }
    ZQScroller* VScroller() const { return vScroller_; }
    // The visible cells, in list order.
    QList<ZQMotionCollectionViewItem*> cells() const { return cells_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void choose(const Record& record);
    void layoutCells();

    QList<Record> editList_;
    CheckBlock checkBlcok_;
    QScrollArea* scrollView_ = nullptr;
    QWidget* collectionView_ = nullptr;
    ZQScroller* hScroller_ = nullptr;
    ZQScroller* vScroller_ = nullptr;
    QList<ZQMotionCollectionViewItem*> cells_;
};
