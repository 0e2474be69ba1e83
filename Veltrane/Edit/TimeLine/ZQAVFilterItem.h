// ZQAVFilterItem — a filter over the whole picture for a stretch of time, on a filter track: the filter
// code the frame compositor draws (`filterType`, ZQAVFilterType) and the catalogue title the timeline shows.
// No media file. A new item lasts the default layer duration.
//
// Threads: setters on the main thread; the compositor reads `filterType` from its threads (guarded).
#pragma once

#include "Veltrane/Edit/TimeLine/ZQAVBaseItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVFilterType.h"

class ZQAVFilterItem : public ZQAVBaseItem {
  public:
    // Start through the base setter, range (0, default layer duration).
    static std::shared_ptr<ZQAVFilterItem> create(const QString& title, int64_t filterType,
                                                  const media::Time& atTime);
    static std::shared_ptr<ZQAVFilterItem> createWithCoder(core::KeyedUnarchiver& coder);

    int64_t filterType() const;
    void setFilterType(int64_t type);
    QString title() const;
    void setTitle(const QString& title);

    // Title, code, start and range (not the track ID or selection).
    std::shared_ptr<ZQAVBaseItem> copy() const override;
    std::shared_ptr<ZQAVBaseItem> frozenCopy() const override;

    QString archivedClassName() const override { return QStringLiteral("ZQAVFilterItem"); }
    QStringList archivedSuperclassNames() const override { return {QStringLiteral("ZQAVBaseItem")}; }
    void encode(core::KeyedArchiver& coder) const override;

  protected:
    ZQAVFilterItem() = default;
    ZQAVFilterItem(const ZQAVFilterItem&) = default;
    void initWithCoder(core::KeyedUnarchiver& coder) override;

  private:
    friend class ZQAVBaseItem;
    int64_t filterType_ = 0;
    QString title_;
};
