/*
 * Edits a clip's blurred areas as rectangles over its still picture, together with one blur level.
 * Giving it an item saves the areas, the level and a copy, then clears the clip's rotation and
 * crop so that the rectangles are placed on the plain picture. From then on the list of rectangles
 * is the working state: adding, deleting or dragging one rewrites all the clip's areas from it.
 * The slider bypasses that list and writes the level directly. Each way of ending restores
 * rotation and crop, but only OK keeps the new areas and level.
 */
#include "app/editing/ZQGaussEditView.h"

#include "app/editing/ClipPictureArea.h"
#include "app/editing/ClipPictureGeometry.h"
#include "app/editing/ZQdraDEditView.h"
#include "frameworks/ZQCustomUI/ZQHoverButton.h"
#include "frameworks/ZQCustomUI/ZQSlider.h"

#include "Veltrane/Edit/TimeLine/ZQAVMainItem.h"

#include <QLabel>

using namespace EditPanelLook;
using namespace ClipPictureGeometry;

namespace {

constexpr int kButtonHeight = 32;
constexpr double kMaximumLevel = 100;

// The level as the value field shows it: truncated toward zero.
QString levelText(double level) { return QString::asprintf("%d", int(level)); }

}  // namespace

ZQGaussEditView::ZQGaussEditView(QWidget* parent) : ClipRegionEditView(parent) {
    loadUI();
    luangrageChange();
}

ZQGaussEditView::~ZQGaussEditView() = default;

void ZQGaussEditView::loadUI() {
    auto makeButton = [this](const char* name, const char* placeholder) {
        auto* button = new ZQHoverButton(this);
        button->setObjectName(QString::fromLatin1(name));
        // These titles last only until the constructor calls luangrageChange, which sets the real
        // ones.
        button->setTitle(QString::fromUtf8(placeholder));
        styleSecondaryButton(button);
        return button;
    };
    addItemBtn_ = makeButton("addItemBtn", "#增加#");
    deleteItemBtn_ = makeButton("deleteItemBtn", "#删除#");
    connect(addItemBtn_, &QAbstractButton::clicked, this, [this] { clickAdd(); });
    connect(deleteItemBtn_, &QAbstractButton::clicked, this, [this] { clickDelete(); });

    size_ = makeSliderRow(this, {"sizeLabel", "sizeValueSlider", "sizeValueSliderCell", "sizeValue"}, 0,
                          kMaximumLevel, true);
    // Shown only until setBaseItem writes the clip's own level here.
    size_.value->setText(QStringLiteral("10"));
    size_.slider->setAction([this](ZQSlider*) { sizeValueChanged(); });

    makeFoot([this] { clickCancel(); }, [this] { clickSure(); });
    updateButtons();
    resize(340, 640);
}

void ZQGaussEditView::layoutControls() {
    placeFoot(foot_, width(), height());
    const int footTop = height() - kFootHeight - 1;
    const int inner = std::max(0, width() - 2 * kMargin);
    const int sliderTop = std::max(0, footTop - 12 - kSliderRowHeight);
    placeSliderRow(size_, kMargin, sliderTop, inner);
    const int buttonTop = std::max(0, sliderTop - 12 - kButtonHeight);
    // The two buttons share the row with a gap of 12: an inner width of 300 gives 144 each, the
    // second starting 156 after the first. An odd remainder leaves one pixel unused at the right.
    const int buttonWidth = std::max(0, (inner - 12) / 2);
    addItemBtn_->setGeometry(kMargin, buttonTop, buttonWidth, kButtonHeight);
    deleteItemBtn_->setGeometry(kMargin + buttonWidth + 12, buttonTop, buttonWidth, kButtonHeight);
    cutBgView_->setGeometry(1, 1, std::max(0, width() - 2), std::max(0, buttonTop - 12 - 1));
}

void ZQGaussEditView::setBaseItem(const std::shared_ptr<ZQAVBaseItem>& item) {
    baseItem_ = item;
    cutBgView_->setItem(item);
    const auto clip = mainItem();
    if (clip) {
        size_.slider->setDoubleValue(clip->gaussLevel());
        size_.value->setText(levelText(clip->gaussLevel()));
        // What Cancel puts back is taken here, once: a later layout pass (a resize) must not make the
        // areas of the moment the ones Cancel restores.
        itemFramesCopy_ = clip->gaussAreas();
        gaussLevelCopy_ = clip->gaussLevel();
        // The copy must precede the two resets below, since cropToSave and restoreRotationAndCrop
        // read the original rotation and crop from it.
        baseItemCopy_ = clip->copy();
        holdSavedForm();
        clip->setRadians(clip->defaultRadians());
        clip->setCropFrame(QRectF());
    }
    loadImageView();
}

ZQdraDEditView* ZQGaussEditView::makeBox(const QRectF& frame, const QRectF& bound) {
    auto* box = new ZQdraDEditView;
    box->setFrame(frame);
    box->setDelegate(this);
    box->setMaxFrame(bound);
    // reloadGaussData reads updataFrame, not frame, so it must be set here for a rectangle that
    // has never been dragged to give its area.
    box->setUpdataFrame(inset(frame));
    // The counter only grows, so a new or pressed rectangle lies above those before it. The caller
    // still has to put the box into dragViews_.
    box->setZValue(++topZ_);
    cutBgView_->addBox(box);
    return box;
}

void ZQGaussEditView::removeAllBoxes() {
    qDeleteAll(dragViews_);
    // The pointers are dangling after qDeleteAll, so the list is cleared at once. The clip's areas
    // are not touched.
    dragViews_.clear();
}

void ZQGaussEditView::updateButtons() {
    addItemBtn_->setEnabled(cutBgView_->pictureFrame().has_value());
    deleteItemBtn_->setEnabled(!dragViews_.isEmpty());
}

