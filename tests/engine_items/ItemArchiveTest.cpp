// The keyed-archive form of the items: round trips, single-precision doubles, legacy keys, missing keys and
// files, and the relocation of stored paths.
#include "ItemTestSupport.h"

#include "TestSupport.h"
#include "Veltrane/Edit/TimeLine/ZQAVItemUrlRelocation.h"
#include "Veltrane/Edit/TimeLine/ZQAVPhotoItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoItem.h"
#include "Veltrane/Edit/TimeLine/audio/ZQAVAudioItem.h"
#include "Veltrane/Edit/TimeLine/audio/ZQAVMusicItem.h"
#include "Veltrane/Utils/ZQAVTimeArchive.h"
#include "platform/core/Folders.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"

#include <QFile>

#include <map>

using namespace itemtest;

namespace {

using ItemArchive = ItemTest;

// An object written under an item's class name with hand-picked keys (old files, damaged files).
class HandWritten : public core::Codable {
  public:
    // The class name given here is what the archive records, so reading it back builds the real
    // item class from keys the test chose. The callback runs during archiving, not here, so
    // whatever it captures by reference must live until then.
    HandWritten(QString className, std::function<void(core::KeyedArchiver&)> write)
        : className_(std::move(className)), write_(std::move(write)) {}
    QString archivedClassName() const override { return className_; }
    void encode(core::KeyedArchiver& coder) const override { write_(coder); }

