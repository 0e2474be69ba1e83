// The timeline export: formats, progress, the held final report, cancel, and requests it cannot carry out.
#include "ExportTestSupport.h"

#include "Veltrane/Export/ZQAssetExport.h"
#include "platform/core/DesktopServices.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>

using namespace exporttest;

namespace {

// What an export reported.
struct Reports {
    // Times come from the fixture's clock, not the wall clock, so tests can compare the gaps
    // between reports exactly.
    std::vector<std::pair<double, double>> progress;  // (virtual time, value)
    std::vector<core::Error> completions;
};

// Each test makes its own timeline and exporter as locals, so they are destroyed before the
// fixture's clock, folder and report lists, which the exporter's callbacks write to.
class AssetExportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto desktop = std::make_unique<core::RecordingDesktopServices>();
        // The plain pointer has to be taken before the move below empties the unique_ptr; tests
        // read the recorded paths through it.
        desktop_ = desktop.get();
        core::DesktopServices::install(std::move(desktop));
        ASSERT_TRUE(dir_.isValid());
    }
    // Runs after the test body, so the exporters made there are already gone when the recorder is
    // taken out; desktop_ must not be used from here on.
    void TearDown() override { core::DesktopServices::install(nullptr); }

    // Both callbacks append to reports_ through `this`. Progress is stamped with the clock's time
    // on arrival, and completions are collected in a list so that a second, unwanted report shows
    // up as a size of 2. A null `solution` is passed for exports of sound only.
    void start(ZQAssetExport& exporter, const QString& path, const QString& solution = "160x120") {
        exporter.asyncExportWithOutputPath(
            path, solution, [this](double p) { reports_.progress.emplace_back(scope_.clock.now(), p); },
            [this](const core::Error& e) { reports_.completions.push_back(e); });
    }
    // Looks at the session and not at reports_, because a paused export can have a completed
    // session while its report is still held back. The null check comes first: there is no session
    // before the warm-up has passed nor after the export has wound up.
    bool completed(ZQAssetExport& exporter) {
        return exporter.exportSession() &&
               exporter.exportSession()->status() == media::ExportSession::Status::Completed;
    }

    // Declared first, so the clock is made before the other members and destroyed after them.
    ClockScope scope_;
    QTemporaryDir dir_;
    core::RecordingDesktopServices* desktop_ = nullptr;
    Reports reports_;
};

}  // namespace

