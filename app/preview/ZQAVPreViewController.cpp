/*
 * Turns player readings and control input into one state struct and calls back when the panel
 * should show it again. updatePlayer registers positionUpdate as the port's periodic observer, and
 * from then on that method derives slider ranges, labels and play state from the port. Button and
 * slider actions go the other way, as transport calls on the port, and the resulting position
 * comes back through the observer. The drag flag joins the two paths: while it is set, position
 * updates leave the slider values to the knob.
 */
#include "app/preview/ZQAVPreViewController.h"

#include "app/preview/ZQAVPreViewGeometry.h"
#include "app/project/AppSettings.h"
#include "platform/core/SystemLog.h"
#include "ZQToolsKit/Tools/StringExtension.h"

#include <cmath>

namespace {

// Times before zero show as zero, as when the player stands slightly before an edit clip's start.
// With 0.0 as the first argument, std::max also turns a NaN into 0.
QString frameText(double seconds) { return kit::StringExtension::convertDoubleToFrameString(std::max(0.0, seconds)); }

QString pairText(double a, double b) { return QStringLiteral("%1 / %2").arg(frameText(a), frameText(b)); }

}  // namespace

ZQAVPreViewController::ZQAVPreViewController(ZQAVPreViewPlayerPort& port) : port_(port) {
    state_.volume = AppSettings::getPlayVolum();
}

// Observer blocks still held by the port have captured this controller; with the flag false, or
// already gone, they return without touching it.
ZQAVPreViewController::~ZQAVPreViewController() { *alive_ = false; }

void ZQAVPreViewController::notify() {
    if (changed_) changed_();
}

// Seek fractions are multiplied by this value, so in edit mode it is the clip's end on the
// timeline, not its length: a start of 4 s and a duration of 6 s give 10.
double ZQAVPreViewController::total() const {
    if (const auto edit = port_.editItem()) return edit->end();
    return port_.currentDurationSeconds();
}

void ZQAVPreViewController::setPlaying(bool playing) { state_.isPlaying = playing; }

void ZQAVPreViewController::updatePlayer() {
    // The next position update turns this on again if the player's rate is not zero.
    setPlaying(false);
    if (port_.hasPlayItem()) state_.timeText = pairText(port_.playItemCurrentSeconds(), port_.playItemDurationSeconds());
    const QImage still = port_.preViewImage();
    state_.stillShown = !still.isNull();
    // Without a new picture the old one stays stored, and stillShown alone keeps it hidden.
    if (state_.stillShown) state_.stillImage = still;
    std::weak_ptr<bool> alive = alive_;
    port_.observePosition([this, alive](double seconds) {
        if (auto live = alive.lock(); live && *live) positionUpdate(seconds);
    });
    // The state holds 0 to 100 and the port gets a fraction: 80 is sent as 0.8.
    port_.setVolume(state_.volume / 100.0);
    notify();
}

void ZQAVPreViewController::positionUpdate(double t) {
    double T = port_.currentDurationSeconds();
    if (const auto edit = port_.editItem()) {
        T = edit->end();
        if (T > 0) {
            // T is the clip's own end here, so the maximum comes to 100 and the slider covers only
            // the clip. A start of 4 s and a duration of 6 s give a range of 40 to 100.
            state_.progressMax = 100.0 * edit->end() / T;
            state_.progressMin = 100.0 * edit->start / T;
        }
        // Labels count from the clip's start: with that clip, t = 7 reads as 3 s of 6 s, while the
        // slider stands at 70.
        state_.timeText = pairText(t - edit->start, edit->duration);
        state_.miniTimeText = frameText(t - edit->start);
        state_.miniTotalText = frameText(edit->duration);
    } else {
        state_.progressMax = 100;
        state_.progressMin = 0;
        if (T > 0) {
            state_.timeText = pairText(t, T);
            state_.miniTimeText = frameText(t);
            state_.miniTotalText = frameText(T);
        }
        // Black past the end of the last video while the timeline plays on with sound, text or overlays.
        const double videoEnd = port_.maxVideoTimeDuration();
        // With video ending at 8 s in a 10 s timeline, the black layer is hidden at t = 8 and
        // shown from just after it. A library preview is left out because its still picture uses
        // the same two fields.
        if (!port_.isPreViewMode() && T > videoEnd) {
            state_.stillImage = QImage();
            state_.stillShown = t > videoEnd;
        }
    }

    // The player's rate decides, so a start or pause made outside onPlayAction also reaches the
    // buttons.
    const bool rateRuns = port_.currentRate() != 0;
    if (!rateRuns && state_.isPlaying) setPlaying(false);
    else if (rateRuns && !state_.isPlaying) setPlaying(true);

    // The end-of-playback check sits inside this test too, so holding the knob at the end does not
    // rewind the player.
    if (!state_.isDragged) {
        // An empty timeline (T = 0) leaves both sliders at 0: t / T is not a number then.
        const double v = T > 0 ? t / T * 100.0 : 0.0;
        // The upper bound is never allowed below the lower one, because std::clamp has undefined
        // behaviour with crossed bounds.
        state_.progressValue = std::clamp(v, state_.progressMin, std::max(state_.progressMin, state_.progressMax));
        state_.miniProgressValue = int(std::trunc(v));
        // Only a running player is rewound; one that rests paused at the end stays there.
        if (T > 0 && t >= T && port_.isPlaying()) {
            setPlaying(false);
            port_.pauseCurrentAndSeekToZero();
        }
    }
    notify();
}

