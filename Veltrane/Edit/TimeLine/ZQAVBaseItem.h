// ZQAVBaseItem — the root of every timeline item: the source file and its opened asset, the part of the
// source used (`timeRange`, in timeline time), the place on the timeline (`startTime`), the engine track
// that holds it, and the selection flag; the two timing edits that must reach the builder (moving and
// trimming); and the keyed-archive form of these fields under "avitem.property." keys, which every
// subclass extends (each class archives under its own class name).
//
// Ownership: items are shared (std::shared_ptr) by the application's track model, the engine's track store
// and the builder; make them with the concrete classes' create() functions. Threads: setters and the timing
// edits run on the main thread; the frame compositor reads the fields from its rendering threads, so every
// accessor copies its field under the item's own short lock. Notices to the builder are sent outside that
// lock (ZQAVBuilderNotices).
#pragma once

#include "platform/core/ArchiveTypes.h"
#include "platform/media/Asset.h"
#include "platform/media/TimeRange.h"

#include <QUrl>

#include <memory>
#include <mutex>

namespace core {
class KeyedArchiver;
class KeyedUnarchiver;
class ArchiveClassRegistry;
}  // namespace core

class ZQAVBuilderNotices;

class ZQAVBaseItem : public core::Codable, public std::enable_shared_from_this<ZQAVBaseItem> {
  public:
    ~ZQAVBaseItem() override;
    ZQAVBaseItem& operator=(const ZQAVBaseItem&) = delete;

    // Position of the item's first frame on the timeline.
    media::Time startTime() const;
    virtual void setStartTime(const media::Time& startTime);
    // The part of the source the item plays, in timeline time (its duration is the item's length).
    media::TimeRange timeRange() const;
    virtual void setTimeRange(const media::TimeRange& timeRange);
    // The engine track holding the item (set by the builder and the track store).
    int32_t trackID() const;
    void setTrackID(int32_t trackID);
    QUrl assetUrl() const;
    void setAssetUrl(const QUrl& url);
    // Timeline selection highlight; never archived or copied.
    bool selected() const;
    void setSelected(bool selected);
    // [startTime, duration of timeRange), computed on every read from the (overridable) getters.
    media::TimeRange insertRange() const;
    // The opened source; nullptr when the item has no file.
    std::shared_ptr<const media::Asset> asset() const;
    void setAsset(std::shared_ptr<const media::Asset> asset);
    // Length of the whole source; filled from the asset on first read while it is zero.
    virtual media::Time duration() const;
    virtual void setDuration(const media::Time& duration);

    // Moves the item: tells the builder first (it reads the old start), then stores.
    virtual void updateStartTime(const media::Time& startTime);
    // Trims the item: stores first, then tells the builder. Clips with media reverse the order.
    virtual void updateTimeRange(const media::TimeRange& timeRange);

    // A new item of the receiver's class carrying the fields a copy carries; nullptr for a class that
    // cannot be copied.
    virtual std::shared_ptr<ZQAVBaseItem> copy() const { return nullptr; }
    // Every field as it is now, in a new item of the receiver's class that nothing else refers to and
    // that tells the builder nothing: what a render that must not see later edits (an export) draws from.
    // It holds no GPU handle and no following clip. nullptr for a class the frame compositor does not read.
    virtual std::shared_ptr<ZQAVBaseItem> frozenCopy() const { return nullptr; }

    // Archiving (core::Codable): the base keys, then each subclass's.
    void encode(core::KeyedArchiver& coder) const override;

    // Registers the archive factories of the item classes of this folder (video, photo, audio, music).
    static void registerArchiveClasses(core::ArchiveClassRegistry& registry);

    // Archive keys of the base.
    static const QString kItemUrlKey, kTrackIDKey, kStartTime2Key, kTimeRange2Key, kStartTimeKey,
        kTimeRangeKey;

  protected:
    ZQAVBaseItem() = default;
    // Member-wise, for frozenCopy: call it through copyFields, which holds the source's lock.
    ZQAVBaseItem(const ZQAVBaseItem&) = default;

    // A lock that a copied item gets anew: copying an item copies its fields, never its lock state.
    struct ItemMutex : std::mutex {
        ItemMutex() = default;
        ItemMutex(const ItemMutex&) : std::mutex() {}
        ItemMutex& operator=(const ItemMutex&) { return *this; }
    };

    // A member-wise copy of the receiver as a T, made under the receiver's lock so that no field is read
    // while a compositor thread writes it. T declares ZQAVBaseItem a friend.
    template <class T>
    std::shared_ptr<T> copyFields() const {
        std::lock_guard lock(fieldsMutex_);
        return std::shared_ptr<T>(new T(static_cast<const T&>(*this)));
    }

    // The designated initializer: URL, asset, duration, start and range. Subclasses extend it.
    virtual void initWithAssetURLTimeRange(const QUrl& url, const media::TimeRange& timeRange,
                                           const media::Time& atTime);
    // An item over the whole source: sends the designated initializer with [0, source duration).
    virtual void initWithAssetURLAtTime(const QUrl& url, const media::Time& atTime);
    // An item over an opened asset (text layers pass none); range and duration stay zero.
    void initWithAsset(std::shared_ptr<const media::Asset> asset, const media::Time& atTime);
    // Reads the base fields; subclasses call it first, then read their own.
    virtual void initWithCoder(core::KeyedUnarchiver& coder);

    // A new item of class T, initialised by `init`. T's constructor is reachable from its own class only,
    // so each class's create() calls this.
    template <class T, class Init>
    static std::shared_ptr<T> makeItem(Init&& init) {
        std::shared_ptr<T> item(new T());
        init(*item);
        return item;
    }

    // The builder (nullptr when none is installed) and the item itself as shared.
    static ZQAVBuilderNotices* builder();
    std::shared_ptr<ZQAVBaseItem> self() { return shared_from_this(); }

    // Guarded field access for subclasses: copies in and out under the item's lock.
    template <class T>
    T load(const T& field) const {
        std::lock_guard lock(fieldsMutex_);
        return field;
    }
    template <class T, class V>
    void store(T& field, V&& value) {
        std::lock_guard lock(fieldsMutex_);
        field = std::forward<V>(value);
    }
    static std::shared_ptr<const media::Asset> openAsset(const QUrl& url);

    mutable ItemMutex fieldsMutex_;

  private:
    media::Time startTime_ = media::Time::zero();
    media::TimeRange timeRange_ = media::TimeRange::zero();
    int32_t trackID_ = 0;
    QUrl assetUrl_;
    bool selected_ = false;
    std::shared_ptr<const media::Asset> asset_;
    mutable media::Time duration_ = media::Time::zero();
};