TEST_F(AssetExportTest, ExportsDecodeBackWithTheAskedSizeDurationAndSound) {
    // A null `solution` stands for an export without a picture and becomes a null QString when the
    // export is started; `video` says which set of checks applies.
    struct Case {
        const char* file;
        const char* solution;
        bool video;
    };
    // Two of the extensions are in capitals, so the file type must be recognised whatever the case
    // of its letters.
    const Case cases[] = {
        {"film.mp4", "160x120", true}, {"film.MOV", "96x64", true}, {"film.M4A", nullptr, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The reports and the recorder outlive one round of the loop. Without the reset, the wait
        // below would end at once on the previous case's completion.
        reports_ = {};
        desktop_->revealedPaths.clear();
        auto timeline = std::make_shared<FixtureTimeline>(testsupport::fixture("clip_av.mp4"));
        ZQAssetExport exporter(timeline);
        const QString out = dir_.filePath(c.file);
        start(exporter, out, c.solution ? QString(c.solution) : QString());
        ASSERT_TRUE(driveUntil(scope_.clock, [&] { return !reports_.completions.empty(); }));
        // The wait stops at the first completion; a further second on the clock gives a wrongly
        // repeated report the time to arrive before the count is checked.
        driveFor(scope_.clock, 1.0);
        ASSERT_EQ(reports_.completions.size(), 1u);
        EXPECT_TRUE(reports_.completions[0].isNull()) << reports_.completions[0].toString().toStdString();
        EXPECT_EQ(desktop_->revealedPaths, QStringList{out});
        // The exporter lets go of its session once it has reported, so a null session here means
        // the export is fully over.
        EXPECT_EQ(exporter.exportSession(), nullptr);

        auto asset = media::Asset::load(out);
        ASSERT_TRUE(asset->isReadable()) << asset->error().message.toStdString();
        // The coded length need not be exactly the timeline's 1 s, since audio and video are
        // written in whole frames; 50 ms either way is accepted.
        EXPECT_NEAR(asset->duration().seconds(), 1.0, 0.05);
        ASSERT_EQ(asset->tracksWithMediaType(media::MediaType::Audio).size(), 1);
        const auto video = asset->tracksWithMediaType(media::MediaType::Video);
        if (c.video) {
            // Splits the text at the 'x': "96x64" gives section 0 = 96 and section 1 = 64, the
            // size the decoded track must have.
            const QSize size = QSize(QString(c.solution).section('x', 0, 0).toInt(),
                                     QString(c.solution).section('x', 1).toInt());
            ASSERT_EQ(video.size(), 1);
            EXPECT_EQ(video[0].naturalSize(), size);
            // Warm-up, layers at the export size, then everything put back once.
            EXPECT_TRUE(timeline->calls.contains(
                QStringLiteral("layers %1x%2").arg(size.width()).arg(size.height())));
            EXPECT_TRUE(timeline->calls.contains("play"));
            EXPECT_EQ(timeline->calls.count("setupAnimationTool"), 1);
            EXPECT_EQ(timeline->calls.count("resetRenderView"), 1);
        } else {
            // An export of sound only must neither write a video track nor touch the player: no
            // warm-up play, and so nothing to put back.
            EXPECT_TRUE(video.isEmpty());
            EXPECT_FALSE(timeline->calls.contains("play"));
            EXPECT_FALSE(timeline->calls.contains("resetRenderView"));
        }
        // The export sets its own size on the way, so the preview's size must be back on the
        // shared video composition afterwards, for sound-only exports too.
        EXPECT_EQ(timeline->videoComposition()->renderSize(),
                  QSize(FixtureTimeline::kPreviewWidth, FixtureTimeline::kPreviewHeight));
        // Looks for names holding ".export-", which would be working files left beside the
        // finished film.
        EXPECT_EQ(filesIn(dir_.path()).filter(".export-").size(), 0);
    }
}

// clip_interlaced.mp4 holds a bar whose two fields stand 10 px apart in every frame: woven as they are, its
// edge alternates between two places from row to row (comb teeth) in the film, and ffmpeg's interlace
// detector calls its frames interlaced.
TEST_F(AssetExportTest, AnInterlacedClipIsExportedWithoutCombTeeth) {
    auto timeline = std::make_shared<FixtureTimeline>(testsupport::fixture("clip_interlaced.mp4"), 0.6);
    ZQAssetExport exporter(timeline);
    const QString out = dir_.filePath("film.mp4");
    start(exporter, out, "320x240");
    ASSERT_TRUE(driveUntil(scope_.clock, [&] { return !reports_.completions.empty(); }));
    ASSERT_TRUE(reports_.completions[0].isNull()) << reports_.completions[0].toString().toStdString();

    const std::vector<media::VideoFrame> frames = framesOf(out);
    // Guards the loop below, which would pass without checking anything if no frames were decoded.
    ASSERT_GE(frames.size(), 15u);
    for (const media::VideoFrame& frame : frames) {
        SCOPED_TRACE(frame.time.toString());
        ASSERT_EQ(frame.image.size(), QSize(320, 240));
        // Where the bar starts on each row of the middle band: one place, give or take the coding's blur.
        int left = 320, right = -1;
        // Rows 16 to 223 only, leaving 16 rows out at the top and the bottom. For each row x stops
        // at the first pixel brighter than 128, or at 320 if there is none; left and right gather
        // the smallest and largest of these places.
        for (int y = 16; y < 224; ++y) {
            int x = 0;
            while (x < 320 && qGray(frame.image.pixel(x, y)) <= 128) ++x;
            left = std::min(left, x);
            right = std::max(right, x);
        }
        // Fields woven as they are would put neighbouring rows about 10 px apart, say 100 and 110,
        // a spread of 10. A limit of 3 leaves room for blur but not for that.
        EXPECT_LE(right - left, 3);
    }

    QProcess idet;
    // The null output discards the frames, as only the detector's summary is wanted. ffmpeg writes
    // it to standard error, which is why that stream is read below.
    idet.start(QStringLiteral(VT_FFMPEG_TOOL),
               {"-hide_banner", "-nostdin", "-i", out, "-vf", "idet", "-f", "null", "-"});
    // This wait is in real milliseconds, since the tool is a separate process that the test's
    // clock does not drive.
    ASSERT_TRUE(idet.waitForFinished(60000));
    const QString report = QString::fromUtf8(idet.readAllStandardError());
    // Captures the three counts of the multi-frame summary: top field first, bottom field first,
    // progressive. The spaces are optional and repeatable because ffmpeg pads the numbers.
    const QRegularExpressionMatch multi =
        QRegularExpression("Multi frame detection: TFF: *(\\d+) BFF: *(\\d+) Progressive: *(\\d+)")
            .match(report);
    ASSERT_TRUE(multi.hasMatch()) << report.toStdString();
    EXPECT_EQ(multi.captured(1).toInt() + multi.captured(2).toInt(), 0) << report.toStdString();
    // Zero interlaced frames alone would also hold if the detector had decided nothing, so some
    // frames must be positively counted as progressive.
    EXPECT_GT(multi.captured(3).toInt(), 0) << report.toStdString();
}

// The end of an export is told by the completion alone: progress never reaches 1.0, so a caller
// must not wait for that value.
TEST_F(AssetExportTest, ProgressComesEveryTenthOfASecondAndStaysBelowOne) {
    auto timeline = std::make_shared<FixtureTimeline>(testsupport::fixture("clip_av.mp4"));
    ZQAssetExport exporter(timeline);
    start(exporter, dir_.filePath("film.mp4"));
    ASSERT_TRUE(driveUntil(scope_.clock, [&] { return !reports_.completions.empty(); }));
    // Two reports are the least that give one gap to measure.
    ASSERT_GE(reports_.progress.size(), 2u);
    // Nothing before the warm-up has passed (0.6 s + 0.5 s).
    EXPECT_GE(reports_.progress.front().first, 1.1 - 1e-6);
    for (size_t i = 0; i < reports_.progress.size(); ++i) {
        EXPECT_GE(reports_.progress[i].second, 0.0);
        EXPECT_LT(reports_.progress[i].second, 1.0);
        // The first report has no predecessor; its time is checked above. From the second on,
        // reports are 0.1 s apart and the value may stand still but not fall.
        if (i == 0) continue;
        EXPECT_NEAR(reports_.progress[i].first - reports_.progress[i - 1].first, 0.1, 1e-6);
        EXPECT_GE(reports_.progress[i].second, reports_.progress[i - 1].second);
    }
}

// Pausing holds back the final step, not the work: the session runs to its end, and the report,
// the reveal and the replacing of the old file all wait for the resume.
TEST_F(AssetExportTest, CompletedExportHeldByPauseReportsOnlyAfterResumeAndKeepsTheOldFileUntilThen) {
    auto timeline = std::make_shared<FixtureTimeline>(testsupport::fixture("clip_av.mp4"));
    ZQAssetExport exporter(timeline);
    const QString out = dir_.filePath("film.mp4");
    writeFile(out, "older export");
    start(exporter, out);
    exporter.pauseExport();
    // Waits on the session's status, because the completion list stays empty for as long as the
    // export is paused.
    ASSERT_TRUE(driveUntil(scope_.clock, [&] { return completed(exporter); }));
    // Two more seconds in which a report that was not held would come through.
    driveFor(scope_.clock, 2.0);
    EXPECT_FALSE(reports_.progress.empty());  // progress goes on while paused
    EXPECT_TRUE(reports_.completions.empty());
    EXPECT_EQ(readFile(out), QByteArray("older export"));
    EXPECT_TRUE(desktop_->revealedPaths.isEmpty());
    // Putting the player back belongs to the held final step as well, so it must not have happened
    // yet.
    EXPECT_FALSE(timeline->calls.contains("resetRenderView"));

    exporter.resumeExport();
    ASSERT_TRUE(driveUntil(scope_.clock, [&] { return !reports_.completions.empty(); }));
    // Time for a second report or a second reset to appear before both are counted.
    driveFor(scope_.clock, 0.5);
    ASSERT_EQ(reports_.completions.size(), 1u);
    EXPECT_TRUE(reports_.completions[0].isNull());
    EXPECT_TRUE(media::Asset::load(out)->isReadable());
    EXPECT_EQ(timeline->calls.count("resetRenderView"), 1);
}

// Here the new film is already complete when the cancel comes, so it has to be thrown away rather
// than merely stopped.
TEST_F(AssetExportTest, CancelWhileHeldDropsTheNewFileKeepsTheOldAndReportsNothing) {
    auto timeline = std::make_shared<FixtureTimeline>(testsupport::fixture("clip_av.mp4"));
    ZQAssetExport exporter(timeline);
    const QString out = dir_.filePath("film.mp4");
    writeFile(out, "older export");
    start(exporter, out);
    exporter.pauseExport();
    ASSERT_TRUE(driveUntil(scope_.clock, [&] { return completed(exporter); }));
    exporter.cancelExport();
    driveFor(scope_.clock, 2.0);
    EXPECT_TRUE(reports_.completions.empty());
    EXPECT_EQ(readFile(out), QByteArray("older export"));
    // The old film is the only file in the folder, so the finished but unreported one was removed
    // and not just left unused.
    EXPECT_EQ(filesIn(dir_.path()), QStringList{"film.mp4"});
    EXPECT_EQ(timeline->calls.count("resetRenderView"), 1);
    // Takes three of the last four calls, leaving out the very last: with 10 calls these are
    // numbers 6, 7 and 8, counted from 0. They show the player rewound, its sound turned back up,
    // and stopped.
    EXPECT_EQ(timeline->calls.mid(timeline->calls.size() - 4, 3),
              (QStringList{"seek 0", "volume 1", "pause"}));
}

TEST_F(AssetExportTest, CancelEndsTheExportAtEveryStageWithoutAReportOrAFile) {
    // The stage the cancel comes in: during the warm-up delay, while exporting, after the end.
    enum Stage { BeforeWarmUp, Exporting, AfterEnd };
    for (Stage stage : {BeforeWarmUp, Exporting, AfterEnd}) {
        SCOPED_TRACE(int(stage));
        reports_ = {};
        auto timeline = std::make_shared<FixtureTimeline>(testsupport::fixture("clip_av.mp4"));
        ZQAssetExport exporter(timeline);
        // A folder for each stage, so the file lists below cannot hold anything from the stage
        // before.
        QTemporaryDir dir;
        const QString out = dir.filePath("film.mp4");
        writeFile(out, "older export");
        start(exporter, out);
        // 0.3 s is well short of the 0.6 s at which the warm-up begins.
        if (stage == BeforeWarmUp) driveFor(scope_.clock, 0.3);
        if (stage == Exporting) {
            // The session comes into being only after the warm-up, so its presence marks the
            // exporting stage.
            ASSERT_TRUE(driveUntil(scope_.clock, [&] { return exporter.exportSession() != nullptr; }));
        }
        if (stage == AfterEnd) {
            ASSERT_TRUE(driveUntil(scope_.clock, [&] { return !reports_.completions.empty(); }));
        }
        // 0 for the first two stages and 1 after the end. Comparing with this count lets one check
        // serve all three: a cancel adds no report of its own.
        const size_t reported = reports_.completions.size();
        exporter.cancelExport();
        driveFor(scope_.clock, 2.0);
        EXPECT_EQ(reports_.completions.size(), reported);
        EXPECT_EQ(exporter.exportSession(), nullptr);
        // Exactly once at every stage: a cancel during the delay still puts back what the start
        // changed, and one after the end does not put it back again.
        EXPECT_EQ(timeline->calls.count("resetRenderView"), 1);
        EXPECT_EQ(timeline->videoComposition()->renderSize(),
                  QSize(FixtureTimeline::kPreviewWidth, FixtureTimeline::kPreviewHeight));
        // A worker that was still exporting removes its file once it notices the cancel, which a busy
        // machine may delay past the driven time.
        EXPECT_TRUE(testsupport::waitUntil([&] { return filesIn(dir.path()) == QStringList{"film.mp4"}; }, 30000))
            << filesIn(dir.path()).join(' ').toStdString();
        if (stage == BeforeWarmUp) {
            EXPECT_FALSE(timeline->calls.contains("play"));
            EXPECT_FALSE(timeline->calls.contains("setupAnimationTool"));
        }
        // After the end the new film has already replaced the old one and the cancel must leave it
        // alone; at the two earlier stages the old bytes must be untouched.
        if (stage == AfterEnd)
            EXPECT_TRUE(media::Asset::load(out)->isReadable());
        else
            EXPECT_EQ(readFile(out), QByteArray("older export"));
    }
}

TEST_F(AssetExportTest, RequestsItCannotCarryOutReportOneErrorAndChangeNothing) {
    struct Case {
        const char* file;
        const char* solution;
        int code;
    };
    // Each row breaks one thing: no separator, no text, no width, a width of 0, words for numbers,
    // then a good size with an unsupported extension or none.
    const Case cases[] = {{"film.mp4", "1280", ZQAssetExport::BadResolution},
                          {"film.mp4", "", ZQAssetExport::BadResolution},
                          {"film.mov", "x720", ZQAssetExport::BadResolution},
                          {"film.mp4", "0x720", ZQAssetExport::BadResolution},
                          {"film.mp4", "wide x tall", ZQAssetExport::BadResolution},
                          {"film.avi", "1280x720", ZQAssetExport::UnknownFileType},
                          {"film", "1280x720", ZQAssetExport::UnknownFileType}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.solution);
        reports_ = {};
        auto timeline = std::make_shared<FixtureTimeline>(testsupport::fixture("clip_av.mp4"));
        ZQAssetExport exporter(timeline);
        start(exporter, dir_.filePath(c.file), c.solution);
        // Longer than the whole warm-up, so an export that went ahead in spite of the bad request
        // would show in the checks below.
        driveFor(scope_.clock, 2.0);
        ASSERT_EQ(reports_.completions.size(), 1u);
        EXPECT_EQ(reports_.completions[0].domain, ZQAssetExport::kExportErrorDomain);
        EXPECT_EQ(reports_.completions[0].code, c.code);
        // A refused request must not leave the preview at an export size.
        EXPECT_EQ(timeline->videoComposition()->renderSize(),
                  QSize(FixtureTimeline::kPreviewWidth, FixtureTimeline::kPreviewHeight));
        EXPECT_TRUE(filesIn(dir_.path()).isEmpty());
    }
}

