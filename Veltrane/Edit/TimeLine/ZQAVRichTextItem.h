// ZQAVRichTextItem — a placed text template: a title of several text layers (ZQAVTextLayerItem, one per
// catalogue entry) optionally over a background picture (ZQAVPhotoLayerItem). It lays them out when it is
// made and moves and re-times all of their layers together when the template itself is moved or trimmed.
// Not a layer item itself; its start is that of the whole title and its range (0, title length).
//
// Layout on a render of W × H: the background is two thirds of the render width, aspect kept, centred;
// texts are placed from the background's origin (or from (W / 6, H / 6) without one) by their catalogue
// offsets times W / 640. A background whose picture cannot be loaded is sized as if it had the render's
// aspect.
//
// Ownership: owns its background and text items (each owns its content layer). Main thread only.
#pragma once

#include "Veltrane/Edit/TimeLine/ZQAVBaseItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVPhotoLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVTextItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVTextLayerItem.h"

#include <QList>

class ZQAVRichTextItem : public ZQAVBaseItem {
  public:
    // The template of the catalogue: background from an application image (none for an empty name).
    static std::shared_ptr<ZQAVRichTextItem> create(const QString& title, const QString& bgImageName,
                                                    const QList<std::shared_ptr<ZQAVTextItem>>& textArray,
                                                    const media::Time& atTime);
    // Background from a picture file; texts made from each entry's text and size only.
    static std::shared_ptr<ZQAVRichTextItem> createWithImagePath(
        const QString& title, const QString& bgImagePath,
        const QList<std::shared_ptr<ZQAVTextItem>>& textArray, const media::Time& atTime);
    static std::shared_ptr<ZQAVRichTextItem> createWithCoder(core::KeyedUnarchiver& coder);

    QString title() const;
    void setTitle(const QString& title);
    std::shared_ptr<ZQAVPhotoLayerItem> photoLayer() const;
    void setPhotoLayer(std::shared_ptr<ZQAVPhotoLayerItem> photoLayer);
    QList<std::shared_ptr<ZQAVTextLayerItem>> textArray() const;
    void setTextArray(const QList<std::shared_ptr<ZQAVTextLayerItem>>& textArray);

    // The background's rect in the render size for its picture.
    static QRectF adjustFrameWithPhotoItem(const ZQAVPhotoLayerItem& photo);

    // 0 s becomes 0.05 s; stored, then the background's and every text's layer and item follow.
    void setStartTime(const media::Time& startTime) override;
    // Stored, then the duration of the background's and every text's layer follows (their items' ranges
    // stay as they are).
    void setTimeRange(const media::TimeRange& timeRange) override;
    // Asks the player to take the layers of the background and the texts off.
    void removeFromSuperLayer();

    // Title, range and start (0 s becoming 0.05 s) of its own, then copies of the background and texts.
    std::shared_ptr<ZQAVBaseItem> copy() const override;

    QString archivedClassName() const override { return QStringLiteral("ZQAVRichTextItem"); }
    QStringList archivedSuperclassNames() const override { return {QStringLiteral("ZQAVBaseItem")}; }
    void encode(core::KeyedArchiver& coder) const override;

  protected:
    ZQAVRichTextItem() = default;
    void initWithCoder(core::KeyedUnarchiver& coder) override;

  private:
    friend class ZQAVBaseItem;
    void initTemplate(const QString& title, const media::Time& atTime);

    QString title_;
    std::shared_ptr<ZQAVPhotoLayerItem> photoLayer_;
    QList<std::shared_ptr<ZQAVTextLayerItem>> textArray_;
};
