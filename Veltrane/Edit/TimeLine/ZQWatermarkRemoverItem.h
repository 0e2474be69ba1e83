// ZQWatermarkRemoverItem — a region of the picture (`watermarkFrame`) with a scale, for a watermark-remover
// track. It gets no time range and archives only the base item's keys; it cannot be copied. Main thread.
#pragma once

#include "Veltrane/Edit/TimeLine/ZQAVBaseItem.h"

#include <QRectF>

class ZQWatermarkRemoverItem : public ZQAVBaseItem {
  public:
    static std::shared_ptr<ZQWatermarkRemoverItem> create(const QRectF& bordFrame, double scale,
                                                          const media::Time& atTime);
    static std::shared_ptr<ZQWatermarkRemoverItem> createWithCoder(core::KeyedUnarchiver& coder);

    QRectF watermarkFrame() const;
    void setWatermarkFrame(const QRectF& frame);
    double watermarkScale() const;
    void setWatermarkScale(double scale);

    QString archivedClassName() const override { return QStringLiteral("ZQWatermarkRemoverItem"); }
    QStringList archivedSuperclassNames() const override { return {QStringLiteral("ZQAVBaseItem")}; }

  protected:
    ZQWatermarkRemoverItem() = default;

  private:
    friend class ZQAVBaseItem;
    QRectF watermarkFrame_;
    double watermarkScale_ = 0;
};