TEST_F(AssetExportTest, FailedExportReportsOneErrorAndKeepsTheOldFile) {
    // A source file that goes away before the export reads it; an output folder that does not exist.
    for (bool missingFolder : {false, true}) {
        SCOPED_TRACE(missingFolder);
        reports_ = {};
        QTemporaryDir dir;
        // The test deletes its source, so it works on a copy and leaves the shared fixture in
        // place for the other tests.
        const QString clip = copyFixture("clip_av.mp4", dir.path(), "source.mp4");
        // The timeline is built while the clip still exists; the clip is removed only afterwards,
        // so the failure arises in the export and not in the set-up.
        auto timeline = std::make_shared<FixtureTimeline>(clip);
        const QString out = missingFolder ? dir.filePath("nowhere/film.mp4") : dir.filePath("film.mp4");
        if (!missingFolder) {
            QFile::remove(clip);
            writeFile(out, "older export");
        }
        ZQAssetExport exporter(timeline);
        start(exporter, out);
        ASSERT_TRUE(driveUntil(scope_.clock, [&] { return !reports_.completions.empty(); }));
        driveFor(scope_.clock, 1.0);
        ASSERT_EQ(reports_.completions.size(), 1u);
        EXPECT_FALSE(reports_.completions[0].isNull());
        EXPECT_TRUE(desktop_->revealedPaths.isEmpty());
        // A failure puts the player back just as a success or a cancel does.
        EXPECT_EQ(timeline->calls.count("resetRenderView"), 1);
        // Nothing half-written may remain. With the folder missing only the copied source is left;
        // otherwise the source was deleted above and only the old film is left.
        EXPECT_EQ(filesIn(dir.path()), missingFolder ? QStringList{"source.mp4"} : QStringList{"film.mp4"});
        if (!missingFolder) {
            EXPECT_EQ(readFile(out), QByteArray("older export"));
        }
    }
}

