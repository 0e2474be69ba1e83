/*
 * Keeps the picture state of a main-track clip and shares it between the editing side and the
 * compositor under fieldsMutex_. Setters that change the picture store first and then call
 * refreshPlayView, which reaches the builder. Operations that touch several fields change them in
 * one locked block and ask for the redraw after the lock is released. adjustOriginal and
 * filterOriginal move the current values into backup_ and show the unedited picture; recoverAdjust
 * and recoverFilter bring them back, so each pair has to be called in that order. GPU handles that
 * the clip gives up go to the releaser instead of being destroyed here.
 */
#include "Veltrane/Edit/TimeLine/ZQAVMainItem.h"

#include "Veltrane/Edit/TimeLine/PictureCropRefit.h"
#include "Veltrane/Edit/TimeLine/ZQAVBuilderNotices.h"
#include "Veltrane/Edit/ZQAssetThumb.h"
#include "Veltrane/Utils/ZQAVCommonUtil.h"

ZQAVMainItem::~ZQAVMainItem() {
    // A compositor may still draw with these; the releaser destroys them once no frame uses them.
    ZQAVGLHandleReleaser::giveUpTransition(glTransition_);
    ZQAVGLHandleReleaser::giveUpFilter(glFilter_);
}

// The copy constructor copies the raw handles as they are. A copy that kept them would hand the
// same handles to the releaser from its own destructor, a second time after the original's.
void ZQAVMainItem::detachFrozenCopy() {
    std::lock_guard lock(fieldsMutex_);
    glTransition_ = nullptr;
    glFilter_ = nullptr;
    nextItem_.reset();
}

// The values go into the copy's fields under the copy's own lock, so the clip on screen keeps its
// rotation and crop. Going round setRadians and setCropFrame is what avoids the redraw.
std::shared_ptr<ZQAVMainItem> ZQAVMainItem::frozenCopyPlaced(double radians, const QRectF& crop) const {
    auto placed = std::dynamic_pointer_cast<ZQAVMainItem>(frozenCopy());
    if (!placed) return nullptr;
    placed->store(placed->radians_, radians);
    placed->store(placed->cropFrame_, crop);
    return placed;
}

void ZQAVMainItem::initWithAssetURLTimeRange(const QUrl& url, const media::TimeRange& timeRange,
                                             const media::Time& atTime) {
    ZQAVBaseItem::initWithAssetURLTimeRange(url, timeRange, atTime);
    // Read after the base initialisation, since it depends on asset(), and before the lock, so
    // that nobody waits for the fields while the asset is examined.
    const double rotation = ZQAVCommonUtil::fixVideoRotationFromVideoAsset(asset());
    std::lock_guard lock(fieldsMutex_);
    radians_ = rotation;
    // Both angles start equal; setRadians later changes radians_ alone, so defaultRadians_ still
    // tells how the source itself is turned.
    defaultRadians_ = rotation;
    glTransition_ = nullptr;
}

// Call this with fieldsMutex_ free: a redraw reads the clip through getters that take the same
// lock. A clip without a builder skips the request.
void ZQAVMainItem::refreshPlayView() {
    if (auto* notices = builder()) notices->refreshUI();
}

// The field must belong to this item, because store guards it with this item's lock. Storing comes
// first so that a frame drawn for the request finds the new value. The old value is not compared,
// so setting an equal value asks for a redraw too.
void ZQAVMainItem::storeAndRedraw(double& field, double value) {
    store(field, value);
    refreshPlayView();
}

