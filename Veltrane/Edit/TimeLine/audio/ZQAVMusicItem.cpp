/*
 * Makes background-music clips through makeItem, with one initialiser call inside each factory's
 * callback. The copy is built by the plain audio clip's factory instead.
 */
#include "Veltrane/Edit/TimeLine/audio/ZQAVMusicItem.h"

std::shared_ptr<ZQAVMusicItem> ZQAVMusicItem::create(const QUrl& url, const media::TimeRange& timeRange,
                                                     const media::Time& atTime) {
    return makeItem<ZQAVMusicItem>(
        [&](ZQAVMusicItem& item) { item.initWithAssetURLTimeRange(url, timeRange, atTime); });
}

std::shared_ptr<ZQAVMusicItem> ZQAVMusicItem::create(const QUrl& url, const media::TimeRange& musicTimeRange,
                                                     const media::TimeRange& timeRange,
                                                     const media::Time& atTime, const QString& fileName) {
    return makeItem<ZQAVMusicItem>([&](ZQAVMusicItem& item) {
        item.initWithAssetURLTimeRange(url, timeRange, atTime);
        // Set after the initialiser, which takes neither a music range nor a file name.
        item.setBackgraundTimeRange(musicTimeRange);
        item.setFileName(fileName);
    });
}

std::shared_ptr<ZQAVMusicItem> ZQAVMusicItem::createWithCoder(core::KeyedUnarchiver& coder) {
    return makeItem<ZQAVMusicItem>([&](ZQAVMusicItem& item) { item.initWithCoder(coder); });
}

std::shared_ptr<ZQAVBaseItem> ZQAVMusicItem::copy() const {
    // Speed, volume, fades, file name and music range are not passed on, so a caller that needs
    // them sets them on the copy.
    return ZQAVAudioItem::create(assetUrl(), timeRange(), startTime());
}