  private:
    QString className_;
    std::function<void(core::KeyedArchiver&)> write_;
};

// Writes the keys and reads them back within one call, which is why callers may pass lambdas that
// capture locals by reference. The result can be null, so callers assert it before use.
std::shared_ptr<ZQAVBaseItem> readHandWritten(const QString& className,
                                              std::function<void(core::KeyedArchiver&)> write) {
    const auto object = std::make_shared<HandWritten>(className, std::move(write));
    const core::ArchivingResult written =
        core::KeyedArchiver::archivedDataWithRootObject(core::variantFromObject(object));
    // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that returns a
    // value.
    EXPECT_TRUE(written.ok());
    return core::objectFromVariant<ZQAVBaseItem>(unarchiveRoot(written.data));
}

// Reads what an archived item holds under a key, as the unarchiver sees it.
class KeyProbe {
  public:
    // Archives the item, then registers its class name with a factory that copies the wanted keys
    // into values and builds nothing. The factory holds this, but the registry is local and the
    // reading ends inside the constructor, so it can't outlive the probe.
    KeyProbe(const std::shared_ptr<ZQAVBaseItem>& item, QStringList keys) {
        const core::ArchivingResult written =
            core::KeyedArchiver::archivedDataWithRootObject(core::variantFromObject(item));
        EXPECT_TRUE(written.ok());
        core::ArchiveClassRegistry registry;
        registry.registerClass(item->archivedClassName(), [this, keys](core::KeyedUnarchiver& coder) {
            // Keys that aren't in the archive get no entry, so count() tells a key that was never
            // written from one that holds 0.
            for (const QString& key : keys)
                if (coder.containsValueForKey(key)) values[key] = coder.decodeObjectForKey(key);
            // No item is needed, and the unarchiver is still expected to report success for a null
            // object.
            return nullptr;
        });
        EXPECT_TRUE(core::KeyedUnarchiver::unarchive(written.data, registry).ok());
    }
    std::map<QString, QVariant> values;
};

// Sets the fields through the setters, sends the clip through the archive and compares each
// getter. Related fields get different values, such as radians 0.5 and default radians 0.25, so
// that two keys mixed up would show.
TEST_F(ItemArchive, VideoClipRoundTripsEveryArchivedField) {
    auto clip = ZQAVVideoItem::create(QUrl::fromLocalFile(testsupport::fixture("clip_av.mp4")), range(0.5, 1),
                                      sec(4));
    clip->setTrackID(12);
    clip->setRadians(0.5);
    clip->setDefaultRadians(0.25);
    // Only the vertical flip is set; the horizontal one must come back false, which shows that the
    // two don't share a key.
    clip->setFlipVertical(true);
    clip->setSaturation(1.1);
    clip->setContrast(1.3);
    clip->setNoise(0.7);
    clip->setCropFrame(QRectF(10, 20, 100, 50));
    clip->setKeepAspectRatio(true);
    clip->setScaleSize(QSizeF(0.5, 0.25));
    clip->setDefaultSize(QSizeF(320, 240));
    clip->setGaussAreas({QRectF(1, 2, 30, 40), QRectF(5, 6, 7, 8)});
    clip->setGaussLevel(42);
    clip->setTransitionType(104);
    clip->setContainTransition(true);
    clip->setFilterType(7);
    clip->setFilterName("warm");
    clip->setTransationName("wipe");
    clip->setLocalIdentifier("id-1");
    clip->setUseAllFilter(true);
    clip->setSpeed(1.5);
    clip->setVolume(0.4);
    clip->setFadeIn(0.2);
    clip->setFadeOut(0.3);
    clip->setMuted(true);
    // Set again after muting, so that the archive holds 0.4 whatever setMuted does to the volume.
    clip->setVolume(0.4);
    clip->setIsSeparatedAudio(true);
    clip->setIsReverse(true);
    clip->setOriginalAssetUrl(QUrl::fromLocalFile("/tmp/original.mp4"));
    clip->setReverseAssetUrl(QUrl::fromLocalFile("/tmp/reverse.mp4"));
    clip->setOriginalTimeRange(range(1, 2));
    // Drops the notices recorded so far, so that the emptiness checked below speaks for the
    // reading alone.
    recorder->clear();

    // The cast gives null if another class came back, and the assertion below stops before the
    // getters are called on it.
    auto read = std::dynamic_pointer_cast<ZQAVVideoItem>(roundTrip(clip));
    ASSERT_TRUE(read);
    EXPECT_TRUE(recorder->notices.empty()) << "reading a project tells the builder nothing";
    EXPECT_EQ(read->assetUrl(), clip->assetUrl());
    EXPECT_EQ(read->trackID(), 12);
    EXPECT_EQ(read->startTime(), sec(4));
    EXPECT_EQ(read->timeRange(), range(0.5, 1));
    // Numbers are narrowed to float in the archive. 0.5, 0.25 and 1.5 survive that unchanged; 1.1
    // comes back as about 1.10000002, so the expected values are written as double(1.1f) and the
    // like.
    EXPECT_EQ(read->radians(), double(0.5f));
    EXPECT_EQ(read->defaultRadians(), 0.25);
    EXPECT_TRUE(read->flipVertical());
    EXPECT_FALSE(read->flipHorizontal());
    EXPECT_EQ(read->saturation(), double(1.1f)) << "doubles come back at single precision";
    EXPECT_NE(read->saturation(), 1.1);
    EXPECT_EQ(read->contrast(), double(1.3f));
    EXPECT_EQ(read->noise(), double(0.7f));
    EXPECT_EQ(read->cropFrame(), QRectF(10, 20, 100, 50));
    EXPECT_TRUE(read->keepAspectRatio());
    EXPECT_EQ(read->scaleSize(), QSizeF(0.5, 0.25));
    EXPECT_EQ(read->defaultSize(), QSizeF(320, 240));
    EXPECT_EQ(read->gaussAreas(), clip->gaussAreas());
    EXPECT_EQ(read->gaussLevel(), 42);
    EXPECT_EQ(read->transitionType(), 104);
    EXPECT_TRUE(read->containTransition());
    EXPECT_EQ(read->filterType(), 7);
    EXPECT_EQ(read->filterName(), "warm");
    EXPECT_EQ(read->transationName(), "wipe");
    EXPECT_EQ(read->localIdentifier(), "id-1");
    EXPECT_TRUE(read->useAllFilter());
    EXPECT_EQ(read->speed(), 1.5);
    EXPECT_EQ(read->volume(), double(0.4f)) << "a muted clip keeps its archived volume";
    EXPECT_TRUE(read->muted());
    EXPECT_EQ(read->fadeIn(), double(0.2f));
    EXPECT_EQ(read->fadeOut(), double(0.3f));
    EXPECT_TRUE(read->isSeparatedAudio());
    EXPECT_TRUE(read->containAudio());
    EXPECT_TRUE(read->isReverse());
    EXPECT_EQ(read->originalAssetUrl(), QUrl::fromLocalFile("/tmp/original.mp4"));
    EXPECT_EQ(read->reverseAssetUrl(), QUrl::fromLocalFile("/tmp/reverse.mp4"));
    EXPECT_EQ(read->originalTimeRange(), range(1, 2));
    // The expected length is 2 seconds over the speed of 1.5, about 1.33. It isn't the archived
    // range of 1 second over the speed, which would be 0.67.
    EXPECT_NEAR(read->duration().seconds(), 2.0 / 1.5, 0.05);
    EXPECT_TRUE(read->assetThumb());
}

TEST_F(ItemArchive, PhotoAudioAndMusicRoundTrip) {
    const QString picture = writePicture("still.png", QSize(64, 48));
    auto photo = ZQAVPhotoItem::create(QUrl::fromLocalFile(picture), sec(1));
    photo->setAnimationType(9);
    photo->setAllUserPhotoTime(true);
    photo->setDefaultSize(QSizeF(64, 48));
    auto readPhoto = std::dynamic_pointer_cast<ZQAVPhotoItem>(roundTrip(photo));
    ASSERT_TRUE(readPhoto);
    EXPECT_EQ(readPhoto->animationType(), 9);
    EXPECT_TRUE(readPhoto->allUserPhotoTime());
    EXPECT_EQ(readPhoto->defaultSize(), QSizeF(64, 48));
    // Compared with the photo before archiving, since the test never sets the range itself.
    EXPECT_EQ(readPhoto->timeRange(), photo->timeRange());
    EXPECT_FALSE(readPhoto->isAnimatedImage());

    // Two frames with delays of 0.1 and 0.2 seconds, so both the frame count and the total of 0.3
    // must be there after reading.
    const QString gif = writeGif("loop.gif", {Qt::red, Qt::blue}, {0.1, 0.2});
    auto animated = std::dynamic_pointer_cast<ZQAVPhotoItem>(
        roundTrip(ZQAVPhotoItem::create(QUrl::fromLocalFile(gif), sec(0))));
    ASSERT_TRUE(animated);
    EXPECT_TRUE(animated->isAnimatedImage());
    EXPECT_EQ(animated->gifFrames().size(), 2);
    EXPECT_NEAR(animated->gifTotalTime(), 0.3, 1e-6);

    auto audio = ZQAVAudioItem::create(QUrl::fromLocalFile(testsupport::fixture("audio.wav")), sec(2));
    // 0.5 is exact in single precision and can be compared as it is, while 0.6 and 0.1 need the
    // float form below.
    audio->setSpeed(0.5);
    audio->setVolume(0.6);
    audio->setFadeIn(0.1);
    audio->setFileName("voice");
    audio->setRec(true);
    audio->setBackgraundTimeRange(range(0.25, 0.5));
    auto readAudio = std::dynamic_pointer_cast<ZQAVAudioItem>(roundTrip(audio));
    ASSERT_TRUE(readAudio);
    // The cast above would also accept a subclass, so the archived name pins the exact class.
    EXPECT_EQ(readAudio->archivedClassName(), "ZQAVAudioItem");
    EXPECT_EQ(readAudio->speed(), 0.5);
    EXPECT_EQ(readAudio->volume(), double(0.6f));
    EXPECT_EQ(readAudio->fadeIn(), double(0.1f));
    EXPECT_EQ(readAudio->fileName(), "voice");
    EXPECT_TRUE(readAudio->rec());
    EXPECT_EQ(readAudio->backgraundTimeRange(), range(0.25, 0.5));
    EXPECT_EQ(readAudio->startTime(), sec(2));

    auto music = ZQAVMusicItem::create(QUrl::fromLocalFile(testsupport::fixture("audio.wav")), range(0, 1),
                                       range(0, 1), sec(0), "tune");
    auto readMusic = roundTrip(music);
    ASSERT_TRUE(readMusic);
    EXPECT_EQ(readMusic->archivedClassName(), "ZQAVMusicItem");
    EXPECT_EQ(std::dynamic_pointer_cast<ZQAVMusicItem>(readMusic)->fileName(), "tune");
}

TEST_F(ItemArchive, KeysAreWrittenAsTheProjectFileNamesThem) {
    auto clip = ZQAVVideoItem::create(QUrl::fromLocalFile(testsupport::fixture("clip_av.mp4")), sec(0));
    // The list also holds keys that must be missing, since the probe only looks for the ones it is
    // given.
    const QStringList keys = {"avitem.property.itemUrl",
                              "avitem.property.trackID",
                              "avitem.property.startTime2",
                              "avitem.property.timeRange2",
                              "avitem.property.startTime",
                              "avitem.property.speed",
                              "avitem.property.transitionDuration",
                              "avitem.property.originalTimeRange",
                              "avitem.property.localIdentifier",
                              "avitem.property.gaussAreas",
                              "avitem.property.cropFrame",
                              "avitem.property.muted"};
    // The clip is fresh from create, so the keys found are those written without any setter having
    // been called.
    KeyProbe probe(clip, keys);
    for (const char* written :
         {"avitem.property.itemUrl", "avitem.property.trackID", "avitem.property.startTime2",
          "avitem.property.timeRange2", "avitem.property.speed", "avitem.property.gaussAreas",
          "avitem.property.cropFrame", "avitem.property.muted"})
        EXPECT_TRUE(probe.values.count(written)) << written;
    // Never written: the legacy key, a nil identifier, a range that was never set.
    for (const char* absent : {"avitem.property.startTime", "avitem.property.localIdentifier",
                               "avitem.property.originalTimeRange"})
        EXPECT_FALSE(probe.values.count(absent)) << absent;
    EXPECT_EQ(probe.values["avitem.property.transitionDuration"].toDouble(), 0.0)
        << "a transition duration never set nor read is archived as 0";
    // The rectangle is stored as a QRectF and not as text or a list of numbers; a reader may rely
    // on that type.
    EXPECT_EQ(probe.values["avitem.property.cropFrame"].metaType(), QMetaType::fromType<QRectF>());
}

TEST_F(ItemArchive, LegacyTimeKeysWinOverTheNewOnes) {
    const QUrl url = QUrl::fromLocalFile(testsupport::fixture("clip_av.mp4"));
    // Old and new keys stand side by side with different values, so the result shows which was
    // read: start 6 against 1, range 0.5 to 1.5 against 0 to 2.
    auto item = readHandWritten("ZQAVVideoItem", [&](core::KeyedArchiver& coder) {
        coder.encodeObject(url, "avitem.property.itemUrl");
        coder.encodeObject(qint64(3), "avitem.property.trackID");
        // The legacy keys hold the time wrapped as an object, whereas the newer ones go through
        // encodeCMTime and encodeCMTimeRange. Both forms must stay readable.
        coder.encodeObject(QVariant::fromValue(ZQAVTimeArchive::toArchive(sec(6))),
                           "avitem.property.startTime");
        coder.encodeCMTime(ZQAVTimeArchive::toArchive(sec(1)), "avitem.property.startTime2");
        coder.encodeObject(QVariant::fromValue(ZQAVTimeArchive::toArchive(range(0.5, 1))),
                           "avitem.property.timeRange");
        coder.encodeCMTimeRange(ZQAVTimeArchive::toArchive(range(0, 2)), "avitem.property.timeRange2");
    });
    auto clip = std::dynamic_pointer_cast<ZQAVVideoItem>(item);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->trackID(), 3);
    EXPECT_EQ(clip->startTime(), sec(6));
    EXPECT_EQ(clip->timeRange(), range(0.5, 1));
    // Missing numbers read as 0 or NO, except a missing speed, which would make the clip endless.
    EXPECT_EQ(clip->speed(), 1.0);
    EXPECT_EQ(clip->contrast(), 0.0);
    EXPECT_EQ(clip->gaussLevel(), 0.0);
    EXPECT_EQ(clip->volume(), 0.0);
    EXPECT_FALSE(clip->containAudio()) << "taken from the archive, not from the file";
    // Near 2 seconds even though the range read is 1 second long, and finite only because the
    // missing speed was read as 1.
    EXPECT_NEAR(clip->duration().seconds(), 2.0, 0.1);
}

