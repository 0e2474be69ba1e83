/*
 * Reads one clip through two readers on four threads and counts the failed calls and the wrong
 * pictures. A picture is checked by the frame number drawn in it, while sound is checked only for
 * errors. The workers just raise shared atomic counters, which the main thread compares with zero
 * once it has joined them all.
 */
#include "platform/media/CompositionReader.h"

#include "ReaderTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace readertest;
using media::Composition;
using media::CompositionReader;
using media::MediaType;

namespace {

std::shared_ptr<Composition> avComposition() {
    auto clip = asset("clip_av.mp4");
    auto composition = Composition::create();
    auto video = composition->addMutableTrackWithMediaType(MediaType::Video, 1);
    auto audio = composition->addMutableTrackWithMediaType(MediaType::Audio, 2);
    EXPECT_FALSE(video->insertTimeRange(R(0, 2), clip, firstTrackID(*clip, MediaType::Video), S(0)));
    EXPECT_FALSE(audio->insertTimeRange(R(0, 2), clip, firstTrackID(*clip, MediaType::Audio), S(0)));
    return composition;
}

}  // namespace

// Two readers of one file (a player and an export, say), each read for video and audio on two threads
// of its own while the main thread edits the composition they were made from.
TEST(CompositionReaderConcurrency, TwoReadersOnOneFileStayExact) {
    auto composition = avComposition();
    auto first = CompositionReader::create(composition);
    auto second = CompositionReader::create(composition);
    std::atomic<int> wrongFrames{0}, errors{0};

    auto readFrames = [&](CompositionReader& reader, int step) {
        // Step 1 asks for all 60 frames and step 3 for 0, 3, up to 57, so the two readers move
        // through the file at different paces.
        for (int k = 0; k < 60; k += step) {
            const auto picture = reader.frameAtTime(frameTime(k));
            if (!picture.error.isNull()) ++errors;
            if (frameNumber(picture.image) != k) ++wrongFrames;
        }
    };
    auto readSound = [&](CompositionReader& reader) {
        const media::AudioFormat format{44100, 2, media::AudioFormat::SampleType::Float32};
        std::vector<float> block(2048 * 2);
        // The last block starts at 88064 and runs 1912 frames past the two seconds of sound; that
        // read must succeed too.
        for (int64_t start = 0; start < 88200; start += 2048)
            if (!reader.readAudio(start, 2048, format, block.data()).isNull()) ++errors;
    };

    std::thread a(readFrames, std::ref(*first), 1);
    std::thread b(readFrames, std::ref(*second), 3);
    std::thread c(readSound, std::ref(*first));
    std::thread d(readSound, std::ref(*second));
    for (int i = 0; i < 20; ++i) {
        auto track = composition->trackWithTrackID(1);
        // Rounds work in pairs: an even one stretches the first second to two, making the track 3
        // s long, and the next odd one squeezes those two seconds back into one.
        ASSERT_FALSE(track->scaleTimeRange(R(0, 1), S(i % 2 ? 1 : 2)));
        ASSERT_FALSE(track->scaleTimeRange(R(0, i % 2 ? 2 : 1), S(1)));
    }
    // The threads use the readers and counters by reference, so they must end before these go out
    // of scope.
    a.join();
    b.join();
    c.join();
    d.join();
    EXPECT_EQ(wrongFrames.load(), 0);
    EXPECT_EQ(errors.load(), 0);
}
