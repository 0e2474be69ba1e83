// ZQAVMainItem — the base of the main track's clips (video and photo): what the frame compositor applies to
// a main-track picture — rotation and flips, the crop rectangle, blurred areas, colour adjustments — the
// clip's transition into the next clip with its GPU handle, the clip's own filter fields and the
// "applied to all" flags. Never made by itself.
//
// The redrawing setters store and then ask the builder for a redraw (refreshUI): the compositor reads these
// fields at render time. Plain setters only store. Threads: setters on the main thread; the compositor reads
// from its rendering threads and sets `glTransition` there; every accessor works under the item's lock.
// GPU handles the clip gives up (a new transition type, destruction) go to ZQAVGLHandleReleaser.
#pragma once

#include "Veltrane/Edit/TimeLine/ZQAVBaseItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVGLHandleReleaser.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

class ZQAVMainItem : public ZQAVBaseItem {
  public:
    ~ZQAVMainItem() override;

    // A frozen copy (see frozenCopy) with `radians` and `crop` stored without a redraw: the clip as a
    // project save writes it while an edit panel shows the clip itself turned back or uncropped. nullptr
    // for a class without frozen copies.
    std::shared_ptr<ZQAVMainItem> frozenCopyPlaced(double radians, const QRectF& crop) const;

    // ---- Redrawing setters (store, then one refreshUI) ----
    double radians() const;
    void setRadians(double radians);
    bool flipHorizontal() const;
    void setFlipHorizontal(bool flip);
    bool flipVertical() const;
    void setFlipVertical(bool flip);
    double saturation() const;
    void setSaturation(double value);
    double brightness() const;
    void setBrightness(double value);
    double contrast() const;
    void setContrast(double value);
    double hue() const;
    void setHue(double value);
    double exposure() const;
    void setExposure(double value);
    double gamma() const;
    void setGamma(double value);
    double highlight() const;
    void setHighlight(double value);
    double shadow() const;
    void setShadow(double value);
    double vibrance() const;
    void setVibrance(double value);
    double tint() const;
    void setTint(double value);
    double sharpness() const;
    void setSharpness(double value);
    double vignette() const;
    void setVignette(double value);
    double discBlur() const;
    void setDiscBlur(double value);
    double noise() const;
    void setNoise(double value);
    // Crop rectangle in the crop panel's displayed-picture coordinates (zero: no crop).
    QRectF cropFrame() const;
    void setCropFrame(const QRectF& frame);
    // Blurred areas in the blur panel's displayed-picture coordinates.
    QList<QRectF> gaussAreas() const;
    void setGaussAreas(const QList<QRectF>& areas);
    double gaussLevel() const;
    void setGaussLevel(double level);

    // ---- Plain fields (store only) ----
    int64_t filterType() const;
    void setFilterType(int64_t type);
    double defaultRadians() const;
    void setDefaultRadians(double radians);
    // The source file shows its stored pictures mirrored (a display matrix with a reflection): the
    // compositor flips each stored picture left to right before turning it by `radians`, and the clip's
    // own horizontal flip undoes that. Read from the asset, so it is neither archived nor copied.
    bool sourceMirrored() const;
    // Natural pixel size of the source picture.
    QSizeF defaultSize() const;
    void setDefaultSize(const QSizeF& size);
    bool allUserAdjust() const;
    void setAllUserAdjust(bool value);
    bool containTransition() const;
    void setContainTransition(bool value);
    // Seconds; a stored 0 reads (and is stored) as 1.
    double transitionDuration() const;
    void setTransitionDuration(double seconds);
    bool keepAspectRatio() const;
    void setKeepAspectRatio(bool value);
    int64_t transitionType() const;
    void setTransitionType(int64_t type);
    // GPU handles. The compositor makes and destroys the transition handle itself while it draws.
    ZQOpenglHandle glTransition() const;
    void setGlTransition(ZQOpenglHandle handle);
    ZQOpenglHandle glFilter() const;
    void setGlFilter(ZQOpenglHandle handle);
    QString localIdentifier() const;
    void setLocalIdentifier(const QString& value);
    QString filterName() const;
    void setFilterName(const QString& value);
    int64_t createdFilterTyp() const;
    void setCreatedFilterTyp(int64_t value);
    QString transationName() const;
    void setTransationName(const QString& value);
    bool useAllTransition() const;
    void setUseAllTransition(bool value);
    bool useAllFilter() const;
    void setUseAllFilter(bool value);
    // Displayed picture size / defaultSize per axis, written by the crop and blur panels.
    QSizeF scaleSize() const;
    void setScaleSize(const QSizeF& size);
    // The following main-track clip (weak; set by the track store).
    std::shared_ptr<ZQAVBaseItem> nextItem() const;
    void setNextItem(const std::shared_ptr<ZQAVBaseItem>& item);
    // The first frame, made on first read (fitted inside the play frame size); null when none can be made.
    QImage firstThumbImage() const;
    void setFirstThumbImage(const QImage& image);

