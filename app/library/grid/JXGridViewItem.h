// JXGridViewItem — the item view of every library panel: a picture with a title under it, drawn in the look
// of its state (normal, hovered, selected), the record it shows (`model`), a centre button shown while the
// pointer is over an item that needs a download, a corner badge, a download ring, and an in-place rename of
// a media record's title. Only the item whose rename is open commits it when editing ends anywhere, so a
// reused item never renames another record. Controls carry their field names as objectName. The controls
// are laid out when the size, the state (hover, selection, look) or the entry changes, never while the
// item paints: a paint only paints. Owned by its grid; main thread only.
#pragma once

#include "app/library/grid/JXGridModel.h"
#include "app/library/grid/JXGridViewItemBase.h"
#include "app/library/grid/JXGridViewItemLayout.h"

#include <QImage>

#include <functional>

class QLabel;
class QLineEdit;
class ZQHoverButton;
class ZQInstallView;

class JXGridViewItem : public JXGridViewItemBase {
    Q_OBJECT
  public:
    // The end of any text editing in the application, posted without an object.
    static inline const QString kControlTextDidEndEditing = QStringLiteral("NSControlTextDidEndEditingNotification");

    explicit JXGridViewItem(QWidget* parent = nullptr);
    static JXGridViewItem* create(std::shared_ptr<JXGridViewItemLayout> layout, const QString& reuseIdentifier);

    void prepareForReuse() override;
    // Not while its rename is open: the typed name belongs to this record.
    bool isReuseable() const override { return !editable_; }
    void setHovered(bool hovered) override;
    void setSelected(bool selected) override;

    QImage itemImage() const { return itemImage_; }
    void setItemImage(const QImage& image) { itemImage_ = image; }
    QString itemTitle() const { return itemTitle_; }
    void setItemTitle(const QString& title);
    const JXGridModel& model() const { return model_; }
    void setModel(JXGridModel model) { model_ = std::move(model); }
    void setClickBlock(std::function<void()> block) { clickBlock_ = std::move(block); }
    QString hoverImageName() const { return hoverImageName_; }
    void setHoverImageName(const QString& name);
    QString rightCornerImageName() const { return rightCornerImageName_; }
    void setRightCornerImageName(const QString& name);
    bool needDownLoad() const { return needDownLoad_; }
    void setNeedDownLoad(bool need);
    float progress() const { return progress_; }
    void setProgress(float progress);
    // Hides the download ring and forgets its progress (a download that ended, a view taken for reuse).
    void clearProgress();
    bool editable() const { return editable_; }
    void setEditable(bool editable);

    std::shared_ptr<JXGridViewItemLayout> defaultLayout() const { return defaultLayout_; }
    void setDefaultLayout(std::shared_ptr<JXGridViewItemLayout> layout);
    void setHoverLayout(std::shared_ptr<JXGridViewItemLayout> layout) { hoverLayout_ = std::move(layout); }
    void setSelectionLayout(std::shared_ptr<JXGridViewItemLayout> layout) { selectionLayout_ = std::move(layout); }
    std::shared_ptr<JXGridViewItemLayout> currentLayout() const { return currentLayout_; }

    void onClickItem();
    void controlTextEndEditing();
    // A picture's covers were made again in the background: a media record's item showing that picture
    // takes its cover.
    void coversMade(const QVariantMap& info);

    QLineEdit* itemTextField() const { return itemTextField_; }
    ZQHoverButton* centerButton() const { return centerButton_; }
    QLabel* smallImageView() const { return smallImageView_; }  // null until first used
    ZQInstallView* installView() const { return installView_; }  // null until the first progress

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    QLabel* badge();
    // Places and fills the controls for the current size, look, hover and entry. Every change of a child
    // schedules a paint of the item (its children are see-through), so this runs only when one of those
    // changes; a paint that laid the children out would schedule the next paint, forever.
    void layoutSubviews();
    void layoutCenterButton(const JXGridViewItemLayout& look);
    void layoutTitleField(const JXGridViewItemLayout& look);
    QString tailTruncatedTitle() const;

    QImage itemImage_;
    QString itemTitle_;
    JXGridModel model_;
    std::function<void()> clickBlock_;
    QString hoverImageName_;
    QString rightCornerImageName_;
    bool needDownLoad_ = false;
    float progress_ = 0;
    bool editable_ = false;
    std::shared_ptr<JXGridViewItemLayout> defaultLayout_, hoverLayout_, selectionLayout_, currentLayout_;
    QLineEdit* itemTextField_ = nullptr;
    ZQHoverButton* centerButton_ = nullptr;
    QLabel* centerImageView_ = nullptr;
    QLabel* smallImageView_ = nullptr;
    ZQInstallView* installView_ = nullptr;
};
