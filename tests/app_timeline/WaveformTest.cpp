// The waveform reader on files written sample by sample (a tone at a known level, silence, a different
// level per channel), on the mp3 fixture, on a file cut short and on files that are not sound; its cache;
// and the waveform view's points and drawing.
#include "TimelineTestSupport.h"

#include "app/timeline/ZQWaveView.h"
#include "platform/media/WaveformCache.h"
#include "platform/core/WorkerPool.h"
#include "platform/media/WaveformReader.h"

#include <QFile>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <optional>

using namespace timelinetest;
using media::Waveform;
using media::WaveformReader;

namespace {

// Both helpers dereference the iterator, so the vector must not be empty; check the point count
// first.
float maxOf(const QVector<float>& v) { return *std::max_element(v.begin(), v.end()); }
float minOf(const QVector<float>& v) { return *std::min_element(v.begin(), v.end()); }

class WaveformTest : public TimelineFixture {
  protected:
    void SetUp() override {
        TimelineFixture::SetUp();
        // An entry left in the shared cache would spare a decode and upset the tests that count
        // them.
        media::WaveformCache::shared().clear();
    }
    // Turns the callback read into a waiting one by running the wait until the callback has stored
    // its result. An empty optional means no callback came in time, which differs from a delivered
    // Waveform that holds no points.
    std::optional<Waveform> readAsync(const QString& path, WaveformReader& reader) {
        std::optional<Waveform> result;
        reader.read(path, WaveformReader::kPointCount, [&](const Waveform& w) { result = w; });
        waitFor([&] { return result.has_value(); });
        return result;
    }
};

TEST_F(WaveformTest, AToneGivesItsPeakLevelAtEveryPoint) {
    const QString path = tempPath("tone.wav");
    writeWav(path, 2.0, 44100, {0.5});
    const Waveform w = WaveformReader::decode(path, 1024);
    ASSERT_EQ(w.pointCount, 1024);
    ASSERT_EQ(w.channels.size(), 1);
    // Each point spans about 86 samples of a 1 kHz tone: it always holds a crest.
    EXPECT_NEAR(minOf(w.channels[0]), 0.5f, 0.01f);
    // With the smallest and the largest value both within 0.01 of 0.5, every point in between is
    // too.
    EXPECT_NEAR(maxOf(w.channels[0]), 0.5f, 0.01f);
}

TEST_F(WaveformTest, SilenceIsZeroAndStereoGivesTwoArrays) {
    const QString silence = tempPath("silence.wav");
    writeWav(silence, 1.0, 8000, {0.0});
    const Waveform quiet = WaveformReader::decode(silence, 1024);
    ASSERT_EQ(quiet.pointCount, 1024);
    // Compared exactly, without a tolerance: digital silence may not pick up any noise on its way
    // through the decoder.
    EXPECT_EQ(maxOf(quiet.channels[0]), 0.0f);

    const QString stereo = tempPath("stereo.wav");
    writeWav(stereo, 1.0, 48000, {0.25, 0.75});
    const Waveform two = WaveformReader::decode(stereo, 1024);
    ASSERT_EQ(two.channels.size(), 2);
    // The unequal levels expose swapped or mixed channels; an average of the two, for instance,
    // would read 0.5 in both arrays.
    EXPECT_NEAR(maxOf(two.channels[0]), 0.25f, 0.01f);
    EXPECT_NEAR(maxOf(two.channels[1]), 0.75f, 0.01f);
    EXPECT_NEAR(minOf(two.channels[1]), 0.75f, 0.01f);
}

TEST_F(WaveformTest, CompressedSoundDecodesToItsLevel) {
    // The fixture's mp3 is a 440 Hz tone at the tone source's default level, 1/8.
    const Waveform w = WaveformReader::decode(testsupport::fixture("audio.mp3"), 1024);
    ASSERT_EQ(w.pointCount, 1024);
    const QVector<float>& values = w.channels[0];
    // Lossy coding shifts levels a little, so the tolerance is wider, 0.105 to 0.145, and the
    // point is taken from the middle, away from any padding at the ends.
    EXPECT_NEAR(values[512], 0.125f, 0.02f);
    for (float v : values) EXPECT_LE(v, 1.0f);
}

TEST_F(WaveformTest, AFileCutShortSpansWhatItHolds) {
    const QString whole = tempPath("whole.wav");
    writeWav(whole, 4.0, 8000, {0.5});
    QFile file(whole);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const QString cut = tempPath("cut.wav");
    QFile out(cut);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // The 44 header bytes stay whole and half of the sound data follows, which leaves 2 of the 4
    // seconds.
    out.write(bytes.left(44 + (bytes.size() - 44) / 2));  // the header still announces 4 s
    // Closing flushes the buffered bytes; the decoder opens the file by its path and would
    // otherwise see less of it.
    out.close();
    // The container measures the 2 s that are there: the tone runs through every point.
    const Waveform w = WaveformReader::decode(cut, 1024);
    ASSERT_EQ(w.pointCount, 1024);
    // The minimum is the telling value: points spread over the announced 4 s would leave the
    // second half at zero.
    EXPECT_NEAR(minOf(w.channels[0]), 0.5f, 0.01f);

    const Waveform video = WaveformReader::decode(testsupport::fixture("truncated.mp4"), 1024);
    // Either outcome is accepted for the damaged video, no waveform or a full one, but never a
    // count in between.
    EXPECT_TRUE(video.pointCount == 0 || video.pointCount == 1024);
}

TEST_F(WaveformTest, FilesWithoutReadableSoundGiveNoPoints) {
    const QString text = tempPath("notes.mp3");
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is not sound at all");
    f.close();
    // One path has a sound file's extension but plain text inside, and one was never written, so
    // both wrong content and a failed open must end in zero points.
    for (const QString& path : {text, tempPath("missing.wav"), testsupport::fixture("clip_noaudio.mp4"),
                                testsupport::fixture("empty.mp4")}) {
        EXPECT_EQ(WaveformReader::decode(path, 1024).pointCount, 0) << path.toStdString();
    }
    WaveformReader reader;
    // Failure has to reach the callback too: a reader that stayed silent would leave its caller
    // waiting, and here the optional empty.
    const auto result = readAsync(text, reader);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->isEmpty());
}