double ZQAVMainItem::radians() const {
    return load(radians_);
}
void ZQAVMainItem::setRadians(double v) {
    storeAndRedraw(radians_, v);
}
bool ZQAVMainItem::flipHorizontal() const {
    return load(flipHorizontal_);
}
// The helper above takes a double, so the setters for flips, the crop and the blurred areas repeat
// its two steps by hand.
void ZQAVMainItem::setFlipHorizontal(bool v) {
    store(flipHorizontal_, v);
    refreshPlayView();
}
bool ZQAVMainItem::flipVertical() const {
    return load(flipVertical_);
}
void ZQAVMainItem::setFlipVertical(bool v) {
    store(flipVertical_, v);
    refreshPlayView();
}
double ZQAVMainItem::saturation() const {
    return load(saturation_);
}
void ZQAVMainItem::setSaturation(double v) {
    storeAndRedraw(saturation_, v);
}
double ZQAVMainItem::brightness() const {
    return load(brightness_);
}
void ZQAVMainItem::setBrightness(double v) {
    storeAndRedraw(brightness_, v);
}
double ZQAVMainItem::contrast() const {
    return load(contrast_);
}
void ZQAVMainItem::setContrast(double v) {
    storeAndRedraw(contrast_, v);
}
double ZQAVMainItem::hue() const {
    return load(hue_);
}
void ZQAVMainItem::setHue(double v) {
    storeAndRedraw(hue_, v);
}
double ZQAVMainItem::exposure() const {
    return load(exposure_);
}
void ZQAVMainItem::setExposure(double v) {
    storeAndRedraw(exposure_, v);
}
double ZQAVMainItem::gamma() const {
    return load(gamma_);
}
void ZQAVMainItem::setGamma(double v) {
    storeAndRedraw(gamma_, v);
}
double ZQAVMainItem::highlight() const {
    return load(highlight_);
}
void ZQAVMainItem::setHighlight(double v) {
    storeAndRedraw(highlight_, v);
}
double ZQAVMainItem::shadow() const {
    return load(shadow_);
}
void ZQAVMainItem::setShadow(double v) {
    storeAndRedraw(shadow_, v);
}
double ZQAVMainItem::vibrance() const {
    return load(vibrance_);
}
void ZQAVMainItem::setVibrance(double v) {
    storeAndRedraw(vibrance_, v);
}
double ZQAVMainItem::tint() const {
    return load(tint_);
}
void ZQAVMainItem::setTint(double v) {
    storeAndRedraw(tint_, v);
}
double ZQAVMainItem::sharpness() const {
    return load(sharpness_);
}
void ZQAVMainItem::setSharpness(double v) {
    storeAndRedraw(sharpness_, v);
}
double ZQAVMainItem::vignette() const {
    return load(vignette_);
}
void ZQAVMainItem::setVignette(double v) {
    storeAndRedraw(vignette_, v);
}
double ZQAVMainItem::discBlur() const {
    return load(discBlur_);
}
void ZQAVMainItem::setDiscBlur(double v) {
    storeAndRedraw(discBlur_, v);
}
double ZQAVMainItem::noise() const {
    return load(noise_);
}
void ZQAVMainItem::setNoise(double v) {
    storeAndRedraw(noise_, v);
}
QRectF ZQAVMainItem::cropFrame() const {
    return load(cropFrame_);
}
void ZQAVMainItem::setCropFrame(const QRectF& frame) {
    store(cropFrame_, frame);
    refreshPlayView();
}
QList<QRectF> ZQAVMainItem::gaussAreas() const {
    return load(gaussAreas_);
}
void ZQAVMainItem::setGaussAreas(const QList<QRectF>& areas) {
    store(gaussAreas_, areas);
    refreshPlayView();
}
double ZQAVMainItem::gaussLevel() const {
    return load(gaussLevel_);
}
void ZQAVMainItem::setGaussLevel(double v) {
    storeAndRedraw(gaussLevel_, v);
}

