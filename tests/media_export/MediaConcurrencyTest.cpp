// One file used from several threads at once: pooled decoders, a reader-like loop, an export and a
// thumbnail batch; and an export session dropped while its worker is held in its source, or as its export
// completes, which the worker outlives. Run under ThreadSanitizer.
#include "MediaTestSupport.h"
#include "StuckSource.h"
#include "tests/support/HookGate.h"
#include "TestSupport.h"

#include "platform/core/WorkerShutdown.h"
#include "platform/media/Asset.h"
#include "platform/media/AssetFrameSource.h"
#include "platform/media/DecoderPool.h"
#include "platform/media/ExportSession.h"
#include "platform/media/ImageGenerator.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace media;
using testsupport::fixture;

// The export's stages hand pictures from thread to thread in QImages, whose shared data Qt frees when the
// last holder lets go; Qt counts its holders inside its own libraries, built without ThreadSanitizer, so the
// release of a picture read on one thread before another frees it is out of its view.
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libQt6Core.so\n"
           "called_from_lib:libQt6Gui.so\n";
}

namespace {

// Holds every export that completes after its last look at the cancel flag, before it reports, until opened.
struct CompletionGate : HookGate {
    CompletionGate()
        : HookGate([](std::function<void()> hook) {
              ExportSession::setBeforeCompletionForTesting(std::move(hook));
          }) {}
};

}  // namespace

TEST(MediaConcurrency, PooledDecodersServeManyThreadsWithoutSharing) {
    auto asset = Asset::forUrl(fixture("clip_av.mp4"));
    const AssetTrack video = asset->tracksWithMediaType(MediaType::Video).value(0);
    const AssetTrack audio = asset->tracksWithMediaType(MediaType::Audio).value(0);
    std::atomic<int> wrong{0}, failed{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 6; ++round) {
                // Assets are looked up from every thread too.
                if (Asset::forUrl(fixture("clip_av.mp4")).get() != asset.get()) ++wrong;
                auto v = DecoderPool::shared().checkOutVideo(video, Time::make(round, 30));
                auto a = DecoderPool::shared().checkOutAudio(audio, AudioFormat{});
                if (!v.decoder || !a.decoder) {
                    ++failed;
                    continue;
                }
                const int frame = (t * 13 + round * 7) % 60;
                auto r = v.decoder->frameAt(Time::make(frame, 30));
                if (!r.error.isNull() || mediatest::frameNumber(r.frame.image) != frame) ++wrong;
                std::vector<float> samples(2 * 2048);
                if (!a.decoder->read(Time::make(frame, 30), 2048, samples.data()).isNull()) ++failed;
            }
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(failed.load(), 0);
}

TEST(MediaConcurrency, ReaderExportAndThumbnailsOnOneFileAtOnce) {
    QTemporaryDir dir;
    auto asset = Asset::forUrl(fixture("clip_av.mp4"));

    // The export.
    ExportSession session(std::make_shared<AssetFrameSource>(asset));
    session.setOutputPath(dir.filePath("out.mp4"));
    std::atomic<bool> exported{false};
    session.exportAsynchronously([&] { exported = true; });

    // A player-like reader: frames in order, audio alongside.
    std::atomic<int> readerWrong{0};
    std::thread reader([&] {
        auto video =
            DecoderPool::shared().checkOutVideo(asset->tracksWithMediaType(MediaType::Video).value(0));
        auto audio = DecoderPool::shared().checkOutAudio(
            asset->tracksWithMediaType(MediaType::Audio).value(0), AudioFormat{});
        std::vector<float> samples(2 * 1470);
        for (int n = 0; n < 60; ++n) {
            auto r = video.decoder->frameAt(Time::make(n, 30));
            if (!r.error.isNull() || mediatest::frameNumber(r.frame.image) != n) ++readerWrong;
            if (!audio.decoder->read(Time::make(n, 30), 1470, samples.data()).isNull()) ++readerWrong;
        }
    });

    // Thumbnails.
    ImageGenerator generator(asset);
    QList<Time> times;
    for (int n = 0; n < 60; n += 5) times.append(Time::make(n, 30));
    QList<ImageGenerator::Result> thumbs;
    generator.generateImagesAsynchronously(times, QSize(150, 100),
                                           [&](const ImageGenerator::Result& r) { thumbs.append(r); });
    // And a synchronous thumbnail from yet another thread.
    std::atomic<int> syncWrong{0};
    std::thread sync([&] {
        for (int n = 59; n >= 0; n -= 6) {
            auto r = generator.imageAtTime(Time::make(n, 30));
            if (!r.error.isNull() || mediatest::frameNumber(r.image) != n) ++syncWrong;
        }
    });

    ASSERT_TRUE(
        testsupport::waitUntil([&] { return exported.load() && thumbs.size() == times.size(); }, 120000));
    reader.join();
    sync.join();
    EXPECT_EQ(readerWrong.load(), 0);
    EXPECT_EQ(syncWrong.load(), 0);
    EXPECT_EQ(session.status(), ExportSession::Status::Completed) << session.error().message.toStdString();
    for (int i = 0; i < thumbs.size(); ++i) {
        ASSERT_TRUE(thumbs[i].error.isNull());
        EXPECT_EQ(mediatest::frameNumber(thumbs[i].image, QRect(2, 2, 8, 8)), i * 5);
    }
    ASSERT_TRUE(session.moveOutputIntoPlace().isNull());
    EXPECT_NEAR(Asset::load(dir.filePath("out.mp4"))->duration().seconds(), 2.0, 1.0 / 30);
}

