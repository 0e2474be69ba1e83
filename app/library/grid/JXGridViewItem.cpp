/*
 * Shows one library entry as a picture with child controls for its title, badge, centre button and
 * progress ring. Changes of state pick currentLayout_ and run layoutSubviews, which places the
 * controls, while paintEvent draws the picture and the selection ring from that same look. A
 * rename runs from setEditable through the text field to a notification that every item hears, and
 * controlTextEndEditing then stores the name. Covers remade elsewhere arrive by notification too
 * and are matched by file path.
 */
#include "app/library/grid/JXGridViewItem.h"

#include "app/library/LibraryCoverPath.h"
#include "app/library/ZQDatabaseUtil.h"
#include "app/library/ZQReImageEntity.h"
#include "app/library/grid/GridItemGeometry.h"
#include "app/library/grid/ZQInstallView.h"
#include "frameworks/ZQCommonUtils/ZQImageLibrary.h"
#include "frameworks/ZQCustomUI/ZQHoverButton.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QFontMetrics>
#include <QStyle>
#include <algorithm>

JXGridViewItem::JXGridViewItem(QWidget* parent) : JXGridViewItemBase(parent) {
    // Three separate objects, so recolouring one state's look leaves the others alone.
    // currentLayout_ points at one of them and is dereferenced unchecked, so a layout handed to a
    // setter must not be null.
    defaultLayout_ = JXGridViewItemLayout::defaultLayout();
    hoverLayout_ = JXGridViewItemLayout::defaultLayout();
    selectionLayout_ = JXGridViewItemLayout::defaultLayout();
    currentLayout_ = defaultLayout_;

    itemTextField_ = new QLineEdit(this);
    itemTextField_->setObjectName(QStringLiteral("itemTextField"));
    itemTextField_->setFrame(false);
    itemTextField_->setAlignment(Qt::AlignCenter);
    itemTextField_->setReadOnly(true);
    itemTextField_->setFont(QFont(font().family(), 12));
    itemTextField_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: white; }"));
    // textEdited fires for the user's typing but not for setText, so the shortened title that
    // layoutTitleField writes never reaches itemTitle_.
    connect(itemTextField_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (editable_) itemTitle_ = text;
    });
    connect(itemTextField_, &QLineEdit::editingFinished, this, [] {
        core::NotificationCenter::defaultCenter().post(kControlTextDidEndEditing);
    });
    observe(kControlTextDidEndEditing, [this](const core::Notification&) { controlTextEndEditing(); });
    observe(ZQReImageEntity::kCoversMade, [this](const core::Notification& note) { coversMade(note.userInfo); });

    centerButton_ = new ZQHoverButton(this);
    centerButton_->setObjectName(QStringLiteral("centerButton"));
    centerImageView_ = new QLabel(centerButton_);
    centerImageView_->setObjectName(QStringLiteral("centerImageView"));
    centerImageView_->setScaledContents(true);
    centerButton_->setImageView(centerImageView_);
    centerButton_->resize(int(GridItemGeometry::kButtonSide), int(GridItemGeometry::kButtonSide));
    centerButton_->hide();
    connect(centerButton_, &QAbstractButton::clicked, this, &JXGridViewItem::onClickItem);
}

JXGridViewItem* JXGridViewItem::create(std::shared_ptr<JXGridViewItemLayout> layout, const QString& reuseIdentifier) {
    auto* item = new JXGridViewItem;
    // Here all the states share a single object: a change made to it shows in each state until a
    // setter installs another layout.
    item->defaultLayout_ = item->hoverLayout_ = item->selectionLayout_ = item->currentLayout_ = layout;
    item->setReuseIdentifier(reuseIdentifier);
    return item;
}

void JXGridViewItem::prepareForReuse() {
    // The base class calls the virtual setSelected and setHovered with false, which puts
    // currentLayout_ back to the default look. They lay out with the old title still in place,
    // hence the second layout once it is cleared.
    JXGridViewItemBase::prepareForReuse();
    itemImage_ = QImage();
    itemTitle_.clear();
    clearProgress();
    layoutSubviews();
}

void JXGridViewItem::setHovered(bool hovered) {
    JXGridViewItemBase::setHovered(hovered);
    // Hover outranks selection, and a selected item gets its selection look back when the pointer
    // leaves.
    currentLayout_ = hovered ? hoverLayout_ : selected() ? selectionLayout_ : defaultLayout_;
    // The badge gives way to the centre button, which layoutCenterButton shows under the same two
    // conditions.
    if (needDownLoad_) badge()->setVisible(!hovered);
    layoutSubviews();
    update();
}

void JXGridViewItem::setSelected(bool selected) {
    JXGridViewItemBase::setSelected(selected);
    currentLayout_ = selected ? selectionLayout_ : defaultLayout_;
    layoutSubviews();
    update();
}