TEST_F(ItemArchive, SpeedsNotAboveZeroReadAsOne) {
    // A stored 0 is handled like a missing speed, and a negative one as well; neither can serve as
    // a divisor for a clip's length.
    for (double stored : {0.0, -2.0}) {
        for (const char* className : {"ZQAVVideoItem", "ZQAVAudioItem"}) {
            auto item = readHandWritten(className, [&](core::KeyedArchiver& coder) {
                coder.encodeObject(stored, "avitem.property.speed");
            });
            ASSERT_TRUE(item) << className;
            // One of the two casts is null, depending on the class name written, so the speed is
            // taken from the one that fits.
            const double speed = std::dynamic_pointer_cast<ZQAVVideoItem>(item)
                                     ? std::dynamic_pointer_cast<ZQAVVideoItem>(item)->speed()
                                     : std::dynamic_pointer_cast<ZQAVAudioItem>(item)->speed();
            EXPECT_EQ(speed, 1.0) << className << " " << stored;
        }
    }
}

TEST_F(ItemArchive, AnItemWithoutUrlHasNoAssetAndNoDuration) {
    for (const char* className : {"ZQAVVideoItem", "ZQAVPhotoItem", "ZQAVAudioItem", "ZQAVMusicItem"}) {
        // Only the track is written. Reading must still deliver an item, and the track of 2 shows
        // that the missing URL didn't cut the decoding short.
        auto item = readHandWritten(className, [](core::KeyedArchiver& coder) {
            coder.encodeObject(qint64(2), "avitem.property.trackID");
        });
        ASSERT_TRUE(item) << className;
        EXPECT_TRUE(item->assetUrl().isEmpty());
        EXPECT_EQ(item->asset(), nullptr);
        // With no asset there is nothing to measure, so the duration is exactly zero, not invalid
        // or left over.
        EXPECT_EQ(item->duration(), media::Time::zero());
        EXPECT_EQ(item->trackID(), 2);
    }
}

