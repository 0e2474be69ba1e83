// Movies with damaged packets, made from the H.264 fixtures for the cases of reading past them: a copy
// in which the packets of chosen frames have their first NAL unit claim to run far past the packet, so
// the codec refuses each of them as invalid data while everything around it stays whole. FFmpeg tells of
// such a packet from a different call on one decoding thread than on several, so the cases run on 1, 2
// and 4 (ThreadedDecoding).
#pragma once

#include "platform/media/Decoder.h"
#include "platform/media/FFmpegPtr.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QString>

#include <algorithm>
#include <functional>
#include <string>

namespace mediatest {

// `source` written to `target` with `change` made to the bytes of the video packets of the frames `chosen`
// answers true for (frame n being the one shown n frame intervals after the video's start, at its average
// rate; `change` gets the file's bytes, a packet's offset and its size, which lie inside them). False when
// the file cannot be read or written, or when no packet was chosen.
inline bool writeWithChangedFrames(const QString& source, const QString& target,
                                   const std::function<bool(int)>& chosen,
                                   const std::function<void(QByteArray&, qsizetype, qsizetype)>& change) {
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, source.toUtf8().constData(), nullptr, nullptr) < 0) return false;
    media::ff::InputContextPtr input(raw);
    if (avformat_find_stream_info(input.get(), nullptr) < 0) return false;
    const int video = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (video < 0) return false;
    const AVStream* stream = input->streams[video];
    const AVRational interval = av_inv_q(stream->avg_frame_rate);
    if (interval.num <= 0 || interval.den <= 0) return false;
    const int64_t start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
    QList<QPair<int64_t, int>> spans;
    media::ff::PacketPtr packet = media::ff::makePacket();
    while (av_read_frame(input.get(), packet.get()) >= 0) {
        if (packet->stream_index == video && packet->pts != AV_NOPTS_VALUE && packet->size > 4 &&
            packet->pos >= 0 && chosen(int(av_rescale_q(packet->pts - start, stream->time_base, interval))))
            spans.append({packet->pos, packet->size});
        av_packet_unref(packet.get());
    }
    QFile in(source);
    if (spans.isEmpty() || !in.open(QIODevice::ReadOnly)) return false;
    QByteArray bytes = in.readAll();
    for (const auto& [at, size] : spans) {
        if (at + size > bytes.size()) return false;
        change(bytes, qsizetype(at), qsizetype(size));
    }
    QFile out(target);
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
}

// `source` written to `target` with the packets of the frames `damaged` answers true for made to claim a
// first NAL unit far longer than the packet (see writeWithChangedFrames).
inline bool writeWithDamagedFrames(const QString& source, const QString& target,
                                   const std::function<bool(int)>& damaged) {
    return writeWithChangedFrames(source, target, damaged, [](QByteArray& bytes, qsizetype at, qsizetype) {
        bytes.replace(at, 4, QByteArray("\x7f\xff\xff\xff", 4));
    });
}

// `source` written to `target` with every byte of the packets of the frames `zeroed` answers true for set
// to 0 (see writeWithChangedFrames).
inline bool writeWithZeroedFrames(const QString& source, const QString& target,
                                  const std::function<bool(int)>& zeroed) {
    return writeWithChangedFrames(source, target, zeroed,
                                  [](QByteArray& bytes, qsizetype at, qsizetype size) {
                                      std::fill(bytes.begin() + at, bytes.begin() + at + size, '\0');
                                  });
}

// The stretch of controls/ten.mp4 (10 s at 30 fps, key frames at 0 and 8.33 s) to damage where decoding
// is to give up: from its 11th frame up to its second key frame, far more packets in a row than decoding
// goes on over, the frames from that key frame on whole again.
inline bool beforeTheSecondKeyFrame(int n) {
    return n >= 10 && n < 250;
}

// Decodes with the number of threads a case is given for the length of the case.
class ThreadedDecoding : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override { media::Decoder::setVideoThreadCountForTesting(GetParam()); }
    void TearDown() override { media::Decoder::setVideoThreadCountForTesting(0); }
};

inline std::string threadsName(const ::testing::TestParamInfo<int>& info) {
    return std::to_string(info.param) + "Threads";
}

}  // namespace mediatest
