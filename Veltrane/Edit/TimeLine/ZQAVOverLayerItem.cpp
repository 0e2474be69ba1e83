/*
 * Builds overlay items that carry an empty asset URL and are identified by their library name
 * alone, and saves and restores that name. Only create() runs a name through prefixedSourceName(),
 * using the edit frame ratio set at that moment. setSourceName() and initWithCoder() store what
 * they are given, so a restored item keeps the prefix it was saved with.
 */
#include "Veltrane/Edit/TimeLine/ZQAVOverLayerItem.h"

#include "Veltrane/Edit/Settings/ZQAVDefaultSettings.h"
#include "Veltrane/Edit/TimeLine/ZQAVItemArchiveKeys.h"

using namespace ZQAVItemArchiveKeys;

namespace {

const QString kWidePrefix = QStringLiteral("169");
const QString kOtherPrefix = QStringLiteral("43");

}  // namespace

std::shared_ptr<ZQAVOverLayerItem> ZQAVOverLayerItem::create(const QString& sourceName,
                                                             const media::Time& atTime) {
    return makeItem<ZQAVOverLayerItem>([&](ZQAVOverLayerItem& item) {
        item.initWithAssetURLTimeRange(
            QUrl(),
            media::TimeRange::make(media::Time::zero(), ZQAVDefaultSettings::GetDefaultLayerDuration()),
            atTime);
        item.setSourceName(prefixedSourceName(sourceName, ZQAVDefaultSettings::GetEditFrameRatio()));
    });
}

std::shared_ptr<ZQAVOverLayerItem> ZQAVOverLayerItem::createWithCoder(core::KeyedUnarchiver& coder) {
    return makeItem<ZQAVOverLayerItem>([&](ZQAVOverLayerItem& item) { item.initWithCoder(coder); });
}

QString ZQAVOverLayerItem::sourceName() const {
    return load(sourceName_);
}
void ZQAVOverLayerItem::setSourceName(const QString& name) {
    store(sourceName_, name);
}

QString ZQAVOverLayerItem::ratioPrefix(int64_t ratio) {
    return ratio == ZQAVEditFrameRatio16_9 ? kWidePrefix : kOtherPrefix;
}

QString ZQAVOverLayerItem::prefixedSourceName(const QString& name, int64_t ratio) {
    // At most one prefix is removed: for 16:9, "43leaf" becomes "169leaf" and "169leaf" comes out
    // unchanged, while "16943leaf" loses only the "169" and gets it back.
    QString bare = name;
    if (bare.startsWith(kWidePrefix))
        bare.remove(0, kWidePrefix.size());
    else if (bare.startsWith(kOtherPrefix))
        bare.remove(0, kOtherPrefix.size());
    return ratioPrefix(ratio) + bare;
}

std::shared_ptr<ZQAVBaseItem> ZQAVOverLayerItem::copy() const {
    auto item = create(sourceName(), startTime());
    // create() has just set the default layer duration, so the source's own range must be stored
    // after it.
    item->setTimeRange(timeRange());
    return item;
}

void ZQAVOverLayerItem::encode(core::KeyedArchiver& coder) const {
    ZQAVBaseStackItem::encode(coder);
    writeString(coder, sourceName(), "sourceName");
}

void ZQAVOverLayerItem::initWithCoder(core::KeyedUnarchiver& coder) {
    ZQAVBaseStackItem::initWithCoder(coder);
    setSourceName(readString(coder, "sourceName"));
}
