// ZQAssetExport's reverse routine: a time range of a video written backwards, piece by piece.
#include "Veltrane/Export/ZQAssetExport.h"

#include "platform/media/DecoderPool.h"
#include "platform/media/MediaWriter.h"
#include "platform/media/VideoDecoder.h"

#include <QFile>
#include <QTransform>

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
// to (not including) the range's end; each cut short at `trackEnd`, none past it. A piece that begins
// before the track (a track that starts after the range) keeps its own end.
std::vector<media::TimeRange> cutIntoSeconds(const media::TimeRange& range, const media::Time& trackEnd) {
    std::vector<media::TimeRange> pieces;
    const int32_t timescale =
        range.duration.timescale > 0 ? range.duration.timescale : media::kDefaultTimescale;
    const media::Time second = media::Time::make(timescale, timescale);
    const double endSeconds = range.end().seconds();
    media::Time start = range.start;
    for (double n = std::floor(range.start.seconds()); n < endSeconds; n += 1.0, start = start.add(second)) {
        if (start >= trackEnd) break;
        const media::Time end = std::min(start.add(second), trackEnd);
        pieces.push_back(media::TimeRange::make(start, end.subtract(start)));
    }
    return pieces;
}

// The presentation times of the track's frames as a straight read from its first frame gives them: the
// frames the reverse writes, and the frames each read of a slice must give.
class ScannedFrames {
  public:
    explicit ScannedFrames(std::vector<media::Time> times) : times_(std::move(times)) {}

    const std::vector<media::Time>& times() const { return times_; }
    bool empty() const { return times_.empty(); }

    // The index of the first frame at or after `time` (the count of frames before it).
    size_t firstFrom(const media::Time& time) const {
        return size_t(std::lower_bound(times_.begin(), times_.end(), time) - times_.begin());
    }

    // Whether `landed`, the frame a decoder gave for `asked`, is the frame the scan shows then: the last
    // one that starts at or before it (the first frame for a time before it), or the one after that when
    // it starts within a quarter of a frame after the time (a clock that keeps whole milliseconds stores a
    // start a little late). A frame further on means the decoder could not give the frames before it from
    // where it sought to (a damaged key frame, leading frames that need the GOP before).
    bool landsRight(const media::Time& asked, const media::Time& landed) const {
        const size_t after = size_t(std::upper_bound(times_.begin(), times_.end(), asked) - times_.begin());
        if (after == 0) return !times_.empty() && landed == times_[0];
        if (landed == times_[after - 1]) return true;
        if (after == times_.size() || landed != times_[after]) return false;
        const media::Time late = times_[after].subtract(asked);
        const media::Time frame = times_[after].subtract(times_[after - 1]);
        return late.seconds() <= frame.seconds() / 4;
    }

    // The index of the frame at `time`, or the count of frames when the scan has none there.
    size_t indexOf(const media::Time& time) const {
        const size_t at = firstFrom(time);
        return at < times_.size() && times_[at] == time ? at : times_.size();
    }

  private:
    std::vector<media::Time> times_;
};

// What one read of a slice came to.
enum class SliceRead {
    Whole,        // every frame the scan found in the slice, in order
    Overflow,     // more frames than may be held at once: none are kept
    NotAsScanned  // the decoder landed elsewhere than the scan's frame, or lost or added a frame on the way
};