void JXGridViewItem::setDefaultLayout(std::shared_ptr<JXGridViewItemLayout> layout) {
    defaultLayout_ = currentLayout_ = std::move(layout);
    layoutSubviews();
    update();
}

void JXGridViewItem::setItemTitle(const QString& title) {
    itemTitle_ = title;
    layoutSubviews();
}

void JXGridViewItem::setHoverImageName(const QString& name) {
    hoverImageName_ = name;
    layoutSubviews();
}

// Makes the badge on first use, hidden and with a default picture; the callers decide when it
// shows.
QLabel* JXGridViewItem::badge() {
    if (!smallImageView_) {
        smallImageView_ = new QLabel(this);
        smallImageView_->setObjectName(QStringLiteral("smallImageView"));
        smallImageView_->setScaledContents(true);
        // A picture only: the pointer over it is over the item.
        smallImageView_->setAttribute(Qt::WA_TransparentForMouseEvents);
        smallImageView_->setPixmap(ZQImageLibrary::imageNamed(QStringLiteral("fillterDownloading")));
        smallImageView_->setGeometry(GridItemGeometry::badgeRect(size()).toRect());
        smallImageView_->hide();
    }
    return smallImageView_;
}

void JXGridViewItem::setRightCornerImageName(const QString& name) {
    rightCornerImageName_ = name;
    QLabel* view = badge();
    // Only a null QString clears the picture; an empty but non-null name goes on to the image
    // lookup.
    if (name.isNull()) {
        view->clear();
        return;
    }
    const QPixmap image = ZQImageLibrary::imageNamed(name);
    view->setPixmap(image);
    // The badge takes its width from the picture. Later layouts pass the label's current width
    // back to badgeRect, so the picture is not looked up again on a resize.
    view->setGeometry(GridItemGeometry::badgeRect(size(), image.width()).toRect());
}

void JXGridViewItem::setNeedDownLoad(bool need) {
    needDownLoad_ = need;
    badge()->setVisible(need);
    layoutSubviews();
    update();
}

void JXGridViewItem::setProgress(float progress) {
    progress_ = progress;
    // An entry with progress no longer counts as needing a download, so this hides both the badge
    // and the centre button.
    setNeedDownLoad(false);
    if (!installView_) {
        installView_ = new ZQInstallView(this);
        installView_->setObjectName(QStringLiteral("installView"));
        // The layout run by setNeedDownLoad came before this view existed, so its first placement
        // happens here.
        installView_->setGeometry(GridItemGeometry::installViewRect(size()).toRect());
    }
    installView_->show();
    installView_->setProgress(progress);
}

// Leaves needDownLoad_ as it is; a caller that wants the badge back must set it.
void JXGridViewItem::clearProgress() {
    progress_ = 0;
    if (!installView_) return;
    installView_->setProgress(0);
    installView_->hide();
}

void JXGridViewItem::setEditable(bool editable) {
    editable_ = editable;
    itemTextField_->setReadOnly(!editable);
    itemTextField_->setStyleSheet(editable ? QStringLiteral("QLineEdit { background: white; color: black; }")
                                           : QStringLiteral("QLineEdit { background: transparent; color: white; }"));
    if (editable) {
        // The field may hold a title cut with an ellipsis, so it is refilled with the whole one.
        // The layout below won't overwrite it, because layoutTitleField leaves the text alone
        // while editable_ is set.
        itemTextField_->setText(itemTitle_);
        itemTextField_->setFocus();
    }
    layoutSubviews();
}

void JXGridViewItem::onClickItem() {
    if (clickBlock_) clickBlock_();
}

void JXGridViewItem::controlTextEndEditing() {
    // get_if gives null when the model holds another kind of record, and the shared pointer inside
    // may be null as well; both end the method.
    auto record = std::get_if<std::shared_ptr<ZQResourceEntity>>(&model_);
    if (!editable_ || !record || !*record) return;
    const QString typed = itemTextField_->text();  // read first: a closed field shows the stored title
    // Clearing editable_ before the rename makes a further end-of-editing notification return at
    // the check above.
    setEditable(false);
    setItemTitle(typed);
    // The record still carries its old name here, which is what the comparison needs; an unchanged
    // title skips the database.
    if ((*record)->fileName() != itemTitle_) ZQDatabaseUtil::instance().renameResource(*record, itemTitle_);
    if (!itemTitle_.isEmpty()) (*record)->setFileName(itemTitle_);
}

