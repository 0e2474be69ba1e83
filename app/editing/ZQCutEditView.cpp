/*
 * Lets the user crop a clip by dragging one rectangle over its still picture, writing each change
 * into the clip at once. Giving it an item records the original crop and a copy, resets the clip's
 * rotation, and then places the picture and the rectangle. Drags convert the rectangle back to
 * picture units with the same frame and size that placed it. Because the clip is already up to
 * date, OK only has to give the rotation back, while Cancel restores the recorded values.
 */
#include "app/editing/ZQCutEditView.h"

#include "app/editing/ClipPictureArea.h"
#include "app/editing/ClipPictureGeometry.h"
#include "app/editing/ZQdraDEditView.h"
#include "frameworks/ZQCommonUtils/ZQImageLibrary.h"
#include "frameworks/ZQCustomUI/ZQCheckHoverButton.h"
#include "frameworks/ZQCustomUI/ZQHoverButton.h"

#include "Veltrane/Edit/TimeLine/ZQAVMainItem.h"

using namespace EditPanelLook;
using namespace ClipPictureGeometry;

namespace {

constexpr int kCheckHeight = 24;

}  // namespace

ZQCutEditView::ZQCutEditView(QWidget* parent) : ClipRegionEditView(parent) {
    // The controls must exist before luangrageChange, which sets the texts of the foot built by
    // loadUI.
    loadUI();
    luangrageChange();
}

ZQCutEditView::~ZQCutEditView() = default;

void ZQCutEditView::loadUI() {
    dragView_ = new ZQdraDEditView;
    dragView_->setFrame(QRectF(0, 0, 100, 100));
    dragView_->setDelegate(this);
    dragView_->hide();  // until the picture is placed
    cutBgView_->addBox(dragView_);

    checkRatioBtn_ = new ZQCheckHoverButton(this);
    checkRatioBtn_->setObjectName(QStringLiteral("checkRatioBtn"));
    checkRatioBtn_->setTitle(text("keep_aspect_ratio"));
    const QPixmap box = ZQImageLibrary::imageNamed(QStringLiteral("boxCheck"));
    const QPixmap ticked = ZQImageLibrary::imageNamed(QStringLiteral("boxCheckHover"));
    checkRatioBtn_->setImage(box);
    checkRatioBtn_->setHoverImage(ticked);
    checkRatioBtn_->setDownImage(ticked);
    checkRatioBtn_->setCheckOnImage(ticked);
    checkRatioBtn_->setTitleColor(grey(170));
    checkRatioBtn_->setTitleHoverColor(blueColor());
    checkRatioBtn_->setTitleDownColor(blueColor());
    checkRatioBtn_->setHasBorder(false);
    checkRatioBtn_->setState(0);
    connect(checkRatioBtn_, &QAbstractButton::clicked, this, [this] { actionForRatio(); });

    makeFoot([this] { actionForCancel(); }, [this] { actionForSure(); });
    resize(340, 640);
}

void ZQCutEditView::layoutControls() {
    placeFoot(foot_, width(), height());
    const int footTop = height() - kFootHeight - 1;
    // Positions are worked out upward from the foot: the check box ends 16 pixels above it, and
    // the picture area ends 12 above the check box. The picture area starts at 1 and loses 2 in
    // width, leaving the frame line visible. The clamps keep sizes from going negative in a small
    // panel.
    const int checkTop = std::max(0, footTop - 16 - kCheckHeight);
    cutBgView_->setGeometry(1, 1, std::max(0, width() - 2), std::max(0, checkTop - 12 - 1));
    checkRatioBtn_->setGeometry(kMargin, checkTop, std::max(0, width() - 2 * kMargin), kCheckHeight);
}

void ZQCutEditView::setBaseItem(const std::shared_ptr<ZQAVBaseItem>& item) {
    baseItem_ = item;
    const auto clip = mainItem();
    if (clip) {
        checkRatioBtn_->setState(clip->keepAspectRatio() ? 1 : 0);
        dragView_->setKeepAspectRatio(clip->keepAspectRatio());
    }
    cutBgView_->setItem(item);
    if (clip) {
        originalCropFrame_ = clip->cropFrame();
        // The copy has to be taken before setRadians below, because it is where the restore
        // methods find the original rotation.
        baseItemCopy_ = clip->copy();
        holdSavedForm();
        clip->setRadians(clip->defaultRadians());
    }
    loadImageView();
}

void ZQCutEditView::loadImageView() {
    const auto frame = cutBgView_->placePicture();
    dragView_->setVisible(frame.has_value());
    if (!frame) return;
    // The whole picture is both the starting rectangle and the limit for dragging. A zero crop
    // means none is set, so the rectangle then stays at full size.
    const QRectF bound = grown(*frame);
    dragView_->setFrame(bound);
    dragView_->setMaxFrame(bound);
    const auto clip = mainItem();
    const QRectF crop = clip ? clip->cropFrame() : QRectF();
    if (!isZeroRect(crop)) dragView_->setFrame(grown(pictureToRegion(crop, *frame, cutBgView_->pictureSize())));
}

void ZQCutEditView::dragEditViewDown(ZQBasicDragView*) { ClipPictureArea::pausePlayer(); }

void ZQCutEditView::dragEditViewUpdataFrame(ZQBasicDragView*, const QRectF& region) {
    const auto frame = cutBgView_->pictureFrame();
    const auto clip = mainItem();
    if (!frame || !clip) return;
    const QSizeF picture = cutBgView_->pictureSize();
    // The crop is stored in picture units, so it does not depend on the panel's size; scaleSize is
    // written with it, computed from the still picture's size and the clip's natural size.
    clip->setCropFrame(regionToPicture(region, *frame, picture));
    clip->setScaleSize(scaleSize(picture, ClipPictureArea::naturalSize(clip)));
    markProjectChanged();
    ClipPictureArea::pausePlayer();
}

void ZQCutEditView::actionForRatio() {
    // State 0 is unticked, so a click there gives keep = true and state 1; the next click reverses
    // it. Button, clip and rectangle must all get the same value, or dragging would not match the
    // tick.
    const bool keep = checkRatioBtn_->state() == 0;
    checkRatioBtn_->setState(keep ? 1 : 0);
    if (const auto clip = mainItem()) clip->setKeepAspectRatio(keep);
    dragView_->setKeepAspectRatio(keep);
    markProjectChanged();
}

void ZQCutEditView::restoreRotation() {
    const auto clip = mainItem();
    const auto copy = mainCopy();
    if (clip && copy) clip->setRadians(copy->radians());
}

void ZQCutEditView::restoreConfirmed() {
    const auto clip = mainItem();
    // The crop comes from originalCropFrame_, the rotation and the aspect flag from the copy.
    if (clip) clip->setCropFrame(originalCropFrame_);
    if (const auto copy = mainCopy(); clip && copy) {
        clip->setRadians(copy->radians());
        clip->setKeepAspectRatio(copy->keepAspectRatio());
    }
}

void ZQCutEditView::actionForCancel() {
    restoreConfirmed();
    endEdit();
}

void ZQCutEditView::actionForSure() {
    // The crop is left alone here: the last drag has already written it.
    restoreRotation();
    endEdit();
}

// Closed by anything but OK (another panel, another clip or project, the window): a crop dragged but not
// confirmed is dropped, as Cancel drops it.
void ZQCutEditView::removeView() {
    closeEdit([this] { restoreConfirmed(); });
}

void ZQCutEditView::luangrageChange() { setFootTexts(foot_); }