void ZQGaussEditView::loadImageView() {
    const auto frame = cutBgView_->placePicture();
    const auto clip = mainItem();
    if (!frame) {
        // Without a picture the rectangles have nothing to lie on. The clip keeps its areas,
        // because reloadGaussData also stops when there is no frame.
        removeAllBoxes();
    } else if (clip && !clip->gaussAreas().isEmpty() && !isDrag_) {
        const QRectF bound = grown(*frame);
        // Old rectangles go first, or each layout pass would add a second set. This branch is
        // skipped after a slider move and when the clip has no areas; existing rectangles then
        // stay as they are.
        removeAllBoxes();
        for (const QRectF& area : clip->gaussAreas()) {
            ZQdraDEditView* box = makeBox(grown(pictureToRegion(area, *frame, cutBgView_->pictureSize())), bound);
            dragViews_.append(box);
        }
    }
    updateButtons();
    // The flag covers a single pass, so the next one rebuilds again.
    isDrag_ = false;
}

void ZQGaussEditView::reloadGaussData() {
    const auto frame = cutBgView_->pictureFrame();
    const auto clip = mainItem();
    if (!frame || !clip) return;
    const QSizeF picture = cutBgView_->pictureSize();
    clip->setScaleSize(scaleSize(picture, ClipPictureArea::naturalSize(clip)));
    QList<QRectF> regions;
    for (const ZQdraDEditView* box : dragViews_) regions.append(box->updataFrame());
    // The whole list is replaced, not one entry, so dragViews_ must be complete and in its final
    // order before this method is called.
    clip->setGaussAreas(areasOfRegions(regions, *frame, picture));
}

void ZQGaussEditView::clickAdd() {
    const auto frame = cutBgView_->pictureFrame();
    if (!frame) return;
    // The frames already in use are passed along so that the new rectangle's place can take them
    // into account.
    QList<QRectF> taken;
    for (const ZQdraDEditView* box : dragViews_) taken.append(box->frame());
    ZQdraDEditView* box = makeBox(newAreaFrame(QSizeF(cutBgView_->size()), taken), grown(*frame));
    // The front of the list is what Delete takes, so a rectangle just added is the first to go.
    dragViews_.prepend(box);
    updateButtons();
    reloadGaussData();
    markProjectChanged();
}

void ZQGaussEditView::clickDelete() {
    // takeFirst needs a non-empty list, and it removes the pointer before the box is deleted, so
    // the rewrite below never meets a dead box.
    if (!dragViews_.isEmpty()) delete dragViews_.takeFirst();
    updateButtons();
    reloadGaussData();
    markProjectChanged();
}

void ZQGaussEditView::sizeValueChanged() {
    // Makes the next loadImageView pass leave the rectangles alone, since a new level changes none
    // of them.
    isDrag_ = true;
    const double level = size_.slider->doubleValue();
    if (const auto clip = mainItem()) clip->setGaussLevel(level);
    // The clip gets the exact level and the field a whole number: 37.8 is stored as 37.8 and shown
    // as 37.
    size_.value->setText(levelText(level));
    markProjectChanged();
}

void ZQGaussEditView::dragEditViewDown(ZQBasicDragView* view) {
    auto* box = static_cast<ZQdraDEditView*>(view);
    // Moves the pressed rectangle to the front: pressing C in A, B, C gives C, A, B, and Delete
    // would now remove C. The clip sees the new order only at the next rewrite.
    if (dragViews_.removeOne(box)) dragViews_.prepend(box);
    box->setZValue(++topZ_);
    ClipPictureArea::pausePlayer();
}

void ZQGaussEditView::dragEditViewUpdataFrame(ZQBasicDragView*, const QRectF&) {
    reloadGaussData();
    markProjectChanged();
    ClipPictureArea::pausePlayer();
}

QRectF ZQGaussEditView::cropToSave() const {
    const auto copy = mainCopy();
    // The clip's own crop is empty while the panel is open, so the real one has to come from the
    // copy; without a copy the result is an empty rectangle.
    return copy ? copy->cropFrame() : QRectF();
}

void ZQGaussEditView::restoreRotationAndCrop() {
    const auto clip = mainItem();
    const auto copy = mainCopy();
    if (!clip || !copy) return;
    clip->setRadians(copy->radians());
    clip->setCropFrame(copy->cropFrame());
}

void ZQGaussEditView::restoreAreas() {
    if (const auto clip = mainItem()) {
        if (clip->gaussLevel() != gaussLevelCopy_) clip->setGaussLevel(gaussLevelCopy_);
        clip->setGaussAreas(itemFramesCopy_);
    }
}

void ZQGaussEditView::clickCancel() {
    // The saved areas go straight to the clip, and removing the rectangles afterwards writes
    // nothing. Calling reloadGaussData after the removal would replace the areas with those of an
    // empty list.
    restoreAreas();
    removeAllBoxes();
    updateButtons();
    restoreRotationAndCrop();
    endEdit();
}

void ZQGaussEditView::clickSure() {
    // The areas were written by the last add, delete or drag, so the rectangles can go without
    // another write.
    removeAllBoxes();
    updateButtons();
    restoreRotationAndCrop();
    endEdit();
}

void ZQGaussEditView::removeView() {
    // Closed by anything but OK: areas added or changed but not confirmed are dropped, as Cancel drops them.
    closeEdit([this] {
        restoreAreas();
        removeAllBoxes();
        restoreRotationAndCrop();
    });
}

void ZQGaussEditView::luangrageChange() {
    setFootTexts(foot_);
    deleteItemBtn_->setTitle(text("delete"));
    addItemBtn_->setTitle(text("add"));
    size_.caption->setText(text("percent"));
}
