/*
 * Makes track objects and moves them into and out of a keyed archive. Both the two-argument maker
 * and the archive reader start from the empty track and then use the setters, so a value that is
 * not set keeps its default. Reading goes scalars first and items last, and a refusal drops the
 * half-filled track.
 */
#include "app/project/ZQTrackModel.h"

#include "Veltrane/Edit/TimeLine/ZQAVBaseItem.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"

std::shared_ptr<ZQTrackModel> ZQTrackModel::create() {
    return std::shared_ptr<ZQTrackModel>(new ZQTrackModel());
}

std::shared_ptr<ZQTrackModel> ZQTrackModel::create(uint32_t trackType, int64_t indexItem) {
    auto track = create();
    track->setTrackType(trackType);
    track->setIndexItem(indexItem);
    return track;
}

void ZQTrackModel::encode(core::KeyedArchiver& coder) const {
    coder.encodeInteger(qint32(indexItem_), kIndexItemKey);
    coder.encodeInteger(qint32(trackType_), kTrackTypeKey);
    coder.encodeBool(mute_, kMuteKey);
    coder.encodeObject(core::variantListFromObjects(trackItems_), kTrackItemsKey);
}

std::shared_ptr<ZQTrackModel> ZQTrackModel::createWithCoder(core::KeyedUnarchiver& coder) {
    auto track = create();
    track->setIndexItem(qint32(coder.decodeIntegerForKey(kIndexItemKey)));
    // The detour through qint32 gives back the bits that encode() stored: type 0xFFFFFFFF is
    // written as -1 and returns as 4294967295.
    track->setTrackType(uint32_t(qint32(coder.decodeIntegerForKey(kTrackTypeKey))));
    track->setMute(coder.decodeBoolForKey(kMuteKey));

    if (!coder.containsValueForKey(kTrackItemsKey)) return track;
    const QVariant stored = coder.decodeObjectForKey(kTrackItemsKey);
    // A null value counts like a missing key: the scalars read above are kept and no error is
    // raised.
    if (stored.isNull()) return track;
    // Sets the coder's error and yields the null result in one step, so that neither goes without
    // the other.
    const auto refuse = [&coder](const QString& why) -> std::shared_ptr<ZQTrackModel> {
        coder.failWithError(core::Error(core::kArchiveErrorDomain, int(core::ArchiveErrorCode::BadObject),
                                        QStringLiteral("ZQTrackModel: ") + why));
        return nullptr;
    };
    if (stored.metaType() != QMetaType::fromType<QVariantList>())
        return refuse(QStringLiteral("\"trackItems\" is not an array"));
    for (const QVariant& value : stored.toList()) {
        auto item = core::objectFromVariant<ZQAVBaseItem>(value);
        if (!item) return refuse(QStringLiteral("\"trackItems\" holds something that is no timeline item"));
        track->trackItems_.append(std::move(item));
    }
    return track;
}
