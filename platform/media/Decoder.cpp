#include "platform/media/Decoder.h"

#include "platform/media/AssetError.h"
#include "platform/media/FFmpegInput.h"

#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <utility>

namespace media {

namespace {
// Packets that fail in a row before a read gives up on the stream.
constexpr int kMaxFailures = 64;
std::atomic<int> videoThreadsForTesting{0};
}  // namespace

void Decoder::setVideoThreadCountForTesting(int count) {
    videoThreadsForTesting.store(std::max(0, count));
}

Decoder::~Decoder() = default;

core::Error Decoder::openStream(const QString& path, int streamIndex, const Time& origin) {
    path_ = path;
    streamIndex_ = streamIndex;
    origin_ = origin.isNumeric() ? origin : Time::zero();
    originIsZero_ = origin_ == Time::zero();
    stamp_ = FileStamp::of(path);
    if (core::Error error = openInput(); !error.isNull()) return error;

    const AVCodec* decoder = avcodec_find_decoder(stream_->codecpar->codec_id);
    if (!decoder)
        return makeAssetError(AssetError::Unsupported, QStringLiteral("No decoder for the %1 codec of \"%2\".")
                                                           .arg(QString::fromUtf8(avcodec_get_name(stream_->codecpar->codec_id)),
                                                                QFileInfo(path).fileName()));
    codec_.reset(avcodec_alloc_context3(decoder));
    if (!codec_ || avcodec_parameters_to_context(codec_.get(), stream_->codecpar) < 0)
        return makeAssetError(AssetError::Unsupported, QStringLiteral("Cannot set up the decoder."));
    codec_->pkt_timebase = stream_->time_base;
    if (kind_ == Kind::Video) {
        // Several decoders run at once (player, export, thumbnails): a few threads each is enough.
        const int threads = videoThreadsForTesting.load();
        codec_->thread_count = threads > 0 ? threads : std::clamp(QThread::idealThreadCount(), 1, 4);
        codec_->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    }
    const int rc = avcodec_open2(codec_.get(), decoder, nullptr);
    if (rc < 0)
        return makeAssetError(AssetError::Unsupported, QStringLiteral("Cannot open the decoder: %1.").arg(ff::errorText(rc)));
    packet_ = ff::makePacket();
    return {};
}

core::Error Decoder::openInput() {
    ff::OpenedInput opened = ff::openInput(path_, true);
    if (!opened.error.isNull()) return opened.error;
    input_ = std::move(opened.context);
    stream_ = nullptr;
    if (streamIndex_ < 0 || streamIndex_ >= int(input_->nb_streams))
        return makeAssetError(AssetError::NoTrack, QStringLiteral("\"%1\" has no track %2.")
                                                       .arg(QFileInfo(path_).fileName())
                                                       .arg(streamIndex_ + 1));
    AVStream* stream = input_->streams[streamIndex_];
    const AVMediaType wanted = kind_ == Kind::Video ? AVMEDIA_TYPE_VIDEO : AVMEDIA_TYPE_AUDIO;
    if (stream->codecpar->codec_type != wanted)
        return makeAssetError(AssetError::NoTrack, QStringLiteral("Track %1 of \"%2\" is not a %3 track.")
                                                       .arg(streamIndex_ + 1)
                                                       .arg(QFileInfo(path_).fileName(),
                                                            kind_ == Kind::Video ? "video" : "audio"));
    stream_ = stream;
    clock_.reset(input_.get());
    // Only our stream's packets are wanted; the demuxer drops the rest early.
    for (unsigned i = 0; i < input_->nb_streams; ++i)
        if (int(i) != streamIndex_) input_->streams[i]->discard = AVDISCARD_ALL;
    atStart_ = true;
    inputEnded_ = false;
    return {};
}

Decoder::Received Decoder::receiveFrame(AVFrame* frame, core::Error& error) {
    int failures = 0;
    for (;;) {
        int rc = avcodec_receive_frame(codec_.get(), frame);
        if (rc == 0) return Received::Frame;
        if (rc == AVERROR_EOF || (rc == AVERROR(EAGAIN) && inputEnded_)) {
            // Flushed and nothing more comes out. A packet that failed on the way is reported now, once,
            // after the frames that came before it.
            if (deferredError_.isNull()) return Received::End;
            error = std::exchange(deferredError_, core::Error());
            return Received::Failed;
        }
        if (rc != AVERROR(EAGAIN)) {
            // A frame-threaded codec may report a failed packet here, packets late.
            if (packetFailed(rc, failures, error)) return Received::Failed;
            continue;
        }
        atStart_ = false;
        rc = av_read_frame(input_.get(), packet_.get());
        if (rc < 0) {
            // End of file, or a read error in a truncated file: either way no more input.
            avcodec_send_packet(codec_.get(), nullptr);
            inputEnded_ = true;
            continue;
        }
        if (packet_->stream_index != streamIndex_) {
            av_packet_unref(packet_.get());
            continue;
        }
        clock_.apply(input_.get(), packet_.get());
        if (skipNonReferenceBefore_ != AV_NOPTS_VALUE) {
            const bool skippable = packet_->pts != AV_NOPTS_VALUE && packet_->duration > 0 &&
                                   packet_->pts + packet_->duration <= skipNonReferenceBefore_;
            codec_->skip_frame = skippable ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
            // AV_NOPTS_VALUE is the smallest value, so the first skippable packet replaces it.
            if (skippable) latestSkippablePts_ = std::max(latestSkippablePts_, packet_->pts);
        }
        rc = avcodec_send_packet(codec_.get(), packet_.get());
        av_packet_unref(packet_.get());
        // Or here, as the packet is sent (on one thread always, on several for what it checks up front).
        if (rc < 0 && rc != AVERROR(EAGAIN) && packetFailed(rc, failures, error)) return Received::Failed;
    }
}

bool Decoder::packetFailed(int rc, int& failures, core::Error& error) {
    // Only that packet's frame is lost: the frames the codec still holds, and those of the packets after
    // it, still come out. A video tells of the first such packet after its last frame (a caller asking
    // past that frame learns why the pictures stop there); a sound goes on over the samples it lost.
    if (kind_ == Kind::Video && deferredError_.isNull())
        deferredError_ = makeAssetError(AssetError::FramesLost,
                                        QStringLiteral("Decoding failed: %1.").arg(ff::errorText(rc)));
    if (++failures <= kMaxFailures) return false;
    error = makeAssetError(
        AssetError::DecodeStopped,
        QStringLiteral("The %1 data of \"%2\" cannot be decoded: %3.")
            .arg(kind_ == Kind::Video ? "video" : "audio", QFileInfo(path_).fileName(), ff::errorText(rc)));
    deferredError_ = core::Error();
    return true;
}

void Decoder::setSkipNonReferenceBefore(int64_t ts) {
    const AVCodecID id = stream_->codecpar->codec_id;
    skipNonReferenceBefore_ = (id == AV_CODEC_ID_H264 || id == AV_CODEC_ID_HEVC) ? ts : AV_NOPTS_VALUE;
    latestSkippablePts_ = AV_NOPTS_VALUE;
    codec_->skip_frame = AVDISCARD_DEFAULT;
}

int64_t Decoder::firstTimestamp() const {
    int64_t first = stream_->start_time != AV_NOPTS_VALUE ? stream_->start_time : 0;
    if (const AVIndexEntry* entry = avformat_index_get_entry(stream_, 0)) first = std::min(first, entry->timestamp);
    return first;
}

bool Decoder::seekStream(int64_t ts) {
    // Nothing read yet and nothing wanted before the first packet: reading on is reading from the start,
    // also in a format that cannot seek.
    if (atStart_ && ts <= firstTimestamp()) return true;
    // An animated picture's frames are re-timed as they are read from the start, so it is read again from
    // there (such files are small).
    if (clock_.isActive()) return rewind();
    int rc = av_seek_frame(input_.get(), streamIndex_, ts, AVSEEK_FLAG_BACKWARD);
    if (rc < 0) rc = av_seek_frame(input_.get(), streamIndex_, ts, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY);
    avcodec_flush_buffers(codec_.get());
    inputEnded_ = false;
    deferredError_ = core::Error();
    if (rc >= 0) return true;
    // A format without seeking: start over from the beginning, from where reading forward gets there.
    return rewind();
}

bool Decoder::rewind() {
    avcodec_flush_buffers(codec_.get());
    deferredError_ = core::Error();
    if (!openInput().isNull()) {
        // The file can no longer be opened as it was: nothing more comes from it.
        inputEnded_ = true;
        avcodec_send_packet(codec_.get(), nullptr);
        return false;
    }
    return true;
}

}  // namespace media
