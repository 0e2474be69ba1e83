// Helpers of the timeline tests: a fixture with the open project at a chosen zoom, WAV files written
// sample by sample (tones at known levels, silence, a channel each), waiting for worker results, and
// recorders of what clip views report upward.
#pragma once

#include "tests/support/AppTestSupport.h"
#include "tests/support/TestSupport.h"

#include "app/timeline/ZQBasicTrackViewDelegate.h"
#include "app/timeline/ZQTrackMoveView.h"
#include "platform/media/Time.h"

#include <QColor>
#include <QList>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class ZQBasicTrackView;
class ZQTrackView;

class ZQDeleteFileWindow;

namespace timelinetest {

// What is wrong with the open project as `view` shows it, or nothing: the engine store's own check; one row
// per track showing that track at its index; every clip held by the engine; no two clips of a track other
// than the main one overlapping; each audio track's clips exactly those of one engine track, in order; each
// main and audio track's Mute equal to the engine's state of the track its first clip lies on.
std::optional<QString> timelineProblem(const ZQTrackView& view);

// A time of `seconds` at the timescale 600.
media::Time sec(double seconds);
// Whether each of red, green and blue of `a` lies within `tolerance` of `b`'s.
bool nearColour(QColor a, QColor b, int tolerance = 3);
// Where the timeline suites save the pictures they draw, for people to look at.
QString timelineRenderDir();

class TimelineFixture : public apptest::AppFixture {
  protected:
    void SetUp() override;
    // Waits (real time, running the event loop) until `done` holds. Worker results (thumbnails, waveforms)
    // take a few seconds under the sanitizers on a busy machine, so the limit is generous; a wait that
    // succeeds returns at once.
    bool waitFor(const std::function<bool()>& done, int timeoutMs = 60000);
    // Runs the pending steps, then deletes the views released with deleteLater (the test body runs outside
    // any event handler, where the main loop alone would leave them).
    void drainAndDelete();
    // A path in the case's own folder.
    QString tempPath(const QString& name) const;
};

// A 16-bit PCM WAV file: per channel a sine of `frequency` Hz at `amplitude` (0 to 1; 0 gives silence).
// With `swell` the level rises from 0 to the amplitude and falls back over the file, twice.
void writeWav(const QString& path, double seconds, int sampleRate, const std::vector<double>& amplitudes,
              double frequency = 1000.0, bool swell = false);

// The mouse on a clip view, as a user moves it (mouse events through the application to the clip's own
// drag handle, which holds the mouse from the press to the release).
enum class ClipEdge { body, left, right };
// Drags the clip by `dx` points, measured from the press (a first move of one point starts the drag), in
// `steps` moves: on its body it moves the clip; on an edge it trims it (the clip must have been chosen with
// a click; the pointer rests on that edge first, which is what makes the edge a trim zone).
void dragClip(ZQBasicTrackView* clip, ClipEdge edge, double dx, int steps = 4);
// The same drag a step at a time: press (the first move, one point towards `direction`, starts the drag),
// then the pointer `dx` points from the press, then the release there.
class ClipMouseDrag {
  public:
    void press(ZQBasicTrackView* clip, ClipEdge edge, int direction = 1);
    void moveTo(double dx);
    void releaseAt(double dx);

  private:
    QPointer<QWidget> window_;
    QPoint start_;
};
// A right click on the clip, then a click on its menu's row with `tag`; false when no menu with an
// enabled row of that tag showed.
[[nodiscard]] bool chooseFromClipMenu(ZQBasicTrackView* clip, int tag);
// The missing-file dialogs on the screen.
QList<ZQDeleteFileWindow*> missingFileDialogs();

// Records the row-cell messages and the timeline's move reports, in order, with a shared log.
class Recorder : public ZQBasicTrackViewDelegate, public ZQTrackMoveViewDelegate {
  public:
    QStringList log;
    bool deletes = true;  // whether the cell takes deletions
    QList<QPointF> dragPoints;
    std::function<void()> onDragEnd;

    void basicTrackViewasicTrackView(ZQBasicTrackView*, double time) override;
    void basicTrackViewasicDragimage(ZQBasicTrackView*, ZQDragView*) override;
    bool basicTrackViewaDelete(ZQBasicTrackView*) override;
    void trackMovedViewDrag(ZQTrackMoveView*, QPointF point) override;
    void trackMovedViewDragEnd(ZQTrackMoveView*, QPointF point) override;
};

}  // namespace timelinetest
