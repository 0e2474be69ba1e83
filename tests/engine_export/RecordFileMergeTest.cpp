// The recorded-file merge: the result takes the recording's place, and the sources stay until it has.
#include "ExportTestSupport.h"

#include "Veltrane/Merge/ZQRecordFileMerge.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <atomic>

using namespace exporttest;

namespace {

// Gathers what one merge reports through its two callbacks. Each ending is kept rather than just
// the last, so a case can assert that there was exactly one. The progress fields are atomic, so
// they can be written on one thread and read on another.
struct MergeReports {
    std::vector<std::pair<QString, QVariantMap>> endings;
    std::atomic<int> progressCalls{0};
    std::atomic<bool> progressOutOfRange{false};
};

// Runs one merge and blocks until it ends. The callbacks hold `reports` by reference, so it must
// outlive them. Nothing is asserted here: if the wait runs out after 60000 ms, `endings` is still
// empty, which is why callers check its size before they index it.
void merge(ZQRecordFileMerge& merger, const QString& recording, const QStringList& audio, bool mix,
           MergeReports& reports) {
    merger.VeltraneMergeRecordVideoFile(
        recording, audio, mix,
        [&reports](double p) {
            ++reports.progressCalls;
            // Both ends, 0.0 and 1.0, are allowed. The flag is never cleared, so one bad value
            // shows however many good ones follow.
            if (p < 0.0 || p > 1.0) reports.progressOutOfRange = true;
        },
        [&reports](const QString& path, const QVariantMap& info) {
            reports.endings.emplace_back(path, info);
        });
    testsupport::waitUntil([&] { return !reports.endings.empty(); }, 60000);
    testsupport::waitUntil([] { return false; }, 200);  // a second report would arrive now
}

}  // namespace

TEST(RecordFileMerge, VideoRecordingEndsUnderItsOwnNameWithAllTheSoundAndTheAudioFilesGo) {
    for (bool mix : {false, true}) {
        SCOPED_TRACE(mix);
        // Each pass needs a fresh folder, because a merge that succeeds deletes the audio files
        // and replaces the recording.
        QTemporaryDir dir;
        const QString recording = copyFixture("clip_av.mov", dir.path(), "take.mov");
        const QString voice = copyFixture("audio.wav", dir.path(), "voice.wav");
        const QString music = copyFixture("audio.m4a", dir.path(), "music.m4a");
        ZQRecordFileMerge merger;
        MergeReports reports;
        // missing.wav is never created: an absent audio file is passed over, whereas an absent
        // recording fails the merge.
        merge(merger, recording, {voice, music, dir.filePath("missing.wav")}, mix, reports);
        ASSERT_EQ(reports.endings.size(), 1u);
        EXPECT_EQ(reports.endings[0].first, recording);
        // Success is the recording's path with an empty map; failure is an empty path with the
        // reason in the map.
        EXPECT_TRUE(reports.endings[0].second.isEmpty());
        // The exact listing shows two things at once: the sound files are gone and no
        // take-merge.mp4 is left over.
        EXPECT_EQ(filesIn(dir.path()), QStringList{"take.mov"});

        auto asset = media::Asset::load(recording);
        ASSERT_TRUE(asset->isReadable());
        EXPECT_TRUE(asset->formatName().contains("mp4"));
        EXPECT_EQ(asset->tracksWithMediaType(media::MediaType::Video).size(), 1);
        // One audio track is expected with `mix` on or off, though two sound files went in.
        EXPECT_EQ(asset->tracksWithMediaType(media::MediaType::Audio).size(), 1);
        EXPECT_NEAR(asset->duration().seconds(), 2.0, 0.05);
        EXPECT_FALSE(reports.progressOutOfRange.load());
    }
}

