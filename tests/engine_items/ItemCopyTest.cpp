// Copies: what each class carries, which notices a copy sends, and the split faults mended here.
#include "ItemTestSupport.h"

#include "TestSupport.h"
#include "Veltrane/Edit/TimeLine/ZQAVPhotoItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoItem.h"
#include "Veltrane/Edit/TimeLine/audio/ZQAVAudioItem.h"
#include "Veltrane/Edit/TimeLine/audio/ZQAVMusicItem.h"

using namespace itemtest;

namespace {

using ItemCopy = ItemTest;

// Sets every picture field a main clip has to a value other than its initial one.
void editPicture(ZQAVMainItem& clip) {
    clip.setRadians(0.5);
    clip.setDefaultRadians(0.25);
    clip.setFlipHorizontal(true);
    clip.setFlipVertical(true);
    // The twelve values from saturation to noise all differ, so a copy that crossed two of them,
    // such as hue 0.4 and exposure 0.5, fails in expectSamePicture.
    clip.setSaturation(1.1);
    clip.setBrightness(0.2);
    clip.setContrast(1.3);
    clip.setHue(0.4);
    clip.setExposure(0.5);
    clip.setGamma(0.6);
    clip.setHighlight(0.7);
    clip.setShadow(0.8);
    clip.setVibrance(0.9);
    clip.setTint(1.5);
    clip.setDiscBlur(1.6);
    clip.setNoise(1.7);
    clip.setCropFrame(QRectF(10, 20, 100, 50));
    clip.setKeepAspectRatio(true);
    clip.setScaleSize(QSizeF(0.5, 0.5));
    // Two areas of different size: the later comparison also catches a copy that keeps only one or
    // changes their order.
    clip.setGaussAreas({QRectF(1, 2, 30, 40), QRectF(5, 6, 7, 8)});
    clip.setGaussLevel(42);
    clip.setTransitionType(104);
    clip.setAllUserAdjust(true);
    clip.setFilterName("warm");
    clip.setFilterType(7);
    clip.setTransitionDuration(1.5);
    clip.setDefaultSize(QSizeF(320, 240));
}

// Compares getter by getter against the original rather than against fixed numbers. It therefore
// relies on editPicture having run first: two untouched clips would agree on their initial values
// even if the copy carried nothing. EXPECT is used throughout, so one run reports every field that
// differs.
void expectSamePicture(const ZQAVMainItem& copy, const ZQAVMainItem& original) {
    EXPECT_EQ(copy.radians(), original.radians());
    EXPECT_EQ(copy.defaultRadians(), original.defaultRadians());
    EXPECT_EQ(copy.flipHorizontal(), original.flipHorizontal());
    EXPECT_EQ(copy.flipVertical(), original.flipVertical());
    // A braced list of member pointers needs one common type, so only getters with the same
    // signature fit here. A getter with another return type needs its own line below.
    for (auto field :
         {&ZQAVMainItem::saturation, &ZQAVMainItem::brightness, &ZQAVMainItem::contrast, &ZQAVMainItem::hue,
          &ZQAVMainItem::exposure, &ZQAVMainItem::gamma, &ZQAVMainItem::highlight, &ZQAVMainItem::shadow,
          &ZQAVMainItem::vibrance, &ZQAVMainItem::tint, &ZQAVMainItem::discBlur, &ZQAVMainItem::noise})
        EXPECT_EQ((copy.*field)(), (original.*field)());
    EXPECT_EQ(copy.cropFrame(), original.cropFrame());
    EXPECT_EQ(copy.keepAspectRatio(), original.keepAspectRatio());
    EXPECT_EQ(copy.scaleSize(), original.scaleSize());
    EXPECT_EQ(copy.gaussAreas(), original.gaussAreas());
    EXPECT_EQ(copy.gaussLevel(), original.gaussLevel());
    EXPECT_EQ(copy.transitionType(), original.transitionType());
    EXPECT_EQ(copy.allUserAdjust(), original.allUserAdjust());
    EXPECT_EQ(copy.filterName(), original.filterName());
    EXPECT_EQ(copy.filterType(), original.filterType());
    EXPECT_EQ(copy.transitionDuration(), original.transitionDuration());
    EXPECT_EQ(copy.defaultSize(), original.defaultSize());
    EXPECT_EQ(copy.startTime(), original.startTime());
    EXPECT_EQ(copy.timeRange(), original.timeRange());
    EXPECT_EQ(copy.assetUrl(), original.assetUrl());
}

TEST_F(ItemCopy, VideoCopyLooksLikeItsOriginalIncludingFlipsAndBlurAreas) {
    auto clip = ZQAVVideoItem::create(QUrl::fromLocalFile(testsupport::fixture("clip_av.mp4")), range(0.5, 1),
                                      sec(4));
    editPicture(*clip);
    clip->setSpeed(1.5);
    clip->setVolume(0.4);
    clip->setFadeIn(0.2);
    clip->setFadeOut(0.3);
    clip->setIsSeparatedAudio(true);
    clip->setTrackID(9);
    clip->setSelected(true);
    // The address of a local int serves as a non-null handle, which gives the nullptr check on the
    // copy its meaning. The releaser installed by SetUp only stores handles and doesn't use what
    // they point to.
    int handle = 0;
    clip->setGlTransition(&handle);
    clip->setContainTransition(true);

    // Drops what the setters above sent, so the counts below cover the copy alone.
    recorder->clear();
    // copy() answers a base pointer. A copy of the wrong class turns into null here and the ASSERT
    // stops the test before it is used.
    auto copy = std::dynamic_pointer_cast<ZQAVVideoItem>(clip->copy());
    ASSERT_TRUE(copy);
    // Without this check a copy() that answered the clip itself would pass each field comparison.
    ASSERT_NE(copy, clip);
    expectSamePicture(*copy, *clip);
    EXPECT_EQ(copy->speed(), 1.5);
    EXPECT_EQ(copy->volume(), 0.4);
    EXPECT_FALSE(copy->muted());
    EXPECT_EQ(copy->fadeIn(), 0.2);
    EXPECT_EQ(copy->fadeOut(), 0.3);
    EXPECT_TRUE(copy->isSeparatedAudio());
    EXPECT_EQ(copy->trackID(), 9);
    // Never carried: selection, GPU handles, the transition link.
    EXPECT_FALSE(copy->selected());
    EXPECT_EQ(copy->glTransition(), nullptr);
    EXPECT_FALSE(copy->containTransition());
    // A copy sends the notices of the setters it uses, never a timing one.
    EXPECT_EQ(recorder->count("startTime") + recorder->count("timeRange") + recorder->count("speed"), 0);
    // Only a lower bound: the number of volume notices may grow with the setters a copy uses, but
    // the timing notices above must stay at zero.
    EXPECT_GE(recorder->count("volume"), 2);
    EXPECT_GT(recorder->count("refreshUI"), 0);
    // The count shows that a refresh was sent; this shows that no other notice came after it.
    EXPECT_EQ(recorder->notices.back().call, "refreshUI");
    for (const Notice& n : recorder->notices) {
        if (n.call == "volume") {
            // A volume notice has to name the new clip. One naming the original would tell the
            // builder about a change to a clip that was only read.
            EXPECT_EQ(n.item, copy.get());
        }
    }
}

TEST_F(ItemCopy, VideoCopyKeepsMuteAndVolume) {
    auto clip = ZQAVVideoItem::create(QUrl::fromLocalFile(testsupport::fixture("clip_av.mp4")), sec(0));
    clip->setMuted(true);
    auto copy = std::static_pointer_cast<ZQAVVideoItem>(clip->copy());
    EXPECT_TRUE(copy->muted());
    // A muted clip reads back volume 0, so both getters are checked; the clip with volume 0.4 in
    // the test above covers the unmuted side.
    EXPECT_EQ(copy->volume(), 0.0);
}

TEST_F(ItemCopy, PhotoCopyKeepsMotionFlipsAndBlurButNotTheTrack) {
    // Two frames of 0.1 seconds each, matched by the frame count of 2 expected from the copy.
    const QString gif = writeGif("loop.gif", {Qt::red, Qt::green}, {0.1, 0.1});
    auto clip = ZQAVPhotoItem::create(QUrl::fromLocalFile(gif), sec(2));
    editPicture(*clip);
    clip->setAnimationType(5);
    clip->setAllUserPhotoTime(true);
    // Set to 3 so that the 0 expected below shows a reset. A video copy differs: it keeps its
    // track.
    clip->setTrackID(3);

    auto copy = std::dynamic_pointer_cast<ZQAVPhotoItem>(clip->copy());
    ASSERT_TRUE(copy);
    expectSamePicture(*copy, *clip);
    EXPECT_EQ(copy->animationType(), 5) << "a split half keeps its motion";
    EXPECT_TRUE(copy->isAnimatedImage());
    EXPECT_EQ(copy->gifFrames().size(), 2);
    EXPECT_TRUE(copy->allUserPhotoTime());
    EXPECT_EQ(copy->trackID(), 0);
}

TEST_F(ItemCopy, AudioCopyCarriesItsFieldsButNotItsTrack) {
    auto clip =
        ZQAVAudioItem::create(QUrl::fromLocalFile(testsupport::fixture("audio.wav")), range(0, 1), sec(3));
    clip->setVolume(0.7);
    clip->setFadeIn(0.1);
    clip->setFadeOut(0.2);
    clip->setSpeed(2);
    clip->setFileName("song");
    clip->setRec(true);
    // Starts at 1 second and lasts 2, unlike the clip's own range of 0 to 1, so the two ranges
    // can't be mistaken for each other.
    clip->setBackgraundTimeRange(range(1, 2));
    clip->setTrackID(4);
    recorder->clear();
    auto copy = std::dynamic_pointer_cast<ZQAVAudioItem>(clip->copy());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->volume(), 0.7);
    EXPECT_EQ(copy->fadeIn(), 0.1);
    EXPECT_EQ(copy->fadeOut(), 0.2);
    EXPECT_EQ(copy->speed(), 2);
    EXPECT_EQ(copy->fileName(), "song");
    EXPECT_TRUE(copy->rec());
    EXPECT_EQ(copy->backgraundTimeRange(), range(1, 2));
    EXPECT_EQ(copy->trackID(), 0);
    EXPECT_EQ(copy->startTime(), sec(3));
    // Compares the whole list, so order counts and any further notice fails. Speed, file name, rec
    // and the background range reach the copy without a notice.
    EXPECT_EQ(recorder->calls(), (std::vector<std::string>{"volume", "fadeIn", "fadeOut"}));
}