void ZQAVPreViewController::onPlayAction() {
    core::SystemLog::info(QStringLiteral("Click Play Button"));
    // Only a start is refused, so a pause still works with a total of 0. The negated comparison
    // also catches a NaN total.
    if (!state_.isPlaying && !(total() > 0)) {
        // Nothing to play (an empty or just replaced timeline): no position update would ever turn the
        // pause image back.
        core::SystemLog::info(QStringLiteral("play: nothing to play"));
        return;
    }
    if (state_.isPlaying) {
        core::SystemLog::info(QStringLiteral("pause"));
        port_.pause();
    } else {
        core::SystemLog::info(QStringLiteral("play"));
        port_.play();
    }
    // Set at once so that the button reacts to the click; the next position update checks it
    // against the real rate.
    setPlaying(!state_.isPlaying);
    notify();
}

void ZQAVPreViewController::onPreAction() { port_.preStep(); }
void ZQAVPreViewController::onNextAction() { port_.nextStep(); }

void ZQAVPreViewController::onStopAction() {
    port_.pause();
    port_.seekToTime(media::Time::zero());
}

// For a fraction of 0.37 and a total of 10 s, wholeSeconds seeks to 3 s, and otherwise the target
// is 3.7 s at a timescale of 600. A NaN or infinite result is dropped, since converting it to
// int64_t is undefined.
void ZQAVPreViewController::seekToFraction(double fraction, bool wholeSeconds) {
    const double seconds = fraction * total();
    if (!std::isfinite(seconds)) return;
    port_.seekToTime(wholeSeconds ? media::Time::make(int64_t(std::trunc(seconds)), 1)
                                  : media::Time::makeWithSeconds(seconds, 600));
}

void ZQAVPreViewController::progressSliderValueChanged(double value) {
    // Both bars show the position the user drags to.
    state_.progressValue = value;
    state_.miniProgressValue = int(std::trunc(value));
    // The seek moves in whole percent steps: a value of 42.9 seeks to 0.42 of the total.
    seekToFraction(std::trunc(value) / 100.0, false);
}

void ZQAVPreViewController::progressTrackingStarted() { state_.isDragged = true; }

void ZQAVPreViewController::progressTrackingStopped(bool mini, double value) {
    // From here on position updates move the sliders again. The mini bar needs no seek on release,
    // as its moves have already sought.
    state_.isDragged = false;
    if (!mini) seekToFraction(std::trunc(value) / 100.0, true);
}

void ZQAVPreViewController::volumeChanged(double value, double maximum) {
    const int whole = int(std::trunc(value));
    // A maximum of 0 gives silence instead of a division by zero. A value of 42.7 out of 100 is
    // cut to 42 and sent as 0.42.
    const double v = maximum > 0 ? whole / maximum : 0.0;
    state_.volume = int(std::lround(100.0 * v));
    port_.setVolume(v);
    AppSettings::setPlayVolum(whole);
    notify();
}

void ZQAVPreViewController::updateRatio(int64_t code) {
    const QString text = ZQAVPreViewGeometry::ratioText(code);
    if (!text.isEmpty()) state_.ratioText = text;
    // Set even when the code has no text: the label then stays, but the factor falls back to
    // 0.5625.
    state_.ratioFactor = ZQAVPreViewGeometry::ratioFactor(code);
    notify();
}

void ZQAVPreViewController::resetProgress() {
    // Nothing of the project that went stays: its position, its clip's range, its play state.
    setPlaying(false);
    state_.progressValue = 0;
    state_.progressMin = 0;
    state_.progressMax = 100;
    state_.miniProgressValue = 0;
    if (port_.hasPlayItem()) {
        state_.timeText = pairText(port_.playItemCurrentSeconds(), port_.playItemDurationSeconds());
        state_.miniTimeText = frameText(port_.playItemCurrentSeconds());
        state_.miniTotalText = frameText(port_.playItemDurationSeconds());
    } else {
        state_.timeText = ZQAVPreViewState::kInitialTime;
        state_.miniTimeText = state_.miniTotalText = ZQAVPreViewState::kInitialMiniTime;
    }
    // Assigned even when null, unlike in updatePlayer, so that the previous project's picture is
    // not kept.
    state_.stillImage = port_.preViewImage();
    state_.stillShown = !state_.stillImage.isNull();
    notify();
}
