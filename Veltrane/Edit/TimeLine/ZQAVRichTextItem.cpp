/*
 * Builds a title out of catalogue entries, with an optional picture behind it, and keeps these
 * children in step with the template. Both factories set title, range and start first, then make
 * the picture and the texts for the same start time; the catalogue route also places and colours
 * the texts. Later moves and trims are stored on the template first and then passed on to the
 * children's content layers. Copying and archiving take the children along, so a template travels
 * as one unit.
 */
#include "Veltrane/Edit/TimeLine/ZQAVRichTextItem.h"

#include "Veltrane/Edit/Settings/ZQAVDefaultSettings.h"
#include "Veltrane/Edit/TimeLine/ZQAVBaseStackItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVBuilderNotices.h"
#include "Veltrane/Edit/TimeLine/ZQAVItemArchiveKeys.h"
#include "Veltrane/Utils/ZQAVCommonUtil.h"

using namespace ZQAVItemArchiveKeys;

namespace {

// The whole-number part of a catalogue offset.
double offset(const QVariant& value) {
    // The cast cuts towards zero, so 12.9 gives 12 and -3.7 gives -3. A null value, which is what
    // an entry holds for a missing or non-numeric coordinate, reads as 0 and leaves the text at
    // the origin.
    return double(qint64(value.toDouble()));
}

}  // namespace

void ZQAVRichTextItem::initTemplate(const QString& title, const media::Time& atTime) {
    // A template has no media of its own, hence the empty URL. The range starts at zero because it
    // only carries the length; the place on the timeline comes from atTime.
    initWithAssetURLTimeRange(
        QUrl(), media::TimeRange::make(media::Time::zero(), ZQAVDefaultSettings::GetDefaultLayerDuration()),
        atTime);
    setTitle(title);
}

std::shared_ptr<ZQAVRichTextItem> ZQAVRichTextItem::create(
    const QString& title, const QString& bgImageName, const QList<std::shared_ptr<ZQAVTextItem>>& entries,
    const media::Time& atTime) {
    return makeItem<ZQAVRichTextItem>([&](ZQAVRichTextItem& item) {
        item.initTemplate(title, atTime);
        const QSizeF render = ZQAVDefaultSettings::playFrameSize();
        // This equals the corner of a background with the render's aspect: a picture two thirds as
        // wide as the render leaves W / 6 on either side. On 1280 × 720 it is about (213.3, 120).
        QPointF origin(render.width() / 6, render.height() / 6);
        if (!bgImageName.isEmpty()) {
            auto background = ZQAVPhotoLayerItem::createWithImageName(bgImageName, atTime);
            item.setPhotoLayer(background);
            // The rect depends on the loaded picture's size, so the photo item has to exist first.
            // Its corner then replaces the default origin, and the text offsets follow the
            // picture.
            const QRectF rect = adjustFrameWithPhotoItem(*background);
            background->setFrame(rect);
            origin = rect.topLeft();
        }
        // Both axes use this width-based factor, so the catalogue's arrangement is not stretched
        // on renders of another aspect. On a 1280-wide render k is 2, and an x of 100.7 is cut to
        // 100 and lands 200 to the right of the origin.
        const double k = render.width() * 1.0 / 640;
        QList<std::shared_ptr<ZQAVTextLayerItem>> texts;
        for (const auto& entry : entries) {
            if (!entry) continue;
            // The font size is passed on without the factor k; a null size becomes 0.
            auto text =
                ZQAVTextLayerItem::create(entry->defaultText(), double(entry->fontSize().toFloat()), atTime);
            const QRectF frame = text->frame();
            text->setFrame(
                QRectF(QPointF(origin.x() + offset(entry->x()) * k, origin.y() + offset(entry->y()) * k),
                       frame.size()));
            // Setting the colour also runs the first layout, which create() leaves out. That
            // layout resizes the frame to the text but keeps its top-left corner, so the position
            // set just above survives.
            text->setColor(ZQAVCommonUtil::clorFromHexString(entry->textHexColor()));
            texts.append(text);
        }
        item.setTextArray(texts);
    });
}

std::shared_ptr<ZQAVRichTextItem> ZQAVRichTextItem::createWithImagePath(
    const QString& title, const QString& bgImagePath, const QList<std::shared_ptr<ZQAVTextItem>>& entries,
    const media::Time& atTime) {
    // Unlike create(), this route neither computes a rect for the picture nor reads the entries'
    // offsets and colours. The texts keep the default white and the frame their own factory gave
    // them, and are not laid out until one of their setters does so.
    return makeItem<ZQAVRichTextItem>([&](ZQAVRichTextItem& item) {
        item.initTemplate(title, atTime);
        item.setPhotoLayer(ZQAVPhotoLayerItem::create(QUrl::fromLocalFile(bgImagePath), atTime));
        QList<std::shared_ptr<ZQAVTextLayerItem>> texts;
        for (const auto& entry : entries) {
            if (entry)
                texts.append(ZQAVTextLayerItem::create(entry->defaultText(),
                                                       double(entry->fontSize().toFloat()), atTime));
        }
        item.setTextArray(texts);
    });
}

std::shared_ptr<ZQAVRichTextItem> ZQAVRichTextItem::createWithCoder(core::KeyedUnarchiver& coder) {
    return makeItem<ZQAVRichTextItem>([&](ZQAVRichTextItem& item) { item.initWithCoder(coder); });
}