TEST_F(ItemCopy, MusicCopyIsAPlainAudioClipWithDefaults) {
    auto music = ZQAVMusicItem::create(QUrl::fromLocalFile(testsupport::fixture("audio.wav")),
                                       range(0.2, 0.5), range(0, 0.5), sec(1), "tune");
    // Moved away from 1.0, so the default expected on the copy proves that the volume was not
    // carried.
    music->setVolume(0.3);
    EXPECT_EQ(music->fileName(), "tune");
    EXPECT_EQ(music->backgraundTimeRange(), range(0.2, 0.5));
    auto copy = music->copy();
    ASSERT_TRUE(copy);
    // Checked by name because the cast below would also accept a class derived from ZQAVAudioItem.
    EXPECT_EQ(copy->archivedClassName(), "ZQAVAudioItem");
    auto audio = std::dynamic_pointer_cast<ZQAVAudioItem>(copy);
    EXPECT_EQ(audio->volume(), 1.0);
    EXPECT_TRUE(audio->fileName().isEmpty());
    EXPECT_EQ(audio->backgraundTimeRange(), media::TimeRange::zero());
    // The place on the timeline does survive: range and start time match the original, while
    // volume, file name and background range fall back to their defaults.
    EXPECT_EQ(audio->timeRange(), range(0, 0.5));
    EXPECT_EQ(audio->startTime(), sec(1));
}

}  // namespace
