/*
 * Draws a selectable picture badge and turns mouse presses into a selection or a delete request.
 * The picture and the selection border are child widgets made on first use; setFrame keeps those
 * that exist at the badge's size. A left press posts the deselect notification and then selects
 * the badge, while a right press opens the menu, whose command goes to the delegate. The badge
 * does not delete itself.
 */
#include "app/timeline/ZQTransforTrackView.h"

#include "app/controls/ZQDrawImageView.h"
#include "app/project/AppSettings.h"
#include "app/project/ZQNotificationNames.h"
#include "app/timeline/TimelineViews.h"
#include "frameworks/ZQCommonUtils/ZQColorView.h"
#include "frameworks/ZQCustomUI/ZQMenu.h"
#include "platform/core/NotificationCenter.h"

#include <QMouseEvent>
#include <QPainter>

ZQTransforTrackView::ZQTransforTrackView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("transforView"));
}

ZQDrawImageView* ZQTransforTrackView::imageView() {
    if (!imageView_) {
        imageView_ = new ZQDrawImageView(this);
        imageView_->setGeometry(rect());
        // The picture covers the whole badge, so it must let presses through to mousePressEvent.
        imageView_->setAttribute(Qt::WA_TransparentForMouseEvents);
        imageView_->show();
    }
    return imageView_;
}

void ZQTransforTrackView::setImage(const QImage& image) {
    image_ = image;
    imageView()->setImage(image);
}

void ZQTransforTrackView::setCheckView(bool on) {
    checkView_ = on;
    if (!checBoardkView_) {
        // Only its border shows: the picture stays visible under it.
        checBoardkView_ = new ZQColorView(this);
        checBoardkView_->setBorderColor(TimelineLook::outlineSelected());
        checBoardkView_->setBorderLineWith(2.0);
        checBoardkView_->setGeometry(rect());
        checBoardkView_->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    checBoardkView_->setVisible(on);
    checBoardkView_->raise();
    update();
}

void ZQTransforTrackView::setFrame(const QRectF& frame, double clipHeight) {
    frame_ = frame;
    // Flips y from upward to downward: in a clip 60 high, a frame at y 5 with height 20 has its
    // bottom() at 25, so the widget goes to y 35.
    TimelineViews::applyFrame(this, QRectF(frame.x(), clipHeight - frame.bottom(), frame.width(), frame.height()));
    if (imageView_) imageView_->setGeometry(rect());
    if (checBoardkView_) checBoardkView_->setGeometry(rect());
}

QList<TimelineMenuEntry> ZQTransforTrackView::menuEntries() {
    return {{AppSettings::title(AppSettings::GetAppLang(QStringLiteral("delete")), QStringLiteral("Del")),
             kDeleteTag, true, false}};
}

void ZQTransforTrackView::selectDeleteFile() {
    if (delegate_) delegate_->transforTrackViewWithDeleteView(this);
}

void ZQTransforTrackView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    TimelineLook::drawSelectionOutline(painter, rect(), checkView_);
}

void ZQTransforTrackView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        popMenu(event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    // Posted before selecting, so that a deselection made by an observer during the post cannot
    // undo the selection below.
    core::NotificationCenter::defaultCenter().post(AppNotification::NtificationCancelItemSelected,
                                                   TimelineViews::viewObject(this));
    setCheckView(true);
}

// Left empty on purpose of effect: QWidget's own handler would ignore the event and pass the
// release on to the parent.
void ZQTransforTrackView::mouseReleaseEvent(QMouseEvent*) {}

void ZQTransforTrackView::popMenu(QPoint screenPoint) {
    // The command may run after the badge is gone; the guarded pointer is then null and nothing
    // happens.
    QPointer<ZQTransforTrackView> self(this);
    menu_ = TimelineMenu::make(menuEntries(), [self](int tag) {
        if (self && tag == kDeleteTag) self->selectDeleteFile();
    });
    menu_->popMenuToMouseLocation(screenPoint);
}