// A session dropped while its worker is held in a read of its source does not wait for the worker: the
// worker goes on with the source it was given, the session's completion never runs, and once the worker
// stops, its temporary file goes and the worker is joined (on the main queue, or by the end). The end
// counts such a worker: while it is held the end answers that not every worker stopped, and removes its
// file all the same.
TEST(MediaConcurrency, ASessionDroppedWhileItsWorkerIsHeldLeavesItToStopAlone) {
    const struct Case {
        const char* name;
        bool endWhileHeld;
    } cases[] = {{"released, the worker stops on its own", false}, {"the end comes while it is held", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        auto source = std::make_shared<mediatest::StuckSource>(Asset::forUrl(fixture("clip_av.mp4")), 10);
        auto session = std::make_unique<ExportSession>(source);
        session->setOutputPath(dir.filePath("movie.mp4"));
        auto completed = std::make_shared<std::atomic<bool>>(false);
        session->exportAsynchronously([completed] { completed->store(true); });
        ASSERT_TRUE(source->waitUntilStuck());
        const QString partial = session->temporaryOutputPath();
        ASSERT_TRUE(QFile::exists(partial));

        // Dropped from another thread, so that a drop that waited for the held worker shows as one that does
        // not come back, instead of holding this case.
        std::atomic<bool> dropped{false};
        std::thread dropper([&] {
            session.reset();
            dropped.store(true);
        });
        const bool droppedWhileHeld = testsupport::waitUntil([&] { return dropped.load(); }, 60000);
        if (!droppedWhileHeld) source->release();
        dropper.join();
        ASSERT_TRUE(droppedWhileHeld) << "the drop waited for the held worker";
        EXPECT_GT(source.use_count(), 1) << "the held worker still has its source";

        if (c.endWhileHeld) {
            EXPECT_FALSE(ExportSession::endAll(std::chrono::milliseconds(20))) << "the held worker counts";
            EXPECT_FALSE(QFile::exists(partial)) << "its file goes at the end, held or not";
            source->release();
            EXPECT_TRUE(ExportSession::endAll(std::chrono::milliseconds(60000)));
        } else {
            source->release();
        }
        // Once stopped, the worker is joined and lets go of the source.
        EXPECT_TRUE(testsupport::waitUntil([&] { return source.use_count() == 1; }, 60000));
        EXPECT_FALSE(QFile::exists(partial)) << "the stopped worker's file goes";
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
        EXPECT_TRUE(ExportSession::endAll(std::chrono::milliseconds(20))) << "every worker has stopped";
        EXPECT_FALSE(completed->load()) << "a dropped session reports nothing";
    }
}

TEST(MediaConcurrency, AWorkerLeftByADroppedSessionIsJoinedBeforeTheApplicationEnds) {
    // The end of the application object (the shutdown's stop functions) waits for such a worker: one that
    // went on past it would read its source while the exit handlers tear down what the source uses.
    QTemporaryDir dir;
    auto source = std::make_shared<mediatest::StuckSource>(Asset::forUrl(fixture("clip_av.mp4")), 10);
    auto session = std::make_unique<ExportSession>(source);
    session->setOutputPath(dir.filePath("movie.mp4"));
    session->exportAsynchronously([] {});
    ASSERT_TRUE(source->waitUntilStuck());
    const QString partial = session->temporaryOutputPath();
    session.reset();

    std::atomic<bool> released{false};
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        released.store(true);
        source->release();
    });
    core::WorkerShutdown::stopAll();
    const bool waited = released.load();
    releaser.join();
    EXPECT_TRUE(waited) << "the end did not wait for the worker";
    // Joined there and then, with no turn of the event loop: the worker has let go of its source and file.
    EXPECT_EQ(source.use_count(), 1);
    EXPECT_FALSE(QFile::exists(partial));
}

// A session dropped as its export completes (the file is written and the cancel comes after the worker's
// last look at it): the worker is left to end alone, and nobody will move its file into place now, so the
// file goes as the worker stops.
TEST(MediaConcurrency, ASessionDroppedAsItsExportCompletesLeavesNoFile) {
    QTemporaryDir dir;
    auto source = std::make_shared<AssetFrameSource>(Asset::forUrl(fixture("clip_av.mp4")));
    CompletionGate gate;
    auto session = std::make_unique<ExportSession>(source);
    session->setOutputPath(dir.filePath("movie.mp4"));
    session->setTimeRange(TimeRange::make(Time::zero(), Time::make(6, 30)));
    auto completed = std::make_shared<std::atomic<bool>>(false);
    session->exportAsynchronously([completed] { completed->store(true); });
    ASSERT_TRUE(gate.waitEntered());
    const QString written = session->temporaryOutputPath();
    ASSERT_TRUE(QFile::exists(written));

    session.reset();
    gate.open();
    // The worker completes, stops and is joined on the main queue, letting go of its source.
    EXPECT_TRUE(testsupport::waitUntil([&] { return source.use_count() == 1; }, 60000));
    EXPECT_FALSE(QFile::exists(written)) << "the completed file of a dropped session goes";
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_TRUE(ExportSession::endAll(std::chrono::milliseconds(20))) << "every worker has stopped";
    EXPECT_FALSE(completed->load()) << "a dropped session reports nothing";
}