int64_t ZQAVMainItem::filterType() const {
    return load(filterType_);
}
// Stores the code without a redraw and leaves the filter name alone; updateFilterType is the call
// that clears the name and shows the result.
void ZQAVMainItem::setFilterType(int64_t v) {
    store(filterType_, v);
}
double ZQAVMainItem::defaultRadians() const {
    return load(defaultRadians_);
}
void ZQAVMainItem::setDefaultRadians(double v) {
    store(defaultRadians_, v);
}
bool ZQAVMainItem::sourceMirrored() const {
    return ZQAVCommonUtil::isVideoMirroredFromVideoAsset(asset());
}
QSizeF ZQAVMainItem::defaultSize() const {
    return load(defaultSize_);
}
void ZQAVMainItem::setDefaultSize(const QSizeF& v) {
    store(defaultSize_, v);
}
void ZQAVMainItem::remeasurePicture(const QSizeF& size) {
    std::lock_guard lock(fieldsMutex_);
    // A repeated call with the same size ends here, so crop and areas are not converted twice.
    if (defaultSize_ == size) return;
    // Crop and areas are both converted from the old defaultSize_, which is why that field is
    // assigned last. The lock covers the whole conversion.
    cropFrame_ = PictureCropRefit::refitted(cropFrame_, defaultSize_, size);
    // Blurred areas are measured the same way: they follow a picture of the same shape, and mark nothing
    // known on another.
    QList<QRectF> areas;
    for (const QRectF& area : std::as_const(gaussAreas_)) {
        const QRectF refitted = PictureCropRefit::refitted(area, defaultSize_, size);
        // An area that comes out empty is dropped from the list, whereas an empty crop is stored,
        // since that means no crop.
        if (!refitted.isEmpty()) areas.append(refitted);
    }
    gaussAreas_ = areas;
    defaultSize_ = size;
}
bool ZQAVMainItem::allUserAdjust() const {
    return load(allUserAdjust_);
}
void ZQAVMainItem::setAllUserAdjust(bool v) {
    store(allUserAdjust_, v);
}
bool ZQAVMainItem::containTransition() const {
    return load(containTransition_);
}
void ZQAVMainItem::setContainTransition(bool v) {
    store(containTransition_, v);
}

// A getter that may write: the field is mutable, and the check and the write share one lock. After
// setTransitionDuration(0) the first read returns 1 and leaves 1 in the field; 0.25 comes back
// unchanged.
double ZQAVMainItem::transitionDuration() const {
    std::lock_guard lock(fieldsMutex_);
    if (transitionDuration_ == 0.0) transitionDuration_ = 1.0;
    return transitionDuration_;
}
void ZQAVMainItem::setTransitionDuration(double v) {
    store(transitionDuration_, v);
}
bool ZQAVMainItem::keepAspectRatio() const {
    return load(keepAspectRatio_);
}
void ZQAVMainItem::setKeepAspectRatio(bool v) {
    store(keepAspectRatio_, v);
}
int64_t ZQAVMainItem::transitionType() const {
    return load(transitionType_);
}
void ZQAVMainItem::setTransitionType(int64_t v) {
    store(transitionType_, v);
}
ZQOpenglHandle ZQAVMainItem::glTransition() const {
    return load(glTransition_);
}
// Overwrites the held handle without passing it to the releaser, so ownership of the former handle
// stays with the caller.
void ZQAVMainItem::setGlTransition(ZQOpenglHandle h) {
    store(glTransition_, h);
}
ZQOpenglHandle ZQAVMainItem::glFilter() const {
    return load(glFilter_);
}
void ZQAVMainItem::setGlFilter(ZQOpenglHandle h) {
    store(glFilter_, h);
}
QString ZQAVMainItem::localIdentifier() const {
    return load(localIdentifier_);
}
void ZQAVMainItem::setLocalIdentifier(const QString& v) {
    store(localIdentifier_, v);
}
QString ZQAVMainItem::filterName() const {
    return load(filterName_);
}
void ZQAVMainItem::setFilterName(const QString& v) {
    store(filterName_, v);
}
int64_t ZQAVMainItem::createdFilterTyp() const {
    return load(createdFilterTyp_);
}
void ZQAVMainItem::setCreatedFilterTyp(int64_t v) {
    store(createdFilterTyp_, v);
}
QString ZQAVMainItem::transationName() const {
    return load(transationName_);
}
void ZQAVMainItem::setTransationName(const QString& v) {
    store(transationName_, v);
}
bool ZQAVMainItem::useAllTransition() const {
    return load(useAllTransition_);
}
void ZQAVMainItem::setUseAllTransition(bool v) {
    store(useAllTransition_, v);
}
bool ZQAVMainItem::useAllFilter() const {
    return load(useAllFilter_);
}
void ZQAVMainItem::setUseAllFilter(bool v) {
    store(useAllFilter_, v);
}
QSizeF ZQAVMainItem::scaleSize() const {
    return load(scaleSize_);
}
void ZQAVMainItem::setScaleSize(const QSizeF& v) {
    store(scaleSize_, v);
}