// The frames of `slice`, in order, decoded from the frame shown at `from` (at or before the slice's start):
// every frame shown from the slice's start (inclusive) to its end. The read must give the scan's frames one
// after another from where it lands, or it is NotAsScanned and its frames are dropped. More than
// `maxFrames` frames in the slice is an overflow. Decoding that gave up fails the read.
core::Error readSlice(const media::AssetTrack& track, const ScannedFrames& scan,
                      const media::TimeRange& slice, const media::Time& from, size_t maxFrames,
                      std::vector<media::VideoFrame>& frames, SliceRead& read) {
    frames.clear();
    auto checkout = media::DecoderPool::shared().checkOutVideo(track, from);
    if (!checkout.decoder) return checkout.error;
    auto result = checkout.decoder->frameAt(from);
    const media::Time end = slice.end();
    const std::vector<media::Time>& times = scan.times();
    read = SliceRead::NotAsScanned;
    if (!result.error.isNull() && !media::VideoDecoder::endsTheFrames(result.error)) return result.error;
    // No frame there: right only when the scan has none from `from` to the slice's end either.
    if (!result.error.isNull()) {
        if (scan.firstFrom(from) == scan.firstFrom(end)) read = SliceRead::Whole;
        return {};
    }
    if (!scan.landsRight(from, result.frame.time)) return {};
    size_t expected = scan.indexOf(result.frame.time);
    while (result.error.isNull() && result.frame.time < end) {
        if (expected == times.size() || result.frame.time != times[expected]) {
            frames.clear();
            return {};
        }
        ++expected;
        if (result.frame.time >= slice.start) {
            if (frames.size() == maxFrames) {
                frames.clear();
                read = SliceRead::Overflow;
                return {};
            }
            frames.push_back(std::move(result.frame));
        }
        result = checkout.decoder->nextFrame();
    }
    if (!result.error.isNull() && !media::VideoDecoder::endsTheFrames(result.error)) return result.error;
    // The frames ended early: the scan's frames up to the slice's end must have been read.
    if (!result.error.isNull() && expected < times.size() && times[expected] < end) {
        frames.clear();
        return {};
    }
    read = SliceRead::Whole;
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

// Where the reverse writes: the scan's frame times handed out in order from the first, the writer (frames
// turned upright first) and the reports.
struct ReverseOutput {
    const media::AssetTrack& track;
    const ScannedFrames& scan;
    media::MediaWriter* writer;
    const ZQAssetExport::ReverseHandler& handler;
    size_t total;  // the frames the scan found within the pieces: what the output is to hold
    size_t index = 0;

    // Reads the frames of `slice`: from its start, and where the decoder cannot give there what the scan
    // found, from further back (1 s, 2 s, 4 s… before it, at last from the first frame).
    core::Error readWhole(const media::TimeRange& slice, size_t maxFrames,
                          std::vector<media::VideoFrame>& frames, SliceRead& read) {
        const media::Time first = scan.times().front();
        media::Time from = slice.start;
        for (double back = 1.0;; back *= 2) {
            if (core::Error error = readSlice(track, scan, slice, from, maxFrames, frames, read);
                !error.isNull())
                return error;
            if (read != SliceRead::NotAsScanned) return {};
            if (from <= first)
                return reverseError(
                    ZQAssetExport::ReadFailed,
                    QStringLiteral("The frames from %1 s on do not decode the same way twice.")
                        .arg(slice.start.seconds()));
            from = slice.start.subtract(media::Time::makeWithSeconds(back));
            if (from < first) from = first;
        }
    }

    // Writes the frames of `slice` backwards, holding at most `maxFrames` decoded frames at once: a slice
    // with more is halved, its later half written first, so the frames go out in the same order as the
    // whole slice's reversed.
    core::Error writeBackwards(const media::TimeRange& slice, size_t maxFrames) {
        if (index >= total) return {};
        std::vector<media::VideoFrame> frames;
        SliceRead read = SliceRead::Whole;
        if (core::Error error = readWhole(slice, maxFrames, frames, read); !error.isNull()) return error;
        if (read == SliceRead::Overflow) {
            const std::vector<media::TimeRange> halves = splitInto(slice, 2);
            // Frames that share one instant cannot be told apart: they are held together.
            if (halves.size() < 2) return writeBackwards(slice, std::numeric_limits<size_t>::max());
            for (auto half = halves.rbegin(); half != halves.rend(); ++half)
                if (core::Error error = writeBackwards(*half, maxFrames); !error.isNull()) return error;
            return {};
        }
        const QTransform upright = track.preferredTransform();
        const media::Time origin = scan.times().front();
        for (auto frame = frames.rbegin(); frame != frames.rend() && index < total; ++frame) {
            const QImage image = upright.isIdentity() ? frame->image : frame->image.transformed(upright);
            frame->image = QImage();  // let the picture go once written
            if (core::Error error = writer->appendVideoFrame(image, scan.times()[index].subtract(origin));
                !error.isNull())
                return error;
            // The share written before this frame: below 1, so no progress report looks like the final one.
            handler(false, core::Error(), float(double(index) / double(scan.times().size())));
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

    // The presentation time of every source frame: the output's times, handed out in order. A damaged
    // packet loses its own frame and time only.
    std::vector<media::Time> times;
    core::Error scanEnd;
    // Where the frames end: the track's end, or the last frame's where the container's length falls short
    // of it (the frame times a codec's delay puts one frame late in an AVI).
    media::Time framesEnd = trackRange.end();
    {
        auto checkout = media::DecoderPool::shared().checkOutVideo(track, trackRange.start);
        if (!checkout.decoder) return fail(checkout.error);
        // A pooled decoder may stand anywhere: start from the track's first frame.
        for (auto result = checkout.decoder->frameAt(trackRange.start);;
             result = checkout.decoder->nextFrame()) {
            if (!result.error.isNull()) {
                if (!media::VideoDecoder::endsTheFrames(result.error)) return fail(result.error);
                scanEnd = result.error;
                break;
            }
            times.push_back(result.frame.time);
            if (result.frame.duration.isNumeric())
                framesEnd = std::max(framesEnd, result.frame.time.add(result.frame.duration));
        }
    }
    // Nothing decodes: the decoder's own reason says why.
    if (times.empty())
        return fail(scanEnd.isNull() ? reverseError(ReadFailed, QStringLiteral("The video has no frames."))
                                     : scanEnd);
    const ScannedFrames scan(std::move(times));
    std::vector<media::TimeRange> pieces = cutIntoSeconds(timeRange, framesEnd);
    // A range to the track's end takes every frame to the last, also one that starts at that end.
    if (!pieces.empty() && timeRange.end() >= trackRange.end() && pieces.back().end() < framesEnd)
        pieces.back().duration = framesEnd.subtract(pieces.back().start);
    if (cancel.load()) return cancelled();
    const size_t total =
        pieces.empty() ? 0 : scan.firstFrom(pieces.back().end()) - scan.firstFrom(pieces.front().start);

    if (QFile::exists(outFilePath)) QFile::remove(outFilePath);
    media::MediaWriter::Settings settings;
    settings.path = outFilePath;
    settings.fileType = QStringLiteral("mp4");
    media::MediaWriter::VideoSettings video;
    // Written upright, as the source is shown.
    video.size = track.preferredTransform().mapRect(QRect(QPoint(0, 0), track.naturalSize())).size();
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

    ReverseOutput output{track, scan, opened.writer.get(), handler, total};
    const size_t maxFrames = framesWithinBudget(track, frameBudgetBytes);
    for (auto piece = pieces.rbegin(); piece != pieces.rend() && output.index < total; ++piece) {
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
    // A movie shorter than the frames found is no success.
    if (output.index != total) {
        abandon();
        return fail(
            reverseError(ReadFailed, QStringLiteral("Only %1 of the %2 frames of the range could be read.")
                                         .arg(output.index)
                                         .arg(total)));
    }
    // The movie starts with its first frame at 0 even when the source's first frames do not decode.
    const media::Time origin = scan.times().front();
    const size_t index = output.index;
    const media::Time end = index < scan.times().size() ? scan.times()[index] : framesEnd;
    if (core::Error error = opened.writer->finish(end.subtract(origin)); !error.isNull()) {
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