TEST(RecordFileMerge, SoundOnlyRecordingIsWrittenBesideItThenMovedOverItAndCutAtItsEnd) {
    QTemporaryDir dir;
    const QString recording = copyFixture("audio.m4a", dir.path(), "memo.m4a");  // 1 s
    // The recording's mode (owner and group may read it) stays with the file that takes its place.
    const QFile::Permissions mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    // QFile::permissions also reports the current user's rights in separate User flags, so the
    // comparison below is limited to the owner, group and other bits.
    const QFile::Permissions modeBits = mode | QFile::ExeOwner | QFile::WriteGroup | QFile::ExeGroup |
                                        QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(recording, mode));
    const QString longer = copyFixture("clip_av.mp4", dir.path(), "long.mp4");   // 2 s of sound
    // The working file sits beside the recording with "-merge" before the extension; a .mov
    // recording gets an .mp4 one.
    EXPECT_EQ(ZQRecordFileMerge::mergeOutputPath(recording), dir.filePath("memo-merge.m4a"));
    EXPECT_EQ(ZQRecordFileMerge::mergeOutputPath(dir.filePath("take.mov")), dir.filePath("take-merge.mp4"));
    ZQRecordFileMerge merger;
    MergeReports reports;
    merge(merger, recording, {longer}, false, reports);
    ASSERT_EQ(reports.endings.size(), 1u);
    EXPECT_EQ(reports.endings[0].first, recording);
    EXPECT_EQ(filesIn(dir.path()), QStringList{"memo.m4a"});
    EXPECT_EQ(QFile::permissions(recording) & modeBits, mode);
    auto asset = media::Asset::load(recording);
    EXPECT_TRUE(asset->tracksWithMediaType(media::MediaType::Video).isEmpty());
    // The recording's 1 s sets the length, not the 2 s of the added sound.
    EXPECT_NEAR(asset->duration().seconds(), 1.0, 0.05);
}

TEST(RecordFileMerge, MissingRecordingIsReportedWithItsReason) {
    QTemporaryDir dir;
    const QString voice = copyFixture("audio.wav", dir.path(), "voice.wav");
    ZQRecordFileMerge merger;
    MergeReports reports;
    merge(merger, dir.filePath("gone.mov"), {voice}, false, reports);
    ASSERT_EQ(reports.endings.size(), 1u);
    EXPECT_TRUE(reports.endings[0].first.isEmpty());
    EXPECT_EQ(reports.endings[0].second.value(kVeltraneMergeErrorDomain).toString(),
              QStringLiteral("Merge failed.Reason is video file path[%1] can not found!")
                  .arg(dir.filePath("gone.mov")));
    EXPECT_TRUE(QFile::exists(voice));
}

TEST(RecordFileMerge, FailedMergeKeepsEverySource) {
    QTemporaryDir dir;
    const QString recording = copyFixture("text.mp4", dir.path(), "take.mp4");  // not media
    const QString voice = copyFixture("audio.wav", dir.path(), "voice.wav");
    // Read before the merge, so that the comparison afterwards would catch a rewritten recording
    // as well as a deleted one.
    const QByteArray recorded = readFile(recording);
    ZQRecordFileMerge merger;
    MergeReports reports;
    merge(merger, recording, {voice}, false, reports);
    ASSERT_EQ(reports.endings.size(), 1u);
    EXPECT_TRUE(reports.endings[0].first.isEmpty());
    EXPECT_EQ(readFile(recording), recorded);
    EXPECT_TRUE(QFile::exists(voice));
    EXPECT_EQ(filesIn(dir.path()), (QStringList{"take.mp4", "voice.wav"}));
}

TEST(RecordFileMerge, ResultThatCannotTakeTheRecordingsPlaceLeavesTheSources) {
    QTemporaryDir dir;
    // The replacing step is called directly in this case, so a ready clip stands in for a merge's
    // result.
    const QString merged = copyFixture("clip_av.mp4", dir.path(), "take-merge.mp4");
    const QString voice = copyFixture("audio.wav", dir.path(), "voice.wav");
    // The recording's place is taken by a folder with something in it, which a file cannot replace.
    const QString recording = dir.filePath("take.mp4");
    ASSERT_TRUE(QDir(dir.path()).mkpath("take.mp4/inside"));
    const core::Error error = ZQRecordFileMerge::replaceRecordingWithMergedFile(merged, recording, {voice});
    EXPECT_FALSE(error.isNull());
    EXPECT_TRUE(QFile::exists(voice));
    // The merged file has to survive the failed attempt, since the second call below uses it
    // again.
    EXPECT_TRUE(QFile::exists(merged));

    QDir(recording).removeRecursively();
    writeFile(recording, "recorded");
    EXPECT_TRUE(ZQRecordFileMerge::replaceRecordingWithMergedFile(merged, recording, {voice}).isNull());
    EXPECT_FALSE(QFile::exists(voice));
    EXPECT_FALSE(QFile::exists(merged));
    // The text "recorded" is not media, so a readable asset here proves that the merged clip took
    // its place.
    EXPECT_TRUE(media::Asset::load(recording)->isReadable());
}
