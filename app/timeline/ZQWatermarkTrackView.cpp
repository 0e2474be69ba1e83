/*
 * Shows one timeline item as a flat box with an icon and a title, and writes the box's geometry
 * back into the item when an edge is trimmed. setTrackItem sorts the item into a Kind, which
 * decides where the icon sits and whether it is looked up again at each paint. Frame changes pass
 * through setFrame, which lays out the labels and the transition badge again; the trim methods
 * call it first, and commitTiming then reads the frame back as time. The badge exists only on
 * demand, and a main-track picture's non-zero transition type is what brings it back.
 */
#include "app/timeline/ZQWatermarkTrackView.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/TimeLine/ZQAVFilterItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVOverLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVPhotoItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVPhotoLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVRichTextItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVTextLayerItem.h"
#include "Veltrane/Play/ZQAVVideoPlayer.h"
#include "app/library/ZQPlistHelper.h"
#include "app/project/ZQNotificationNames.h"
#include "app/project/ZQTrackManager.h"
#include "app/timeline/BoxIconCache.h"
#include "app/timeline/TimelineGeometry.h"
#include "app/timeline/TimelineLook.h"
#include "app/timeline/TimelineViews.h"
#include "app/timeline/ZQBasicTrackViewDelegate.h"
#include "app/timeline/ZQDragView.h"
#include "app/timeline/ZQDrawFieldView.h"
#include "frameworks/ZQCommonUtils/ZQImageLibrary.h"

#include <QFileInfo>
#include <QLabel>
#include <QPainter>

namespace {

constexpr double kPictureTitleInset = 80.0;
constexpr double kTemplateTitleInset = 30.0;
// Spans 4 to 28 above the bottom edge; in a box 60 high it is painted from y = 32 to y = 56.
const QRectF kTemplateIconRect(2, 4, 21, 24);

// A text template's name on the timeline: its title, or when it has none its first non-empty text.
QString textTitle(const ZQAVRichTextItem& text) {
    const QString title = text.title().trimmed();
    if (!title.isEmpty()) return title;
    // Layers may be null or blank, so both are skipped. simplified() also folds line breaks into
    // spaces, which keeps a two-line text on the single title line.
    for (const auto& layer : text.textArray())
        if (layer && !layer->text().trimmed().isEmpty()) return layer->text().simplified();
    return {};
}

}  // namespace

ZQWatermarkTrackView::ZQWatermarkTrackView(QWidget* parent) : ZQBasicTrackView(parent) {
    titleLabel_ = new QLabel(this);
    titleLabel_->setObjectName(QStringLiteral("titleLabel"));
    QPalette palette = titleLabel_->palette();
    palette.setColor(QPalette::WindowText, TimelineLook::clipTitle());
    titleLabel_->setPalette(palette);
    QFont font = titleLabel_->font();
    font.setPixelSize(12);
    titleLabel_->setFont(font);
    titleLabel_->hide();
    dragTitleLabel_ = new ZQDrawFieldView(this);
    motionView_ = new QLabel(this);
    motionView_->setObjectName(QStringLiteral("motionView"));
    // The marker borrows the motion picker's "grow in" picture: no image of its own is drawn for it.
    motionView_->setPixmap(ZQImageLibrary::imageNamed(QStringLiteral("motionGrowIn")));
    motionView_->hide();
    // Presses pass through these decorations, so a click on the title or the marker still counts
    // as a click on the box.
    for (QWidget* decoration : std::initializer_list<QWidget*>{titleLabel_, motionView_})
        decoration->setAttribute(Qt::WA_TransparentForMouseEvents);
    dragView()->raise();  // over the decorations, under the badge
    // The notification's content is ignored: one end-edit message takes every listening box out of
    // editing.
    observe(AppNotification::KNotificationEndEdit,
            [this](const core::Notification&) { setIsEditing(false); });
}