void JXGridViewItem::coversMade(const QVariantMap& info) {
    auto record = std::get_if<std::shared_ptr<ZQResourceEntity>>(&model_);
    if (!record || !*record || (*record)->filePath() != info.value(ZQReImageEntity::kCoverFilePath).toString())
        return;
    const QString cover = LibraryCoverPath::checked((*record)->coverPath());
    const QImage image = cover.isEmpty() ? QImage() : QImage(cover);
    // A cover that has no usable path or fails to load leaves the present picture in place.
    if (image.isNull()) return;
    itemImage_ = image;
    update();
}

void JXGridViewItem::resizeEvent(QResizeEvent*) { layoutSubviews(); }

// A line edit scrolls rather than truncates, so a title too long for the field is cut at its tail with an
// ellipsis while it is shown; editing starts from the whole title.
QString JXGridViewItem::tailTruncatedTitle() const {
    const QMargins margins = itemTextField_->textMargins();
    const int frame = 2 * itemTextField_->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, itemTextField_);
    // With a field 200 wide, no text margins and a frame width of 1, the room is 200 - 2 - 4 =
    // 194. A very narrow field can go below zero, which the next line raises to 0.
    const int room = itemTextField_->width() - margins.left() - margins.right() - frame - 4;
    return QFontMetrics(itemTextField_->font()).elidedText(itemTitle_, Qt::ElideRight, std::max(room, 0));
}

// Each setter below leaves a control alone when it already has the value, so a lay-out that changes nothing
// schedules no paint.
void JXGridViewItem::layoutSubviews() {
    const JXGridViewItemLayout& look = *currentLayout_;
    // A look without picture and title draws neither and leaves the centre button where it is.
    if (look.showsContent()) {
        layoutCenterButton(look);
        layoutTitleField(look);
    }
    // The two are equal exactly when the field is in the wrong state. isHidden reports the field's
    // own flag, whereas isVisible would also be false whenever the item itself is off screen.
    if (itemTextField_->isHidden() == look.showsContent()) itemTextField_->setVisible(look.showsContent());
    if (smallImageView_)
        smallImageView_->setGeometry(GridItemGeometry::badgeRect(size(), rightCornerImageName_.isNull()
                                                                              ? GridItemGeometry::kBadgeSide
                                                                              : smallImageView_->width())
                                         .toRect());
    if (installView_) installView_->setGeometry(GridItemGeometry::installViewRect(size()).toRect());
}

void JXGridViewItem::layoutCenterButton(const JXGridViewItemLayout& look) {
    if (!needDownLoad_ || !hovered()) {
        centerButton_->hide();
        return;
    }
    const QPixmap image = ZQImageLibrary::imageNamed(hoverImageName_);
    // Compares the identity of the pixmap data, not the pixels, which is cheap enough for each
    // layout.
    if (image.cacheKey() != centerButton_->image().cacheKey()) centerButton_->setImage(image);
    const bool addIcon = hoverImageName_ == QStringLiteral("addIcons");
    const QPointF centre = GridItemGeometry::centerButtonCenter(size(), look.contentInset, addIcon);
    // move takes the top left corner, so half a side comes off the centre: a centre of (100, 60)
    // with a side of 40 would give (80, 40).
    centerButton_->move(
        (centre - QPointF(GridItemGeometry::kButtonSide, GridItemGeometry::kButtonSide) / 2).toPoint());
    centerButton_->show();
}

void JXGridViewItem::layoutTitleField(const JXGridViewItemLayout& look) {
    // The geometry comes first because tailTruncatedTitle measures the field's width.
    itemTextField_->setGeometry(GridItemGeometry::titleRect(size(), look.contentInset).toRect());
    if (editable_) return;  // the field holds what is being typed
    const QString shown = tailTruncatedTitle();
    if (itemTextField_->text() == shown) return;
    itemTextField_->setText(shown);
    // setText leaves the cursor at the end, which can scroll the start of the title out of sight.
    itemTextField_->setCursorPosition(0);
}

void JXGridViewItem::paintEvent(QPaintEvent*) {
    const JXGridViewItemLayout& look = *currentLayout_;
    if (!look.showsContent()) return;  // no picture, no title, no ring
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const double i = look.contentInset;
    // The picture goes down before the ring, so the ring stays visible where they meet.
    if (!itemImage_.isNull())
        painter.drawImage(GridItemGeometry::pictureRect(size(), i, itemImage_.size()), itemImage_);
    const QRectF ring = GridItemGeometry::imageArea(size(), i);
    // An item too small for its inset has no area left to outline.
    if (ring.isEmpty()) return;
    QPainterPath outline;
    // A radius of 0, the layout's default, gives square corners. The painter has no brush, so
    // drawPath strokes the outline without covering the picture.
    outline.addRoundedRect(ring, look.itemBorderRadius, look.itemBorderRadius);
    painter.setPen(QPen(look.selectionRingColor, look.selectionRingLineWidth));
    painter.drawPath(outline);
}
