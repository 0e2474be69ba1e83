// Numbered clips (the fixtures' grey block, frame n at luma 16 + 3n) written at test time with chosen time
// stamps: the clocks containers keep (whole milliseconds in Matroska, WebM and FLV; an MP4's time scale;
// MPEG-TS's 90 kHz), stamps that wander around the frame grid as a phone's do, and MPEG-4 Part 2 with
// B-frames, whose frames before a key frame need the GOP before it. Made with the ffmpeg tool.
#pragma once

#include "MediaTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <ostream>
#include <string>

namespace mediatest {

struct TimedClip {
    const char* name = "";  // the file's name, its extension choosing the container
    int rate = 0;           // frames a second
    double seconds = 0;
    QStringList encode;  // codec options
    QString stamps;  // a setpts expression in ticks of 1/90000 (N: the frame's number); empty: on the grid
    QStringList mux = {};    // container options
    int delayFrames = 0;     // the picture starts this many frames after a sound that starts at 0
    QStringList sound = {};  // a sound's codec options: a sound from 0 beside the picture
};

// Names the clip in a test's parameters.
inline void PrintTo(const TimedClip& clip, std::ostream* out) {
    *out << clip.name;
}

// The clip's name as a case's name: its file name with the dot made an underscore.
inline std::string clipName(const ::testing::TestParamInfo<TimedClip>& info) {
    return QString::fromLatin1(info.param.name).replace('.', '_').toStdString();
}

// The stamps of a phone: each frame after the first up to a millisecond either side of the 30 fps grid,
// in steps of half a millisecond (-1, -0.5, 0, +0.5, +1 ms as the frame number goes).
inline QString wanderingStamps() {
    return QStringLiteral("N*3000+gt(N\\,0)*45*(mod(N*7\\,5)-2)");
}

inline QStringList h264() {
    return {"-c:v", "libx264", "-preset", "veryfast", "-g", "15", "-bf", "0", "-pix_fmt", "yuv420p"};
}

// Writes `clip` into `dir`; its path, or an empty string when the tool failed.
inline QString writeTimedClip(const TimedClip& clip, const QDir& dir) {
    const QString path = dir.filePath(QString::fromLatin1(clip.name));
    QString filter = QStringLiteral(
        "geq=lum='if(lt(X\\,32)*lt(Y\\,32)\\,16+3*N\\,lum(X\\,Y))':cb='if(lt(X\\,32)*lt(Y\\,32)"
        "\\,128\\,cb(X\\,Y))':cr='if(lt(X\\,32)*lt(Y\\,32)\\,128\\,cr(X\\,Y))'");
    QStringList timing;
    if (!clip.stamps.isEmpty()) {
        filter += QStringLiteral(",settb=1/90000,setpts='%1'").arg(clip.stamps);
        timing = {"-fps_mode", "passthrough", "-enc_time_base:v", "1/90000"};
    }
    QStringList inputs{
        "-f", "lavfi", "-i",
        QStringLiteral("testsrc2=size=160x120:rate=%1:duration=%2").arg(clip.rate).arg(clip.seconds)};
    QStringList sound;
    if (clip.delayFrames > 0) {
        // PCM: no encoder delay moves the sound, so the picture's start is the delay alone.
        inputs = QStringList{"-itsoffset", QString::number(double(clip.delayFrames) / clip.rate, 'f', 7)} +
                 inputs +
                 QStringList{"-f", "lavfi", "-i", QStringLiteral("sine=duration=%1").arg(clip.seconds)};
        sound = {"-c:a", "pcm_s16le"};
    } else if (!clip.sound.isEmpty()) {
        inputs += QStringList{"-f", "lavfi", "-i", QStringLiteral("sine=duration=%1").arg(clip.seconds)};
        sound = clip.sound;
    }
    const QStringList args =
        inputs + QStringList{"-vf", filter} + timing + clip.encode + sound + clip.mux + QStringList{path};
    return runFfmpeg(args) ? path : QString();
}

// The clips of the cases, at the rates and on the clocks where sources went wrong, with one whose clock
// was always exact beside them.
inline std::vector<TimedClip> containerClockClips() {
    const QStringList vp9{"-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used",
                          "8",    "-g",         "30",        "-pix_fmt", "yuv420p"};
    return {
        {"ms_clock_30.mkv", 30, 2, h264(), {}},
        {"ms_clock_30.flv", 30, 2, h264(), {}},
        {"ms_clock_24.mkv", 24, 3, h264(), {}},
        {"ms_clock_60.webm", 60, 1.2, vp9, {}},
        {"scale_1000.mp4", 30, 2, h264(), {}, {"-video_track_timescale", "1000"}},
        // 57 frames: the last one on the grid, so that the clip lasts its 1.9 s
        {"wandering_ms_clock.mkv", 30, 1.9, h264(), wanderingStamps()},
        {"wandering_600.mp4", 30, 1.9, h264(), wanderingStamps(), {"-video_track_timescale", "600"}},
        {"wandering_90k.mp4", 30, 1.9, h264(), wanderingStamps(), {"-video_track_timescale", "90000"}},
        {"clock_90k.ts", 30, 2, h264(), {}},
        // a picture two frames after the sound, its start rounded to 67 ms
        {"late_ms_clock_30.mkv", 30, 2, h264(), {}, {}, 2},
        // beside Opus sound, whose lead-in puts the picture's first frame at 7 ms
        {"opus_30.webm", 30, 2, vp9, {}, {}, 0, {"-c:a", "libopus"}},
        {"opus_60.webm", 60, 1.2, vp9, {}, {}, 0, {"-c:a", "libopus"}},
    };
}

// The clip of that name among containerClockClips().
inline TimedClip containerClockClip(const char* name) {
    for (const TimedClip& clip : containerClockClips())
        if (QString::fromLatin1(clip.name) == QLatin1String(name)) return clip;
    return {};
}

// Frame n of a 30 fps timeline holding the clip from 0 shows this frame of it: the last one started by
// then (the first before it starts).
inline int sourceFrameAt(int n, const TimedClip& clip) {
    return std::max(0, n * clip.rate / 30 - clip.delayFrames);
}
inline int timelineFrames(const TimedClip& clip) {
    return int(clip.seconds * 30 + 0.5);
}

// MPEG-4 Part 2 with two B-frames between references and a key frame every 25 frames: the two frames shown
// before each key frame after the first refer to the GOP before it.
inline std::vector<TimedClip> openGopClips() {
    const QStringList mpeg4{"-c:v", "mpeg4", "-bf", "2", "-g", "25", "-q:v", "3"};
    return {{"open_gop.avi", 25, 2.8, mpeg4, {}}, {"open_gop.mp4", 25, 2.8, mpeg4, {}}};
}

}  // namespace mediatest
