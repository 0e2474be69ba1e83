// ZQTrackModel — one track of the open project: its ZQTrackType code, its row in the project's track list,
// the mute flag stored in the project file, and the engine items lying on it, in the order the timeline
// keeps them. The same item objects are held by the engine's track store while they lie on the timeline.
// Archived in ".ve" files under "indexItem", "trackType", "Mute" and "trackItems".
//
// Shared (std::shared_ptr) by the project manager's list and the timeline; main thread only.
#pragma once

#include "platform/core/ArchiveTypes.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <memory>

namespace core {
class KeyedArchiver;
class KeyedUnarchiver;
}  // namespace core

class ZQAVBaseItem;

class ZQTrackModel : public core::Codable {
  public:
    using ItemPtr = std::shared_ptr<ZQAVBaseItem>;

    static inline const QString kClassName = QStringLiteral("ZQTrackModel");
    static inline const QString kIndexItemKey = QStringLiteral("indexItem");
    static inline const QString kTrackTypeKey = QStringLiteral("trackType");
    static inline const QString kMuteKey = QStringLiteral("Mute");
    static inline const QString kTrackItemsKey = QStringLiteral("trackItems");

    // An empty track: type 0, index 0, not muted, no items.
    static std::shared_ptr<ZQTrackModel> create();
    static std::shared_ptr<ZQTrackModel> create(uint32_t trackType, int64_t indexItem);
    // Reads a track written by encode(). A "trackItems" value that is not an array of engine items fails
    // the whole read (the coder's error); a missing one gives an empty track.
    static std::shared_ptr<ZQTrackModel> createWithCoder(core::KeyedUnarchiver& coder);

    // The ZQTrackType code.
    uint32_t trackType() const { return trackType_; }
    void setTrackType(uint32_t type) { trackType_ = type; }
    // The position in the project's track list (ZQTrackManager::reloadIndex keeps it up to date).
    int64_t indexItem() const { return indexItem_; }
    void setIndexItem(int64_t index) { indexItem_ = index; }
    // The mute flag as the project file keeps it.
    bool Mute() const { return mute_; }
    void setMute(bool mute) { mute_ = mute; }
    // The engine items of the track; the timeline edits the list in place.
    QList<ItemPtr>& trackItems() { return trackItems_; }
    const QList<ItemPtr>& trackItems() const { return trackItems_; }
    void setTrackItems(const QList<ItemPtr>& items) { trackItems_ = items; }

    // core::Codable
    QString archivedClassName() const override { return kClassName; }
    // indexItem and trackType as 32-bit numbers (cut when written, sign-extended when read), Mute as a
    // boolean, the items as an array of objects.
    void encode(core::KeyedArchiver& coder) const override;

  private:
    ZQTrackModel() = default;

    uint32_t trackType_ = 0;
    int64_t indexItem_ = 0;
    bool mute_ = false;
    QList<ItemPtr> trackItems_;
};
