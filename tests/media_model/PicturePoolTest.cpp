// Pictures from a pool reuse the memory of pictures let go, never the memory of one still held anywhere,
// keep no more idle memory than asked, and may outlive the pool.
#include "platform/media/PicturePool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using media::PicturePool;

TEST(PicturePool, ReusesOnlyTheMemoryOfPicturesNoLongerHeld) {
    const PicturePool pool(QSize(32, 16), 2);
    QImage first = pool.take();
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.size(), QSize(32, 16));
    EXPECT_EQ(first.format(), QImage::Format_ARGB32_Premultiplied);
    const uchar* firstMemory = first.constBits();
    first.fill(Qt::red);
    EXPECT_EQ(first.constBits(), firstMemory);  // written in place

    // A copy still held keeps the memory out of the pool.
    QImage copy = first;
    first = QImage();
    EXPECT_EQ(pool.idleCount(), 0);
    const QImage second = pool.take();
    EXPECT_NE(second.constBits(), firstMemory);
    EXPECT_EQ(copy.pixel(3, 3), qRgb(255, 0, 0));

    // Once the last copy goes, the next picture takes that memory.
    copy = QImage();
    EXPECT_EQ(pool.idleCount(), 1);
    const QImage third = pool.take();
    EXPECT_EQ(third.constBits(), firstMemory);
    EXPECT_EQ(pool.idleCount(), 0);
}

TEST(PicturePool, KeepsNoMoreIdleMemoryThanItsLimitAndPicturesOutliveIt) {
    QImage survivor;
    {
        const PicturePool pool(QSize(8, 8), 2);
        std::vector<QImage> held;
        for (int i = 0; i < 5; ++i) held.push_back(pool.take());
        held.clear();
        EXPECT_EQ(pool.idleCount(), 2);
        survivor = pool.take();
        survivor.fill(Qt::blue);
    }
    EXPECT_EQ(survivor.pixel(7, 7), qRgb(0, 0, 255));
    survivor = QImage();  // freed with no pool to go back to

    EXPECT_TRUE(PicturePool(QSize(), 2).take().isNull());
    EXPECT_TRUE(PicturePool(QSize(0, 10), 2).take().isNull());
}

// Threads taking and letting go of pictures at once never share one: each writes its own mark and finds
// it intact.
TEST(PicturePool, ThreadsNeverGetTheSameMemoryAtOnce) {
    const PicturePool pool(QSize(16, 16), 3);
    std::atomic<int> clashes{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            const QRgb mark = qRgb(t * 60, 255 - t * 60, t);
            for (int i = 0; i < 300; ++i) {
                QImage picture = pool.take();
                picture.fill(mark);
                std::this_thread::yield();
                if (picture.pixel(15, 15) != mark || picture.pixel(0, 0) != mark) ++clashes;
            }
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(clashes.load(), 0);
    EXPECT_LE(pool.idleCount(), 3);
}