// The link is weak, so a clip does not keep its follower alive. The result is null once the
// follower is gone; otherwise the returned pointer holds it for as long as the caller does.
std::shared_ptr<ZQAVBaseItem> ZQAVMainItem::nextItem() const {
    std::lock_guard lock(fieldsMutex_);
    return nextItem_.lock();
}
void ZQAVMainItem::setNextItem(const std::shared_ptr<ZQAVBaseItem>& item) {
    std::lock_guard lock(fieldsMutex_);
    nextItem_ = item;
}

// Looks in the cache under the lock, decodes without it, then takes the lock again to store. A
// failed decode is not remembered, so the next call tries again.
QImage ZQAVMainItem::firstThumbImage() const {
    {
        std::lock_guard lock(fieldsMutex_);
        if (!firstThumbImage_.isNull()) return firstThumbImage_;
    }
    const auto source = asset();
    if (!source) return {};
    // Made outside the lock: decoding a frame takes a while and the compositor must not wait on it.
    auto thumb = ZQAssetThumb::create(source);
    // Time zero is tried first; if it yields no picture, a second try is made at 600 units of the
    // default timescale.
    QImage image = thumb->getGeneratorThumbAtTime(media::Time::zero());
    if (image.isNull())
        image = thumb->getGeneratorThumbAtTime(media::Time::make(600, media::kDefaultTimescale));
    if (!image.isNull()) {
        std::lock_guard lock(fieldsMutex_);
        // Two threads may decode at once, or setFirstThumbImage may run meanwhile. The image that
        // is already stored wins, and it is the one returned.
        if (firstThumbImage_.isNull()) firstThumbImage_ = image;
        return firstThumbImage_;
    }
    return image;
}
void ZQAVMainItem::setFirstThumbImage(const QImage& image) {
    store(firstThumbImage_, image);
}

ZQAVMainItem::AdjustBackup ZQAVMainItem::backup() const {
    return load(backup_);
}
void ZQAVMainItem::setBackup(const AdjustBackup& b) {
    store(backup_, b);
}

void ZQAVMainItem::updateTransitionType(int64_t type) {
    // The type is stored before the builder hears of it, so a builder that reads the clip back
    // finds the new type.
    setTransitionType(type);
    if (auto* notices = builder())
        notices->addTransitionOnItem(std::static_pointer_cast<ZQAVMainItem>(self()), type);
    ZQOpenglHandle givenUp = nullptr;
    {
        std::lock_guard lock(fieldsMutex_);
        // The handle leaves the field under the lock before the releaser receives it, so no later
        // glTransition() call can return a handle that was given up. The releaser itself is called
        // with the lock free.
        std::swap(givenUp, glTransition_);
    }
    ZQAVGLHandleReleaser::giveUpTransition(givenUp);
}

// Code and name change in one locked step, so the new code is never stored beside the old name.
void ZQAVMainItem::updateFilterType(int64_t type) {
    {
        std::lock_guard lock(fieldsMutex_);
        filterType_ = type;
        filterName_.clear();
    }
    refreshPlayView();
    refreshPlayView();
}

void ZQAVMainItem::updateFileName(const QString& name) {
    updateFileNameWithFilterType(name, 0);
}

// The counterpart that sets a name: both values are replaced together, and a name given through
// updateFileName comes with code 0, which drops an earlier code.
void ZQAVMainItem::updateFileNameWithFilterType(const QString& name, int64_t type) {
    {
        std::lock_guard lock(fieldsMutex_);
        filterName_ = name;
        filterType_ = type;
    }
    refreshPlayView();
    refreshPlayView();
}

// Unlike updateFilterType, this keeps the filter name and asks for no redraw.
void ZQAVMainItem::openGLLoadFilterType(int64_t type) {
    setFilterType(type);
}

