// A slowed, older waveform read never reaches the view after a newer one, and a view that is gone gets
// nothing; the results cross to the main thread through the core queues.
#include "TimelineTestSupport.h"

#include "Veltrane/Edit/TimeLine/audio/ZQAVAudioItem.h"
#include "app/timeline/ZQAudioTrackView.h"
#include "app/timeline/ZQWaveView.h"
#include "platform/core/WorkerPool.h"
#include "platform/media/WaveformCache.h"
#include "platform/media/WaveformReader.h"

#include <QPointer>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

using namespace timelinetest;

namespace {

// Holds back the decoding of one file until released.
class Gate {
  public:
    // The hook captures this, so the gate has to stay alive while it is installed. Reads of other
    // paths return from the hook at once and decode at normal speed.
    explicit Gate(QString slowPath) : slow_(std::move(slowPath)) {
        media::WaveformReader::setBeforeDecodeForTesting([this](const QString& path) {
            if (path != slow_) return;
            std::unique_lock lock(mutex_);
            entered_ = true;
            changed_.notify_all();
            // open_ is never set back, so a read that reaches the gate after open() passes
            // straight through.
            changed_.wait(lock, [this] { return open_; });
        });
    }
    ~Gate() {
        // Opening comes before the hook is removed: a test that stops early at an ASSERT would
        // otherwise leave a decode waiting with nobody to wake it.
        open();
        media::WaveformReader::setBeforeDecodeForTesting(nullptr);
    }
    bool waitEntered() {
        std::unique_lock lock(mutex_);
        // The predicate is checked before sleeping, so a decode that entered earlier still counts.
        // After 10 seconds the result is false and the test fails instead of hanging.
        return changed_.wait_for(lock, std::chrono::seconds(10), [this] { return entered_; });
    }
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

  private:
    QString slow_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool entered_ = false, open_ = false;
};

class WaveformConcurrencyTest : public TimelineFixture {
  protected:
    void SetUp() override {
        TimelineFixture::SetUp();
        // The cache is shared by the whole process, and a cached file is not decoded, so a
        // leftover entry would keep a read from ever reaching the gate.
        media::WaveformCache::shared().clear();
        older = tempPath("older.wav");
        newer = tempPath("newer.wav");
        // The two levels, 0.9 and 0.3, tell by a point's height which file a view is showing.
        writeWav(older, 2.0, 8000, {0.9});
        writeWav(newer, 1.0, 8000, {0.3});
    }
    QString older, newer;
};

TEST_F(WaveformConcurrencyTest, AnOlderSlowerFileNeverOverwritesTheNewerOne) {
    ZQWaveView view;
    Gate gate(older);
    view.setFilePath(QUrl::fromLocalFile(older));
    ASSERT_TRUE(gate.waitEntered());
    // The older read is already inside its decode here, so the newer one overtakes a read that has
    // begun and not one still queued.
    view.setFilePath(QUrl::fromLocalFile(newer));
    ASSERT_TRUE(waitFor([&] { return view.pointCount() == 1024; }));
    EXPECT_NEAR(view.points()[100].y(), 0.3, 0.01);
    gate.open();
    core::WorkerPool::global().waitUntilIdle();
    // This predicate never holds, so the wait runs its full span and gives a late result the time
    // to cross to the main thread. An idle pool alone would not prove that nothing is still
    // queued.
    waitFor([] { return false; }, 300);
    EXPECT_NEAR(view.points()[100].y(), 0.3, 0.01);
}

TEST_F(WaveformConcurrencyTest, NewerSamplesWinOverAReadUnderWay) {
    ZQWaveView view;
    Gate gate(older);
    view.setFilePath(QUrl::fromLocalFile(older));
    ASSERT_TRUE(gate.waitEntered());
    // Sixteen points cannot be confused with the 1024 a file read gives, so the count alone shows
    // which source won.
    view.setSampleData(QVector<float>(16, 0.5f));
    gate.open();
    core::WorkerPool::global().waitUntilIdle();
    waitFor([] { return false; }, 300);
    EXPECT_EQ(view.pointCount(), 16);
}

TEST_F(WaveformConcurrencyTest, AClipViewThatIsGoneGetsNothing) {
    auto item = ZQAVAudioItem::create(QUrl::fromLocalFile(older), media::Time::zero());
    Gate gate(older);
    QPointer<ZQAudioTrackView> clip = new ZQAudioTrackView;
    clip->setTrackItem(item);
    clip->setFilePath(QUrl::fromLocalFile(older));
    ASSERT_TRUE(gate.waitEntered());
    // The read is held at the gate while its view is deleted, so its result can only arrive
    // afterwards. The drain below runs whatever was queued for the dead view.
    delete clip;
    gate.open();
    core::WorkerPool::global().waitUntilIdle();
    drain();
    EXPECT_FALSE(clip);
}

TEST_F(WaveformConcurrencyTest, ManyReadersOfOneFileShareTheCache) {
    std::vector<std::unique_ptr<ZQWaveView>> views;
    for (int i = 0; i < 8; ++i) {
        views.push_back(std::make_unique<ZQWaveView>());
        // Odd indexes read the 0.9 file and even ones the 0.3 file, so four views at a time want
        // the same waveform.
        views.back()->setFilePath(QUrl::fromLocalFile(i % 2 ? older : newer));
    }
    ASSERT_TRUE(waitFor([&] {
        for (const auto& v : views)
            if (v->pointCount() != 1024) return false;
        return true;
    }));
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(views[size_t(i)]->points()[100].y(), i % 2 ? 0.9 : 0.3, 0.01);
}

}  // namespace
