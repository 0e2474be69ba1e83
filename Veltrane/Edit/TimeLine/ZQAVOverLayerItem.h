// ZQAVOverLayerItem — an overlay: an effect picture of the application's overlay library drawn over the
// whole picture for a stretch of time, on an overlay track. A layer item whose content layer the builder
// makes from `sourceName`, the library name with the prefix of the current edit frame ratio ("169" for
// 16:9, "43" for every other ratio), always over the whole render size (its `frame` stays zero).
//
// Naming: a name that already carries one of the two prefixes loses it before the current one is put in
// front, so copying an overlay after a ratio change swaps the prefix instead of stacking a second one.
//
// Threads and ownership as for ZQAVBaseStackItem.
#pragma once

#include "Veltrane/Edit/TimeLine/ZQAVBaseStackItem.h"

class ZQAVOverLayerItem : public ZQAVBaseStackItem {
  public:
    // Range (0, default layer duration), the start stored as given, the name prefixed.
    static std::shared_ptr<ZQAVOverLayerItem> create(const QString& sourceName, const media::Time& atTime);
    static std::shared_ptr<ZQAVOverLayerItem> createWithCoder(core::KeyedUnarchiver& coder);

    QString sourceName() const;
    void setSourceName(const QString& name);

    // `name` with the prefix of `ratio` (ZQAVEditFrameRatio) in place of any prefix it carries.
    static QString prefixedSourceName(const QString& name, int64_t ratio);
    static QString ratioPrefix(int64_t ratio);

    // Made again from the name and start (so it takes the current ratio's prefix), then given the range.
    std::shared_ptr<ZQAVBaseItem> copy() const override;

    QString archivedClassName() const override { return QStringLiteral("ZQAVOverLayerItem"); }
    QStringList archivedSuperclassNames() const override {
        return {QStringLiteral("ZQAVBaseStackItem"), QStringLiteral("ZQAVBaseItem")};
    }
    void encode(core::KeyedArchiver& coder) const override;

  protected:
    ZQAVOverLayerItem() = default;
    void initWithCoder(core::KeyedUnarchiver& coder) override;

  private:
    friend class ZQAVBaseItem;
    QString sourceName_;
};