// Saves the listed adjustments and sets them to neutral: a brightness of 0.3 goes to backup_ and
// the field becomes 0. A second call before recoverAdjust would save the neutral values over the
// user's.
void ZQAVMainItem::adjustOriginal() {
    {
        std::lock_guard lock(fieldsMutex_);
        backup_.brightness = brightness_;
        backup_.contrast = contrast_;
        backup_.exposure = exposure_;
        backup_.saturation = saturation_;
        backup_.gamma = gamma_;
        backup_.hue = hue_;
        backup_.shadow = shadow_;
        backup_.highlight = highlight_;
        backup_.vignette = vignette_;
        backup_.vibrance = vibrance_;
        backup_.tint = tint_;
        backup_.discBlur = discBlur_;
        backup_.noise = noise_;
        // Saturation and contrast are neutral at 1, the others at 0, the same values a new clip
        // starts with.
        saturation_ = contrast_ = 1.0;
        brightness_ = exposure_ = gamma_ = hue_ = shadow_ = highlight_ = vignette_ = vibrance_ = tint_ =
            discBlur_ = noise_ = 0.0;
    }
    refreshPlayView();
    refreshPlayView();
}

// Needs a backup made by adjustOriginal or setBackup: an untouched backup_ holds 0 for saturation
// and contrast too, not their neutral 1. The backup is kept, so calling this again gives the same
// values.
void ZQAVMainItem::recoverAdjust() {
    {
        std::lock_guard lock(fieldsMutex_);
        brightness_ = backup_.brightness;
        contrast_ = backup_.contrast;
        exposure_ = backup_.exposure;
        saturation_ = backup_.saturation;
        gamma_ = backup_.gamma;
        hue_ = backup_.hue;
        shadow_ = backup_.shadow;
        highlight_ = backup_.highlight;
        vignette_ = backup_.vignette;
        vibrance_ = backup_.vibrance;
        tint_ = backup_.tint;
        discBlur_ = backup_.discBlur;
        noise_ = backup_.noise;
    }
    refreshPlayView();
    refreshPlayView();
}

// Uses the filter fields of backup_ alone, so it can be active together with adjustOriginal
// without either disturbing the other's saved values. As there, a second call in a row saves the
// cleared filter.
void ZQAVMainItem::filterOriginal() {
    {
        std::lock_guard lock(fieldsMutex_);
        backup_.filterName = filterName_;
        backup_.filterType = filterType_;
        filterName_.clear();
        filterType_ = 0;
    }
    refreshPlayView();
    refreshPlayView();
}

// With no earlier backup this leaves an empty name and code 0, the state of a clip without its own
// filter.
void ZQAVMainItem::recoverFilter() {
    {
        std::lock_guard lock(fieldsMutex_);
        filterName_ = backup_.filterName;
        filterType_ = backup_.filterType;
    }
    refreshPlayView();
    refreshPlayView();
}

// Each value is read under this clip's lock and then stored under the copy's, so the two locks are
// not held together here. The transfer is therefore not a single step: a frame drawn meanwhile may
// show some of the values.
void ZQAVMainItem::carryAdjustmentsTo(ZQAVMainItem& copy) const {
    copy.setBrightness(brightness());
    copy.setContrast(contrast());
    copy.setSaturation(saturation());
    copy.setExposure(exposure());
    copy.setGamma(gamma());
    copy.setHue(hue());
    copy.setShadow(shadow());
    copy.setHighlight(highlight());
    copy.setVibrance(vibrance());
    copy.setTint(tint());
    copy.setDiscBlur(discBlur());
    copy.setNoise(noise());
    copy.setAllUserAdjust(allUserAdjust());
    copy.setFilterName(filterName());
}

void ZQAVMainItem::carryPictureFieldsTo(ZQAVMainItem& copy) const {
    // The scale goes first because the blurred areas are measured with it, and setGaussAreas
    // already asks for a redraw.
    copy.setScaleSize(scaleSize());
    copy.setFlipHorizontal(flipHorizontal());
    copy.setFlipVertical(flipVertical());
    copy.setGaussAreas(gaussAreas());
    copy.setGaussLevel(gaussLevel());
}