TEST_F(WaveformTest, AFileReadTwiceDecodesOnceAndATouchedFileDecodesAgain) {
    const QString path = tempPath("cached.wav");
    writeWav(path, 1.0, 8000, {0.5});
    // Atomic because the hook counts on the thread that decodes while the test reads the count on
    // its own.
    std::atomic<int> decodes = 0;
    WaveformReader::setBeforeDecodeForTesting([&](const QString&) { ++decodes; });
    WaveformReader reader;
    ASSERT_TRUE(readAsync(path, reader));
    // Same path and unchanged file, so this read is answered from the cache: the callback still
    // comes, but the count stays at 1.
    const auto second = readAsync(path, reader);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->pointCount, 1024);
    EXPECT_EQ(decodes, 1);
    // Written again (new size and time): decoded anew.
    writeWav(path, 2.0, 8000, {0.25});
    // The path is the same but the file went from 8,000 to 16,000 samples, so its size differs
    // even where two writes share a timestamp. The level of 0.25 proves the old 0.5 waveform was
    // not returned.
    const auto third = readAsync(path, reader);
    // The hook refers to the local counter, so it must be gone before the test returns.
    WaveformReader::setBeforeDecodeForTesting(nullptr);
    EXPECT_EQ(decodes, 2);
    EXPECT_NEAR(maxOf(third->channels[0]), 0.25f, 0.01f);
}

