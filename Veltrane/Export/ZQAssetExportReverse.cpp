// ZQAssetExport's reverse routine: a time range of a video written backwards, piece by piece.
#include "Veltrane/Export/ZQAssetExport.h"

#include "platform/media/AssetError.h"
#include "platform/media/DecoderPool.h"
#include "platform/media/MediaWriter.h"

#include <QFile>

#include <cmath>
#include <vector>

namespace {

core::Error reverseError(ZQAssetExport::ExportErrorCode code, const QString& message) {
    return core::Error(ZQAssetExport::kExportErrorDomain, code, message);
}

// One second after another from the range's start, one for each whole second from the start's second up
// to (not including) the range's end; each cut short at the end of the track, none past it.
std::vector<media::TimeRange> cutIntoSeconds(const media::TimeRange& range,
                                             const media::TimeRange& trackRange) {
    std::vector<media::TimeRange> pieces;
    const int32_t timescale =
        range.duration.timescale > 0 ? range.duration.timescale : media::kDefaultTimescale;
    const media::Time second = media::Time::make(timescale, timescale);
    const double endSeconds = range.end().seconds();
    media::Time start = range.start;
    for (double n = std::floor(range.start.seconds()); n < endSeconds; n += 1.0, start = start.add(second)) {
        media::TimeRange piece = media::TimeRange::make(start, second);
        if (!trackRange.containsRange(piece)) {
            if (start >= trackRange.end()) break;
            piece.duration = trackRange.end().subtract(start);
        }
        pieces.push_back(piece);
    }
    return pieces;
}

// The frames of `piece`, in order: every frame shown from its start (inclusive) to its end.
core::Error readPiece(const media::AssetTrack& track, const media::TimeRange& piece,
                      std::vector<media::VideoFrame>& frames) {
    auto checkout = media::DecoderPool::shared().checkOutVideo(track, piece.start);
    if (!checkout.decoder) return checkout.error;
    auto result = checkout.decoder->frameAt(piece.start);
    const media::Time end = piece.end();
    while (result.error.isNull() && result.frame.time < end) {
        if (result.frame.time >= piece.start) frames.push_back(std::move(result.frame));
        result = checkout.decoder->nextFrame();
    }
    if (!result.error.isNull() && result.error.code != int(media::AssetError::NoSuchTime))
        return result.error;
    return {};
}

}  // namespace

ZQAssetExport& ZQAssetExport::exportManager() {
    static ZQAssetExport* manager = new ZQAssetExport(std::shared_ptr<ZQAssetExportTimeline>());
    return *manager;
}

void ZQAssetExport::cancelVideoReverse() {
    exportManager().reverseWriterCancel_.store(true);
}

void ZQAssetExport::reverseVideo(const QUrl& source, const media::TimeRange& timeRange,
                                 const QString& outFilePath, ReverseHandler handler) {
    std::atomic<bool>& cancel = exportManager().reverseWriterCancel_;
    cancel.store(false);
    auto fail = [&](const core::Error& error) { handler(false, error, 1.0f); };
    auto cancelled = [&] {
        if (QFile::exists(outFilePath)) QFile::remove(outFilePath);
        handler(false, core::Error(), 1.0f);
    };

    auto asset = media::Asset::forUrl(source);
    const QList<media::AssetTrack> videoTracks = asset->tracksWithMediaType(media::MediaType::Video);
    if (videoTracks.isEmpty())
        return fail(reverseError(NoVideoTrack, asset->isReadable()
                                                   ? QStringLiteral("\"%1\" has no video.").arg(asset->path())
                                                   : asset->error().message));
    const media::AssetTrack track = videoTracks.last();
    const media::TimeRange trackRange = track.timeRange();
    if (!timeRange.isValid() || !timeRange.duration.isNumeric() || !timeRange.start.isNumeric())
        return fail(reverseError(ReadFailed,
                                 QStringLiteral("The time range to reverse is not a range of the video.")));

    const std::vector<media::TimeRange> pieces = cutIntoSeconds(timeRange, trackRange);
    if (cancel.load()) return cancelled();

    // The presentation time of every source frame: the output's times, handed out in order.
    std::vector<media::Time> stamps;
    {
        auto checkout = media::DecoderPool::shared().checkOutVideo(track, trackRange.start);
        if (!checkout.decoder) return fail(checkout.error);
        // A pooled decoder may stand anywhere: start from the track's first frame.
        for (auto result = checkout.decoder->frameAt(trackRange.start);;
             result = checkout.decoder->nextFrame()) {
            if (!result.error.isNull()) {
                if (result.error.code != int(media::AssetError::NoSuchTime)) return fail(result.error);
                break;
            }
            stamps.push_back(result.frame.time);
        }
    }
    if (stamps.empty()) return fail(reverseError(ReadFailed, QStringLiteral("The video has no frames.")));

    if (QFile::exists(outFilePath)) QFile::remove(outFilePath);
    media::MediaWriter::Settings settings;
    settings.path = outFilePath;
    settings.fileType = QStringLiteral("mp4");
    media::MediaWriter::VideoSettings video;
    video.size = track.naturalSize();
    if (track.minFrameDuration().isNumeric() && track.minFrameDuration() > media::Time::zero())
        video.frameDuration = track.minFrameDuration();
    video.colorTags = track.colorTags();
    settings.video = video;
    media::MediaWriter::Opened opened = media::MediaWriter::create(settings);
    if (!opened.writer) return fail(opened.error);
    auto abandon = [&] {
        opened.writer.reset();
        QFile::remove(outFilePath);
    };

    size_t index = 0;
    for (auto piece = pieces.rbegin(); piece != pieces.rend() && index < stamps.size(); ++piece) {
        if (cancel.load()) {
            abandon();
            return cancelled();
        }
        std::vector<media::VideoFrame> frames;
        frames.reserve(80);
        if (core::Error error = readPiece(track, *piece, frames); !error.isNull()) {
            abandon();
            return fail(error);
        }
        for (auto frame = frames.rbegin(); frame != frames.rend() && index < stamps.size(); ++frame) {
            core::Error error =
                opened.writer->appendVideoFrame(frame->image, stamps[index].subtract(trackRange.start));
            frame->image = QImage();  // let the picture go once written
            if (!error.isNull()) {
                abandon();
                return fail(error);
            }
            // The share written before this frame: below 1, so no progress report looks like the final one.
            handler(false, core::Error(), float(double(index) / double(stamps.size())));
            ++index;
        }
    }
    const media::Time end = index < stamps.size() ? stamps[index] : trackRange.end();
    if (core::Error error = opened.writer->finish(end.subtract(trackRange.start)); !error.isNull()) {
        abandon();
        return fail(error);
    }
    opened.writer.reset();

    core::MainQueue::async([outFilePath, handler, &cancel] {
        if (cancel.load()) {
            QFile::remove(outFilePath);
            handler(false, core::Error(), 1.0f);
        } else {
            handler(true, core::Error(), 1.0f);
        }
    });
}
