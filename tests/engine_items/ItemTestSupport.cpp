/*
 * Records the calls that items make to their builder, together with what the item held at that
 * moment, and gives each test its own folders, defaults and resources. SetUp installs the recorder
 * through a provider; each callback then takes a snapshot with make, adds its own argument and
 * appends to one list, which calls and count read. The settings changed by SetUp are shared by the
 * whole process, so TearDown has to put them back before the next test. The remaining helpers
 * write pictures into the test folder or send an item through the archiver and back.
 */
#include "ItemTestSupport.h"

#include "Veltrane/Edit/TimeLine/ZQAVMainItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoItem.h"
#include "Veltrane/Edit/TimeLine/audio/ZQAVAudioItem.h"
#include "Veltrane/Utils/AnimatedImage/ZQAVAnimatedImageUtil.h"
#include "Veltrane/Utils/ZQAVCommonUtil.h"
#include "Veltrane/Utils/ZQAVPictureCache.h"
#include "platform/core/Folders.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"
#include "platform/core/ResourceLocator.h"
#include "platform/core/UserDefaults.h"

#include <QDir>

namespace itemtest {

namespace {

// Tries the two classes that have a speed and answers 0 for anything else. A null item also ends
// at 0, since dynamic_cast of a null pointer gives null; volumeOf and fadeOf work the same way.
double speedOf(ZQAVBaseItem* item) {
    if (auto* video = dynamic_cast<ZQAVVideoItem*>(item)) return video->speed();
    if (auto* audio = dynamic_cast<ZQAVAudioItem*>(item)) return audio->speed();
    return 0;
}
double volumeOf(ZQAVBaseItem* item) {
    if (auto* video = dynamic_cast<ZQAVVideoItem*>(item)) return video->volume();
    if (auto* audio = dynamic_cast<ZQAVAudioItem*>(item)) return audio->volume();
    return 0;
}
double fadeOf(ZQAVBaseItem* item, bool in) {
    if (auto* video = dynamic_cast<ZQAVVideoItem*>(item)) return in ? video->fadeIn() : video->fadeOut();
    if (auto* audio = dynamic_cast<ZQAVAudioItem*>(item)) return in ? audio->fadeIn() : audio->fadeOut();
    return 0;
}

}  // namespace

// Reads the item during the call, so a test can compare the value sent with the value held and
// tell whether the item stored it before or after notifying. The item is kept as a raw pointer,
// which doesn't extend its life: use it for identity checks only. A null item leaves the snapshot
// fields at their initial values.
Notice NoticeRecorder::make(const std::string& call, const std::shared_ptr<ZQAVBaseItem>& item) {
    Notice n;
    n.call = call;
    n.item = item.get();
    if (item) {
        n.itemStartAtCall = item->startTime();
        n.itemRangeAtCall = item->timeRange();
        n.itemSpeedAtCall = speedOf(item.get());
        n.itemVolumeAtCall = volumeOf(item.get());
        if (auto* video = dynamic_cast<ZQAVVideoItem*>(item.get()))
            n.itemSeparatedAtCall = video->isSeparatedAudio();
        if (auto* main = dynamic_cast<ZQAVMainItem*>(item.get()))
            n.itemTransitionAtCall = main->transitionType();
    }
    return n;
}

void NoticeRecorder::timelineItemChangedStartTime(const std::shared_ptr<ZQAVBaseItem>& item,
                                                  const media::Time& t) {
    Notice n = make("startTime", item);
    n.time = t;
    notices.push_back(n);
}
void NoticeRecorder::timelineItemChangedTimeRange(const std::shared_ptr<ZQAVBaseItem>& item,
                                                  const media::TimeRange& r) {
    Notice n = make("timeRange", item);
    n.timeRange = r;
    notices.push_back(n);
}
void NoticeRecorder::timelineItemChangedSpeed(const std::shared_ptr<ZQAVBaseItem>& item, double speed) {
    Notice n = make("speed", item);
    n.value = speed;
    notices.push_back(n);
}
void NoticeRecorder::timelineItemChangedVolume(const std::shared_ptr<ZQAVBaseItem>& item, double volume) {
    Notice n = make("volume", item);
    n.value = volume;
    notices.push_back(n);
}
void NoticeRecorder::timelineItemChangedFadeInTime(const std::shared_ptr<ZQAVBaseItem>& item,
                                                   double seconds) {
    Notice n = make("fadeIn", item);
    n.value = seconds;
    // Filled in here rather than in make, which doesn't know which of the two fades is being set.
    n.itemFadeAtCall = fadeOf(item.get(), true);
    notices.push_back(n);
}
void NoticeRecorder::timelineItemChangedFadeOutTime(const std::shared_ptr<ZQAVBaseItem>& item,
                                                    double seconds) {
    Notice n = make("fadeOut", item);
    n.value = seconds;
    n.itemFadeAtCall = fadeOf(item.get(), false);
    notices.push_back(n);
}
// Answers whatever the test placed in separatedAudio, which is null until then.
std::shared_ptr<ZQAVAudioItem> NoticeRecorder::separateAudioWithItem(
    const std::shared_ptr<ZQAVVideoItem>& item) {
    notices.push_back(make("separateAudio", item));
    return separatedAudio;
}
void NoticeRecorder::addTransitionOnItem(const std::shared_ptr<ZQAVMainItem>& item, int64_t type) {
    Notice n = make("addTransition", item);
    // Shares the double field with the other notices; a type such as 104 is held exactly as 104.0.
    n.value = double(type);
    notices.push_back(n);
}
void NoticeRecorder::refreshUI() {
    notices.push_back(make("refreshUI", nullptr));
}

std::vector<std::string> NoticeRecorder::calls() const {
    std::vector<std::string> out;
    for (const Notice& n : notices) out.push_back(n.call);
    return out;
}

int NoticeRecorder::count(const std::string& call) const {
    int c = 0;
    // The comparison adds 1 or 0. A misspelt name simply counts 0, so an expectation of 0 passes
    // with a wrong name too.
    for (const Notice& n : notices) c += n.call == call;
    return c;
}

// A failed ASSERT leaves this method early and GoogleTest skips the test body but still runs
// TearDown, which therefore must not depend on the steps here having finished.
void ItemTest::SetUp() {
    ASSERT_TRUE(dir.isValid());
    core::Folders::setOverrideRoot(dir.filePath("root"));
    core::UserDefaults::setStandardFilePath(dir.filePath("defaults.conf"));
    const QString resources = dir.filePath("resources");
    // QImage::save doesn't create folders, so the bundle folder has to exist before black.png is
    // written.
    QDir().mkpath(resources + "/Veltrane.bundle");
    QImage black(64, 36, QImage::Format_RGB32);
    black.fill(Qt::black);
    ASSERT_TRUE(black.save(resources + "/Veltrane.bundle/black.png"));
    core::ResourceLocator::setResourceDir(resources);
    ZQAVCommonUtil::setImageTempPath({});
    // The caches outlive a single test, so pictures left by an earlier one are dropped.
    ZQAVCommonUtil::pictureCache().clear();
    ZQAVCommonUtil::scaledPictureCache().clear();
    // The lambda holds its own shared pointer, so the recorder stays alive for as long as the
    // provider is installed, even though items are handed a raw pointer.
    auto notices = recorder;
    ZQAVBuilderNotices::setProvider([notices] { return notices.get(); });
    ZQAVGLHandleReleaser::setShared(releaser);
}

// Runs while the temporary folder still exists; it is deleted with the fixture afterwards, so no
// setting may still point into it by then.
void ItemTest::TearDown() {
    ZQAVBuilderNotices::setProvider({});
    ZQAVGLHandleReleaser::setShared(nullptr);
    ZQAVCommonUtil::setImageTempPath({});
    ZQAVCommonUtil::pictureCache().clear();
    ZQAVCommonUtil::scaledPictureCache().clear();
    core::ResourceLocator::setResourceDir({});
    core::UserDefaults::setStandardFilePath({});
    core::Folders::setOverrideRoot({});
}

QString ItemTest::writePicture(const QString& name, QSize size, QColor color) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    const QString file = path(name);
    // EXPECT and not ASSERT, because ASSERT returns without a value and can't be used in a
    // function that answers a path.
    EXPECT_TRUE(image.save(file));
    return file;
}

