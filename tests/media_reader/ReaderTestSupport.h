// Helpers for the composition reader tests: compositions built from the fixtures, the frame number
// read back from a picture's grey block, and simple measures of sound.
#pragma once

#include "platform/media/Asset.h"
#include "platform/media/Composition.h"

#include <QImage>

#include <memory>
#include <vector>

namespace readertest {

media::Time S(double seconds);
media::TimeRange R(double start, double duration);
// Frame index k of a 30 fps timeline.
media::Time frameTime(int k);

std::shared_ptr<const media::Asset> asset(const char* fixtureName);
int firstTrackID(const media::Asset& asset, media::MediaType type);

// The frame number the fixtures draw into the 32x32 block at the top left, or -1 for a picture without
// a grey block there.
int frameNumber(const QImage& image);

// Root mean square of one channel of interleaved stereo over [from, from + count).
double rms(const std::vector<float>& stereo, int from, int count);
// The strongest frequency between `low` and `high` Hz (1 Hz steps) of the left channel.
double dominantFrequency(const std::vector<float>& stereo, int sampleRate, double low, double high);

}  // namespace readertest
