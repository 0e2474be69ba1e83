#include "platform/media/StreamExtent.h"

#include "platform/media/AnimatedPictureTiming.h"

#include <algorithm>

extern "C" {
#include <libavutil/intreadwrite.h>
}

namespace media::ff {

namespace {

// An index that names every packet of the stream, as a sample table does (a demuxer's key frame index
// names only some).
bool indexListsEveryPacket(AVStream* stream) {
    return stream->nb_frames > 0 && avformat_index_get_entries_count(stream) >= stream->nb_frames;
}

// Whether an entry of the stream's index lies (partly) outside a file of `fileSize` bytes.
bool indexPlacesAPacketOutside(AVStream* stream, int64_t fileSize) {
    const int count = avformat_index_get_entries_count(stream);
    for (int i = 0; i < count; ++i) {
        const AVIndexEntry* entry = avformat_index_get_entry(stream, i);
        if (entry && entry->size > 0 &&
            (entry->pos < 0 || entry->pos > fileSize || entry->size > fileSize - entry->pos))
            return true;
    }
    return false;
}

// The end of the stream's data from its index: the start of the first packet whose bytes are not in the
// file, or the claimed end when all of them are.
StreamExtent extentFromIndex(AVStream* stream, int64_t fileSize) {
    StreamExtent extent;
    extent.known = true;
    const int count = avformat_index_get_entries_count(stream);
    int64_t claimedEnd = AV_NOPTS_VALUE;
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        claimedEnd = (stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0) + stream->duration;
    for (int i = 0; i < count; ++i) {
        const AVIndexEntry* entry = avformat_index_get_entry(stream, i);
        if (!entry) break;
        if (entry->pos < 0 || entry->pos + entry->size > fileSize) {
            extent.end = entry->timestamp;
            return extent;
        }
        extent.hasData = true;
    }
    extent.end = claimedEnd;
    if (extent.end == AV_NOPTS_VALUE && count > 0) {
        // No claim to fall back on: the last packet's start plus the step before it.
        const AVIndexEntry* last = avformat_index_get_entry(stream, count - 1);
        const AVIndexEntry* before = count > 1 ? avformat_index_get_entry(stream, count - 2) : nullptr;
        extent.end = last->timestamp + (before ? std::max<int64_t>(0, last->timestamp - before->timestamp) : 0);
    }
    return extent;
}

// How much of the end of a sound packet its decoder drops (the coder's padding after the last sample, as
// the side data the demuxer attaches to the last packets tells), in the stream's time base.
int64_t discardedAtEnd(const AVPacket& packet, const AVStream& stream) {
    size_t size = 0;
    const uint8_t* skip = av_packet_get_side_data(&packet, AV_PKT_DATA_SKIP_SAMPLES, &size);
    if (!skip || size < 8 || stream.codecpar->sample_rate <= 0) return 0;
    const int64_t samples = AV_RL32(skip + 4);
    return av_rescale_q(samples, AVRational{1, stream.codecpar->sample_rate}, stream.time_base);
}

// Reads every packet's time stamps to the end of the file.
void scanPackets(AVFormatContext* context, std::vector<StreamExtent>& extents) {
    PacketPtr packet = makePacket();
    AnimatedPictureTiming::FrameClock clock;
    clock.reset(context);
    std::vector<StreamExtent> scanned(extents.size());
    for (StreamExtent& extent : scanned) extent.known = true;
    int failures = 0;
    for (;;) {
        const int rc = av_read_frame(context, packet.get());
        if (rc == AVERROR_EOF) break;
        if (rc < 0) {
            // A damaged stretch in the middle need not be the end; a file that keeps failing is done.
            if (++failures > 64 || (context->pb && avio_feof(context->pb))) break;
            continue;
        }
        clock.apply(context, packet.get());
        const size_t index = size_t(packet->stream_index);
        const int64_t ts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        if (index < scanned.size() && ts != AV_NOPTS_VALUE) {
            StreamExtent& extent = scanned[index];
            const int64_t end = ts + std::max<int64_t>(0, packet->duration - discardedAtEnd(*packet, *context->streams[index]));
            extent.end = extent.hasData ? std::max(extent.end, end) : end;
            extent.hasData = true;
        }
        av_packet_unref(packet.get());
    }
    // What the index settled already stands.
    for (size_t i = 0; i < extents.size(); ++i)
        if (!extents[i].known) extents[i] = scanned[i];
}

}  // namespace

std::vector<StreamExtent> measureStreamExtents(AVFormatContext* context, int64_t fileSize, bool mustRead) {
    std::vector<StreamExtent> extents(context->nb_streams);
    std::vector<bool> missing(context->nb_streams);
    bool scanNeeded = false;
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        AVStream* stream = context->streams[i];
        const AVMediaType type = stream->codecpar->codec_type;
        if ((type != AVMEDIA_TYPE_VIDEO && type != AVMEDIA_TYPE_AUDIO) ||
            (stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
            continue;
        missing[i] = indexPlacesAPacketOutside(stream, fileSize);
        // An animated picture's frames are timed as they are read (AnimatedPictureTiming), not by its index.
        if (indexListsEveryPacket(stream) &&
            !AnimatedPictureTiming::isAnimatedPictureFormat(context->iformat->name))
            extents[i] = extentFromIndex(stream, fileSize);
        else
            scanNeeded = true;
    }
    if (scanNeeded && (fileSize <= kStreamScanBytes || mustRead)) scanPackets(context, extents);
    for (size_t i = 0; i < extents.size(); ++i) extents[i].indexedPacketMissing = missing[i];
    return extents;
}

}  // namespace media::ff