// Kind and icon are reset before the type tests, so a view given a new item does not keep the old
// icon. A null item fails all the casts and ends as Kind::Other, which paints as a bare box.
void ZQWatermarkTrackView::setTrackItem(const std::shared_ptr<ZQAVBaseItem>& item) {
    ZQBasicTrackView::setTrackItem(item);
    kind_ = Kind::Other;
    iconImage_ = {};
    if (std::dynamic_pointer_cast<ZQAVPhotoLayerItem>(item) ||
        std::dynamic_pointer_cast<ZQAVPhotoItem>(item)) {
        kind_ = Kind::Picture;
        const QString path = item->assetUrl().toLocalFile();
        iconImage_ = BoxIconCache::shared().iconForPicture(path);
        dragTitleLabel_->setTitle(QFileInfo(path).fileName());
        titleLeft_ = kPictureTitleInset;
        titleLabel_->show();
        int64_t motion = 0;
        // The two picture classes are asked separately, each through its own animationType(). Type
        // 0 means no motion and hides the marker.
        if (auto photo = std::dynamic_pointer_cast<ZQAVPhotoItem>(item)) motion = photo->animationType();
        if (auto layer = std::dynamic_pointer_cast<ZQAVPhotoLayerItem>(item)) motion = layer->animationType();
        motionView_->setVisible(motion != 0);
    } else if (auto text = std::dynamic_pointer_cast<ZQAVRichTextItem>(item)) {
        kind_ = Kind::Template;
        iconImage_ = ZQImageLibrary::imageNamed(QStringLiteral("trackTextCard")).toImage();
        dragTitleLabel_->setTitle(textTitle(*text));
    } else if (auto overlay = std::dynamic_pointer_cast<ZQAVOverLayerItem>(item)) {
        kind_ = Kind::Template;
        iconImage_ = ZQImageLibrary::imageNamed(QStringLiteral("trackOverlayCard")).toImage();
        dragTitleLabel_->setTitle(overlay->sourceName());
    } else if (auto filter = std::dynamic_pointer_cast<ZQAVFilterItem>(item)) {
        kind_ = Kind::Template;
        iconImage_ = ZQImageLibrary::imageNamed(QStringLiteral("trackFiltersCard")).toImage();
        dragTitleLabel_->setTitle(filter->title());
    }
    if (kind_ == Kind::Template) {
        titleLeft_ = kTemplateTitleInset;
        titleLabel_->show();
    }
    // Must follow the branches above, since the layout reads the titleLeft_ they set.
    layoutTitle();
    update();
}

QRectF ZQWatermarkTrackView::iconRect() const {
    if (kind_ == Kind::Picture) return {0, 0, double(height()), double(height())};
    if (kind_ == Kind::Template) return kTemplateIconRect;
    return {};
}

// Widths are clamped at 0: a box 20 wide with an inset of 30 would otherwise ask for a width of
// -10. The marker is 18 wide and starts 22 before the right edge, leaving a gap of 4; in a box
// narrower than 22 it stays at x = 0.
void ZQWatermarkTrackView::layoutTitle() {
    const QRectF f = frame();
    dragTitleLabel_->setFrame(QRectF(titleLeft_, 4, std::max(0.0, f.width() - titleLeft_), 16));
    titleLabel_->setGeometry(int(titleLeft_), int(f.height()) - 20, std::max(0, int(f.width() - titleLeft_)),
                             16);
    motionView_->setGeometry(std::max(0, int(f.width()) - 22), 4, 18, 18);
}

