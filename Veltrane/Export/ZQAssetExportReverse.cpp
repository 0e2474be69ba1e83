// ZQAssetExport's reverse routine: a time range of a video written backwards, piece by piece.
#include "Veltrane/Export/ZQAssetExport.h"

#include "platform/media/DecoderPool.h"
#include "platform/media/MediaWriter.h"
#include "platform/media/VideoDecoder.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

core::Error reverseError(ZQAssetExport::ExportErrorCode code, const QString& message) {
    return core::Error(ZQAssetExport::kExportErrorDomain, code, message);
}

// `range` cut into `count` slices end to end, the first from its start, the last to its end.
std::vector<media::TimeRange> splitInto(const media::TimeRange& range, size_t count) {
    std::vector<media::TimeRange> slices;
    media::Time from = range.start;
    for (size_t i = 1; i <= count; ++i) {
        const media::Time to =
            i == count ? range.end()
                       : range.start.add(range.duration.multiplyByFloat64(double(i) / double(count)));
        if (to > from) slices.push_back(media::TimeRange::make(from, to.subtract(from)));
        from = std::max(from, to);
    }
    return slices;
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

// The frames of `slice`, in order: every frame shown from its start (inclusive) to its end. More than
// `maxFrames` of them is an overflow: the frames read so far are dropped and `overflow` is set. Where the
// frames end, on a damaged packet too, the slice ends; decoding that gave up fails it.
core::Error readSlice(const media::AssetTrack& track, const media::TimeRange& slice, size_t maxFrames,
                      std::vector<media::VideoFrame>& frames, bool& overflow) {
    overflow = false;
    auto checkout = media::DecoderPool::shared().checkOutVideo(track, slice.start);
    if (!checkout.decoder) return checkout.error;
    auto result = checkout.decoder->frameAt(slice.start);
    const media::Time end = slice.end();
    while (result.error.isNull() && result.frame.time < end) {
        if (result.frame.time >= slice.start) {
            if (frames.size() == maxFrames) {
                frames.clear();
                overflow = true;
                return {};
            }
            frames.push_back(std::move(result.frame));
        }
        result = checkout.decoder->nextFrame();
    }
    if (!result.error.isNull() && !media::VideoDecoder::endsTheFrames(result.error)) return result.error;
    return {};
}

// How many decoded frames of `track` may be held at once within `budgetBytes` (at least 2).
size_t framesWithinBudget(const media::AssetTrack& track, size_t budgetBytes) {
    const QSize size = track.naturalSize();
    const size_t frameBytes = size_t(std::max(1, size.width())) * size_t(std::max(1, size.height())) * 4;
    return std::max<size_t>(2, budgetBytes / frameBytes);
}

// `piece` cut into equal slices of at most `maxFrames` frames each at the track's frame rate.
std::vector<media::TimeRange> slicesOf(const media::TimeRange& piece, const media::AssetTrack& track,
                                       size_t maxFrames) {
    double rate = track.nominalFrameRate();
    if (track.minFrameDuration().isNumeric() && track.minFrameDuration() > media::Time::zero())
        rate = std::max(rate, 1.0 / track.minFrameDuration().seconds());
    const double expected = std::ceil(piece.duration.seconds() * std::max(rate, 1.0));
    const size_t count = std::max<size_t>(1, size_t(std::ceil(expected / double(maxFrames))));
    return splitInto(piece, count);
}

// Where the reverse writes: the source's frame times handed out in order, the writer and the reports.
struct ReverseOutput {
    const media::AssetTrack& track;
    const std::vector<media::Time>& stamps;
    media::Time trackStart;
    media::MediaWriter* writer;
    const ZQAssetExport::ReverseHandler& handler;
    size_t index = 0;

    // Writes the frames of `slice` backwards, holding at most `maxFrames` decoded frames at once: a slice
    // with more is halved, its later half written first, so the frames go out in the same order as the
    // whole slice's reversed.
    core::Error writeBackwards(const media::TimeRange& slice, size_t maxFrames) {
        if (index >= stamps.size()) return {};
        std::vector<media::VideoFrame> frames;
        bool overflow = false;
        if (core::Error error = readSlice(track, slice, maxFrames, frames, overflow); !error.isNull())
            return error;
        if (overflow) {
            const std::vector<media::TimeRange> halves = splitInto(slice, 2);
            // Frames that share one instant cannot be told apart: they are held together.
            if (halves.size() < 2) return writeBackwards(slice, std::numeric_limits<size_t>::max());
            for (auto half = halves.rbegin(); half != halves.rend(); ++half)
                if (core::Error error = writeBackwards(*half, maxFrames); !error.isNull()) return error;
            return {};
        }
        for (auto frame = frames.rbegin(); frame != frames.rend() && index < stamps.size(); ++frame) {
            core::Error error = writer->appendVideoFrame(frame->image, stamps[index].subtract(trackStart));
            frame->image = QImage();  // let the picture go once written
            if (!error.isNull()) return error;
            // The share written before this frame: below 1, so no progress report looks like the final one.
            handler(false, core::Error(), float(double(index) / double(stamps.size())));
            ++index;
        }
        return {};
    }
};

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
    reverseVideo(source, timeRange, outFilePath, std::move(handler), kReverseFrameBudgetBytes);
}

void ZQAssetExport::reverseVideo(const QUrl& source, const media::TimeRange& timeRange,
                                 const QString& outFilePath, ReverseHandler handler,
                                 size_t frameBudgetBytes) {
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

    // The presentation time of every source frame: the output's times, handed out in order. A damaged
    // packet loses its own frame and time only.
    std::vector<media::Time> stamps;
    {
        auto checkout = media::DecoderPool::shared().checkOutVideo(track, trackRange.start);
        if (!checkout.decoder) return fail(checkout.error);
        // A pooled decoder may stand anywhere: start from the track's first frame.
        for (auto result = checkout.decoder->frameAt(trackRange.start);;
             result = checkout.decoder->nextFrame()) {
            if (!result.error.isNull()) {
                if (!media::VideoDecoder::endsTheFrames(result.error)) return fail(result.error);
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

    ReverseOutput output{track, stamps, trackRange.start, opened.writer.get(), handler};
    const size_t maxFrames = framesWithinBudget(track, frameBudgetBytes);
    for (auto piece = pieces.rbegin(); piece != pieces.rend() && output.index < stamps.size(); ++piece) {
        if (cancel.load()) {
            abandon();
            return cancelled();
        }
        // A piece whose frames would not fit the budget is written slice by slice, the last slice first.
        const std::vector<media::TimeRange> slices = slicesOf(*piece, track, maxFrames);
        for (auto slice = slices.rbegin(); slice != slices.rend(); ++slice) {
            if (core::Error error = output.writeBackwards(*slice, maxFrames); !error.isNull()) {
                abandon();
                return fail(error);
            }
        }
    }
    const size_t index = output.index;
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