TEST_F(AssetExportTest, EditsAfterTheStartDoNotReachTheExport) {
    auto timeline = std::make_shared<FixtureTimeline>(testsupport::fixture("clip_av.mp4"));
    ZQAssetExport exporter(timeline);
    const QString out = dir_.filePath("film.m4a");
    // The null solution goes with the .m4a name: sound is enough to tell the two lengths apart.
    start(exporter, out, QString());
    // The timeline grows to 2 s right after the start.
    auto asset = media::Asset::forUrl(testsupport::fixture("clip_av.mp4"));
    const auto sound = asset->tracksWithMediaType(media::MediaType::Audio).first();
    // Inserts one second of sound at 1 s, so track 2 now runs to 2 s. An export reading the live
    // composition would come out near 2.0 and fail the check of 1.0 give or take 0.05.
    timeline->composition()->trackWithTrackID(2)->insertTimeRange(
        media::TimeRange::make(media::Time::zero(), media::Time::make(1, 1)), asset, sound.trackID(),
        media::Time::make(1, 1));
    ASSERT_TRUE(driveUntil(scope_.clock, [&] { return !reports_.completions.empty(); }));
    ASSERT_TRUE(reports_.completions[0].isNull());
    EXPECT_NEAR(media::Asset::load(out)->duration().seconds(), 1.0, 0.05);
}

