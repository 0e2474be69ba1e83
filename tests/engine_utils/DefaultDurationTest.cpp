/*
 * Checks the default durations for photos and layers, their form in the user defaults, and the
 * archive form of media times. The fixture points the standard defaults at a file in a temporary
 * directory, so each of its tests starts with nothing stored. Setters and getters for both kinds
 * meet in a single key, whose value is a keyed archive of a time; the getters fall back to fixed
 * values when it is missing or cannot be decoded. The last test needs no defaults and converts
 * times and ranges directly.
 */
#include "Veltrane/Edit/Settings/ZQAVDefaultSettings.h"
#include "Veltrane/Utils/ZQAVTimeArchive.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/UserDefaults.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

class DefaultDurationTest : public ::testing::Test {
  protected:
    void SetUp() override { core::UserDefaults::setStandardFilePath(dir.filePath("defaults.conf")); }
    // Runs before dir is destroyed, so the standard defaults no longer name a file in a directory
    // about to be deleted.
    void TearDown() override { core::UserDefaults::setStandardFilePath({}); }
    QTemporaryDir dir;
};

TEST_F(DefaultDurationTest, WithoutAStoredValueLayersGetFourSecondsAndPhotosZero) {
    const media::Time layer = ZQAVDefaultSettings::GetDefaultLayerDuration();
    // Value and timescale are checked separately because times compare by length: 3600/600 equals
    // 6/1 in the next test. 2400/600 is 4 s.
    EXPECT_EQ(layer.value, 2400);
    EXPECT_EQ(layer.timescale, 600);
    EXPECT_TRUE(layer.isNumeric());
    EXPECT_EQ(ZQAVDefaultSettings::GetDefaultPhotoDuration(), media::Time::zero());
}

TEST_F(DefaultDurationTest, OneStoredDurationServesPhotosAndLayersAndIsAKeyedArchive) {
    ZQAVDefaultSettings::SetDefaultLayerDuration(media::Time::make(3600, 600));
    EXPECT_EQ(ZQAVDefaultSettings::GetDefaultLayerDuration(), media::Time::make(6, 1));
    EXPECT_EQ(ZQAVDefaultSettings::GetDefaultPhotoDuration(), media::Time::make(6, 1));

    // Set through the photo side and read through the layer side. The time keeps its own form,
    // 5/2, and is not converted to a timescale of 600.
    ZQAVDefaultSettings::SetDefaultPhotoDuration(media::Time::make(5, 2));
    const media::Time stored = ZQAVDefaultSettings::GetDefaultLayerDuration();
    EXPECT_EQ(stored.value, 5);
    EXPECT_EQ(stored.timescale, 2);

    // Written to disk at once, as the archive of a value object holding the time.
    core::UserDefaults reread(dir.filePath("defaults.conf"));
    const QByteArray data = reread.dataForKey("settings.photo.defaultDuration");
    EXPECT_TRUE(data.startsWith("bplist00"));
    EXPECT_EQ(data, core::KeyedArchiver::archivedDataWithRootObject(
                        QVariant::fromValue(ZQAVTimeArchive::toArchive(media::Time::make(5, 2))))
                        .data);
}

TEST_F(DefaultDurationTest, UndecodableValuesFallBack) {
    // A well-formed archive of the wrong type, which must be turned down just like bytes that are
    // no archive. The string stored further down covers a value that is not data at all.
    const QByteArray notATime = core::KeyedArchiver::archivedDataWithRootObject(QString("four seconds")).data;
    for (const QByteArray& data : {QByteArray("garbage"), notATime}) {
        core::UserDefaults::standard().setData("settings.photo.defaultDuration", data);
        EXPECT_EQ(ZQAVDefaultSettings::GetDefaultLayerDuration(), media::Time::make(2400, 600));
        EXPECT_EQ(ZQAVDefaultSettings::GetDefaultPhotoDuration(), media::Time::zero());
    }
    core::UserDefaults::standard().setString("settings.photo.defaultDuration", "4");
    EXPECT_EQ(ZQAVDefaultSettings::GetDefaultLayerDuration(), media::Time::make(2400, 600));
}

TEST_F(DefaultDurationTest, AvailableRangesRunFromOneToSixteenSeconds) {
    for (const media::TimeRange& range : {ZQAVDefaultSettings::GetAvaliablePhotoDurationRange(),
                                          ZQAVDefaultSettings::GetAvaliableLayerDurationRange()}) {
        // A range holds a start and a length, not an end: 600/600 = 1 s plus 9000/600 = 15 s ends
        // at 16 s.
        EXPECT_EQ(range.start.value, 600);
        EXPECT_EQ(range.start.timescale, 600);
        EXPECT_EQ(range.duration.value, 9000);
        EXPECT_EQ(range.duration.timescale, 600);
    }
    EXPECT_EQ(ZQAVDefaultSettings::DefaultMinLayerAnimationDuration(), 0.5f);
}

TEST(ZQAVTimeArchive, TimesSurviveTheRoundTripAndMeaninglessOnesReadAsInvalid) {
    for (const media::Time& time :
         {media::Time::make(2400, 600), media::Time::positiveInfinity(), media::Time::indefinite(),
          media::Time::invalid(), media::Time::make(-7, 3)}) {
        const media::Time back = ZQAVTimeArchive::fromArchive(ZQAVTimeArchive::toArchive(time));
        // Compared field by field, flags included, since infinite, indefinite and invalid times
        // are told apart by their flags.
        EXPECT_EQ(back.value, time.value);
        EXPECT_EQ(back.timescale, time.timescale);
        EXPECT_EQ(back.flags, time.flags);
    }
    // The flags say valid, but a timescale of 0 would make 5/0 of it, so it has to read as
    // invalid.
    EXPECT_TRUE(ZQAVTimeArchive::fromArchive(core::ArchivedTime{5, 0, media::Time::kValid, 0}).isInvalid());
    const media::TimeRange range{media::Time::make(1, 2), media::Time::make(3, 4)};
    EXPECT_EQ(ZQAVTimeArchive::fromArchive(ZQAVTimeArchive::toArchive(range)), range);
}

}  // namespace
