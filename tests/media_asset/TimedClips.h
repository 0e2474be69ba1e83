// Numbered clips (the fixtures' grey block, frame n at luma 16 + 3n) written at test time with chosen time
// stamps: the clocks containers keep (whole milliseconds in Matroska, WebM and FLV; an MP4's time scale;
// MPEG-TS's 90 kHz), stamps that wander around the frame grid as a phone's do, and MPEG-4 Part 2 with
// B-frames, whose frames before a key frame need the GOP before it. Made with the ffmpeg tool.
#pragma once

#include "MediaTestSupport.h"

#include <QDir>
#include <QString>
#include <QStringList>

namespace mediatest {

struct TimedClip {
    const char* name;  // the file's name, its extension choosing the container
    int rate;          // frames a second
    double seconds;
    QStringList encode;   // codec options
    QString stamps;       // a setpts expression in ticks of 1/90000 (N: the frame's number); empty: on the grid
    QStringList mux = {};  // container options
};

// The stamps of a phone: each frame after the first up to a millisecond either side of the 30 fps grid,
// in steps of half a millisecond (-1, -0.5, 0, +0.5, +1 ms as the frame number goes).
inline QString wanderingStamps() { return QStringLiteral("N*3000+gt(N\\,0)*45*(mod(N*7\\,5)-2)"); }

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
    const QStringList args =
        QStringList{"-f", "lavfi", "-i",
                    QStringLiteral("testsrc2=size=160x120:rate=%1:duration=%2").arg(clip.rate).arg(clip.seconds), "-vf",
                    filter} +
        timing + clip.encode + clip.mux + QStringList{path};
    return runFfmpeg(args) ? path : QString();
}

}  // namespace mediatest