// Steps the clock to either side of each due time. The play starts at 0.6 s and ends at 1.1 s, so
// the stops at 0.5, 0.7, 1.0 and 1.2 s each fall clearly before or after a change.
TEST_F(AssetExportTest, WarmUpPlaysMutedFromSixtySixSixHundredthsForHalfASecondBeforeTheSessionStarts) {
    auto timeline = std::make_shared<FixtureTimeline>(testsupport::fixture("clip_av.mp4"));
    ZQAssetExport exporter(timeline);
    start(exporter, dir_.filePath("film.mp4"));
    // These calls are made inside the request itself, before the clock has moved.
    EXPECT_EQ(timeline->calls, (QStringList{"updateAudioTracks", "seek 0", "layers 160x120"}));

    driveFor(scope_.clock, 0.5);  // the warm-up is due 0.6 s after the start
    EXPECT_EQ(timeline->calls.size(), 3);
    driveFor(scope_.clock, 0.2);
    // 66/600 s is 0.11 s. The volume goes to 0 before the play begins, so nothing is heard of it.
    EXPECT_EQ(timeline->calls.mid(3), (QStringList{"seek 0.11", "volume 0", "play"}));
    ASSERT_EQ(timeline->seeks.size(), 2u);
    // The recorded text shows only the seconds; the value and timescale pin the exact fraction,
    // which 11/100 would not match.
    EXPECT_EQ(timeline->seeks[1].value, 66);
    EXPECT_EQ(timeline->seeks[1].timescale, 600);
    EXPECT_EQ(exporter.exportSession(), nullptr);

    driveFor(scope_.clock, 0.3);  // 1.0 s: still playing muted
    EXPECT_EQ(timeline->calls.size(), 6);
    EXPECT_EQ(exporter.exportSession(), nullptr);
    driveFor(scope_.clock, 0.2);  // 0.5 s of play have passed
    // The order matters: the player is stopped and sought back before its sound returns, and the
    // animation tool is set up after that, just before the session is seen to exist.
    EXPECT_EQ(timeline->calls.mid(6), (QStringList{"pause", "seek 0.11", "volume 1", "setupAnimationTool"}));
    ASSERT_EQ(timeline->seeks.size(), 3u);
    EXPECT_EQ(timeline->seeks[2], media::Time::make(66, 600));
    EXPECT_NE(exporter.exportSession(), nullptr);
    ASSERT_TRUE(driveUntil(scope_.clock, [&] { return !reports_.completions.empty(); }));
    EXPECT_TRUE(reports_.completions[0].isNull());
}