TEST_F(ItemArchive, AnItemWhoseFileIsGoneKeepsItsFields) {
    const QString moved = path("moved.mp4");
    // A copy is used because the file is deleted further down, and other tests share the fixture.
    ASSERT_TRUE(QFile::copy(testsupport::fixture("clip_av.mp4"), moved));
    const QString still = writePicture("gone.png", QSize(40, 30));
    std::vector<std::shared_ptr<ZQAVBaseItem>> items;
    auto video = ZQAVVideoItem::create(QUrl::fromLocalFile(moved), range(0, 1), sec(2));
    video->setContrast(1.5);
    items.push_back(video);
    auto photo = ZQAVPhotoItem::create(QUrl::fromLocalFile(still), sec(3));
    photo->setAnimationType(4);
    items.push_back(photo);
    // The audio item uses the same copy as the video, so a single removal takes the file from
    // both.
    items.push_back(ZQAVAudioItem::create(QUrl::fromLocalFile(moved), range(0, 1), sec(5)));
    std::vector<QByteArray> archives;
    // The archives are made while the files still exist. Deleting first would test the writing of
    // items without files instead of the reading.
    for (const auto& item : items)
        archives.push_back(
            core::KeyedArchiver::archivedDataWithRootObject(core::variantFromObject(item)).data);
    ASSERT_TRUE(QFile::remove(moved));
    ASSERT_TRUE(QFile::remove(still));

    // Checks what the three kinds have in common: URL, start and range come from the archive and
    // survive, while the duration depends on the file and drops to zero.
    for (size_t i = 0; i < items.size(); ++i) {
        auto read = core::objectFromVariant<ZQAVBaseItem>(unarchiveRoot(archives[i]));
        ASSERT_TRUE(read);
        EXPECT_EQ(read->assetUrl(), items[i]->assetUrl());
        EXPECT_EQ(read->startTime(), items[i]->startTime());
        EXPECT_EQ(read->timeRange(), items[i]->timeRange());
        EXPECT_EQ(read->duration(), media::Time::zero());
    }
    // The archives keep the order of items, so index 0 is the video and index 1 the photo. Each is
    // read anew to look at fields of its own class.
    auto readVideo = std::dynamic_pointer_cast<ZQAVVideoItem>(
        core::objectFromVariant<ZQAVBaseItem>(unarchiveRoot(archives[0])));
    EXPECT_EQ(readVideo->contrast(), 1.5);
    // Without the file there is no picture to give, and the request must answer with a null image.
    EXPECT_TRUE(readVideo->thumbImageRefwithSize(QSizeF(640, 360)).isNull());
    auto readPhoto = std::dynamic_pointer_cast<ZQAVPhotoItem>(
        core::objectFromVariant<ZQAVBaseItem>(unarchiveRoot(archives[1])));
    EXPECT_EQ(readPhoto->animationType(), 4);
    EXPECT_TRUE(readPhoto->imageRefAtTime(0.5, QSizeF(640, 360)).isNull());
}

