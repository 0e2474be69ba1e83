// Shared helpers of the builder tests: a builder on a store of its own with a virtual clock for the
// deferred steps, items over the fixture files, and the consistency check that compares the composition,
// the audio mix and the track store with what the items say lies at each time.
#pragma once

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/TimeLine/ZQAVPhotoItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVTimeLineDataManager.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoStackItem.h"
#include "Veltrane/Edit/TimeLine/audio/ZQAVAudioItem.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/VirtualClock.h"
#include "platform/media/AudioMixInputParameters.h"
#include "platform/media/Composition.h"

#include <gtest/gtest.h>

#include <QString>

#include <memory>

namespace buildertest {

inline media::Time sec(double seconds) {
    return media::Time::makeWithSeconds(seconds, 600);
}
inline media::TimeRange range(double start, double duration) {
    return media::TimeRange::make(sec(start), sec(duration));
}

QUrl fixtureUrl(const QString& name);
std::shared_ptr<ZQAVVideoItem> video(double start, double from, double duration,
                                     const QString& file = QStringLiteral("clip_av.mp4"));
std::shared_ptr<ZQAVPhotoItem> photo(double start, double duration);
std::shared_ptr<ZQAVAudioItem> audio(double start, double from, double duration,
                                     const QString& file = QStringLiteral("audio.wav"));
std::shared_ptr<ZQAVVideoStackItem> pip(double start, double from, double duration,
                                        const QString& file = QStringLiteral("clip_av.mp4"));

// What composition track `trackID` presents at `seconds`: empty (no media there), or the file name and
// the source time in seconds.
struct Presented {
    bool media = false;
    QString file;
    double sourceSeconds = 0;
};
Presented presentedAt(const media::Composition& composition, int trackID, double seconds);

class BuilderTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the deferred steps due within `seconds` of virtual time, and the main loop's pending steps.
    void advance(double seconds);
    // Runs the main loop's pending steps (a coalesced rebuild, a re-chain).
    void drain();
    // Fails the test when the composition, the audio mix or the store disagree with the items.
    void expectConsistent(const char* step = "");

    media::Composition& composition() { return *builder->composition(); }
    std::shared_ptr<media::AudioMixInputParameters> input(int trackID) const;
    QList<double> mainStarts() const;

    core::VirtualClock clock;
    std::unique_ptr<ZQAVTimeLineDataManager> store;
    std::shared_ptr<ZQAVBuilder> builder;
    int updatePlayerPosts = 0;
    core::NotificationCenter::ObserverToken updatePlayerToken = 0;
};

}  // namespace buildertest
