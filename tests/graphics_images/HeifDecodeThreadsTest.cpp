// How many threads libde265 decodes a HEIC's picture on: up to 4 for a whole picture, by the cores this
// process may use (not the machine's); 1 for each tile of a grid, which libheif decodes side by side.
#include "platform/graphics/HeifHevcDecoder.h"
#include "platform/graphics/ImageDecode.h"

#include "HeicFiles.h"

#include <gtest/gtest.h>

#include <QImage>

#include <sched.h>

#include <functional>
#include <thread>

using namespace graphics;

TEST(HeifDecodeThreads, ThreadsFollowTheUsableCoresAndNoneAreAddedForTiles) {
    const struct {
        int usableCores;
        bool tile;
        int threads;
    } cases[] = {
        {0, false, 1}, {1, false, 1},  {2, false, 2}, {3, false, 3}, {4, false, 4},
        {8, false, 4}, {64, false, 4}, {1, true, 1},  {2, true, 1},  {8, true, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HeifHevcDecoder::workerThreadsFor(c.usableCores, c.tile), c.threads)
            << c.usableCores << " cores, " << (c.tile ? "a tile" : "a whole picture");
}

namespace {

// Runs `work` on a thread allowed only the first `count` of the cores this process may use; false when the
// process has fewer.
bool onCores(int count, const std::function<void()>& work) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0) return false;
    cpu_set_t chosen;
    CPU_ZERO(&chosen);
    int taken = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && taken < count; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) CPU_SET(cpu, &chosen), ++taken;
    if (taken < count) return false;
    bool pinned = false;
    std::thread thread([&] {
        pinned = sched_setaffinity(0, sizeof(chosen), &chosen) == 0;
        if (pinned) work();
    });
    thread.join();
    return pinned;
}

}  // namespace

// The cores counted are the ones the process may run on: a thread held to one core, or two, counts those,
// and a picture decoded there gets as many decoding threads.
TEST(HeifDecodeThreads, TheUsableCoresFollowTheProcessAffinity) {
    const QByteArray heic = heicfiles::encodedHeic(QImage(QSize(64, 64), QImage::Format_RGB32));
    ASSERT_FALSE(heic.isEmpty());
    int seen = 0;
    ASSERT_TRUE(onCores(1, [&] {
        seen = HeifHevcDecoder::usableCores();
        const std::uint64_t before = HeifHevcDecoder::decodersStarted(1);
        EXPECT_TRUE(ImageDecode::decode(heic).ok());
        EXPECT_EQ(HeifHevcDecoder::decodersStarted(1), before + 1);
    }));
    EXPECT_EQ(seen, 1);
    if (HeifHevcDecoder::usableCores() >= 2) {
        ASSERT_TRUE(onCores(2, [&] {
            seen = HeifHevcDecoder::usableCores();
            const std::uint64_t before = HeifHevcDecoder::decodersStarted(2);
            EXPECT_TRUE(ImageDecode::decode(heic).ok());
            EXPECT_EQ(HeifHevcDecoder::decodersStarted(2), before + 1);
        }));
        EXPECT_EQ(seen, 2);
    }
}

// A grid of 3 x 4 tiles: every tile is decoded on one thread, none with more; a picture of one piece is
// decoded on as many as the cores allow, up to 4.
TEST(HeifDecodeThreads, AGridsTilesAreDecodedOnOneThreadEach) {
    const QByteArray tile = heicfiles::encodedHeic(QImage(QSize(64, 64), QImage::Format_RGB32));
    const QByteArray grid = heicfiles::gridHeic(tile, QSize(64, 64), 3, 4, QSize(256, 192));
    ASSERT_FALSE(grid.isEmpty());
    auto started = [](int threads) { return HeifHevcDecoder::decodersStarted(threads); };
    const int wholeThreads = HeifHevcDecoder::workerThreadsFor(HeifHevcDecoder::usableCores(), false);

    const std::uint64_t oneBefore = started(1), wholeBefore = started(wholeThreads);
    const DecodedImage decoded = ImageDecode::decode(grid);
    ASSERT_TRUE(decoded.ok()) << decoded.error.toString().toStdString();
    EXPECT_EQ(decoded.image.size(), QSize(256, 192));
    EXPECT_EQ(started(1), oneBefore + 12);
    if (wholeThreads != 1) {
        EXPECT_EQ(started(wholeThreads), wholeBefore);
    }

    const std::uint64_t afterGrid = started(wholeThreads);
    ASSERT_TRUE(ImageDecode::decode(tile).ok());
    EXPECT_EQ(started(wholeThreads), afterGrid + 1);
}
