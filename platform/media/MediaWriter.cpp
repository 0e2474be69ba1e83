/*
 * Encodes pictures and sound with FFmpeg and interleaves them into one MP4, MOV, M4A or CAF file.
 * Creation opens the encoders, then the file, then writes the header; frames and samples are
 * appended after that, and finishing flushes the encoders and writes the trailer. A picture is
 * converted to the encoder's pixel format, then held back until the next one's time tells how long
 * it is shown. Sound gathers until it fills an encoder frame. Both end in the same drain step,
 * with one shared packet and one muxer and no lock, so calls that append must not overlap.
 */
#include "platform/media/MediaWriter.h"

#include "platform/media/ColorConvert.h"
#include "platform/media/FFmpegPtr.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
}

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace media {

namespace {

// Fine enough to hold common frame lengths exactly: 1/30 s is 3000 ticks and 1001/30000 s is 3003.
constexpr AVRational kVideoTimeBase{1, 90000};

// Case does not matter; null for any other type, which create turns into an error. FFmpeg's muxer
// for M4A files is called "ipod".
const char* muxerFor(const QString& fileType) {
    const QString t = fileType.toLower();
    if (t == "mp4") return "mp4";
    if (t == "mov") return "mov";
    if (t == "m4a") return "ipod";
    if (t == "caf") return "caf";
    return nullptr;
}

// Freeing the context does not close its file, so that comes first. After a complete finish the
// file pointer is already null; otherwise the file is closed here without a trailer.
struct OutputDeleter {
    void operator()(AVFormatContext* c) const {
        if (!c) return;
        if (c->pb && !(c->oformat->flags & AVFMT_NOFILE)) avio_closep(&c->pb);
        avformat_free_context(c);
    }
};

core::Error encodeError(const QString& what, int rc) {
    return makeExportError(ExportError::EncodeFailed, QStringLiteral("%1: %2.").arg(what, ff::errorText(rc)));
}

}  // namespace

// Holds its own copy of the size, format and tags, so converting a picture does not touch the
// writer's state.
struct MediaWriter::FramePreparer::Impl {
    explicit Impl(int threads) : converter(threads) {}
    ~Impl() { av_buffer_pool_uninit(&memory); }  // buffers still with the encoder free themselves

    // A frame of the video's size and format over memory from the pool: the encoder lets each frame go
    // once it has copied it, and the next one reuses that memory instead of fresh, zeroed pages.
    ff::FramePtr pooledFrame() {
        // Made on the first frame, because the size and format are filled in only after
        // construction.
        if (!memory && !makePool()) return nullptr;
        ff::FramePtr frame = ff::makeFrame();
        if (!frame) return nullptr;
        frame->format = format;
        frame->width = width;
        frame->height = height;
        // The frame holds a counted reference; when the last one goes, the memory returns to the
        // pool.
        frame->buf[0] = av_buffer_pool_get(memory);
        if (!frame->buf[0]) return nullptr;
        std::copy(std::begin(linesizes), std::end(linesizes), frame->linesize);
        // The planes are placed by the real height, while the pool's buffers are sized for a
        // padded one, so they end within the buffer.
        if (av_image_fill_pointers(frame->data, format, height, frame->buf[0]->data, linesizes) < 0) return nullptr;
        return frame;
    }

    int width = 0, height = 0;
    AVPixelFormat format = AV_PIX_FMT_NONE;
    ColorTags tags;
    BgraToYuv converter;

  private:
    bool makePool() {
        // Laid out as av_frame_get_buffer lays frames out: rows aligned for the encoder's vector loads,
        // the height padded to whole macroblock rows.
        constexpr int kAlign = 64;
        // Aligning the width alone is not enough for the chroma rows: a width of 1080 gives luma
        // rows of 1088 bytes and chroma rows of 544, which the loop below raises to 576.
        if (av_image_fill_linesizes(linesizes, format, FFALIGN(width, kAlign)) < 0) return false;
        for (int& l : linesizes) l = FFALIGN(l, kAlign);
        uint8_t* planes[4];
        // With no base address this only computes how many bytes the planes need; a height of 1080
        // counts as 1088.
        const int bytes = av_image_fill_pointers(planes, format, FFALIGN(height, 32), nullptr, linesizes);
        if (bytes <= 0) return false;
        memory = av_buffer_pool_init(size_t(bytes), av_buffer_alloc);
        return memory != nullptr;
    }

    AVBufferPool* memory = nullptr;
    int linesizes[4] = {};
};

MediaWriter::FramePreparer::FramePreparer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
MediaWriter::FramePreparer::FramePreparer(FramePreparer&&) noexcept = default;
MediaWriter::FramePreparer& MediaWriter::FramePreparer::operator=(FramePreparer&&) noexcept = default;
MediaWriter::FramePreparer::~FramePreparer() = default;

// Failure gives a null prepared frame and sets the error; success leaves the error untouched.
MediaWriter::PreparedFrame MediaWriter::FramePreparer::prepare(const QImage& image, core::Error& error) {
    PreparedFrame prepared;
    if (image.isNull()) {
        error = makeExportError(ExportError::SourceFailed, QStringLiteral("No picture."));
        return prepared;
    }
    std::shared_ptr<AVFrame> frame(impl_->pooledFrame().release(), [](AVFrame* f) { av_frame_free(&f); });
    if (!frame) {
        error = makeExportError(ExportError::EncodeFailed, QStringLiteral("Out of memory."));
        return prepared;
    }
    if (!impl_->converter.convert(image, frame.get(), impl_->tags)) {
        error = makeExportError(ExportError::EncodeFailed, QStringLiteral("Cannot convert the picture."));
        return prepared;
    }
    prepared.frame_ = std::move(frame);
    return prepared;
}

struct MediaWriter::Impl {
    std::unique_ptr<AVFormatContext, OutputDeleter> output;
    bool headerWritten = false;
    bool finished = false;

    // Video
    ff::CodecContextPtr video;
    // Owned by the output context, as is the audio stream.
    AVStream* videoStream = nullptr;
    ColorTags tags;
    std::optional<FramePreparer> preparer;  // for pictures handed over unconverted
    std::shared_ptr<AVFrame> pendingFrame;  // held until the next frame's time gives its duration
    int64_t pendingPts = AV_NOPTS_VALUE;
    int64_t lastPts = AV_NOPTS_VALUE;
    // In 1/90000 s; create replaces it with the frame duration of the settings. It stands in
    // wherever a frame's real duration is unknown.
    int64_t nominalDuration = 3000;
    std::map<int64_t, int64_t> durations;  // frame pts -> duration, applied to the packets

    // Audio
    ff::CodecContextPtr audio;
    AVStream* audioStream = nullptr;
    int channels = 2;
    // Sample frames the encoder takes at a time, counted per channel; create sets it from the
    // opened encoder.
    int frameSize = 1024;
    std::vector<float> pendingSamples;  // interleaved, not yet a whole encoder frame
    int64_t samplesTaken = 0;           // samples accepted (incl. inserted silence)
    int64_t samplesSent = 0;            // samples handed to the encoder

    ff::PacketPtr packet = ff::makePacket();

    // Moves each packet the encoder has ready to the muxer. It runs after each frame sent, so
    // finished packets do not pile up in the encoder and make it refuse input.
    core::Error drain(AVCodecContext* codec, AVStream* stream, bool isVideo) {
        for (;;) {
            const int rc = avcodec_receive_packet(codec, packet.get());
            // Both are normal ends: the encoder needs more input, or it has been flushed
            // completely.
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return {};
            if (rc < 0) return encodeError(QStringLiteral("Encoding failed"), rc);
            if (isVideo) {
                // Looked up by time stamp, not by order, because an encoder that uses B-frames
                // returns packets in decoding order. This must come before the rescaling, as the
                // map counts in the encoder's ticks.
                auto it = durations.find(packet->pts);
                if (it != durations.end()) {
                    packet->duration = it->second;
                    durations.erase(it);
                }
                if (packet->duration <= 0) packet->duration = nominalDuration;
            }
            // The muxer may choose another time base when it writes the header, so the stream's is
            // read here each time and not assumed equal to the encoder's.
            av_packet_rescale_ts(packet.get(), codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // Takes over the packet's data and leaves the packet blank, ready for the next round.
            // The muxer may hold packets back to order the two streams.
            const int written = av_interleaved_write_frame(output.get(), packet.get());
            if (written < 0)
                return makeExportError(ExportError::WriteFailed,
                                       QStringLiteral("Cannot write the file: %1.").arg(ff::errorText(written)));
        }
    }

    // A null frame tells the encoder that no more will come, and the drain then collects all it
    // still holds.
    core::Error sendVideo(AVFrame* frame) {
        const int rc = avcodec_send_frame(video.get(), frame);
        if (rc < 0) return encodeError(QStringLiteral("The video encoder refused a frame"), rc);
        return drain(video.get(), videoStream, true);
    }

    // Sends the held frame, shown until the given tick: held at 3000 with the next at 6003, it
    // lasts 3003 ticks. An end at or before its own time gives the nominal duration instead.
    core::Error flushPendingVideo(int64_t untilPts) {
        if (!pendingFrame) return {};
        int64_t duration = untilPts - pendingPts;
        if (duration <= 0) duration = nominalDuration;
        // Noted before the frame is sent, because its packet may come out in the same call.
        durations[pendingPts] = duration;
        pendingFrame->pts = pendingPts;
        core::Error error = sendVideo(pendingFrame.get());
        pendingFrame.reset();
        return error;
    }

    // Sends whole encoder frames and keeps the rest: of 2500 sample frames at a size of 1024, two
    // are sent and 452 sample frames stay for the next call. At the end the rest goes out as one
    // short frame.
    core::Error sendAudioFrames(bool final) {
        const int size = frameSize;
        while (int64_t(pendingSamples.size()) / channels >= size || (final && !pendingSamples.empty())) {
            const int n = int(std::min<int64_t>(size, int64_t(pendingSamples.size()) / channels));
            ff::FramePtr frame = ff::makeFrame();
            frame->nb_samples = n;
            frame->format = audio->sample_fmt;
            frame->sample_rate = audio->sample_rate;
            av_channel_layout_copy(&frame->ch_layout, &audio->ch_layout);
            // Allocates from the sample count, format and layout, so these must be set first.
            if (av_frame_get_buffer(frame.get(), 0) < 0)
                return makeExportError(ExportError::EncodeFailed, QStringLiteral("Out of memory."));
            const float* src = pendingSamples.data();
            // Planar format: each channel has its own plane, and sample i of channel c is found at
            // i * channels + c in the interleaved buffer.
            if (audio->sample_fmt == AV_SAMPLE_FMT_FLTP) {
                for (int c = 0; c < channels; ++c) {
                    auto* dst = reinterpret_cast<float*>(frame->extended_data[c]);
                    for (int i = 0; i < n; ++i) dst[i] = src[size_t(i) * channels + c];
                }
            } else {
                // Clamped before scaling, since a louder sample would not fit 16 bits: 1.0 becomes
                // 32767 and 2.0 does too.
                auto* dst = reinterpret_cast<int16_t*>(frame->data[0]);
                for (int i = 0; i < n * channels; ++i)
                    dst[i] = int16_t(std::lrint(std::clamp(src[i], -1.0f, 1.0f) * 32767.0f));
            }
            pendingSamples.erase(pendingSamples.begin(), pendingSamples.begin() + ptrdiff_t(n) * channels);
            // The audio time base is one sample, so the count of samples sent is the time stamp.
            frame->pts = samplesSent;
            samplesSent += n;
            const int rc = avcodec_send_frame(audio.get(), frame.get());
            if (rc < 0) return encodeError(QStringLiteral("The audio encoder refused its samples"), rc);
            if (core::Error e = drain(audio.get(), audioStream, false); !e.isNull()) return e;
        }
        return {};
    }
};

// A writer dropped before finish leaves a file without a trailer on disk; nothing here removes it.
MediaWriter::~MediaWriter() = default;

// Works on a copy of the settings, which it corrects and keeps in the writer. Any early return
// frees what has been opened so far along with the writer.
MediaWriter::Opened MediaWriter::create(const Settings& requested) {
    ff::quietLogging();
    Settings settings = requested;
    const char* muxer = muxerFor(settings.fileType);
    if (!muxer)
        return {nullptr, makeExportError(ExportError::InvalidSettings,
                                         QStringLiteral("Cannot write files of type \"%1\".").arg(settings.fileType))};
    const QString type = settings.fileType.toLower();
    const bool audioOnly = type == "m4a" || type == "caf";
    if (audioOnly && settings.video)
        return {nullptr, makeExportError(ExportError::InvalidSettings, QStringLiteral("A \"%1\" file holds no video.").arg(type))};
    if (!settings.video && !settings.audio)
        return {nullptr, makeExportError(ExportError::InvalidSettings, QStringLiteral("Nothing to write."))};
    // The file type decides the codec, whatever the caller asked for.
    if (settings.audio) settings.audio->codec = type == "caf" ? AudioCodec::PcmS16 : AudioCodec::Aac;
    if (settings.video) {
        QSize& size = settings.video->size;
        size = videoSizeFor(size);
        if (size.width() < 2 || size.height() < 2)
            return {nullptr, makeExportError(ExportError::InvalidSettings, QStringLiteral("The video needs a size."))};
        // A missing, zero or negative duration becomes 1/30 s; the frame rate below is its inverse
        // and needs both numbers above zero.
        if (!settings.video->frameDuration.isNumeric() || settings.video->frameDuration <= Time::zero())
            settings.video->frameDuration = Time::make(1, 30);
    }

    std::unique_ptr<MediaWriter> writer(new MediaWriter);
    writer->settings_ = settings;
    writer->impl_ = std::make_unique<Impl>();
    Impl& d = *writer->impl_;

    AVFormatContext* raw = nullptr;
    const QByteArray path = settings.path.toUtf8();
    // The muxer is named outright, so the path's extension has no say in the container.
    if (avformat_alloc_output_context2(&raw, nullptr, muxer, path.constData()) < 0 || !raw)
        return {nullptr, makeExportError(ExportError::InvalidSettings, QStringLiteral("No muxer for \"%1\".").arg(type))};
    d.output.reset(raw);

    if (settings.video) {
        const VideoSettings& v = *settings.video;
        // Asked for by name because the options set below, such as crf and x264-params, belong to
        // this encoder.
        const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
        if (!codec) return {nullptr, makeExportError(ExportError::EncodeFailed, QStringLiteral("No H.264 encoder."))};
        d.video.reset(avcodec_alloc_context3(codec));
        AVCodecContext* c = d.video.get();
        c->width = v.size.width();
        c->height = v.size.height();
        c->pix_fmt = AV_PIX_FMT_YUV420P;
        c->time_base = kVideoTimeBase;
        // The rate is the duration turned over, then reduced: 100/3000 s gives 3000/100, which
        // becomes 30/1.
        c->framerate = AVRational{int(v.frameDuration.timescale), int(v.frameDuration.value)};
        av_reduce(&c->framerate.num, &c->framerate.den, c->framerate.num, c->framerate.den, INT32_MAX);
        c->sample_aspect_ratio = AVRational{1, 1};
        // The preparers get these same tags, so pictures are converted with the very colours the
        // stream declares.
        d.tags = resolvedColorTags(v.colorTags, c->height);
        c->colorspace = AVColorSpace(d.tags.matrix);
        c->color_range = AVColorRange(d.tags.range);
        c->color_primaries = AVColorPrimaries(d.tags.primaries);
        c->color_trc = AVColorTransferCharacteristic(d.tags.transfer);
        // Where the frames' chroma was filtered to (see Yuv420Conversion.h), stated in the stream.
        c->chroma_sample_location = AVCHROMA_LOC_LEFT;
        // Such containers store the codec's parameters once in their header, so the encoder has to
        // supply them apart from the packets. This must be set before the encoder opens.
        if (d.output->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        // In ticks, and at least one so that no packet ends up without a length: 1001/30000 s
        // gives 3003.
        d.nominalDuration = std::max<int64_t>(1, av_rescale(v.frameDuration.value, kVideoTimeBase.den,
                                                            int64_t(v.frameDuration.timescale) * kVideoTimeBase.num));
        AVDictionary* options = nullptr;
        av_dict_set(&options, "preset", v.x264.preset.toUtf8().constData(), 0);
        av_dict_set(&options, "crf", QByteArray::number(v.x264.crf).constData(), 0);
        av_dict_set(&options, "profile", v.x264.profile.toUtf8().constData(), 0);
        if (v.x264.threads > 0) av_dict_set(&options, "threads", QByteArray::number(v.x264.threads).constData(), 0);
        if (v.x264.lookahead > 0)
            av_dict_set(&options, "rc-lookahead", QByteArray::number(v.x264.lookahead).constData(), 0);
        if (!v.x264.x264Params().isEmpty())
            av_dict_set(&options, "x264-params", v.x264.x264Params().toUtf8().constData(), 0);
        // Opening removes the options it recognises from the dictionary; what remains is freed
        // whether it succeeds or not.
        const int rc = avcodec_open2(c, codec, &options);
        av_dict_free(&options);
        if (rc < 0) return {nullptr, encodeError(QStringLiteral("Cannot open the H.264 encoder"), rc)};
        d.videoStream = avformat_new_stream(d.output.get(), nullptr);
        // Copied after opening, because only then does the context hold the encoder's header data.
        avcodec_parameters_from_context(d.videoStream->codecpar, c);
        d.videoStream->time_base = c->time_base;
        d.videoStream->avg_frame_rate = c->framerate;
    }
    if (settings.audio) {
        const AudioSettings& a = *settings.audio;
        const bool pcm = a.codec == AudioCodec::PcmS16;
        const AVCodec* codec = avcodec_find_encoder(pcm ? AV_CODEC_ID_PCM_S16LE : AV_CODEC_ID_AAC);
        if (!codec) return {nullptr, makeExportError(ExportError::EncodeFailed, QStringLiteral("No audio encoder."))};
        d.audio.reset(avcodec_alloc_context3(codec));
        AVCodecContext* c = d.audio.get();
        d.channels = std::max(1, a.channels);
        c->sample_rate = std::max(1, a.sampleRate);
        av_channel_layout_default(&c->ch_layout, d.channels);
        // These are the two layouts sendAudioFrames can fill: interleaved 16-bit for PCM, one
        // float plane per channel for AAC.
        c->sample_fmt = pcm ? AV_SAMPLE_FMT_S16 : AV_SAMPLE_FMT_FLTP;
        c->time_base = AVRational{1, c->sample_rate};
        if (!pcm) c->bit_rate = a.bitRate;
        if (d.output->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        const int rc = avcodec_open2(c, codec, nullptr);
        if (rc < 0) return {nullptr, encodeError(QStringLiteral("Cannot open the audio encoder"), rc)};
        // PCM has no fixed frame size and reports 0, so its samples go out in blocks of 4096.
        d.frameSize = c->frame_size > 0 ? c->frame_size : 4096;
        d.audioStream = avformat_new_stream(d.output.get(), nullptr);
        avcodec_parameters_from_context(d.audioStream->codecpar, c);
        d.audioStream->time_base = c->time_base;
    }

    AVDictionary* whitelist = nullptr;
    av_dict_set(&whitelist, "protocol_whitelist", "file", 0);
    // The "file:" prefix keeps a path with a colon in it from being read as a URL. Opening comes
    // after the encoders, so refused settings do not touch a file that already exists at the path.
    const int opened = avio_open2(&d.output->pb, ("file:" + path).constData(), AVIO_FLAG_WRITE, nullptr, &whitelist);
    av_dict_free(&whitelist);
    if (opened < 0)
        return {nullptr, makeExportError(ExportError::WriteFailed, QStringLiteral("Cannot create \"%1\": %2.")
                                                                       .arg(settings.path, ff::errorText(opened)))};
    AVDictionary* muxOptions = nullptr;
    // Moves the index to the front of the file when the trailer is written, so that playback can
    // begin before the whole file is read.
    if (settings.fastStart && type != "caf") av_dict_set(&muxOptions, "movflags", "+faststart", 0);
    const int header = avformat_write_header(d.output.get(), &muxOptions);
    av_dict_free(&muxOptions);
    if (header < 0)
        return {nullptr, makeExportError(ExportError::WriteFailed,
                                         QStringLiteral("Cannot start the file: %1.").arg(ff::errorText(header)))};
    d.headerWritten = true;
    return {std::move(writer), {}};
}

core::Error MediaWriter::appendVideoFrame(const QImage& image, const Time& time) {
    Impl& d = *impl_;
    if (!d.video || d.finished) return makeExportError(ExportError::InvalidSettings, QStringLiteral("No video to write."));
    // One preparer serves all pictures given this way, so they share its memory pool.
    if (!d.preparer) d.preparer = framePreparer();
    core::Error error;
    PreparedFrame prepared = d.preparer->prepare(image, error);
    if (prepared.isNull()) return error;
    return appendVideoFrame(std::move(prepared), time);
}

// Null when the writer has no video. Each call makes an independent preparer with a pool and
// converter of its own.
std::optional<MediaWriter::FramePreparer> MediaWriter::framePreparer(int threads) const {
    const Impl& d = *impl_;
    if (!d.video) return std::nullopt;
    auto impl = std::make_unique<FramePreparer::Impl>(threads);
    impl->width = d.video->width;
    impl->height = d.video->height;
    impl->format = d.video->pix_fmt;
    impl->tags = d.tags;
    return FramePreparer(std::move(impl));
}

core::Error MediaWriter::appendVideoFrame(PreparedFrame prepared, const Time& time) {
    Impl& d = *impl_;
    if (!d.video || d.finished) return makeExportError(ExportError::InvalidSettings, QStringLiteral("No video to write."));
    const AVFrame* frame = prepared.frame_.get();
    // A preparer made by another writer can deliver a different size or format, which this encoder
    // could not take.
    if (!frame || frame->width != d.video->width || frame->height != d.video->height ||
        frame->format != d.video->pix_fmt)
        return makeExportError(ExportError::InvalidSettings, QStringLiteral("The picture was not prepared for this video."));
    const int64_t pts = av_rescale_rnd(time.value, kVideoTimeBase.den, int64_t(time.timescale) * kVideoTimeBase.num,
                                       AV_ROUND_NEAR_INF);
    // Compared after rounding, so two times that fall on the same tick are refused as well.
    // Strictly rising ticks also keep the keys of the duration map unique.
    if (!time.isNumeric() || (d.lastPts != AV_NOPTS_VALUE && pts <= d.lastPts))
        return makeExportError(ExportError::InvalidSettings, QStringLiteral("Video frame times must increase."));
    // Only the previous frame is encoded here, so an error concerns that one and the new frame is
    // not taken.
    if (core::Error e = d.flushPendingVideo(pts); !e.isNull()) return e;
    d.pendingFrame = std::move(prepared.frame_);
    d.pendingPts = pts;
    d.lastPts = pts;
    return {};
}

// Keeps the sound continuous whatever the spans' starts: a gap is filled with silence, and samples
// that overlap what was already accepted are dropped.
core::Error MediaWriter::appendAudioSamples(const Time& start, const float* interleaved, int frameCount) {
    Impl& d = *impl_;
    if (!d.audio || d.finished) return makeExportError(ExportError::InvalidSettings, QStringLiteral("No audio to write."));
    if (frameCount <= 0) return {};
    const int rate = d.audio->sample_rate;
    const int64_t first = av_rescale_rnd(start.value, rate, start.timescale, AV_ROUND_NEAR_INF);
    int64_t skip = 0;
    // At 48000 Hz with 48000 accepted, a span from 1.5 s starts at 72000 and gets 24000 silent
    // sample frames before it. One that starts at 47990 loses its first 10, and one that lies
    // wholly in the past adds nothing.
    if (first > d.samplesTaken) {
        d.pendingSamples.resize(d.pendingSamples.size() + size_t(first - d.samplesTaken) * d.channels, 0.0f);
        d.samplesTaken = first;
    } else if (first < d.samplesTaken) {
        skip = std::min<int64_t>(frameCount, d.samplesTaken - first);
    }
    d.pendingSamples.insert(d.pendingSamples.end(), interleaved + skip * d.channels,
                            interleaved + int64_t(frameCount) * d.channels);
    d.samplesTaken += frameCount - skip;
    return d.sendAudioFrames(false);
}

core::Error MediaWriter::finish(const Time& endTime) {
    Impl& d = *impl_;
    if (d.finished) return {};
    // Set before the work, so that even after a failure nothing more can be appended and a second
    // call does nothing.
    d.finished = true;
    if (d.video) {
        const int64_t end = endTime.isNumeric()
                                ? av_rescale_rnd(endTime.value, kVideoTimeBase.den,
                                                 int64_t(endTime.timescale) * kVideoTimeBase.num, AV_ROUND_NEAR_INF)
                                : AV_NOPTS_VALUE;
        // The last frame lasts until the end time or, without one, for the nominal duration. If no
        // frame was ever appended, this does nothing.
        if (core::Error e = d.flushPendingVideo(end == AV_NOPTS_VALUE ? d.pendingPts + d.nominalDuration : end); !e.isNull())
            return e;
        if (core::Error e = d.sendVideo(nullptr); !e.isNull()) return e;
    }
    if (d.audio) {
        // Audio ends with the end time too: pad with silence or cut.
        if (endTime.isNumeric()) {
            const int64_t endSample = av_rescale_rnd(endTime.value, d.audio->sample_rate, endTime.timescale, AV_ROUND_NEAR_INF);
            // Only samples not yet encoded can still be cut. With an end at 96000 and 95232 sent,
            // 500 waiting are padded with 268 of silence, while 900 waiting are cut to 768.
            const int64_t have = d.samplesSent + int64_t(d.pendingSamples.size()) / d.channels;
            if (endSample > have) d.pendingSamples.resize(d.pendingSamples.size() + size_t(endSample - have) * d.channels, 0.0f);
            else if (endSample < have && endSample >= d.samplesSent)
                d.pendingSamples.resize(size_t(endSample - d.samplesSent) * d.channels);
        }
        if (core::Error e = d.sendAudioFrames(true); !e.isNull()) return e;
        // Flushes the encoder; being told that it has already ended is no failure.
        const int rc = avcodec_send_frame(d.audio.get(), nullptr);
        if (rc < 0 && rc != AVERROR_EOF) return encodeError(QStringLiteral("Cannot finish the audio"), rc);
        if (core::Error e = d.drain(d.audio.get(), d.audioStream, false); !e.isNull()) return e;
    }
    // Comes after both encoders are empty, since it writes out the packets the muxer still holds
    // and completes the file, after which no packet can follow.
    const int rc = av_write_trailer(d.output.get());
    if (rc < 0)
        return makeExportError(ExportError::WriteFailed, QStringLiteral("Cannot complete the file: %1.").arg(ff::errorText(rc)));
    if (d.output->pb) {
        // Written data may still sit in the buffer, so a full disk can show up only after this
        // flush; hence the error is read after it.
        avio_flush(d.output->pb);
        if (d.output->pb->error < 0)
            return makeExportError(ExportError::WriteFailed, QStringLiteral("Cannot write the file: %1.")
                                                                 .arg(ff::errorText(d.output->pb->error)));
        // Also sets the pointer to null, so the output's deleter does not close the file a second
        // time.
        avio_closep(&d.output->pb);
    }
    return {};
}

}  // namespace media