void ZQWatermarkTrackView::paintEvent(QPaintEvent*) {
    // Asked again at every paint (one stat of the file when the icon is at hand): a picture saved over on
    // disk shows its new icon the next time its box is drawn.
    if (kind_ == Kind::Picture && trackItem())
        iconImage_ = BoxIconCache::shared().iconForPicture(trackItem()->assetUrl().toLocalFile());
    QPainter painter(this);
    painter.fillRect(rect(), TimelineLook::clipFill());
    if (iconImage_.isNull()) return;
    const QRectF icon = iconRect();
    // The icon rectangle is measured upward from the bottom edge.
    const QRectF area(icon.x(), height() - icon.bottom(), icon.width(), icon.height());
    // A picture keeps its own shape in its square; a template's card is drawn to fill its place.
    if (kind_ == Kind::Picture) {
        TimelineLook::drawPictureFitted(painter, iconImage_, area);
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(area, iconImage_);
}

// Only ZQAVPhotoItem counts here. A ZQAVPhotoLayerItem is also drawn as a picture, but it never
// passes this test and so gets no badge from setFrame.
bool ZQWatermarkTrackView::isMainPictureWithTransition() const {
    const auto photo = std::dynamic_pointer_cast<ZQAVPhotoItem>(trackItem());
    return photo && photo->transitionType() != 0;
}

// Calling this creates the badge, so code that only wants to know whether there is one must test
// transforView_ or hasTransforView(). As transforView_ is a QPointer, it turns null when the
// widget is destroyed and the next call builds a new one. show() is needed because a child added
// to an already visible parent starts hidden.
ZQTransforTrackView* ZQWatermarkTrackView::transforView() {
    if (!transforView_) {
        transforView_ = new ZQTransforTrackView(this);
        transforView_->setDelegate(this);
        transforView_->setFrame(
            TimelineGeometry::badgeInitialFrame(frame().width(), TimelineViews::timeScale()),
            frame().height());
        transforView_->show();
        transforView_->raise();
    }
    return transforView_;
}

// A type without an image name sends a null image, so the badge does not go on showing the
// previous transition's picture.
void ZQWatermarkTrackView::updateBadgeImage(int64_t transitionType) {
    const QString name = ZQPlistHelper::instance().getImageNameWithTransitionType(transitionType);
    transforView()->setImage(name.isEmpty() ? QImage() : ZQImageLibrary::imageNamed(name).toImage());
}

void ZQWatermarkTrackView::setCheckView(bool on) {
    endEditingOnDeselect(on);
    ZQBasicTrackView::setCheckView(on);
    dragView()->setCheckView(on);
    // A picture clip and its own badge are never selected together.
    if (isMainPictureWithTransition()) transforView()->setCheckView(false);
}

// The base goes first because layoutTitle reads frame(). The badge's new frame is worked out from
// its present one and the new clip width, so the badge has to exist before the calculation;
// transforView() sees to that.
void ZQWatermarkTrackView::setFrame(const QRectF& frame) {
    ZQBasicTrackView::setFrame(frame);
    layoutTitle();
    if (!isMainPictureWithTransition()) return;
    ZQTransforTrackView* badge = transforView();
    badge->setFrame(TimelineGeometry::badgeFrameForClipWidth(badge->frame(), frame.width()), frame.height());
    // The static cast relies on isMainPictureWithTransition() having just proved the item's type.
    updateBadgeImage(std::static_pointer_cast<ZQAVPhotoItem>(trackItem())->transitionType());
}

void ZQWatermarkTrackView::cancelCheck(const core::Notification& notification) {
    if (shouldDeselect(notification.object)) markSelected(false);
}

void ZQWatermarkTrackView::deleteCheck(const core::Notification& notification) {
    // Read before the base handles the notification, so the choice rests on the selection as it
    // was when the delete arrived. The pointer is tested again afterwards because the badge may be
    // gone by then. Using transforView_ directly avoids creating a badge just to ask about it.
    const bool badgeSelected = transforView_ && transforView_->checkView();
    ZQBasicTrackView::deleteCheck(notification);
    if (isMainPictureWithTransition() && badgeSelected && transforView_)
        transforTrackViewWithDeleteView(transforView_);
}

// Does nothing for an item that is not a ZQAVMainItem, so a picture-in-picture or a template
// ignores the transition. The type is stored before the badge is laid out and given its image.
void ZQWatermarkTrackView::addTransforType(int64_t transitionType) {
    auto photo = std::dynamic_pointer_cast<ZQAVMainItem>(trackItem());
    if (!photo) return;
    photo->updateTransitionType(transitionType);
    ZQTransforTrackView* badge = transforView();
    badge->setFrame(TimelineGeometry::badgeFrameForTransition(badge->frame(), frame().width(),
                                                              trackItem()->timeRange().duration.seconds()),
                    frame().height());
    updateBadgeImage(transitionType);
}

void ZQWatermarkTrackView::transforTrackViewWithDeleteView(ZQTransforTrackView* view) {
    if (auto main = std::dynamic_pointer_cast<ZQAVMainItem>(trackItem())) {
        // Setting the type to 0 is what keeps the badge away: with a non-zero type the next
        // setFrame would build it again.
        main->updateTransitionType(0);
        ZQTrackManager::trackManager().setProjectChange(true);
    }
    TimelineViews::release(view);
    // Cleared here so that hasTransforView() answers false from now on, whenever the widget itself
    // is destroyed.
    if (view == transforView_) transforView_ = nullptr;
}

// Writes the same 0 that setTrackItem reads as no motion, so the marker also stays hidden when the
// item is set again.
void ZQWatermarkTrackView::removeMotion() {
    if (auto photo = std::dynamic_pointer_cast<ZQAVPhotoItem>(trackItem())) {
        photo->setAnimationType(0);
        motionView_->hide();
    } else if (auto layer = std::dynamic_pointer_cast<ZQAVPhotoLayerItem>(trackItem())) {
        layer->setAnimationType(0);
        motionView_->hide();
    }
    ZQTrackManager::trackManager().setProjectChange(true);
}

// ---- Mouse

void ZQWatermarkTrackView::dragViewMouseUpDrag(ZQDragView* view, QPointF point, bool) {
    seekToRelease(view, point);
}

// ---- Edge trims

void ZQWatermarkTrackView::commitTiming(bool withStart) {
    auto item = trackItem();
    if (!item) return;
    const double scale = TimelineViews::timeScale();
    if (withStart) item->updateStartTime(TimelineGeometry::timeForPoints(frame().x(), scale));
    // The range begins at 0 whichever edge was moved: a left trim changes the start on the
    // timeline and the length, not a position inside the source.
    item->updateTimeRange(media::TimeRange::make(media::Time::make(0, 600),
                                                 TimelineGeometry::timeForPoints(frame().width(), scale)));
}

// A step of a left-edge drag: only the frame moves, and the item keeps its old start and duration
// until setMovedLeftEnd.
void ZQWatermarkTrackView::setMovedLeftFrame(const QRectF& frame) {
    setFrame(frame);
    tellRow();
}

void ZQWatermarkTrackView::setMovedLeftEnd(const QRectF& frame) {
    setMovedLeftFrame(frame);
    commitTiming(true);
    // The row was already told by setMovedLeftFrame, but before the item had its new timing; this
    // second call lets it work from the committed values.
    tellRow();
}

// Unlike a left-edge step, each right-edge step commits the duration at once. The start is left
// alone, as the left edge is not the one being dragged.
void ZQWatermarkTrackView::setMovedFrame(const QRectF& frame) {
    setFrame(frame);
    commitTiming(false);
    tellRow();
}

void ZQWatermarkTrackView::setMovedRigthEnd(const QRectF& frame) {
    setMovedFrame(frame);
    // Commits the start too, so the item ends up matching the whole frame, x as well as width.
    commitTiming(true);
    tellRow();
}
