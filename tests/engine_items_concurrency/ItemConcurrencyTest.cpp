// The fields the compositor reads from its rendering threads while the main thread edits the same items,
// and the picture work the compositor asks of photo and video clips from several threads at once.
#include "TestSupport.h"
#include "Veltrane/Edit/TimeLine/ZQAVPhotoItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoItem.h"
#include "Veltrane/Edit/TimeLine/audio/ZQAVAudioItem.h"
#include "Veltrane/Utils/ZQAVCommonUtil.h"
#include "platform/core/Folders.h"
#include "platform/core/UserDefaults.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <atomic>
#include <thread>
#include <vector>

// Fitting a picture draws with Qt's raster engine, which spreads large smooth scales over its own pool of
// threads; they synchronise inside Qt, built without ThreadSanitizer, so the allocations Qt makes for
// itself are left out of its view. The offscreen platform loads EGL (its dispatch lock is taken in
// libGLdispatch and released in libEGL).
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libQt6Core.so\n"
           "called_from_lib:libQt6Gui.so\n"
           "called_from_lib:libEGL.so\n";
}

namespace {

media::Time sec(double s) {
    return media::Time::makeWithSeconds(s, 600);
}

class ItemConcurrency : public ::testing::Test {
  protected:
    void SetUp() override {
        core::Folders::setOverrideRoot(dir.filePath("root"));
        core::UserDefaults::setStandardFilePath(dir.filePath("defaults.conf"));
    }
    void TearDown() override {
        core::UserDefaults::setStandardFilePath({});
        core::Folders::setOverrideRoot({});
    }
    QString writePicture(const QString& name, QSize size) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        EXPECT_TRUE(image.save(dir.filePath(name)));
        return dir.filePath(name);
    }
    QTemporaryDir dir;
};

TEST_F(ItemConcurrency, CompositorReadsWhileTheMainThreadEdits) {
    const QUrl url = QUrl::fromLocalFile(testsupport::fixture("clip_av.mp4"));
    auto clip = ZQAVVideoItem::create(url, sec(0));
    auto next = ZQAVVideoItem::create(url, sec(2));
    const QList<QRectF> areasA = {QRectF(0, 0, 10, 10)};
    const QList<QRectF> areasB = {QRectF(5, 5, 20, 20), QRectF(1, 1, 2, 2)};
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0}, reads{0};

    std::vector<std::thread> readers;
    for (int r = 0; r < 2; ++r) {
        readers.emplace_back([&] {
            const QImage frame(320, 240, QImage::Format_RGB32);
            while (!stop.load()) {
                const QList<QRectF> areas = clip->gaussAreas();
                if (areas != areasA && areas != areasB && !areas.isEmpty()) ++torn;
                const media::TimeRange range = clip->timeRange();
                if (range.duration != sec(1) && range.duration != sec(2) &&
                    range.duration != clip->duration())
                    ++torn;
                (void)clip->startTime();
                (void)clip->trackID();
                (void)clip->radians();
                (void)(clip->flipHorizontal() || clip->flipVertical());
                (void)(clip->saturation() + clip->brightness() + clip->contrast() + clip->hue());
                (void)clip->cropFrame();
                (void)clip->scaleSize();
                (void)clip->defaultSize();
                (void)clip->gaussLevel();
                (void)clip->transitionType();
                (void)clip->containTransition();
                (void)clip->nextItem();
                (void)clip->glTransition();
                (void)clip->insertRange();
                (void)ZQAVCommonUtil::cropImageWithCGImageRefConfigWithItem(frame, *clip);
                ++reads;
            }
        });
    }
    int handle = 0;
    for (int i = 0; i < 400; ++i) {
        const bool odd = i % 2;
        clip->setGaussAreas(odd ? areasA : areasB);
        clip->setTimeRange(media::TimeRange::make(sec(0), odd ? sec(1) : sec(2)));
        clip->setStartTime(sec(i * 0.01));
        clip->setTrackID(i);
        clip->setRadians(i * 0.01);
        clip->setFlipHorizontal(odd);
        clip->setSaturation(odd ? 0.5 : 1.5);
        clip->setCropFrame(QRectF(0, 0, 100 + i % 50, 80));
        clip->setScaleSize(QSizeF(1, 1));
        clip->setDefaultSize(QSizeF(320, 240));
        clip->setTransitionType(odd ? 104 : 0);
        clip->setContainTransition(odd);
        clip->setNextItem(odd ? std::shared_ptr<ZQAVBaseItem>(next) : nullptr);
        clip->setGlTransition(odd ? &handle : nullptr);
        clip->setKeepAspectRatio(odd);
    }
    while (reads.load() < 50) std::this_thread::yield();
    stop = true;
    for (auto& t : readers) t.join();
    clip->setGlTransition(nullptr);
    EXPECT_EQ(torn.load(), 0);
}

TEST_F(ItemConcurrency, PhotoPicturesForSeveralRenderSizesAtOnce) {
    auto clip =
        ZQAVPhotoItem::create(QUrl::fromLocalFile(writePicture("still.png", QSize(800, 600))), sec(0));
    std::atomic<int> wrong{0};
    const auto draw = [&](QSizeF render, QSize expected) {
        for (int i = 0; i < 30; ++i) {
            const QImage picture = clip->imageRefAtTime(0.1 * i, render);
            if (picture.size() != expected) ++wrong;
        }
    };
    std::thread a(draw, QSizeF(640, 360), QSize(480, 360));
    std::thread b(draw, QSizeF(480, 480), QSize(480, 360));
    std::thread c(draw, QSizeF(360, 640), QSize(360, 268));
    for (int i = 0; i < 100; ++i) clip->setAnimationType(i % 13);
    a.join();
    b.join();
    c.join();
    EXPECT_EQ(wrong.load(), 0);
}

