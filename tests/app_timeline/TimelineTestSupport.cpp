/*
 * Drives clip views with synthetic mouse input, builds WAV data in memory and compares the
 * timeline's rows with the project's tracks and the engine's store. A drag runs in a fixed order:
 * the press records the window and the start point, and the later moves and the release are
 * offsets from that point. The consistency check reads the shared track manager and the shared
 * engine store, so it describes whatever project is open when it is called. The recorder turns
 * delegate calls into strings in one log, which keeps their order across both delegate interfaces.
 */
#include "TimelineTestSupport.h"

#include "Veltrane/Edit/TimeLine/ZQAVTimeLineDataManager.h"
#include "app/dialogs/ZQDeleteFileWindow.h"
#include "app/project/ZQTrackManager.h"
#include "app/project/ZQTrackType.h"
#include "app/timeline/ZQBasicTrackTableCellView.h"
#include "app/timeline/ZQBasicTrackView.h"
#include "app/timeline/ZQClipRowCellView.h"
#include "app/timeline/ZQDragView.h"
#include "app/timeline/ZQImageTableCellView.h"
#include "app/timeline/ZQTrackView.h"
#include "app/timeline/ZQVideoTrackTableCellView.h"
#include "frameworks/ZQCustomUI/ZQMenu.h"
#include "frameworks/ZQCustomUI/ZQMenuItem.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QTest>
#include <QtEndian>

#include <cmath>

#include <gtest/gtest.h>

