// ZQMotionCollectionViewItem — one cell of the preset picker (80 × 90 points): the preset's thumbnail
// (ZQMotionImageView) over its title, on a grey background. It shows a record without keeping it beyond
// the thumbnail's block, which hands the record to the cell's own block on a choice. Owned by the picker;
// main thread only.
#pragma once

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class ZQColorView;
class ZQEditBasicEntity;
class ZQMotionImageView;

class ZQMotionCollectionViewItem : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 80;
    static constexpr int kHeight = 90;

    explicit ZQMotionCollectionViewItem(QWidget* parent = nullptr);
    static QList<QObject*> instantiateNib() { return {new ZQMotionCollectionViewItem}; }

    ZQColorView* bgView() const { return bgView_; }
    ZQMotionImageView* icon() const { return icon_; }
    QLabel* titleLabel() const { return titleLabel_; }

    using CheckBlock = std::function<void(const std::shared_ptr<ZQEditBasicEntity>& record)>;
    void setCheckBlcok(CheckBlock block) { checkBlcok_ = std::move(block); }
    // Shows the record: its image, title (also as the thumbnail's tool tip) and check mark. nullptr is
    // ignored.
    void setRepresentedObject(const std::shared_ptr<ZQEditBasicEntity>& record);

private:
    ZQColorView* bgView_ = nullptr;
    ZQMotionImageView* icon_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    CheckBlock checkBlcok_;
};
