/*
 * Draws one preset as a thumbnail with a title below and passes a press on it outwards together
 * with the record shown. The widgets are built once; setRepresentedObject can then be called
 * repeatedly to show another record in the same cell.
 */
#include "app/editing/ZQMotionCollectionViewItem.h"

#include "app/editing/EditPanelLook.h"
#include "app/editing/ZQMotionImageView.h"
#include "app/library/ZQEditBasicEntity.h"
#include "frameworks/ZQCommonUtils/ZQColorView.h"
#include "frameworks/ZQCommonUtils/ZQImageLibrary.h"

#include <QLabel>
#include <QPointer>

ZQMotionCollectionViewItem::ZQMotionCollectionViewItem(QWidget* parent) : QWidget(parent) {
    setFixedSize(kWidth, kHeight);
    bgView_ = new ZQColorView(this);
    bgView_->setObjectName(QStringLiteral("bgView"));
    bgView_->setGeometry(0, 0, kWidth, kHeight);
    bgView_->setColor(EditPanelLook::panelColor());
    icon_ = new ZQMotionImageView(this);
    icon_->setObjectName(QStringLiteral("icon"));
    // Centred: 4 + 72 + 4 makes the cell's 80. The title gets the remaining 27 points from y 63
    // down.
    icon_->setGeometry(4, 0, 72, 62);
    // Long titles take a second line; the thumbnail's tool tip shows them whole too.
    titleLabel_ = EditPanelLook::makeLabel(this, QStringLiteral("titleLabel"), {}, 11);
    titleLabel_->setGeometry(0, 63, kWidth, kHeight - 63);
    titleLabel_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    titleLabel_->setWordWrap(true);
}

void ZQMotionCollectionViewItem::setRepresentedObject(const std::shared_ptr<ZQEditBasicEntity>& record) {
    if (!record) return;
    icon_->setImage(ZQImageLibrary::imageNamed(record->imageName()).toImage());
    titleLabel_->setText(record->title());
    icon_->setCheck(record->selected());
    icon_->setToolTip(record->title());
    // The cell's own block is looked up at the press, so it may be set after the record.
    icon_->setCheckBlcok([cell = QPointer<ZQMotionCollectionViewItem>(this), record] {
        if (cell && cell->checkBlcok_) cell->checkBlcok_(record);
    });
}
