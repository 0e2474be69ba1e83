#include "TestSupport.h"
#include "Veltrane/Edit/ZQAssetThumb.h"
#include "Veltrane/Utils/AnimatedImage/ZQAVAnimatedImageUtil.h"
#include "Veltrane/Utils/AudioConvert/AudioDecodeOperation.h"
#include "Veltrane/Utils/AudioConvert/AudioSoundTouchOperation.h"
#include "Veltrane/Utils/ZQAVCommonUtil.h"
#include "Veltrane/Utils/ZQAVDrawnPictureStore.h"
#include "Veltrane/Utils/ZQAVEditLog.h"
#include "platform/core/OperationQueue.h"
#include "platform/core/QueueOperation.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>

#include <atomic>
#include <thread>
#include <vector>

// Scaling a picture to the size it is drawn at draws with Qt's raster engine, which spreads large smooth
// scales over its own pool of threads; they synchronise inside Qt, built without ThreadSanitizer, so the
// allocations Qt makes for itself are left out of its view. The offscreen platform loads EGL (its dispatch
// lock is taken in libGLdispatch and released in libEGL).
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libQt6Core.so\n"
           "called_from_lib:libQt6Gui.so\n"
           "called_from_lib:libEGL.so\n";
}

namespace {

media::Time seconds(double s) {
    return media::Time::makeWithSeconds(s, 600);
}

TEST(EngineUtilsConcurrency, ThumbnailRequestsFromSeveralThreadsKeepTheirOwnSizes) {
    auto thumb = ZQAssetThumb::create(media::Asset::forUrl(testsupport::fixture("clip_av.mp4")));
    std::atomic<int> wrongSizes{0}, made{0};
    const auto ask = [&](QSizeF size, QSize expected) {
        for (int i = 0; i < 4; ++i) {
            const QImage image = thumb->getGeneratorCGImageAtTimeWithMaxSize(seconds(0.1 * i), size);
            ++made;
            if (image.size() != expected) ++wrongSizes;
        }
    };
    int delivered = 0;
    thumb->getThunbAtTimeLists({seconds(0.2), seconds(0.6), seconds(1.2)}, [&](const QImage& image) {
        if (image.size() != QSize(133, 100)) ++wrongSizes;
        ++delivered;
    });
    std::thread small(ask, QSizeF(100, 100), QSize(100, 75));
    std::thread full(ask, QSizeF(), QSize(320, 240));
    small.join();
    full.join();
    ASSERT_TRUE(testsupport::waitUntil([&] { return delivered == 3; }, 20000));
    EXPECT_EQ(made.load(), 8);
    EXPECT_EQ(wrongSizes.load(), 0);
}

TEST(EngineUtilsConcurrency, CancelFromAnotherThreadStopsDelivery) {
    auto thumb = ZQAssetThumb::create(media::Asset::forUrl(testsupport::fixture("clip_av.mp4")));
    QList<media::Time> times;
    for (int i = 0; i < 20; ++i) times.append(seconds(i * 0.1));
    int delivered = 0;
    thumb->getThunbAtTimeLists(times, [&](const QImage&) { ++delivered; });
    std::thread canceller([&] { thumb->cancelLoadingImage(); });
    canceller.join();
    const int before = delivered;  // nothing ran on the main thread since the request
    testsupport::waitUntil([] { return false; }, 300);
    EXPECT_EQ(before, 0);
    EXPECT_EQ(delivered, 0);
}

TEST(EngineUtilsConcurrency, FramesAreReadWhileTheMainThreadReplacesThem) {
    const auto frame = ZQAnimatedImageFrame::create(0.1, QImage(4, 4, QImage::Format_ARGB32_Premultiplied));
    const ZQAnimatedImageFrameList frames{
        frame, ZQAnimatedImageFrame::create(0.2, QImage(2, 2, QImage::Format_ARGB32))};
    std::atomic<bool> stop{false};
    std::atomic<int> nullImages{0};
    std::thread reader([&] {
        while (!stop.load()) {
            if (ZQAVAnimatedImageUtil::frameAtTime(frames, 0.05)->sourceImage().isNull()) ++nullImages;
        }
    });
    for (int i = 0; i < 2000; ++i) {
        QImage image(4 + i % 3, 4, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::red);
        frame->setSourceImage(image);
        frame->setDelayTime(0.1);
    }
    stop = true;
    reader.join();
    EXPECT_EQ(nullImages.load(), 0);
}

TEST(EngineUtilsConcurrency, EditLogLinesFromTwoThreadsStayWhole) {
    QTemporaryDir dir;
    const QString path = dir.filePath("editLog.log");
    ZQAVEditLog::setEditLogPath(path);
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 100; ++i) ZQAVEditLog::EditLogW(QStringLiteral("t%1 line %2").arg(t).arg(i));
        });
    for (auto& thread : threads) thread.join();
    ZQAVEditLog::setEditLogPath({});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_EQ(lines.size(), 201);  // 200 lines and the empty rest after the last line feed
    for (int i = 0; i < 200; ++i) EXPECT_TRUE(lines[i].contains(" : WARN : t")) << lines[i].toStdString();
}