TEST_F(AssetExportTest,
       ASettledTimelineIsWrittenFromTheRequestWithoutTheWarmUpsPlayAndLeavesThePlayerAsItDoes) {
    auto timeline = std::make_shared<FixtureTimeline>(testsupport::fixture("clip_av.mp4"));
    timeline->settled = true;
    ZQAssetExport exporter(timeline);
    exporter.pauseExport();  // the report waits, so the export is still under way when the warm-up is due
    start(exporter, dir_.filePath("film.mp4"));
    // Unlike the unsettled case, the animation tool is set up and the session exists within the
    // request, with no time passed on the clock.
    EXPECT_EQ(timeline->calls,
              (QStringList{"updateAudioTracks", "seek 0", "layers 160x120", "setupAnimationTool"}));
    EXPECT_NE(exporter.exportSession(), nullptr);

    driveFor(scope_.clock, 0.5);
    EXPECT_EQ(timeline->calls.size(), 4);
    driveFor(scope_.clock, 0.2);  // the warm-up was due 0.6 s after the start
    // At the warm-up's due time the player is brought to the same place and volume as after a real
    // warm-up, but without "volume 0" and "play".
    EXPECT_EQ(timeline->calls.mid(4), (QStringList{"pause", "seek 0.11", "volume 1"}));
    ASSERT_EQ(timeline->seeks.size(), 2u);
    EXPECT_EQ(timeline->seeks[1], media::Time::make(66, 600));
    driveFor(scope_.clock, 1.0);
    EXPECT_EQ(timeline->calls.size(), 7);  // nothing played, nothing more came

    ASSERT_TRUE(driveUntil(scope_.clock, [&] { return completed(exporter); }));
    // The pause set before the start still holds the report, so the completion can arrive only
    // after this.
    exporter.resumeExport();
    ASSERT_TRUE(driveUntil(scope_.clock, [&] { return !reports_.completions.empty(); }));
    EXPECT_TRUE(reports_.completions[0].isNull()) << reports_.completions[0].toString().toStdString();
    EXPECT_FALSE(timeline->calls.contains("play"));
    EXPECT_EQ(timeline->calls.count("resetRenderView"), 1);
    EXPECT_NEAR(media::Asset::load(dir_.filePath("film.mp4"))->duration().seconds(), 1.0, 0.05);
}