TEST_F(WaveformTest, TheCacheKeepsItsByteBound) {
    // Room for 12,288 bytes, which is three waveforms of 1024 four-byte floats. The five inserted
    // below need 20,480, so some have to go.
    media::WaveformCache cache(3 * 1024 * 4);
    for (int i = 0; i < 5; ++i) {
        Waveform w;
        w.pointCount = 1024;
        w.channels = {QVector<float>(1024, 0.1f * i)};
        const QString path = tempPath(QStringLiteral("f%1.wav").arg(i));
        writeWav(path, 0.1, 8000, {0.1});
        // The key is taken after the file is written. The files do not change afterwards, so the
        // lookups below arrive at the same keys.
        cache.insert(media::WaveformCache::keyFor(path, 1024), w);
    }
    EXPECT_LE(cache.byteSize(), 3 * 1024 * 4);
    // The first one inserted must have been dropped and the last one kept; what happened to those
    // in between is left open.
    EXPECT_FALSE(cache.find(media::WaveformCache::keyFor(tempPath("f0.wav"), 1024)));
    EXPECT_TRUE(cache.find(media::WaveformCache::keyFor(tempPath("f4.wav"), 1024)));
}

TEST_F(WaveformTest, CancelledOrDestroyedReadersDeliverNothing) {
    const QString path = tempPath("tone.wav");
    writeWav(path, 1.0, 8000, {0.5});
    int delivered = 0;
    {
        WaveformReader reader;
        reader.read(path, 1024, [&](const Waveform&) { ++delivered; });
        // The main thread runs no events between read and cancel, so a queued callback cannot slip
        // in first. The drain then gives a result that was decoded anyway its chance to be
        // delivered wrongly.
        reader.cancel();
        core::WorkerPool::global().waitUntilIdle();
        drain();
    }
    {
        auto reader = std::make_unique<WaveformReader>();
        reader->read(path, 1024, [&](const Waveform&) { ++delivered; });
        // Here the reader itself is gone before its result can arrive, so the delivery must not
        // depend on the reader still existing.
        reader.reset();
        core::WorkerPool::global().waitUntilIdle();
        drain();
    }
    EXPECT_EQ(delivered, 0);
}

TEST_F(WaveformTest, TheViewDrawsPointsAcrossItsWidthFromTheBottom) {
    ZQWaveView view;
    view.resize(1024, 62);
    view.setSampleData(QVector<float>(1024, 1.0f));
    ASSERT_EQ(view.pointCount(), 1024);
    // The first and last points are pulled down to 0 although every sample is 1.0, which brings
    // the outline back to the bottom edge. The points between keep their index as x and their
    // sample as y.
    EXPECT_EQ(view.points().first().y(), 0);
    EXPECT_EQ(view.points().last().y(), 0);
    EXPECT_EQ(view.points()[500], QPointF(500, 1.0));
    const QPainterPath path = ZQWaveView::chartPath(view.points(), QSizeF(1024, 62));
    // The step is width divided by the number of points, 1024 / 1024 = 1. Dividing by one point
    // fewer would put this element at about 1.001.
    EXPECT_EQ(path.elementAt(1).x, 1.0);
    EXPECT_EQ(path.elementAt(1).y, 0.0);  // full scale reaches the top edge
    EXPECT_EQ(path.elementAt(1023).x, 1023.0);
    // A single point draws nothing visible; all zeros a flat outline.
    view.setSampleData({0.8f});
    // A lone point is both first and last, so its 0.8 is replaced by 0.
    EXPECT_EQ(view.points().first().y(), 0);
    const QPainterPath flat = ZQWaveView::chartPath(QVector<QPointF>{{0, 0}, {1, 0}, {2, 0}}, QSizeF(30, 62));
    EXPECT_EQ(flat.boundingRect().height(), 0);

    // A file the view reads itself; a folder or a missing file keeps the points it has.
    const QString path2 = tempPath("tone.wav");
    writeWav(path2, 1.0, 8000, {0.5});
    view.setFilePath(QUrl::fromLocalFile(path2));
    // The view held a single point before, so 1024 can only come from the file.
    ASSERT_TRUE(waitFor([&] { return view.pointCount() == 1024; }));
    view.setFilePath(QUrl::fromLocalFile(root()));
    view.setFilePath(QUrl::fromLocalFile(tempPath("missing.wav")));
    // Runs anything the two refused paths may have queued, so that a late clearing of the view
    // would show in the checks below.
    drain();
    EXPECT_EQ(view.pointCount(), 1024);
    EXPECT_NEAR(view.points()[10].y(), 0.5, 0.01);
}

}  // namespace