TEST(EngineUtilsConcurrency, AudioOperationsRunSideBySide) {
    QTemporaryDir dir;
    const QString raw = dir.filePath("in.raw");
    {
        QFile file(raw);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(8000 * 2, '\x10'));
    }
    core::OperationQueue queue(2);
    std::vector<QString> results;
    const auto record = [&results](const QString& path) { results.push_back(path); };
    for (int i = 0; i < 2; ++i) {
        queue.addOperation(AudioSoundTouchOperation::create(
            record, raw, dir.filePath(QString("s%1.wav").arg(i)), 8000, 25, 0, 0, 1));
        queue.addOperation(AudioDecodeOperation::create(
            testsupport::fixture("audio.m4a"), dir.filePath(QString("d%1.caf").arg(i)), 0, 1, record));
    }
    ASSERT_TRUE(testsupport::waitUntil([&] { return results.size() == 4; }, 20000));
    for (const QString& path : results)
        EXPECT_TRUE(!path.isEmpty() && QFile::exists(path)) << path.toStdString();
}

// Threads that ask for one picture at one size at once share one decode and one picture; other sizes
// are decoded beside them, each once.
TEST(EngineUtilsConcurrency, PicturesAskedForAtOnceAreDecodedOncePerSize) {
    QTemporaryDir dir;
    const QString path = dir.filePath("photo.jpg");
    QImage photo(2400, 1800, QImage::Format_RGB32);
    photo.fill(QColor(48, 112, 176));
    QPainter(&photo).fillRect(QRect(600, 450, 1200, 900), QColor(224, 160, 32));
    ASSERT_TRUE(QImageWriter(path, "jpeg").write(photo));

    ZQAVDrawnPictureStore store(16 * 1024 * 1024, 1920);
    const QSize sizes[] = {{240, 180}, {480, 360}};
    constexpr int kThreadsPerSize = 6;
    std::vector<ZQAVDrawnPictureStore::Picture> drawn(2 * kThreadsPerSize);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < int(drawn.size()); ++i)
        threads.emplace_back([&, i] {
            ++ready;
            while (ready.load() < int(drawn.size())) std::this_thread::yield();
            drawn[i] = store.picture(path, sizes[i % 2]).picture;
        });
    for (auto& thread : threads) thread.join();

    for (int i = 0; i < int(drawn.size()); ++i) {
        ASSERT_TRUE(drawn[i]) << "thread " << i;
        EXPECT_EQ(drawn[i]->size(), sizes[i % 2]);
        EXPECT_EQ(drawn[i], drawn[i % 2]) << "thread " << i << " has a picture of its own";
    }
    const auto decodes = store.decodes();
    ASSERT_EQ(decodes.size(), 2);
    EXPECT_NE(decodes[0].drawnSize, decodes[1].drawnSize);
}

// A picture the decoder cannot reduce as it reads it (a PNG, as a HEIC) is decoded whole once, however
// many sizes are asked for while that decode runs (the preview's and the export's, each on its own
// thread): every size is drawn from it, as from a decode of its own.
TEST(EngineUtilsConcurrency, SizesAskedForAtOnceShareOneWholeDecode) {
    QTemporaryDir dir;
    const QString path = dir.filePath("photo.png");
    QImage photo(2400, 1800, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x)  // detail everywhere, so the decode takes a while
            row[x] = qRgb((x * 7 + y * 3) & 0xff, (x ^ y) & 0xff, (x * y / 64) & 0xff);
    }
    ASSERT_TRUE(QImageWriter(path, "png").write(photo));

    ZQAVDrawnPictureStore store(64 * 1024 * 1024, 1920);
    const QSize sizes[] = {{240, 180}, {480, 360}, {960, 720}};
    constexpr int kThreadsPerSize = 2;
    std::vector<ZQAVDrawnPictureStore::Picture> drawn(std::size(sizes) * kThreadsPerSize);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < int(drawn.size()); ++i)
        threads.emplace_back([&, i] {
            ++ready;
            while (ready.load() < int(drawn.size())) std::this_thread::yield();
            drawn[i] = store.picture(path, sizes[i % std::size(sizes)]).picture;
        });
    for (auto& thread : threads) thread.join();

    const auto decodes = store.decodes();
    ASSERT_EQ(decodes.size(), 1) << "each size decoded the whole picture";
    EXPECT_EQ(decodes[0].decodedSize, photo.size());
    for (int i = 0; i < int(drawn.size()); ++i) {
        const QSize size = sizes[i % std::size(sizes)];
        ASSERT_TRUE(drawn[i]) << "thread " << i;
        EXPECT_EQ(*drawn[i], ZQAVCommonUtil::scaleCGImageFromCGImageScaleSize(
                                 photo.convertToFormat(QImage::Format_ARGB32_Premultiplied), QSizeF(size)))
            << "thread " << i;
    }
}

}  // namespace
