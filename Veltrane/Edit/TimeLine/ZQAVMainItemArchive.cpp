// The keyed-archive form of ZQAVMainItem.
#include "Veltrane/Edit/TimeLine/ZQAVItemArchiveKeys.h"
#include "Veltrane/Edit/TimeLine/ZQAVMainItem.h"

#include <QVariantList>

using namespace ZQAVItemArchiveKeys;

// The base part is written first, as initWithCoder reads it first. Each getter takes the lock for
// itself, so the lock is not held while the archive is written. Run-time state stays out: GPU
// handles, the following clip, the first thumbnail and the backup. A key changed here must change
// in initWithCoder as well, or the field is no longer found.
void ZQAVMainItem::encode(core::KeyedArchiver& coder) const {
    ZQAVBaseItem::encode(coder);
    const QString identifier = localIdentifier();
    // A null identifier leaves its key out of the archive, while an empty one that is not null is
    // written. The filter and transition names further down are written without this check.
    if (!identifier.isNull()) writeString(coder, identifier, "localIdentifier");
    writeDouble(coder, defaultRadians(), "defaultRadians");
    writeDouble(coder, radians(), "radians");
    writeBool(coder, flipHorizontal(), "flipHorizontal");
    writeBool(coder, flipVertical(), "flipVertical");
    writeDouble(coder, saturation(), "saturation");
    writeDouble(coder, brightness(), "brightness");
    writeDouble(coder, contrast(), "contrast");
    writeDouble(coder, hue(), "hue");
    writeDouble(coder, exposure(), "exposure");
    writeDouble(coder, gamma(), "gamma");
    writeDouble(coder, highlight(), "highlight");
    writeDouble(coder, shadow(), "shadow");
    writeDouble(coder, vibrance(), "vibrance");
    writeDouble(coder, tint(), "tint");
    writeDouble(coder, sharpness(), "sharpness");
    writeDouble(coder, vignette(), "vignette");
    writeDouble(coder, discBlur(), "discBlur");
    writeDouble(coder, noise(), "noise");
    writeBool(coder, allUserAdjust(), "allUserAdjust");
    writeBool(coder, containTransition(), "containTransition");
    writeBool(coder, keepAspectRatio(), "keepAspectRatio");
    writeInteger(coder, transitionType(), "transitionType");
    writeInteger(coder, filterType(), "filterType");
    writeDouble(coder, gaussLevel(), "gaussLevel");
    // The stored value: 0 when it was never set nor read.
    writeDouble(coder, load(transitionDuration_), "transitionDuration");
    writeBool(coder, useAllFilter(), "useAllFilter");
    writeBool(coder, useAllTransition(), "useAllTransition");
    QVariantList areas;
    // Each rectangle is wrapped in a QVariant, and the reader checks that type before it takes an
    // entry back.
    for (const QRectF& area : gaussAreas()) areas.append(area);
    coder.encodeArchivedObject(areas, key("gaussAreas"));
    writeString(coder, filterName(), "filterName");
    writeString(coder, transationName(), "transationName");
    // This size goes through encodeSize and is read by decodeSizeForKey, while the default size
    // and the crop are encoded as objects and read through readValue. Each writer has to stay
    // matched with its reader.
    coder.encodeSize(scaleSize(), key("scaleSize"));
    coder.encodeObject(defaultSize(), key("defaultSize"));
    coder.encodeObject(cropFrame(), key("cropFrame"));
}

