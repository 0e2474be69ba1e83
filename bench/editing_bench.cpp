// editing_bench [dir] — the edit panels' two costs that a user feels, on a 20-clip timeline built through
// the builder as the application builds it:
//   - a speed change: from the release of the video panel's speed slider to the rebuilt player showing
//     the clip's frame (the slider reports on release; the builder rebuilds the player and seeks back);
//   - a colour step: from one reported position of the contrast slider (it reports while dragged) to the
//     redrawn frame on screen.
// Each is repeated; the median and the worst are printed as `name: value` lines (milliseconds).
#include "bench/EngineBenchTimeline.h"
#include "Veltrane/Edit/TimeLine/ZQAVTimeLineDataManager.h"

#include "app/editing/ZQVideoEditView.h"
#include "frameworks/ZQCustomUI/ZQSlider.h"
#include "platform/core/NotificationCenter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace enginebench;

namespace {

void send(QWidget* w, QEvent::Type type, QPointF at) {
    QMouseEvent event(type, at, w->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double worst(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

// The x of the slider whose value is nearest `value`.
double pointFor(const ZQSlider* slider, double value) {
    double best = 0, error = 1e300;
    for (int x = 0; x <= slider->width(); ++x) {
        const double e = std::abs(slider->valueForPoint(QPointF(x, slider->height() / 2.0)) - value);
        if (e < error) error = e, best = x;
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("VT_AUDIO_SINK", "silent");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir temp;
    const QString dir = app.arguments().size() > 1 ? app.arguments()[1] : temp.path();

    constexpr int kClips = 20;
    Inputs inputs;
    if (!makeInputs(dir, QSize(640, 360), kClips * kClipSeconds, inputs)) {
        std::fprintf(stderr, "editing_bench: cannot make the inputs\n");
        return 1;
    }
    ZQAVBuilder& builder = ZQAVBuilder::sharedInstance();
    buildTimeline(builder, inputs, kClips * kClipSeconds);
    // The clip edited: the eleventh, half-way along the timeline.
    std::shared_ptr<ZQAVVideoItem> clip;
    for (const ZQAVTrackRecord& record : builder.store().tracksAtTime(seconds(10.0 * kClipSeconds + 3.0)))
        if (auto video = std::dynamic_pointer_cast<ZQAVVideoItem>(record.currentItem())) clip = video;
    if (!clip) {
        std::fprintf(stderr, "editing_bench: no clip at %d s\n", 10 * kClipSeconds);
        return 1;
    }
    builder.player()->seekToTime(seconds(clip->startTime().seconds() + 1.0));
    runFor(0.5);

    ZQVideoEditView panel;
    panel.resize(340, 640);
    panel.setBaseItem(clip);
    panel.show();
    ZQSlider* speed = panel.findChild<ZQSlider*>(QStringLiteral("speedSliderProgress"));
    ZQSlider* contrast = panel.findChild<ZQSlider*>(QStringLiteral("contrastSlider"));

    // A new frame of the player on screen, whichever player that is by then.
    bool shown = false;
    auto watchPlayer = [&shown] {
        if (auto player = ZQAVBuilder::sharedInstance().player()->avplayer())
            player->setFrameHandler([&shown](const media::PlayerFrame&) { shown = true; });
    };
    const auto token = core::NotificationCenter::defaultCenter().addObserver(
        ZQAVBuilder::kUpdatePlayerNotification, [&](const core::Notification&) { watchPlayer(); });

    std::vector<double> speedMs;
    const double speeds[] = {1.5, 0.8, 2.0, 1.0, 1.25, 0.6};
    for (int round = 0; round < 12; ++round) {
        const double target = speeds[round % 6];
        send(speed, QEvent::MouseButtonPress, speed->knobCenter());
        const QPointF at(pointFor(speed, target), speed->height() / 2.0);
        send(speed, QEvent::MouseMove, at);
        runFor(0.05);
        shown = false;
        const std::shared_ptr<media::Player> before = builder.player()->avplayer();
        if (before) before->setFrameHandler({});
        QElapsedTimer timer;
        timer.start();
        send(speed, QEvent::MouseButtonRelease, at);  // the report: the clip's speed, the rebuild
        // A frame of the rebuilt player (the "updatePlayer" observer watches each new one).
        if (!runUntil([&] { return shown && builder.player()->avplayer() != before; }, 5.0)) {
            std::fprintf(stderr, "editing_bench: no frame after a speed change\n");
            return 1;
        }
        speedMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        runFor(0.3);  // let the builder's deferred steps after the rebuild settle
    }

    std::vector<double> colourMs;
    watchPlayer();
    send(contrast, QEvent::MouseButtonPress, contrast->knobCenter());
    for (int step = 0; step < 30; ++step) {
        const double target = 30 + (step % 10) * 4;
        const QPointF at(pointFor(contrast, target), contrast->height() / 2.0);
        shown = false;
        QElapsedTimer timer;
        timer.start();
        send(contrast, QEvent::MouseMove, at);  // one reported position: the item's contrast, a redraw
        if (!runUntil([&] { return shown; }, 5.0)) {
            std::fprintf(stderr, "editing_bench: no frame after a colour step\n");
            return 1;
        }
        colourMs.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    send(contrast, QEvent::MouseButtonRelease, contrast->knobCenter());
    core::NotificationCenter::defaultCenter().removeObserver(token);

    std::printf("editing_timeline_clips: %d\n", kClips);
    std::printf("editing_speed_change_median_ms: %.1f\n", median(speedMs));
    std::printf("editing_speed_change_worst_ms: %.1f\n", worst(speedMs));
    std::printf("editing_colour_step_median_ms: %.1f\n", median(colourMs));
    std::printf("editing_colour_step_worst_ms: %.1f\n", worst(colourMs));
    releaseEngine();
    return 0;
}