// Builds one 40 by 30 frame per colour. The loop follows colors, so delays needs at least as many
// entries: red and green with 0.1 and 0.1 give two frames.
QString ItemTest::writeGif(const QString& name, const QList<QColor>& colors, const QList<double>& delays) {
    ZQAnimatedImageFrameList frames;
    for (qsizetype i = 0; i < colors.size(); ++i) {
        QImage image(40, 30, QImage::Format_ARGB32_Premultiplied);
        image.fill(colors[i]);
        frames.append(ZQAnimatedImageFrame::create(delays[i], image));
    }
    const QString file = path(name);
    EXPECT_TRUE(ZQAVAnimatedImageUtil::exportGifImage(frames, file).isNull());
    return file;
}

void ItemTest::writeCover(const QString& mediaPath, const QImage& picture) {
    const QString cover = ZQAVCommonUtil::coverPathForFile(mediaPath);
    QDir().mkpath(QFileInfo(cover).absolutePath());
    // The format is named, so the suffix of the cover path doesn't decide it. JPEG is lossy, and
    // colours read back may differ slightly from the picture given.
    ASSERT_TRUE(picture.save(cover, "JPG"));
}

QVariant unarchiveRoot(const QByteArray& data) {
    // Built afresh for each call, so only the classes registered on the next line are known to the
    // reader.
    core::ArchiveClassRegistry registry;
    ZQAVBaseItem::registerArchiveClasses(registry);
    const core::UnarchivingResult read = core::KeyedUnarchiver::unarchive(data, registry);
    EXPECT_TRUE(read.ok()) << read.error.message.toStdString();
    return read.root;
}

// Wraps the item in a variant, archives it to bytes and reads those through unarchiveRoot. A
// failed write is reported but doesn't stop the read.
std::shared_ptr<ZQAVBaseItem> roundTrip(const std::shared_ptr<ZQAVBaseItem>& item) {
    const core::ArchivingResult written =
        core::KeyedArchiver::archivedDataWithRootObject(core::variantFromObject(item));
    EXPECT_TRUE(written.ok()) << written.error.message.toStdString();
    return core::objectFromVariant<ZQAVBaseItem>(unarchiveRoot(written.data));
}

}  // namespace itemtest