// The preview's and an export's compositors draw a photo while its file is saved over again and again with
// another shape and colour and its crop is set: every picture drawn is one state of the file (its colour
// goes with its shape), and once the file rests the clip draws it as it is, measured by its size.
TEST_F(ItemConcurrency, APhotoSavedOverWhileCompositorsDrawIt) {
    const QString file = dir.filePath("saved_over.png");
    const auto save = [&](bool landscape) {
        QImage image(landscape ? QSize(400, 300) : QSize(300, 400), QImage::Format_RGB32);
        image.fill(landscape ? Qt::red : Qt::blue);
        return image.save(file);
    };
    ASSERT_TRUE(save(true));
    auto clip = ZQAVPhotoItem::create(QUrl::fromLocalFile(file), sec(0));
    std::atomic<int> mixed{0}, drawn{0};
    std::atomic<bool> saving{true};
    const auto draw = [&](QSizeF render) {
        // Drawn all the while the file is being saved over, and a few times once it rests.
        for (int i = 0; saving.load() || i < 40; ++i) {
            const QImage picture = clip->imageRefAtTime(0.1 * i, render);
            if (picture.isNull()) continue;  // caught half written, with nothing kept yet
            ++drawn;
            const QColor c = picture.pixelColor(picture.rect().center());
            const bool red = c.red() > 200 && c.blue() < 60, blue = c.blue() > 200 && c.red() < 60;
            if ((red && picture.width() < picture.height()) || (blue && picture.width() > picture.height())) ++mixed;
        }
    };
    std::thread preview(draw, QSizeF(640, 360));
    std::thread exporting(draw, QSizeF(1280, 720));
    for (int i = 0; i < 20; ++i) {
        save(i % 2 == 1);
        clip->setCropFrame(QRectF(10, 10, 100, 100));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    saving = false;
    preview.join();
    exporting.join();
    EXPECT_GT(drawn.load(), 0);
    EXPECT_EQ(mixed.load(), 0);
    // At rest: drawn at one size, saved over once more, drawn again at that size.
    ASSERT_TRUE(save(false));
    EXPECT_LT(clip->imageRefAtTime(0, QSizeF(640, 360)).width(), 360);
    ASSERT_TRUE(save(true));
    const QImage last = clip->imageRefAtTime(0.5, QSizeF(640, 360));
    EXPECT_EQ(last.size(), QSize(480, 360));
    EXPECT_EQ(clip->defaultSize(), QSizeF(400, 300));
}

TEST_F(ItemConcurrency, VideoFrameSizeAndFirstFrameFromSeveralThreads) {
    auto clip = ZQAVVideoItem::create(QUrl::fromLocalFile(testsupport::fixture("clip_av.mp4")), sec(0));
    std::atomic<int> wrong{0};
    const auto ask = [&](QSizeF render, QSize expected) {
        for (int i = 0; i < 5; ++i) {
            if (clip->videoDefaultSize() != QSizeF(320, 240)) ++wrong;
            if (clip->thumbImageRefwithSize(render).size() != expected) ++wrong;
        }
    };
    std::thread a(ask, QSizeF(640, 360), QSize(480, 360));
    std::thread b(ask, QSizeF(160, 120), QSize(160, 120));
    for (int i = 0; i < 50; ++i) {
        clip->setVolume(i / 50.0);
        clip->setBrightness(i / 100.0);
    }
    a.join();
    b.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST_F(ItemConcurrency, FrozenCopiesAreTakenWhileCompositorsDrawAndLetStillsGo) {
    auto video = ZQAVVideoItem::create(QUrl::fromLocalFile(testsupport::fixture("clip_av.mp4")), sec(0));
    auto photo =
        ZQAVPhotoItem::create(QUrl::fromLocalFile(writePicture("frozen.png", QSize(400, 300))), sec(0));
    std::atomic<int> wrong{0};
    std::atomic<bool> done{false};
    // A compositor drawing the live clips: stills made, let go and pictures refitted meanwhile.
    std::thread compositor([&] {
        for (int i = 0; i < 8; ++i) {
            if (video->thumbImageRefwithSize(QSizeF(160, 120)).size() != QSize(160, 120)) ++wrong;
            video->releaseThumbImageRef();
            if (photo->imageRefAtTime(0.1 * i, i % 2 ? QSizeF(640, 360) : QSizeF(160, 90)).isNull()) ++wrong;
        }
        done = true;
    });
    int copies = 0;
    while (!done.load() || copies < 5) {
        video->setSaturation(copies % 3);
        const auto frozenVideo = std::dynamic_pointer_cast<ZQAVVideoItem>(video->frozenCopy());
        const auto frozenPhoto = std::dynamic_pointer_cast<ZQAVPhotoItem>(photo->frozenCopy());
        if (!frozenVideo || !frozenPhoto || frozenVideo->saturation() != double(copies % 3)) ++wrong;
        // A frozen copy draws on its own.
        if (frozenVideo && frozenVideo->thumbImageRefwithSize(QSizeF(80, 60)).size() != QSize(80, 60))
            ++wrong;
        ++copies;
    }
    compositor.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST_F(ItemConcurrency, PictureCacheFromSeveralThreads) {
    QStringList files;
    for (int i = 0; i < 4; ++i) files << writePicture(QString("p%1.png").arg(i), QSize(64 + i, 48));
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([&] {
            for (int round = 0; round < 20; ++round) {
                for (int i = 0; i < files.size(); ++i) {
                    QSizeF size;
                    ZQAVCommonUtil::loadImagePath(files[i], &size);
                    if (size != QSizeF(64 + i, 48)) ++wrong;
                    if (round % 5 == 0) ZQAVCommonUtil::removeImagePath(files[i]);
                }
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