QString ZQAVRichTextItem::title() const {
    return load(title_);
}
void ZQAVRichTextItem::setTitle(const QString& title) {
    store(title_, title);
}
std::shared_ptr<ZQAVPhotoLayerItem> ZQAVRichTextItem::photoLayer() const {
    return load(photoLayer_);
}
void ZQAVRichTextItem::setPhotoLayer(std::shared_ptr<ZQAVPhotoLayerItem> photoLayer) {
    store(photoLayer_, std::move(photoLayer));
}
QList<std::shared_ptr<ZQAVTextLayerItem>> ZQAVRichTextItem::textArray() const {
    return load(textArray_);
}
void ZQAVRichTextItem::setTextArray(const QList<std::shared_ptr<ZQAVTextLayerItem>>& textArray) {
    store(textArray_, textArray);
}

QRectF ZQAVRichTextItem::adjustFrameWithPhotoItem(const ZQAVPhotoLayerItem& photo) {
    const QSizeF render = ZQAVDefaultSettings::playFrameSize();
    const double W = render.width(), H = render.height();
    QSizeF picture = photo.imageRef().size();
    // Without a picture there is nothing to divide by: the background takes the render's aspect.
    if (!(picture.width() > 0 && picture.height() > 0)) picture = render;
    // The scale makes the picture's width 2W / 3. For a 400 × 300 picture on 1280 × 720, s is
    // about 2.133, the size about 853.3 × 640 and the corner about (213.3, 40). Only the width is
    // bounded: a 300 × 600 picture becomes about 1706.7 high and its y is negative, near -493.3.
    const double s = 2 * W / (3 * picture.width());
    const double w = s * picture.width(), h = s * picture.height();
    return QRectF((W - w) / 2, (H - h) / 2, w, h);
}

void ZQAVRichTextItem::setStartTime(const media::Time& startTime) {
    // The start is adjusted once, and the same t goes to the template, the layers and the child
    // items, so they cannot drift apart.
    const media::Time t = ZQAVBaseStackItem::layerStartTime(startTime);
    ZQAVBaseItem::setStartTime(t);
    if (const auto background = photoLayer()) {
        if (auto layer = background->contentLayer()) layer->setBeginTime(t.seconds());
        background->setStartTime(t);
    }
    for (const auto& text : textArray()) {
        if (auto layer = text->contentLayer()) layer->setBeginTime(t.seconds());
        text->setStartTime(t);
    }
}

void ZQAVRichTextItem::setTimeRange(const media::TimeRange& timeRange) {
    ZQAVBaseItem::setTimeRange(timeRange);
    // Only the length reaches the layers. Where they begin is set by setStartTime, so a change of
    // the range's start alone does not move them.
    const double seconds = timeRange.duration.seconds();
    if (const auto background = photoLayer()) {
        if (auto layer = background->contentLayer()) layer->setDuration(seconds);
    }
    for (const auto& text : textArray()) {
        if (auto layer = text->contentLayer()) layer->setDuration(seconds);
    }
}

void ZQAVRichTextItem::removeFromSuperLayer() {
    auto* notices = builder();
    // Without a builder there is no player to ask, and the call does nothing. The items and their
    // layers stay owned by the template in either case.
    if (!notices) return;
    if (const auto background = photoLayer()) {
        if (auto layer = background->contentLayer()) notices->removePlayerSyncEffectLayer(layer);
    }
    for (const auto& text : textArray()) {
        if (auto layer = text->contentLayer()) notices->removePlayerSyncEffectLayer(layer);
    }
}

std::shared_ptr<ZQAVBaseItem> ZQAVRichTextItem::copy() const {
    auto item = makeItem<ZQAVRichTextItem>([](ZQAVRichTextItem&) {});
    item->setTitle(title());
    // The copy has no children yet, so the range and start set here touch the copy alone. The
    // child copies attached below keep the timing their own copy() gave them.
    item->setTimeRange(timeRange());
    item->setStartTime(startTime());
    if (const auto background = photoLayer())
        item->setPhotoLayer(std::static_pointer_cast<ZQAVPhotoLayerItem>(background->copy()));
    QList<std::shared_ptr<ZQAVTextLayerItem>> texts;
    // Each text is copied rather than shared, so editing one template leaves the other's texts
    // alone. The cast relies on copy() returning the same class as its source.
    for (const auto& text : textArray())
        texts.append(std::static_pointer_cast<ZQAVTextLayerItem>(text->copy()));
    item->setTextArray(texts);
    return item;
}

void ZQAVRichTextItem::encode(core::KeyedArchiver& coder) const {
    ZQAVBaseItem::encode(coder);
    writeString(coder, title(), "title");
    coder.encodeObject(core::variantListFromObjects(textArray()), key("textArray"));
    const auto background = photoLayer();
    // A template without a background writes a null value under the key. The three keys used here
    // have to match those in initWithCoder.
    coder.encodeObject(background ? core::variantFromObject(background) : QVariant(), key("photoLayer"));
}

void ZQAVRichTextItem::initWithCoder(core::KeyedUnarchiver& coder) {
    ZQAVBaseItem::initWithCoder(coder);
    const QString title = readString(coder, "title");
    const QVariant list = coder.decodeObjectForKey(key("textArray"));
    // Anything but a list under this key, a missing value included, gives a template without texts
    // instead of a failed decode.
    const auto texts = list.metaType() == QMetaType::fromType<QVariantList>()
                           ? core::objectsFromVariantList<ZQAVTextLayerItem>(list.toList())
                           : QList<std::shared_ptr<ZQAVTextLayerItem>>();
    auto background = coder.decodeObjectOfClassForKey<ZQAVPhotoLayerItem>(key("photoLayer"));
    // The children are decoded before the lock is taken, so it is held only while the three fields
    // are replaced together.
    std::lock_guard lock(fieldsMutex_);
    title_ = title;
    textArray_ = texts;
    photoLayer_ = std::move(background);
}
