/*
 * Measuring helpers for the reader tests: they build times on clocks of 600 and 30 units a second,
 * look up fixture assets, and turn pictures and sound back into numbers a test can compare. A
 * picture is identified by the brightness of its grey block, sound by the level or strongest
 * frequency of the left channel. The functions keep no state between calls.
 */
#include "ReaderTestSupport.h"

#include "TestSupport.h"

#include <cmath>

namespace readertest {

media::Time S(double seconds) {
    return media::Time::makeWithSeconds(seconds, 600);
}
media::TimeRange R(double start, double duration) {
    return media::TimeRange::make(S(start), S(duration));
}
media::Time frameTime(int k) {
    return media::Time::make(k, 30);
}

std::shared_ptr<const media::Asset> asset(const char* fixtureName) {
    return media::Asset::forUrl(testsupport::fixture(fixtureName));
}

int firstTrackID(const media::Asset& asset, media::MediaType type) {
    const auto tracks = asset.tracksWithMediaType(type);
    return tracks.isEmpty() ? 0 : tracks.first().trackID();
}

// Samples x and y from 8 to 23, clear of the block's edges, and takes green as the grey level. A
// mean of 35 gives 35 * 219 / 765 = 10.02, so frame 10; neighbouring frames lie about 3.5 levels
// apart.
int frameNumber(const QImage& image) {
    if (image.width() < 32 || image.height() < 32) return -1;
    const QImage rgb = image.convertToFormat(QImage::Format_ARGB32);
    double sum = 0, spread = 0;
    int n = 0;
    int lo = 255, hi = 0;
    for (int y = 8; y < 24; ++y) {
        for (int x = 8; x < 24; ++x) {
            const QRgb p = rgb.pixel(x, y);
            sum += qGreen(p);
            lo = std::min(lo, qGreen(p));
            hi = std::max(hi, qGreen(p));
            spread += std::abs(qRed(p) - qBlue(p));
            ++n;
        }
    }
    if (hi - lo > 12 || spread / n > 12) return -1;  // not a flat grey block
    // Video-range luma 16 + 3 * frame shown in full range: grey = 255 * 3 * frame / 219.
    return int(std::lround(sum / n * 219.0 / (255.0 * 3.0)));
}

// `from` and `count` are in stereo frames and must stay inside the buffer; `count` must be above
// 0, as it is the divisor.
double rms(const std::vector<float>& stereo, int from, int count) {
    double sum = 0;
    for (int i = from; i < from + count; ++i) sum += double(stereo[size_t(i) * 2]) * stereo[size_t(i) * 2];
    return std::sqrt(sum / count);
}

// The filter state restarts for each candidate. A tie keeps the lower frequency, so silent input
// returns `low`.
double dominantFrequency(const std::vector<float>& stereo, int sampleRate, double low, double high) {
    const size_t frames = stereo.size() / 2;
    double best = 0, bestPower = -1;
    for (double f = low; f <= high; f += 1.0) {
        // Goertzel: the power of one DFT bin with two multiplications per sample.
        const double coeff = 2 * std::cos(2 * M_PI * f / sampleRate);
        double s1 = 0, s2 = 0;
        for (size_t i = 0; i < frames; ++i) {
            const double s0 = stereo[i * 2] + coeff * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
        if (power > bestPower) {
            bestPower = power;
            best = f;
        }
    }
    return best;
}

}  // namespace readertest