    // Backup fields of the before-and-after view.
    struct AdjustBackup {
        double saturation = 0, brightness = 0, contrast = 0, hue = 0, exposure = 0, gamma = 0, highlight = 0,
               shadow = 0, vibrance = 0, tint = 0, sharpness = 0, vignette = 0, discBlur = 0, noise = 0;
        QRectF cropFrame;
        int64_t filterType = 0;
        QString filterName;
    };
    AdjustBackup backup() const;
    void setBackup(const AdjustBackup& backup);

    // ---- Operations ----
    // Stores the type, tells the builder, then gives up a held GPU transition handle.
    void updateTransitionType(int64_t type);
    // Own filter by code (name cleared) / by name (code 0) / both; then two redraws.
    void updateFilterType(int64_t type);
    void updateFileName(const QString& name);
    void updateFileNameWithFilterType(const QString& name, int64_t type);
    void openGLLoadFilterType(int64_t type);
    void refreshPlayView();
    void adjustOriginal();
    void recoverAdjust();
    void filterOriginal();
    void recoverFilter();

    void encode(core::KeyedArchiver& coder) const override;

  protected:
    ZQAVMainItem() = default;
    ZQAVMainItem(const ZQAVMainItem&) = default;
    // What a frozen copy must not share with its original: the GPU handles (the original gives them up)
    // and the following clip.
    void detachFrozenCopy();
    void initWithAssetURLTimeRange(const QUrl& url, const media::TimeRange& timeRange,
                                   const media::Time& atTime) override;
    void initWithCoder(core::KeyedUnarchiver& coder) override;
    // The picture fields a split copy carries beyond those its class lists: flips, blur areas and the
    // scale size they are measured with.
    void carryPictureFieldsTo(ZQAVMainItem& copy) const;
    // The colour adjustments, the apply-to-all flag and the filter name, through their setters, so the
    // copy sends what each setter sends.
    void carryAdjustmentsTo(ZQAVMainItem& copy) const;
    // The picture is measured anew at `size` (its file was saved over, or the file's own size replaces a
    // cover's): the default size, the crop and the blurred areas change in one step (PictureCropRefit), so
    // no frame pairs the new size with the old crop. Stores only: it runs while a frame is drawn.
    void remeasurePicture(const QSizeF& size);

  private:
    void storeAndRedraw(double& field, double value);

    int64_t filterType_ = 0;
    double radians_ = 0, defaultRadians_ = 0;
    QSizeF defaultSize_{0, 0};
    bool flipHorizontal_ = false, flipVertical_ = false, allUserAdjust_ = false;
    double saturation_ = 1.0, brightness_ = 0.0, contrast_ = 1.0, hue_ = 0.0;
    double exposure_ = 0, gamma_ = 0, highlight_ = 0, shadow_ = 0, vibrance_ = 0, tint_ = 0, sharpness_ = 0,
           vignette_ = 0, discBlur_ = 0, noise_ = 0;
    QRectF cropFrame_;
    QList<QRectF> gaussAreas_;
    double gaussLevel_ = 10.0;
    bool containTransition_ = false;
    mutable double transitionDuration_ = 0.0;
    bool keepAspectRatio_ = false;
    int64_t transitionType_ = 0;
    ZQOpenglHandle glTransition_ = nullptr;
    ZQOpenglHandle glFilter_ = nullptr;
    QString localIdentifier_, filterName_, transationName_;
    int64_t createdFilterTyp_ = 0;
    bool useAllTransition_ = false, useAllFilter_ = false;
    QSizeF scaleSize_{0, 0};
    std::weak_ptr<ZQAVBaseItem> nextItem_;
    mutable QImage firstThumbImage_;
    AdjustBackup backup_;
};
