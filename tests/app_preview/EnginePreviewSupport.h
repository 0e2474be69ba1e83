// The preview tests that play the engine's real player: the panel on the builder's player in a window of
// its own with the OpenGL effects engine started, clips of the fixtures on the timeline, seeks that wait
// for the surface's frame, and a comparison of the surface with a reference away from colour edges.
#pragma once

#include "PreviewTestSupport.h"

#include <QRect>
#include <QWidget>

class ZQAVPreView;

namespace previewtest {

// The preview panel on the engine's real player in a window of its own, with the OpenGL effects engine
// started (DISPLAY and CONCURRENCY suites).
class EnginePreviewFixture : public PreviewFixture {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Puts [0, seconds) of a fixture at `at` on the timeline and waits for the rebuilt player.
    void addClip(const QString& fixtureName, double seconds, double at = 0);
    // Seeks the engine's player and waits until the surface got the frame of that time.
    bool seekAndWait(double seconds);
    // The engine's last frame (render size) and what the surface shows.
    QImage engineFrame() const;
    QImage surfacePicture() const;
    // Where the picture lies in surfacePicture().
    QRect pictureRect() const;

    std::unique_ptr<QWidget> window;
    ZQAVPreView* panel = nullptr;
};

// The largest channel difference between the surface and `reference` (the same size as `rect`) over the
// pixels of `rect` whose 5 x 5 neighbourhood in `reference` is flat (away from edges); -1 when no pixel
// was compared.
int maxFlatDifference(const QImage& surface, const QRect& rect, const QImage& reference);

}  // namespace previewtest
