// Helpers of the end-to-end suite: a resource folder of the test's own pictures (with the build tree's
// engine bundle linked in), the engine's logs in a throw-away folder, the OpenGL effects engine started
// once per process, the main loop run in real time, exports through ZQAssetExport, the player's frame
// at a time, and measures of pictures (PSNR, colour counts) and of sound (tone amplitude, RMS).
#pragma once

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "platform/graphics/Layer.h"
#include "platform/media/Time.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <vector>

namespace e2e {

// Points the resource locator at a folder of its own for its lifetime: "images" holds the pictures the
// test makes, "Veltrane.bundle" links to the build tree's bundle.
class ResourceScope {
  public:
    ResourceScope();
    ~ResourceScope();
    QString dir() const { return dir_.path(); }
    // Saves `image` as <dir>/images/<name>.png.
    void addImage(const QString& name, const QImage& image);

  private:
    QTemporaryDir dir_;
    QString saved_;
};

// Runs the main loop for `seconds` of real time.
void runFor(double seconds);
// Runs the main loop until `done` answers true or `limitSeconds` pass; answers `done()`.
bool runUntil(const std::function<bool()>& done, double limitSeconds = 30);

// Makes a file with the ffmpeg tool; false when it failed.
bool ffmpeg(const QStringList& args);

media::Time frameTime(int frame);  // frame / 30 s

struct ExportResult {
    bool finished = false;
    core::Error error;
    std::vector<double> progress;
};
// Exports the builder's timeline to `path` at `resolution` and runs the main loop until the report.
ExportResult exportTimeline(const QString& path, const QString& resolution);

// The frame the builder's player shows once it has sought exactly to `time` (null when none came).
QImage playerFrameAt(ZQAVBuilder& builder, const media::Time& time);
// The picture of `path` at `time`, full size.
QImage fileFrameAt(const QString& path, const media::Time& time);

// Peak signal-to-noise ratio of the luma (Rec. 709 weights) in dB: infinity for equal pictures, 0 for
// pictures of different sizes. Luma, because an exported file carries its colour at quarter resolution
// (4:2:0), which alone holds the colour channels of saturated test patterns near 30 dB.
double psnr(const QImage& a, const QImage& b);
// How many pixels of `image` inside `rect` lie within `tolerance` of `colour` in every channel.
int countNear(const QImage& image, const QColor& colour, int tolerance, QRect rect = QRect());
// Mean colour of `rect`.
QColor meanColour(const QImage& image, const QRect& rect);

// The sound of `path` as mono float samples at 44100 Hz (empty when it cannot be read).
std::vector<float> monoSamples(const QString& path);
constexpr int kSampleRate = 44100;
// Amplitude of the `hz` tone over [from, to) seconds (Goertzel), and the RMS there.
double toneAmplitude(const std::vector<float>& samples, double hz, double from, double to);
double rms(const std::vector<float>& samples, double from, double to);

}  // namespace e2e
