/*
 * Makes watermark-remover items from a region, a scale and a start time, or from an archive, and
 * gives guarded access to the region and scale.
 */
#include "Veltrane/Edit/TimeLine/ZQWatermarkRemoverItem.h"

std::shared_ptr<ZQWatermarkRemoverItem> ZQWatermarkRemoverItem::create(const QRectF& bordFrame, double scale,
                                                                       const media::Time& atTime) {
    // The base is initialised without an asset and at zero; the real start goes through
    // setStartTime last.
    return makeItem<ZQWatermarkRemoverItem>([&](ZQWatermarkRemoverItem& item) {
        item.initWithAsset(nullptr, media::Time::zero());
        item.setWatermarkFrame(bordFrame);
        item.setWatermarkScale(scale);
        item.setStartTime(atTime);
    });
}

std::shared_ptr<ZQWatermarkRemoverItem> ZQWatermarkRemoverItem::createWithCoder(
    core::KeyedUnarchiver& coder) {
    // Region and scale are not in the archive, so they start as an empty rectangle and 0.
    return makeItem<ZQWatermarkRemoverItem>([&](ZQWatermarkRemoverItem& item) { item.initWithCoder(coder); });
}

QRectF ZQWatermarkRemoverItem::watermarkFrame() const {
    return load(watermarkFrame_);
}
void ZQWatermarkRemoverItem::setWatermarkFrame(const QRectF& frame) {
    store(watermarkFrame_, frame);
}
double ZQWatermarkRemoverItem::watermarkScale() const {
    return load(watermarkScale_);
}
void ZQWatermarkRemoverItem::setWatermarkScale(double scale) {
    store(watermarkScale_, scale);
}
