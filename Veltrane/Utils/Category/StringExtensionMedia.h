// StringExtension (media) — tests on a file path that look into the file: whether a picture is animated
// and the rotation code of a video. Stateless; any thread (they read the file on the calling thread).
#pragma once

#include <QString>
#include <QTransform>

namespace StringExtension {

// The file holds a picture of more than one frame (a GIF or APNG with at least two). A missing, unreadable
// or foreign file is not animated.
bool isAnimatedImage(const QString& path);

// A code for the preferred transform (a, b, c, d) of the file's first video track: 1 for (0, -1, 1, 0),
// 3 for (-1, 0, 0, -1), 2 for (0, 1, -1, 0), 0 for the identity, any other transform and a file without
// video.
double degressFromVideoFile(const QString& path);
double degressFromTransform(const QTransform& transform);

}  // namespace StringExtension