TEST(ItemUrlRelocation, StoredPathsFollowTheCurrentInstallation) {
    // The look-up of bundled resources: it knows one file name and answers a null string for
    // others, which the relocation takes as not found.
    const auto resources = [](const QString& name) {
        return name == "intro.mov" ? QStringLiteral("/opt/morvella/resources/intro.mov") : QString();
    };
    struct Case {
        const char* stored;
        const char* documents;
        const char* expected;
    };
    // In a data container path the old identifier is replaced by the one taken from the current
    // documents path. When that path has no container, as in /Users/u/Documents, its last part is
    // used, which explains the doubled Documents in the second case. A bundle path is reduced to
    // its file name, intro.mov, and looked up among the resources.
    const Case cases[] = {
        {"/var/mobile/Containers/Data/Application/OLD-ID/Documents/a.mp4",
         "/var/mobile/Containers/Data/Application/NEW-ID/Documents",
         "/var/mobile/Containers/Data/Application/NEW-ID/Documents/a.mp4"},
        {"/var/mobile/Containers/Data/Application/OLD-ID/Documents/a.mp4", "/Users/u/Documents",
         "/var/mobile/Containers/Data/Application/Documents/Documents/a.mp4"},
        {"/private/var/containers/Bundle/Application/OLD-ID/App.app/intro.mov", "/home/u/Documents",
         "/opt/morvella/resources/intro.mov"},
        // No such resource: the item keeps naming the file it misses.
        {"/private/var/containers/Bundle/Application/OLD-ID/App.app/gone.mov", "/home/u/Documents",
         "/private/var/containers/Bundle/Application/OLD-ID/App.app/gone.mov"},
        // The markers are case-sensitive; other paths stay.
        {"/var/mobile/containers/data/application/OLD-ID/a.mp4", "/home/u/Documents",
         "/var/mobile/containers/data/application/OLD-ID/a.mp4"},
        {"/home/u/Videos/a.mp4", "/home/u/Documents", "/home/u/Videos/a.mp4"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZQAVItemUrlRelocation::relocatedPath(c.stored, c.documents, resources), QString(c.expected))
            << c.stored;
    EXPECT_EQ(ZQAVItemUrlRelocation::containerIdentifier("/Users/u/Documents"), "Documents");
    // The marker only has to occur within a folder name: MyApplications counts, and the identifier
    // is the part after it, X.
    EXPECT_EQ(ZQAVItemUrlRelocation::containerIdentifier("/a/MyApplications/X/y"), "X");
}

TEST_F(ItemArchive, ReadingRelocatesAContainerPathToTheCurrentDocuments) {
    const QString stored = "/var/mobile/Containers/Data/Application/OLD-ID/Documents/a.mp4";
    auto item = readHandWritten("ZQAVAudioItem", [&](core::KeyedArchiver& coder) {
        coder.encodeObject(QUrl::fromLocalFile(stored), "avitem.property.itemUrl");
    });
    ASSERT_TRUE(item);
    // The documents folder differs between machines, so the expected path is computed and not
    // spelled out. No resource look-up is passed, because a data container path doesn't need one.
    const QString expected = ZQAVItemUrlRelocation::relocatedPath(stored, core::Folders::documents(), {});
    EXPECT_EQ(item->assetUrl(), QUrl::fromLocalFile(expected));
    // The expected path comes from the same function that is under test, so this checks on its own
    // that the old identifier is gone.
    EXPECT_FALSE(item->assetUrl().toLocalFile().contains("OLD-ID"));
}

}  // namespace