// Works in two stages: everything is decoded into locals first, then all fields are assigned under
// one lock. Other threads are not held up by the decoding and do not find a half-read clip.
void ZQAVMainItem::initWithCoder(core::KeyedUnarchiver& coder) {
    ZQAVBaseItem::initWithCoder(coder);
    // Read straight into the fields: reading a project asks for no redraw.
    const double defaultRadians = readFloat(coder, "defaultRadians");
    // The locals bear the names of the getters and hide them in this function, so a plain radians
    // below means the decoded value.
    const double radians = readFloat(coder, "radians");
    const bool flipVertical = readBool(coder, "flipVertical");
    const bool flipHorizontal = readBool(coder, "flipHorizontal");
    const double saturation = readFloat(coder, "saturation");
    const double brightness = readFloat(coder, "brightness");
    const double contrast = readFloat(coder, "contrast");
    const double hue = readFloat(coder, "hue");
    const double exposure = readFloat(coder, "exposure");
    const double gamma = readFloat(coder, "gamma");
    const double highlight = readFloat(coder, "highlight");
    const double shadow = readFloat(coder, "shadow");
    const double vibrance = readFloat(coder, "vibrance");
    const double tint = readFloat(coder, "tint");
    const double sharpness = readFloat(coder, "sharpness");
    const double vignette = readFloat(coder, "vignette");
    const double discBlur = readFloat(coder, "discBlur");
    const double noise = readFloat(coder, "noise");
    const QString filterName = readString(coder, "filterName");
    const bool containTransition = readBool(coder, "containTransition");
    const bool keepAspectRatio = readBool(coder, "keepAspectRatio");
    const bool allUserAdjust = readBool(coder, "allUserAdjust");
    const bool useAllFilter = readBool(coder, "useAllFilter");
    const bool useAllTransition = readBool(coder, "useAllTransition");
    const int64_t transitionType = readInteger(coder, "transitionType");
    // A stored 0 is taken over as 0; the first transitionDuration() call then turns it into 1.
    const double transitionDuration = readFloat(coder, "transitionDuration");
    const int64_t filterType = readInteger(coder, "filterType");
    const double gaussLevel = readFloat(coder, "gaussLevel");
    const QString transationName = readString(coder, "transationName");
    QList<QRectF> gaussAreas;
    // An entry that is not a rectangle is skipped and the rest are kept. If the value is not a
    // list at all, toList() gives an empty one and the clip has no blurred areas.
    for (const QVariant& area : coder.decodeArchivedObjectForKey(key("gaussAreas")).toList())
        if (area.metaType() == QMetaType::fromType<QRectF>()) gaussAreas.append(area.toRectF());
    const QSizeF scaleSize = coder.decodeSizeForKey(key("scaleSize"));
    const QString localIdentifier = readString(coder, "localIdentifier");
    // Without a usable value the crop becomes an empty rectangle, which means no crop, and the
    // default size below becomes 0 by 0.
    const QRectF cropFrame = readValue<QRectF>(coder, "cropFrame").value_or(QRectF());
    const QSizeF defaultSize = readValue<QSizeF>(coder, "defaultSize").value_or(QSizeF(0, 0));

    // Taken only now that decoding is over. The fields are assigned directly because the setters
    // would take this lock again, and many of them would ask for a redraw.
    std::lock_guard lock(fieldsMutex_);
    defaultRadians_ = defaultRadians;
    radians_ = radians;
    flipVertical_ = flipVertical;
    flipHorizontal_ = flipHorizontal;
    saturation_ = saturation;
    brightness_ = brightness;
    contrast_ = contrast;
    hue_ = hue;
    exposure_ = exposure;
    gamma_ = gamma;
    highlight_ = highlight;
    shadow_ = shadow;
    vibrance_ = vibrance;
    tint_ = tint;
    sharpness_ = sharpness;
    vignette_ = vignette;
    discBlur_ = discBlur;
    noise_ = noise;
    filterName_ = filterName;
    containTransition_ = containTransition;
    keepAspectRatio_ = keepAspectRatio;
    allUserAdjust_ = allUserAdjust;
    useAllFilter_ = useAllFilter;
    useAllTransition_ = useAllTransition;
    transitionType_ = transitionType;
    transitionDuration_ = transitionDuration;
    filterType_ = filterType;
    gaussLevel_ = gaussLevel;
    transationName_ = transationName;
    // Areas, scale and crop belong together, so they change within the same locked step.
    gaussAreas_ = gaussAreas;
    scaleSize_ = scaleSize;
    localIdentifier_ = localIdentifier;
    cropFrame_ = cropFrame;
    defaultSize_ = defaultSize;
    // A GPU handle has no archived form; a clip read from a project starts without one, and the
    // compositor makes it while drawing.
    glTransition_ = nullptr;
}