TEST_F(AssetExportTest, SessionThatEndsWithoutAnErrorOfItsOwnReportsTheCancelDomainError) {
    // A session may end without an error of its own; the null error is then replaced by one that
    // is not null, so the caller cannot mistake the end for a success.
    const core::Error none = ZQAssetExport::errorOfEndedSession(core::Error());
    EXPECT_EQ(none.domain, QStringLiteral("cancelDomain"));
    EXPECT_EQ(none.code, 1001);
    EXPECT_TRUE(none.message.isEmpty());
    EXPECT_FALSE(none.isNull());
    const core::Error own(QStringLiteral("media.export"), 7, QStringLiteral("disk full"));
    const core::Error kept = ZQAssetExport::errorOfEndedSession(own);
    EXPECT_EQ(kept.domain, own.domain);
    EXPECT_EQ(kept.code, own.code);

    // A session cancelled under the exporter (not through cancelExport) reports once, with its own error.
    auto timeline = std::make_shared<FixtureTimeline>(testsupport::fixture("clip_av.mp4"), 2.0);
    ZQAssetExport exporter(timeline);
    start(exporter, dir_.filePath("film.mp4"));
    ASSERT_TRUE(driveUntil(scope_.clock, [&] { return exporter.exportSession() != nullptr; }));
    // Ends the session directly, behind the exporter's back. The exporter then treats it as a
    // session that failed, and reports, whereas its own cancelExport stays silent.
    exporter.exportSession()->cancelExport();
    ASSERT_TRUE(driveUntil(scope_.clock, [&] { return !reports_.completions.empty(); }));
    driveFor(scope_.clock, 1.0);
    ASSERT_EQ(reports_.completions.size(), 1u);
    EXPECT_FALSE(reports_.completions[0].isNull());
    // The session supplied an error of its own here, so the substitute from errorOfEndedSession
    // must not appear.
    EXPECT_NE(reports_.completions[0].domain, ZQAssetExport::kCancelDomain);
    EXPECT_EQ(exporter.exportSession(), nullptr);
    EXPECT_EQ(timeline->calls.count("resetRenderView"), 1);
}