namespace timelinetest {

// The scale is set after the base set-up, so each case starts at 1.0 whatever zoom the shared
// manager held before.
void TimelineFixture::SetUp() {
    apptest::AppFixture::SetUp();
    ZQTrackManager::trackManager().setTimeScale(1.0);
}

bool TimelineFixture::waitFor(const std::function<bool()>& done, int timeoutMs) {
    return testsupport::waitUntil(done, timeoutMs);
}

// The order matters: the steps run by the drain may themselves call deleteLater, and those
// deletions are then delivered as well. The null receiver means objects of every kind are covered,
// not just views.
void TimelineFixture::drainAndDelete() {
    drain();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QString TimelineFixture::tempPath(const QString& name) const {
    return QDir(root()).filePath(name);
}

// A failed assertion returns early, so on a fresh object the window stays null and later moves
// stop at their own assertion.
void ClipMouseDrag::press(ZQBasicTrackView* clip, ClipEdge edge, int direction) {
    ASSERT_TRUE(clip);
    ZQDragView* handle = clip->dragView();
    ASSERT_TRUE(handle && handle->isVisible());
    const int y = handle->height() / 2;
    QPoint from(handle->width() / 2, y);
    if (edge != ClipEdge::body) {
        ASSERT_TRUE(handle->checkView()) << "an edge is taken hold of on a chosen clip only";
        // The pointer rests on the edge first.
        from = QPoint(edge == ClipEdge::left ? 1 : handle->width() - 2, y);
        // No button is down in this event, so it is a hover and not a drag. sendEvent delivers it
        // before returning, which lets the arrow type be read straight afterwards.
        QMouseEvent hover(QEvent::MouseMove, QPointF(from), handle->mapToGlobal(QPointF(from)), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(handle, &hover);
        ASSERT_EQ(handle->arrowType(), edge == ClipEdge::left ? 1 : 2) << "the pointer is on the trim zone";
    }
    QTest::mousePress(handle, Qt::LeftButton, {}, from);
    // The pointer's path in the window's coordinates, fixed at the press: the clip under it moves or
    // changes size meanwhile. The drag starts at the first move, a point on, and is measured from the press.
    window_ = handle->window();
    start_ = handle->mapTo(window_, from);
    QTest::mouseMove(window_, start_ + QPoint(direction < 0 ? -1 : 1, 0));
}

// The offset counts from the press, not from the previous move: calls with 10 and then 20 end 20
// points away, not 30. Fractions round to the nearest whole point.
void ClipMouseDrag::moveTo(double dx) {
    ASSERT_TRUE(window_);
    QTest::mouseMove(window_, start_ + QPoint(int(std::lround(dx)), 0));
}

void ClipMouseDrag::releaseAt(double dx) {
    ASSERT_TRUE(window_);
    // The pointer reaches the final position while the button is still down, so the drag sees that
    // point before the release ends it.
    QTest::mouseMove(window_, start_ + QPoint(int(std::lround(dx)), 0));
    QTest::mouseRelease(window_, Qt::LeftButton, {}, start_ + QPoint(int(std::lround(dx)), 0));
    QCoreApplication::processEvents();
}

void dragClip(ZQBasicTrackView* clip, ClipEdge edge, double dx, int steps) {
    ClipMouseDrag drag;
    ASSERT_NO_FATAL_FAILURE(drag.press(clip, edge, dx < 0 ? -1 : 1));
    // With -48 in 4 steps the press moves to -1, this loop to -12, -24 and -36, and the release to
    // -48. With one step the loop does not run.
    for (int step = 1; step < steps; ++step) drag.moveTo(dx * step / steps);
    drag.releaseAt(dx);
}

bool chooseFromClipMenu(ZQBasicTrackView* clip, int tag) {
    if (!clip || !clip->dragView()) return false;
    ZQDragView* handle = clip->dragView();
    // A menu still open takes the next press to close itself: closed first, as a click elsewhere would.
    if (QWidget* open = QApplication::activePopupWidget()) open->close();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTest::mouseClick(handle, Qt::RightButton, {}, handle->rect().center());
    QCoreApplication::processEvents();
    // The menu of the row the clip lies on.
    ZQMenu* menu = nullptr;
    // Climbs from the clip's parent until a row of either kind yields a menu; the two row classes
    // are tried separately.
    for (QWidget* w = clip->parentWidget(); w && !menu; w = w->parentWidget()) {
        if (auto* row = qobject_cast<ZQClipRowCellView*>(w)) menu = row->menu();
        if (auto* row = qobject_cast<ZQVideoTrackTableCellView*>(w)) menu = row->menu();
    }
    // A row can hold a menu that is not showing, so a non-null pointer alone does not prove that
    // the right click opened it.
    if (!menu || !menu->isVisible()) return false;
    const QList<ZQMenuItem*> items = menu->items();
    for (int i = 0; i < items.size(); ++i) {
        // A disabled row with the wanted tag is passed over and the search goes on, so a later
        // enabled row with the same tag can still be chosen.
        if (!items[i] || items[i]->tag() != tag || !menu->canChoose(i)) continue;
        const QPoint at = menu->rowRect(i).center();
        QTest::mouseMove(menu, at);
        QTest::mouseClick(menu, Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
        return true;
    }
    menu->close();
    return false;
}

QList<ZQDeleteFileWindow*> missingFileDialogs() {
    QList<ZQDeleteFileWindow*> dialogs;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<ZQDeleteFileWindow*>(w); dialog && dialog->isVisible())
            dialogs.append(dialog);
    return dialogs;
}

// The channel count is the number of amplitudes, and samples are interleaved frame by frame. A
// length of zero seconds gives a valid 44-byte header with no samples.
void writeWav(const QString& path, double seconds, int sampleRate, const std::vector<double>& amplitudes,
              double frequency, bool swell) {
    const int channels = int(amplitudes.size());
    const int frames = int(std::lround(seconds * sampleRate));
    QByteArray data;
    data.reserve(frames * channels * 2);
    for (int i = 0; i < frames; ++i) {
        const double phase = 2.0 * M_PI * frequency * double(i) / sampleRate;
        // The absolute sine is 0 at the start, middle and end of the file and 1 at one quarter and
        // three quarters.
        const double level = swell ? std::fabs(std::sin(2.0 * M_PI * double(i) / frames)) : 1.0;
        for (int c = 0; c < channels; ++c) {
            // Amplitude 1 peaks at 32767, the largest 16-bit value, so amplitudes must stay within
            // 1 to fit.
            const qint16 v = qint16(std::lround(level * amplitudes[size_t(c)] * 32767.0 * std::sin(phase)));
            char bytes[2];
            qToLittleEndian(v, bytes);
            data.append(bytes, 2);
        }
    }
    auto u32 = [](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        return QByteArray(b, 4);
    };
    auto u16 = [](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        return QByteArray(b, 2);
    };
    // The 36 is the header after the RIFF size field: 4 for WAVE, 24 for the fmt chunk and 8 for
    // the data chunk's own header. Half a second of stereo at 44100 has 88200 data bytes, so the
    // field holds 88236.
    QByteArray file = "RIFF" + u32(quint32(36 + data.size())) + "WAVEfmt " + u32(16) + u16(1) + u16(quint16(channels)) +
                      u32(quint32(sampleRate)) + u32(quint32(sampleRate * channels * 2)) + u16(quint16(channels * 2)) +
                      u16(16) + "data" + u32(quint32(data.size())) + data;
    QDir().mkpath(QFileInfo(path).path());
    QFile out(path);
    if (out.open(QIODevice::WriteOnly)) out.write(file);
}

QString timelineRenderDir() {
    return testsupport::renderDir() + "/app_timeline";
}

media::Time sec(double seconds) {
    return media::Time::makeWithSeconds(seconds, 600);
}

// Alpha is not compared.
bool nearColour(QColor a, QColor b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Stops at the first mismatch, so later checks can rely on earlier ones having passed.
std::optional<QString> timelineProblem(const ZQTrackView& view) {
    auto& store = ZQAVTimeLineDataManager::sharedManager();
    if (auto problem = store.checkConsistency()) return QStringLiteral("store: ") + *problem;
    const auto& tracks = ZQTrackManager::trackManager().tracklists();
    if (view.numberOfRows() != tracks.size())
        return QStringLiteral("%1 rows for %2 tracks").arg(view.numberOfRows()).arg(tracks.size());
    for (int i = 0; i < tracks.size(); ++i) {
        const auto& track = tracks[i];
        if (track->indexItem() != i)
            return QStringLiteral("track %1 has index %2").arg(i).arg(track->indexItem());
        if (!view.rowAt(i) || view.rowAt(i)->trackItem() != track)
            return QStringLiteral("row %1 does not show track %1").arg(i);
        const auto& items = track->trackItems();
        for (qsizetype a = 0; a < items.size(); ++a) {
            const auto engineTrack = store.trackWithTrackId(items[a]->trackID());
            if (!engineTrack || !engineTrack->dataArray().contains(items[a]))
                return QStringLiteral("clip %1 of track %2 is not in the engine").arg(a).arg(i);
            if (track->trackType() == ZQTrackTypeVideo) continue;
            for (qsizetype b = a + 1; b < items.size(); ++b) {
                // Clips that only touch pass: 0 to 2 and 2 to 4 seconds share no duration, while 0
                // to 3 and 2 to 4 share one second.
                if (items[a]->insertRange().intersection(items[b]->insertRange()).duration.seconds() > 0)
                    return QStringLiteral("clips %1 and %2 of track %3 overlap").arg(a).arg(b).arg(i);
            }
        }
        // The engine groups the clips as the track does: its mute then reaches exactly these clips.
        if (track->trackType() == ZQTrackTypeAudio && !items.isEmpty() &&
            store.trackWithTrackId(items.first()->trackID())->dataArray() != items)
            return QStringLiteral("audio track %1 is not the engine's track %2")
                .arg(i)
                .arg(items.first()->trackID());
        if (!ZQImageTableCellView::hasMuteToggle(track->trackType()) || items.isEmpty()) continue;
        const auto engineTrack = store.trackWithTrackId(*ZQImageTableCellView::muteTrackId(*track));
        if (engineTrack && engineTrack->isMuted() != track->Mute())
            return QStringLiteral("track %1 is %2 but the engine's is not")
                .arg(i)
                .arg(track->Mute() ? QStringLiteral("muted") : QStringLiteral("audible"));
    }
    return std::nullopt;
}

void Recorder::basicTrackViewasicTrackView(ZQBasicTrackView*, double time) {
    log << QStringLiteral("trimStep:%1").arg(time);
}

void Recorder::basicTrackViewasicDragimage(ZQBasicTrackView*, ZQDragView*) {
    log << QStringLiteral("dragImage");
}

// The request is logged whether or not it is granted; the returned flag is the answer the caller
// gets.
bool Recorder::basicTrackViewaDelete(ZQBasicTrackView*) {
    log << QStringLiteral("delete");
    return deletes;
}

void Recorder::trackMovedViewDrag(ZQTrackMoveView*, QPointF point) {
    dragPoints << point;
    log << QStringLiteral("drag");
}

void Recorder::trackMovedViewDragEnd(ZQTrackMoveView*, QPointF) {
    // Logged before the callback runs, so the callback already finds this entry, and anything it
    // triggers is recorded after it.
    log << QStringLiteral("dragEnd");
    if (onDragEnd) onDragEnd();
}

}  // namespace timelinetest
