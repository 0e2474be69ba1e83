// A long script of random edits (fixed seed): after every step the composition, the audio mix and the
// track store still agree with what the items say lies at each time.
#include "BuilderTestSupport.h"

#include "Veltrane/Edit/TimeLine/ZQAVPhotoLayerItem.h"

#include <random>

using namespace buildertest;

TEST_F(BuilderTest, RandomEditScriptKeepsCompositionAndStoreConsistent) {
    // The generator is seeded once and all choices draw from it in turn. Adding, dropping or
    // reordering a draw changes every later step of the script.
    std::mt19937 random(20240611);
    // Gives 0 to n - 1. n must be above zero, since the modulo has no result otherwise.
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    auto seconds = [&](double low, double high) {
        // Tenths of a second, so every value is exact at timescale 600.
        const int steps = static_cast<int>((high - low) * 10);
        // Both ends can come up: for 0.5 to 2 there are 15 steps, so pick(16) yields 0.5, 0.6 and
        // so on up to 2.0.
        return low + pick(steps + 1) / 10.0;
    };
    auto anyItem = [&](int64_t type) -> std::shared_ptr<ZQAVBaseItem> {
        QList<std::shared_ptr<ZQAVBaseItem>> items;
        for (const auto& track : store->allTracks())
            if (track->trackType() == type) items.append(track->dataArray());
        // Chooses among the items of all tracks of the type together. With none it returns null
        // before pick could be called with 0, and the edit is then skipped.
        return items.isEmpty() ? nullptr : items[pick(items.size())];
    };
    auto mainEnd = [&] {
        const auto items = store->mainVideoTrackData()->dataArray();
        // New main clips are placed here, so they join the end of the chain, or start at 0 on an
        // empty track.
        return items.isEmpty() ? 0.0 : items.last()->insertRange().end().seconds();
    };

    for (int step = 0; step < 200; ++step) {
        const int op = pick(12);
        const std::string label = "step " + std::to_string(step) + " op " + std::to_string(op);
        switch (op) {
            case 0:
                // Half of these adds leave the rebuild queued. The advance after the switch
                // carries it out before the check.
                builder->addAssetWithUpdate(video(mainEnd(), seconds(0, 1), seconds(0.3, 1)), pick(2) == 0);
                break;
            case 1:
                builder->addAsset(photo(mainEnd(), seconds(0.5, 2)));
                break;
            case 2:
                // The start is random, so the clip may hit another one and have to go to a further
                // track.
                builder->addAsset(audio(seconds(0, 12), 0, seconds(0.3, 1)));
                break;
            case 3:
                builder->addAsset(pip(seconds(0, 12), seconds(0, 1), seconds(0.3, 1)));
                break;
            case 4: {
                static const int64_t kinds[] = {0, 3, 5};
                if (auto item = anyItem(kinds[pick(3)])) builder->removeAssetWithUpdate(item, pick(2) == 0);
                break;
            }
            case 5:
                if (auto item = anyItem(pick(2) == 0 ? 0 : 5))
                    item->updateTimeRange(range(0, seconds(0.3, 1.5)));
                break;
            case 6:
                // Casting a null item gives null as well, so this one test covers both an empty
                // timeline and an item of another type.
                if (auto item = anyItem(3); std::dynamic_pointer_cast<ZQAVVideoStackItem>(item))
                    item->updateTimeRange(range(0, seconds(0.3, 1.5)));
                break;
            case 7:
                if (auto item = anyItem(pick(2) == 0 ? 3 : 5);
                    item && !std::dynamic_pointer_cast<ZQAVPhotoLayerItem>(item))
                    item->updateStartTime(sec(seconds(0, 14)));
                break;
            case 8:
                if (auto clip = std::dynamic_pointer_cast<ZQAVVideoItem>(anyItem(0)))
                    clip->updateSpeed(pick(2) ? 2.0 : 0.5);
                else if (auto sound = std::dynamic_pointer_cast<ZQAVAudioItem>(anyItem(5)))
                    sound->updateSpeed(2.0);
                break;
            case 9: {
                const int count = static_cast<int>(store->mainVideoTrackData()->count());
                if (count > 1) {
                    const int i = pick(count - 1);
                    // Each index is i or i + 1 independently, so the exchange runs forwards,
                    // backwards or from an item to itself. i stops at count - 2, which keeps both
                    // valid.
                    builder->mainTrackExchangeItemAtIndexWithIndex(i + pick(2), i + 1 - pick(2));
                }
                break;
            }
            case 10:
                if (auto sound = std::dynamic_pointer_cast<ZQAVAudioItem>(anyItem(5))) {
                    sound->setVolume(seconds(0, 1));
                    sound->setFadeIn(pick(2) ? 0.0 : 0.2);
                } else {
                    builder->setAudioWithTrackIdIsMuted(1, pick(2) == 0);
                }
                break;
            case 11:
                // Detaching is tried only while the clip still has its sound, so it happens once
                // per clip.
                if (auto clip = std::dynamic_pointer_cast<ZQAVVideoItem>(anyItem(0));
                    clip && !clip->isSeparatedAudio())
                    clip->separateAudio();
                break;
        }
        // Shorter than the half second a layer waits, so deferred steps of one edit come due in
        // the middle of later edits.
        advance(0.3);
        expectConsistent(label.c_str());
        // A fatal failure inside the check ends only the check. Without this return the script
        // would go on editing a broken state.
        if (HasFatalFailure()) return;
        // Happens after steps 69 and 139, so the script also continues twice from an emptied
        // project.
        if (step % 70 == 69) builder->clear();
    }
}
