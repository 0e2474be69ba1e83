// Creation from each kind of file, the timing edits and the order of the builder notices.
#include "ItemTestSupport.h"

#include "TestSupport.h"
#include "Veltrane/Edit/TimeLine/ZQAVPhotoItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoItem.h"
#include "Veltrane/Edit/TimeLine/audio/ZQAVAudioItem.h"
#include "Veltrane/Edit/TimeLine/audio/ZQAVMusicItem.h"

#include <QFile>

using namespace itemtest;

namespace {

// An item kind that keeps the base's order for trims (store, then tell), like the layer items.
class PlainItem : public ZQAVBaseItem {
  public:
    // Tests get their items from here, since the constructor is private. The callable passed to
    // makeItem gives the new item its file and its start time, and the range then comes from the
    // base's own initialisation.
    static std::shared_ptr<PlainItem> create(const QUrl& url, const media::Time& at) {
        return makeItem<PlainItem>([&](PlainItem& item) { item.initWithAssetURLAtTime(url, at); });
    }
    QString archivedClassName() const override { return QStringLiteral("PlainItem"); }

  private:
    // Opens the private constructor to the base class, so that nothing else can make an item that
    // skipped create().
    friend class ZQAVBaseItem;
    PlainItem() = default;
};

using ItemTiming = ItemTest;

// One file to open and what the clip made from it should report.
struct CreationCase {
    const char* fixture;
    double sourceSeconds;  // the fixture's length
    bool audio;            // true: made as an audio clip, false: as a video clip
};

// Every file is placed at 3 s, so a start on the timeline cannot be mistaken for a start inside
// the file. For the two-second clip_av.mp4 the time range is about (0, 2) and the insert range
// about (3, 2).
TEST_F(ItemTiming, WholeSourceItemsCoverTheirFileAndStartWhereAsked) {
    const CreationCase cases[] = {
        {"clip_av.mp4", 2.0, false}, {"clip_noaudio.mp4", 2.0, false}, {"clip_av.mov", 2.0, false},
        {"audio.wav", 1.0, true},    {"audio.mp3", 1.0, true},         {"audio.m4a", 1.0, true},
        {"audio.flac", 1.0, true},
    };
    for (const CreationCase& c : cases) {
        SCOPED_TRACE(c.fixture);
        const QUrl url = QUrl::fromLocalFile(testsupport::fixture(c.fixture));
        std::shared_ptr<ZQAVBaseItem> item;
        if (c.audio)
            item = ZQAVAudioItem::create(url, sec(3));
        else
            item = ZQAVVideoItem::create(url, sec(3));
        EXPECT_EQ(item->startTime(), sec(3));
        EXPECT_EQ(item->timeRange().start, media::Time::zero());
        // The length in an encoded file need not be the round nominal figure, hence the tolerance.
        // The two checks after this one compare the item with its own measured length and can
        // therefore be exact.
        EXPECT_NEAR(item->timeRange().duration.seconds(), c.sourceSeconds, 0.1);
        EXPECT_EQ(item->timeRange().duration, item->duration());
        EXPECT_EQ(item->insertRange(), media::TimeRange::make(sec(3), item->timeRange().duration));
        EXPECT_EQ(item->trackID(), 0);
        EXPECT_FALSE(item->selected());
    }
}

// The insert range takes its start from startTime and its length from the time range. The 2 s at
// which the range begins inside the file does not show up in it: start 5 and range (2, 4) give (5,
// 4). That range also runs past the end of the two-second file, and the setter keeps it as given.
TEST_F(ItemTiming, InsertRangeFollowsStartAndRangeDuration) {
    auto clip = ZQAVVideoItem::create(QUrl::fromLocalFile(testsupport::fixture("clip_av.mp4")), sec(0));
    clip->setStartTime(sec(5));
    clip->setTimeRange(range(2, 4));
    EXPECT_EQ(clip->insertRange(), range(5, 4));
    EXPECT_TRUE(recorder->notices.empty()) << "plain setters tell nobody";
}

// Two files that differ in having a sound track are needed: with one alone, a constant answer
// would pass.
TEST_F(ItemTiming, VideoClipKnowsWhetherItsFileHasSound) {
    EXPECT_TRUE(ZQAVVideoItem::create(QUrl::fromLocalFile(testsupport::fixture("clip_av.mp4")), sec(0))
                    ->containAudio());
    EXPECT_FALSE(ZQAVVideoItem::create(QUrl::fromLocalFile(testsupport::fixture("clip_noaudio.mp4")), sec(0))
                     ->containAudio());
}

TEST_F(ItemTiming, NewClipsStartWithTheirInitialValues) {
    auto video = ZQAVVideoItem::create(QUrl::fromLocalFile(testsupport::fixture("clip_av.mp4")), sec(0));
    EXPECT_EQ(video->speed(), 1.0);
    EXPECT_EQ(video->volume(), 1.0);
    EXPECT_EQ(video->fadeIn(), 0.0);
    EXPECT_EQ(video->contrast(), 1.0);
    EXPECT_EQ(video->saturation(), 1.0);
    EXPECT_EQ(video->brightness(), 0.0);
    EXPECT_EQ(video->gaussLevel(), 10.0);
    EXPECT_EQ(video->cropFrame(), QRectF());
    EXPECT_EQ(video->transitionDuration(), 1.0);
    EXPECT_EQ(video->radians(), 0.0);

    // A file that carries a rotation does not start at 0 radians. The clip starts from the angle
    // found in the file, which defaultRadians still reports, whereas the unrotated clip above
    // starts at 0.
    auto rotated =
        ZQAVVideoItem::create(QUrl::fromLocalFile(testsupport::fixture("clip_rotated90.mp4")), sec(0));
    EXPECT_NE(rotated->radians(), 0.0);
    EXPECT_EQ(rotated->radians(), rotated->defaultRadians());

    auto audio = ZQAVAudioItem::create(QUrl::fromLocalFile(testsupport::fixture("audio.wav")), sec(0));
    EXPECT_EQ(audio->speed(), 1.0);
    EXPECT_EQ(audio->volume(), 1.0);
    EXPECT_EQ(audio->fadeIn() + audio->fadeOut(), 0.0);
}

// The recorder notes the item's own start at the moment of the notice. With a move from 1 s to 7 s
// the notice must carry 7 while the item still says 1, so a builder can work out where the clip
// came from. Storing first would lose that.
TEST_F(ItemTiming, MovingTellsTheBuilderBeforeStoring) {
    const QUrl url = QUrl::fromLocalFile(testsupport::fixture("clip_av.mp4"));
    // Held through the base class, so one loop makes the same call on all three kinds. The audio
    // clip is made from the movie file as well.
    std::vector<std::shared_ptr<ZQAVBaseItem>> items = {ZQAVVideoItem::create(url, sec(1)),
                                                        ZQAVAudioItem::create(url, sec(1)),
                                                        PlainItem::create(url, sec(1))};
    for (const auto& item : items) {
        // Drops what creating the items or the previous pass recorded, so that notices[0] below
        // belongs to this item.
        recorder->clear();
        item->updateStartTime(sec(7));
        // An ASSERT, because the lines below index notices[0] and must not run on an empty list.
        ASSERT_EQ(recorder->calls(), std::vector<std::string>{"startTime"});
        EXPECT_EQ(recorder->notices[0].item, item.get());
        EXPECT_EQ(recorder->notices[0].time, sec(7));
        EXPECT_EQ(recorder->notices[0].itemStartAtCall, sec(1)) << "the builder reads the old start";
        EXPECT_EQ(item->startTime(), sec(7));
    }
}

// Moves are told before storing for each kind tried above, but trims are not uniform: the four
// clip kinds here tell first, while an item that keeps the base's order stores first. A builder
// notice handler therefore cannot assume that the item still holds its old range.
TEST_F(ItemTiming, TrimOrderDependsOnTheItemKind) {
    const QUrl video = QUrl::fromLocalFile(testsupport::fixture("clip_av.mp4"));
    const QString picture = writePicture("still.png", QSize(64, 48));
    struct Case {
        std::shared_ptr<ZQAVBaseItem> item;
        // True when the item must still hold its old range during the notice, false when it must
        // already hold the new one.
        bool tellFirst;
    };
    const Case cases[] = {
        {ZQAVVideoItem::create(video, sec(0)), true},
        {ZQAVPhotoItem::create(QUrl::fromLocalFile(picture), sec(0)), true},
        {ZQAVAudioItem::create(video, sec(0)), true},
        {ZQAVMusicItem::create(video, range(0, 2), sec(0)), true},
        {PlainItem::create(video, sec(0)), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item->archivedClassName().toStdString());
        // Taken before the edit overwrites it. The new range (0.5, 1) must differ from this one,
        // or the two orders could not be told apart.
        const media::TimeRange before = c.item->timeRange();
        recorder->clear();
        c.item->updateTimeRange(range(0.5, 1));
        ASSERT_EQ(recorder->count("timeRange"), 1);
        const Notice& n = recorder->notices[0];
        EXPECT_EQ(n.timeRange, range(0.5, 1));
        EXPECT_EQ(n.itemRangeAtCall, c.tellFirst ? before : range(0.5, 1));
        EXPECT_EQ(c.item->timeRange(), range(0.5, 1));
    }
}

// Speed divides the length: the two-second source at speed 2 lasts 1 s. As with moves, the notice
// goes out while the item still holds the old value.
TEST_F(ItemTiming, SpeedChangesTellFirstAndRescaleTheDuration) {
    const QUrl url = QUrl::fromLocalFile(testsupport::fixture("clip_av.mp4"));
    auto video = ZQAVVideoItem::create(url, sec(0));
    auto audio = ZQAVAudioItem::create(url, sec(0));
    // Read while the speed is still 1, so this is the unscaled length. Read after updateSpeed it
    // would already be halved.
    const double source = video->duration().seconds();

    EXPECT_TRUE(video->updateSpeed(2.0));
    EXPECT_TRUE(audio->updateSpeed(2.0));
    ASSERT_EQ(recorder->calls(), (std::vector<std::string>{"speed", "speed"}));
    for (const Notice& n : recorder->notices) {
        EXPECT_EQ(n.value, 2.0);
        EXPECT_EQ(n.itemSpeedAtCall, 1.0) << "the builder reads the old speed";
    }
    EXPECT_NEAR(video->duration().seconds(), source / 2, 0.01);
    EXPECT_NEAR(audio->duration().seconds(), source / 2, 0.01);

    // The two speed notices from above must go first, or the check that setSpeed is silent would
    // fail on them.
    recorder->clear();
    EXPECT_TRUE(video->setSpeed(0.5));
    EXPECT_TRUE(recorder->notices.empty()) << "setSpeed stores only";
}

// Both ways of setting a speed return false and leave the old value in place. As the length is
// divided by the speed, zero could not give a usable one.
TEST_F(ItemTiming, SpeedsNotAboveZeroAreRefusedWithoutANotice) {
    const QUrl url = QUrl::fromLocalFile(testsupport::fixture("clip_av.mp4"));
    auto video = ZQAVVideoItem::create(url, sec(0));
    auto audio = ZQAVAudioItem::create(url, sec(0));
    // NaN compares false with everything, so a guard written as speed <= 0 would let it through,
    // while one that demands speed > 0 refuses it.
    for (double bad : {0.0, -1.0, std::nan("")}) {
        EXPECT_FALSE(video->updateSpeed(bad));
        EXPECT_FALSE(video->setSpeed(bad));
        EXPECT_FALSE(audio->updateSpeed(bad));
        EXPECT_FALSE(audio->setSpeed(bad));
    }
    EXPECT_EQ(video->speed(), 1.0);
    EXPECT_EQ(audio->speed(), 1.0);
    // The recorder is never cleared here, so this covers the creation of both clips and all twelve
    // refused calls.
    EXPECT_TRUE(recorder->notices.empty());
}

// The reverse of the speed order: a builder that reads the item during the notice finds the new
// volume. Note too that the plain setter tells the builder here, unlike setSpeed, which only
// stores.
TEST_F(ItemTiming, VolumeIsStoredBeforeTheBuilderHears) {
    const QUrl url = QUrl::fromLocalFile(testsupport::fixture("clip_av.mp4"));
    std::vector<std::shared_ptr<ZQAVBaseItem>> items = {ZQAVVideoItem::create(url, sec(0)),
                                                        ZQAVAudioItem::create(url, sec(0))};
    // The casts rely on the order of the list above: the video clip is first and the audio clip
    // second.
    std::static_pointer_cast<ZQAVVideoItem>(items[0])->setVolume(0.3);
    std::static_pointer_cast<ZQAVAudioItem>(items[1])->setVolume(0.3);
    // Without this count the loop below would pass on an empty list.
    ASSERT_EQ(recorder->count("volume"), 2);
    for (const Notice& n : recorder->notices) EXPECT_EQ(n.itemVolumeAtCall, 0.3);
}

// Both fades must end before the end of the range (start + duration) for the notice; stored always.
TEST_F(ItemTiming, FadeNoticesDependOnTheRangeEnd) {
    struct Case {
        media::TimeRange clipRange;
        // The fade at the other end of the clip, set before the one under test.
        double otherFade;
        double newFade;
        bool notice;
    };
    // Rows three and four differ only in where the range starts. Fades of 4 + 4 = 8 s are longer
    // than the 5 s range in both, yet the notice goes out when the range ends at 15. The limit is
    // the end of the range, not its length.
    const Case cases[] = {
        {range(10, 5), 2, 12, true},   // 14 < 15
        {range(10, 5), 2, 13, false},  // 15 is not below 15
        {range(10, 5), 4, 4, true},    // 8 < 15
        {range(0, 5), 4, 4, false},    // 8 is not below 5
    };
    const QUrl url = QUrl::fromLocalFile(testsupport::fixture("clip_av.mp4"));
    for (const Case& c : cases) {
        // Each row runs for both clip kinds and for both ends of the clip, which makes sixteen
        // checks from four rows.
        for (bool audio : {false, true}) {
            for (bool fadeIn : {true, false}) {
                SCOPED_TRACE(testing::Message()
                             << "audio " << audio << " fadeIn " << fadeIn << " new " << c.newFade);
                // New clips on every pass, so that the fade under test is still 0 when it is set.
                // The check on itemFadeAtCall depends on that.
                auto video = ZQAVVideoItem::create(url, c.clipRange, sec(0));
                auto sound = ZQAVAudioItem::create(url, c.clipRange, sec(0));
                if (audio)
                    fadeIn ? sound->setFadeOut(c.otherFade) : sound->setFadeIn(c.otherFade);
                else
                    fadeIn ? video->setFadeOut(c.otherFade) : video->setFadeIn(c.otherFade);
                // The preparing fade can send a notice of its own, as 4 + 0 < 5 does in the last
                // row, and must not be counted below.
                recorder->clear();
                if (audio)
                    fadeIn ? sound->setFadeIn(c.newFade) : sound->setFadeOut(c.newFade);
                else
                    fadeIn ? video->setFadeIn(c.newFade) : video->setFadeOut(c.newFade);
                const std::string call = fadeIn ? "fadeIn" : "fadeOut";
                ASSERT_EQ(recorder->count(call), c.notice ? 1 : 0);
                if (c.notice) {
                    EXPECT_EQ(recorder->notices[0].itemFadeAtCall, 0.0) << "told before storing";
                }
                const double stored = audio ? (fadeIn ? sound->fadeIn() : sound->fadeOut())
                                            : (fadeIn ? video->fadeIn() : video->fadeOut());
                // Checked for refused notices too: 13 s is kept on a 5 s range, so a stored fade
                // may be longer than its clip.
                EXPECT_EQ(stored, c.newFade);
            }
        }
    }
}

// Muting has no notice of its own: it shows up as a volume change. Starting from 0.4 rather than 1
// makes it visible that unmuting goes to full volume.
TEST_F(ItemTiming, MutingSetsTheVolumeThroughItsSetter) {
    auto clip = ZQAVVideoItem::create(QUrl::fromLocalFile(testsupport::fixture("clip_av.mp4")), sec(0));
    clip->setVolume(0.4);
    recorder->clear();
    clip->setMuted(true);
    EXPECT_EQ(clip->volume(), 0.0);
    clip->setMuted(false);
    EXPECT_EQ(clip->volume(), 1.0) << "the earlier volume is not kept";
    ASSERT_EQ(recorder->calls(), (std::vector<std::string>{"volume", "volume"}));
    EXPECT_EQ(recorder->notices[0].value, 0.0);
    EXPECT_EQ(recorder->notices[1].value, 1.0);
}

TEST_F(ItemTiming, RedrawingSettersAskOnceAndFilterOperationsTwice) {
    auto clip = ZQAVVideoItem::create(QUrl::fromLocalFile(testsupport::fixture("clip_av.mp4")), sec(0));
    // Each edit runs alone against an emptied recorder, so a setter that asks for no redraw, or
    // for two, fails on its own entry.
    const std::function<void()> once[] = {
        [&] { clip->setContrast(1.2); },
        [&] { clip->setRadians(1); },
        [&] { clip->setFlipHorizontal(true); },
        [&] { clip->setCropFrame(QRectF(1, 2, 3, 4)); },
        [&] { clip->setGaussAreas({QRectF(0, 0, 5, 5)}); },
        [&] { clip->setGaussLevel(30); },
    };
    for (const auto& edit : once) {
        recorder->clear();
        edit();
        EXPECT_EQ(recorder->calls(), std::vector<std::string>{"refreshUI"});
    }
    EXPECT_EQ(clip->contrast(), 1.2);

    // The order counts for the last two: adjustOriginal comes first, then recoverAdjust brings
    // back the contrast of 1.2 set by the loop above.
    const std::function<void()> twice[] = {[&] { clip->updateFilterType(3); },
                                           [&] { clip->updateFileName("x"); },
                                           [&] { clip->adjustOriginal(); }, [&] { clip->recoverAdjust(); }};
    for (const auto& edit : twice) {
        recorder->clear();
        edit();
        EXPECT_EQ(recorder->calls(), (std::vector<std::string>{"refreshUI", "refreshUI"}));
    }
    EXPECT_EQ(clip->contrast(), 1.2) << "recoverAdjust puts the saved values back";

    recorder->clear();
    clip->setKeepAspectRatio(true);
    clip->setScaleSize(QSizeF(2, 2));
    clip->setTransitionType(5);
    EXPECT_TRUE(recorder->notices.empty()) << "plain setters store only";
}

TEST_F(ItemTiming, NewTransitionTypeIsToldThenTheOldGpuHandleIsGivenUp) {
    auto clip = ZQAVVideoItem::create(QUrl::fromLocalFile(testsupport::fixture("clip_av.mp4")), sec(0));
    // Only the address matters: it serves as a handle that can be recognised later in the
    // releaser's list.
    int handle = 0;
    clip->setGlTransition(&handle);
    clip->updateTransitionType(105);
    ASSERT_EQ(recorder->calls(), std::vector<std::string>{"addTransition"});
    EXPECT_EQ(recorder->notices[0].value, 105);
    EXPECT_EQ(recorder->notices[0].itemTransitionAtCall, 105) << "stored before the builder is told";
    // The clip also forgets the handle it gave up, so the same one is not left to be handed over
    // again when the clip is destroyed.
    EXPECT_EQ(clip->glTransition(), nullptr);
    EXPECT_EQ(releaser->transitions, std::vector<ZQOpenglHandle>{&handle});
}

TEST_F(ItemTiming, ADestroyedClipHandsItsGpuHandlesToTheReleaser) {
    // Declared outside the inner block so that both addresses are still valid after the clip is
    // gone.
    int transition = 0, filter = 0;
    {
        // The only reference to the clip ends with this block, so its destructor has run before
        // the lists are read.
        auto clip = ZQAVVideoItem::create(QUrl::fromLocalFile(testsupport::fixture("clip_av.mp4")), sec(0));
        clip->setGlTransition(&transition);
        clip->setGlFilter(&filter);
    }
    EXPECT_EQ(releaser->transitions, std::vector<ZQOpenglHandle>{&transition});
    EXPECT_EQ(releaser->filters, std::vector<ZQOpenglHandle>{&filter});
}

TEST_F(ItemTiming, SeparatingAudioMarksTheClipThenAsksTheBuilder) {
    auto clip = ZQAVVideoItem::create(QUrl::fromLocalFile(testsupport::fixture("clip_av.mp4")), sec(0));
    // The recorder stands in for the builder and answers with this clip, which separateAudio must
    // pass on unchanged.
    recorder->separatedAudio = ZQAVAudioItem::create(clip->assetUrl(), sec(0));
    EXPECT_EQ(clip->separateAudio(), recorder->separatedAudio);
    ASSERT_EQ(recorder->calls(), std::vector<std::string>{"separateAudio"});
    EXPECT_TRUE(recorder->notices[0].itemSeparatedAtCall);
}

TEST_F(ItemTiming, WithoutABuilderEditsStillStore) {
    // With an empty provider there is nobody to tell. The edits below must skip the notice and
    // still store their values.
    ZQAVBuilderNotices::setProvider({});
    auto clip = ZQAVVideoItem::create(QUrl::fromLocalFile(testsupport::fixture("clip_av.mp4")), sec(0));
    clip->updateStartTime(sec(2));
    clip->updateTimeRange(range(0, 1));
    EXPECT_TRUE(clip->updateSpeed(2));
    clip->setVolume(0.5);
    // This one needs an answer from the builder, so without one the result is null and callers
    // have to check for it.
    EXPECT_EQ(clip->separateAudio(), nullptr);
    EXPECT_EQ(clip->startTime(), sec(2));
    EXPECT_EQ(clip->speed(), 2);
    EXPECT_EQ(clip->volume(), 0.5);
}

// Creation still returns a clip for such files; failure shows as zero length, no sound, a null
// picture and a zero frame size. One path has no file at all, the other has a file that opens but
// holds plain text.
TEST_F(ItemTiming, ClipsOverMissingOrForeignFilesHaveNoLengthAndDoNotCrash) {
    QFile foreign(path("notes.mp4"));
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.write("this is not a movie");
    // Closing writes the text out before any clip reads the file.
    foreign.close();
    for (const QString& file : {path("missing.mp4"), path("notes.mp4")}) {
        SCOPED_TRACE(file.toStdString());
        auto video = ZQAVVideoItem::create(QUrl::fromLocalFile(file), sec(1));
        EXPECT_EQ(video->duration(), media::Time::zero());
        EXPECT_EQ(video->timeRange().duration, media::Time::zero());
        EXPECT_FALSE(video->containAudio());
        EXPECT_TRUE(video->thumbImageRefwithSize(QSizeF(640, 360)).isNull());
        EXPECT_EQ(video->videoDefaultSize(), QSizeF(0, 0));
        auto audio = ZQAVAudioItem::create(QUrl::fromLocalFile(file), sec(1));
        EXPECT_EQ(audio->duration(), media::Time::zero());
    }
}

// The smaller of the two scales wins: 640 / 320 = 2 and 360 / 240 = 1.5, so the frame becomes 480
// x 360 and stays inside the box.
TEST_F(ItemTiming, VideoClipMeasuresItsFrameAndFitsItsFirstFrame) {
    auto clip = ZQAVVideoItem::create(QUrl::fromLocalFile(testsupport::fixture("clip_av.mp4")), sec(0));
    EXPECT_EQ(clip->videoDefaultSize(), QSizeF(320, 240));
    const QImage fitted = clip->thumbImageRefwithSize(QSizeF(640, 360));
    EXPECT_EQ(fitted.size(), QSize(480, 360));  // fitted by height: 1.5
    const QImage again = clip->thumbImageRefwithSize(QSizeF(640, 360));
    // Equal cache keys mean the same image data, where equal pixels would also come from a second
    // fitting.
    EXPECT_EQ(again.cacheKey(), clip->thumbImageRef().cacheKey())
        << "a same-size call reuses the kept picture";
    // Another size is fitted anew, here at 0.5, rather than answered with the kept picture.
    EXPECT_EQ(clip->thumbImageRefwithSize(QSizeF(160, 120)).size(), QSize(160, 120));
}

}  // namespace
