// Files that the header alone reads wrong: durations claimed too long or not at all, formats that cannot
// seek, edit lists that jump back, animated pictures read as media, displays that turn and mirror.
#include "AnimatedPictureBytes.h"
#include "MediaTestSupport.h"
#include "Mp4Boxes.h"
#include "TestSupport.h"

#include "platform/graphics/AnimatedImageDecode.h"
#include "platform/graphics/FrameDelays.h"
#include "platform/media/Asset.h"
#include "platform/media/AssetError.h"
#include "platform/media/DecoderPool.h"
#include "platform/media/ImageGenerator.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>

using namespace media;
using testsupport::fixture;

namespace {

// Every frame of the asset's first video track, read in order.
QList<VideoFrame> allFrames(const std::shared_ptr<const Asset>& asset) {
    QList<VideoFrame> frames;
    const auto video = asset->tracksWithMediaType(MediaType::Video);
    if (video.isEmpty()) return frames;
    auto checkout = DecoderPool::shared().checkOutVideo(video.first());
    if (!checkout.decoder) return frames;
    for (VideoDecoder::Result r = checkout.decoder->nextFrame(); r.error.isNull() && frames.size() < 1000;
         r = checkout.decoder->nextFrame())
        frames.append(r.frame);
    return frames;
}

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// How often the left channel of `sound` rises through zero in half a second from `from` seconds: 220 for
// the fixtures' 440 Hz tone played at its speed. -1 when it cannot be read.
int risesInHalfASecond(const AssetTrack& sound, double from) {
    auto audio =
        DecoderPool::shared().checkOutAudio(sound, AudioFormat{44100, 2, AudioFormat::SampleType::Float32});
    std::vector<float> samples(size_t(22050 * 2));
    if (!audio.decoder ||
        !audio.decoder->read(Time::makeWithSeconds(from, 600), 22050, samples.data()).isNull())
        return -1;
    int rises = 0;
    for (size_t i = 1; i < samples.size() / 2; ++i) rises += samples[2 * (i - 1)] < 0 && samples[2 * i] >= 0;
    return rises;
}

// Where `sound` really ends, by decoding it: the end of its last sample that is not silence (past the
// file's last sample the decoder gives silence). -1 when it cannot be read.
double decodedEnd(const AssetTrack& sound) {
    auto audio =
        DecoderPool::shared().checkOutAudio(sound, AudioFormat{44100, 2, AudioFormat::SampleType::Float32});
    if (!audio.decoder) return -1;
    constexpr int kBlock = 4410;
    std::vector<float> samples(size_t(kBlock * 2));
    int64_t end = 0;
    // On for a second of silence past the last sound, within a minute.
    for (int64_t at = 0; at < end + 44100 && at < 60 * 44100; at += kBlock) {
        if (!audio.decoder->readFrames(at, kBlock, samples.data()).isNull()) return -1;
        for (size_t i = 0; i < samples.size(); ++i)
            if (samples[i] != 0) end = at + int64_t(i / 2) + 1;
    }
    return double(end) / 44100;
}

// A file cut short either opens and says so, or is refused as damaged; a whole one opens and says it is
// whole. Answers whether it opened, so that a case can go on to its tracks.
bool opensAsJudged(const Asset& asset, bool cutShort) {
    if (!asset.isReadable()) {
        if (cutShort)
            EXPECT_EQ(asset.error().code, int(AssetError::Damaged)) << asset.error().toString().toStdString();
        else
            ADD_FAILURE() << "a whole file is refused: " << asset.error().toString().toStdString();
        return false;
    }
    EXPECT_EQ(asset.isCutShort(), cutShort);
    return true;
}

}  // namespace

TEST(AssetDuration, ClaimsAreCheckedAgainstWhereTheDataEnds) {
    const struct {
        const char* file;
        double seconds;  // where the media really ends
        double tolerance;
    } cases[] = {
        {"audio_noseektable.flac", 1.5, 0.01},  // no sample count, no seek table: 0 s by the header
        {"animated.apng", 1.0, 1e-6},           // no duration at all in the header
        {"audio_longheader.mp3", 1.02, 0.03},   // the Xing header claims 1712 s
        {"clip_longheader.mp4", 1.0, 0.03},     // every header claims 200 s
        {"audio.mp3", 1.0, 1e-3},               // its sound, without the coder's delay and padding
        {"clip_av.mp4", 2.0, 1e-6},             // true claims stand
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto asset = Asset::load(fixture(c.file));
        ASSERT_TRUE(asset->isReadable()) << asset->error().toString().toStdString();
        EXPECT_NEAR(asset->duration().seconds(), c.seconds, c.tolerance);
        for (const AssetTrack& track : asset->tracks())
            EXPECT_LE(track.timeRange().end().seconds(), c.seconds + c.tolerance);
    }
}

TEST(AssetDuration, MediaDataCutShortEndsTheTrackWhereTheDataEnds) {
    // The index claims 2 s, the file holds the data of about the first second.
    const auto asset = Asset::load(fixture("clip_datacut.mp4"));
    ASSERT_TRUE(asset->isReadable());
    const double duration = asset->duration().seconds();
    EXPECT_GT(duration, 0.3);
    EXPECT_LT(duration, 1.6);
    // The pictures run to the video track's end.
    const AssetTrack video = asset->tracksWithMediaType(MediaType::Video).value(0);
    const QList<VideoFrame> frames = allFrames(asset);
    ASSERT_FALSE(frames.isEmpty());
    EXPECT_NEAR((frames.last().time + frames.last().duration).seconds(), video.timeRange().end().seconds(), 1.0 / 30 + 1e-6);
    EXPECT_EQ(mediatest::frameNumber(frames.last().image), frames.size() - 1);
}

TEST(AssetDuration, AFileWithoutAnyMediaDataIsDamaged) {
    const auto asset = Asset::load(fixture("clip_nodata.mp4"));  // its index promises 2 s
    EXPECT_FALSE(asset->isReadable());
    EXPECT_EQ(asset->error().domain, QString::fromLatin1(assetErrorDomain()));
    EXPECT_EQ(asset->error().code, int(AssetError::Damaged));
    EXPECT_TRUE(asset->tracks().isEmpty());
    EXPECT_EQ(asset->duration(), Time::zero());
}

TEST(AssetDuration, ATrackWithoutSamplesIsLeftOutAndTheWholeOnesPlay) {
    namespace mp4 = testsupport::mp4;
    // 1 s of 30 numbered pictures and a 440 Hz tone, with a second H.264 track that holds no picture: as
    // FFmpeg writes it (in fragments), and as an index of its own lists it (the sample tables of one of
    // two copies of the pictures emptied). The empty track is no damage: the asset takes the tracks that
    // hold samples. A track whose tables disagree, one of them still listing its pictures, is damaged.
    QTemporaryDir dir;
    const QString copies = dir.filePath("copies.mp4");
    const QStringList pictures{"-t", "1", "-i", fixture("clip_noaudio.mp4")};
    const QStringList tone{"-f", "lavfi", "-t", "1", "-i", "sine=frequency=440:sample_rate=44100"};
    ASSERT_TRUE(mediatest::runFfmpeg(pictures + tone +
                                     QStringList{"-map", "0:v", "-map", "0:v", "-map", "1:a", "-c:v", "copy",
                                                 "-c:a", "aac", "-b:a", "64k", copies}));
    // The `nth` track with its sample tables, all but `kept`, its track and media headers' lengths and its
    // edits listing nothing; the table `gone` (or the whole sample table, "stbl") is then no table, renamed
    // "free".
    int made = 0;
    const auto emptied = [&](int nth, const QString& kept = {}, const QString& gone = {}) {
        QByteArray file = fileBytes(copies);
        // Where each table's count is.
        for (const auto& [table, countAt] : {std::pair{"stts", 12}, {"stsc", 12}, {"stco", 12}, {"stss", 12},
                                             {"stsz", 16}}) {
            const auto box = mp4::find(file, QStringLiteral("moov/trak/mdia/minf/stbl/%1").arg(table), nth);
            if (box && table != kept) mp4::put32(file, box->at + countAt, 0);
            if (box && table == gone) mp4::rename(file, *box, "free");
        }
        if (gone == "stbl") {
            const auto table = mp4::find(file, "moov/trak/mdia/minf/stbl", nth);
            EXPECT_TRUE(table);
            if (table) mp4::rename(file, *table, "free");
        }
        const auto track = mp4::find(file, "moov/trak/tkhd", nth);
        const auto media = mp4::find(file, "moov/trak/mdia/mdhd", nth);
        EXPECT_TRUE(track && media);
        if (!track || !media) return QString();
        mp4::put32(file, track->at + 28, 0);
        mp4::put32(file, media->at + 24, 0);
        if (const auto edits = mp4::find(file, "moov/trak/edts/elst", nth))
            mp4::put32(file, edits->at + 12, 0);
        return writeFile(dir, QStringLiteral("emptied_%1.mp4").arg(made++), file);
    };
    const struct {
        const char* name;
        QString file;
        int videoTrackID;  // of the pictures that play; 0: refused as damaged
    } cases[] = {
        {"made by FFmpeg", fixture("clip_emptytrack.mp4"), 1},
        {"the second video track's tables emptied", emptied(1), 1},
        {"the first video track's tables emptied", emptied(0), 2},
        {"the second video track's tables but its sample sizes emptied", emptied(1, "stsz"), 0},
        {"the second video track's tables but its sample times emptied", emptied(1, "stts"), 0},
        {"the second video track's tables but its samples' chunks emptied", emptied(1, "stsc"), 0},
        {"the second video track's tables but its chunk offsets emptied", emptied(1, "stco"), 0},
        // A table that is not there lists nothing either; but a track without it is damaged, not empty.
        {"the second video track's tables emptied, its sample sizes' gone", emptied(1, {}, "stsz"), 0},
        {"the second video track's tables emptied, its sample times' gone", emptied(1, {}, "stts"), 0},
        {"the second video track's tables emptied, its samples' chunks' gone", emptied(1, {}, "stsc"), 0},
        {"the second video track's tables emptied, its chunk offsets' gone", emptied(1, {}, "stco"), 0},
        {"the second video track's tables emptied, its sample table gone", emptied(1, {}, "stbl"), 0},
    };
    // Each case to its end, whatever the others do.
    const auto check = [&](const auto& c) {
        SCOPED_TRACE(c.name);
        const auto asset = Asset::load(c.file);
        if (c.videoTrackID == 0) {
            EXPECT_FALSE(asset->isReadable());
            EXPECT_EQ(asset->error().code, int(AssetError::Damaged))
                << asset->error().toString().toStdString();
            return;
        }
        ASSERT_TRUE(asset->isReadable()) << asset->error().toString().toStdString();
        EXPECT_FALSE(asset->isCutShort());
        EXPECT_NEAR(asset->duration().seconds(), 1.0, 1e-3);
        const auto video = asset->tracksWithMediaType(MediaType::Video);
        const auto sound = asset->tracksWithMediaType(MediaType::Audio);
        ASSERT_EQ(video.size(), 1);
        ASSERT_EQ(sound.size(), 1);
        EXPECT_EQ(video.first().trackID(), c.videoTrackID);
        EXPECT_NEAR(video.first().timeRange().end().seconds(), 1.0, 1e-3);
        EXPECT_NEAR(video.first().nominalFrameRate(), 30, 0.01);
        const QList<VideoFrame> frames = allFrames(asset);
        ASSERT_EQ(frames.size(), 30);
        for (int i = 0; i < frames.size(); ++i) {
            EXPECT_NEAR(frames[i].time.seconds(), i / 30.0, 1e-3) << i;
            EXPECT_EQ(mediatest::frameNumber(frames[i].image), i) << i;
        }
        EXPECT_NEAR(sound.first().timeRange().end().seconds(), 1.0, 1e-3);
        EXPECT_NEAR(risesInHalfASecond(sound.first(), 0.3), 220, 3);
    };
    for (const auto& c : cases) check(c);
}

TEST(AssetDuration, AMovieInFragmentsCutBeforeItsPicturesIsDamaged) {
    namespace mp4 = testsupport::mp4;
    // The fixture's sound and pictures in fragments, the sound first in each, so a cut in the first
    // fragment's media data may leave sound and no picture. The pictures' sample table lists none (their
    // samples are in the fragments), as an empty track's does; but the fragments list them, so no cut
    // makes a sound file of the movie.
    QTemporaryDir dir;
    const QString whole = dir.filePath("fragments.mp4");
    ASSERT_TRUE(mediatest::runFfmpeg({"-i", fixture("clip_emptytrack.mp4"), "-map", "0:a", "-map", "0:v:0",
                                      "-c", "copy", "-movflags", "+frag_keyframe+delay_moov", whole}));
    const QByteArray file = fileBytes(whole);
    const auto data = mp4::find(file, "mdat");
    const auto next = mp4::find(file, "moof", 1);
    ASSERT_TRUE(data && next);
    ASSERT_EQ(data->at + data->size, next->at);  // the first fragment's media data
    int refused = 0;
    for (int step = 1; step < 16; ++step) {
        const qsizetype cut = data->at + data->header + (data->size - data->header) * step / 16;
        SCOPED_TRACE(cut);
        const auto asset =
            Asset::load(writeFile(dir, QStringLiteral("cut_%1.mp4").arg(step), file.left(cut)));
        if (asset->isReadable()) {
            EXPECT_EQ(asset->tracksWithMediaType(MediaType::Video).size(), 1);
            continue;
        }
        ++refused;
        EXPECT_EQ(asset->error().code, int(AssetError::Damaged)) << asset->error().toString().toStdString();
        EXPECT_TRUE(asset->isCutShort());
    }
    // Some cuts fell between the sound and the first picture.
    EXPECT_GT(refused, 0);
}

TEST(AssetDuration, AMovieInFragmentsCutShortSaysSoAndOneThatLostATrackIsDamaged) {
    namespace mp4 = testsupport::mp4;
    // The 2 s clip in fragments, each track's in a box of its own (the pictures', then the sound's, every
    // half second), and 1 s of sound alone in fragments. Their indexes list no sample: a cut shows only in
    // the box at the end that the file ends inside. A movie cut before any part of a track is damaged (no
    // sound file made of a fragment of pictures, nor the reverse), as is one whose fragments name a track
    // of which no sample could be read; one cut after a part of each track plays that part.
    QTemporaryDir dir;
    const QByteArray movie = fileBytes(fixture("clip_fragments.mp4"));
    const QByteArray sound = fileBytes(fixture("audio_fragments.m4a"));
    const QList<mp4::Fragment> pictures = mp4::fragmentsOf(movie, mp4::trackIdOf(movie, "vide"));
    const QList<mp4::Fragment> tones = mp4::fragmentsOf(movie, mp4::trackIdOf(movie, "soun"));
    const QList<mp4::Fragment> alone = mp4::fragmentsOf(sound, mp4::trackIdOf(sound, "soun"));
    ASSERT_GE(pictures.size(), 2);
    ASSERT_GE(tones.size(), 2);
    ASSERT_GE(alone.size(), 1);
    ASSERT_LT(pictures[0].mdat.at, tones[0].moof.at);
    const mp4::Fragment& last =
        pictures.last().mdat.at > tones.last().mdat.at ? pictures.last() : tones.last();
    ASSERT_LE(last.mdat.at + last.mdat.size, movie.size());
    const auto middle = [](const mp4::Box& box) { return box.at + box.size / 2; };
    const auto threeQuarters = [](const mp4::Box& box) { return box.at + box.size * 3 / 4; };
    // The pictures' fragments with their runs of samples hidden: the fragments name the track, and list none
    // of its samples.
    QByteArray runless = movie;
    QList<mp4::Box> parents;
    for (int n = 0; const auto run = mp4::find(runless, "moof/traf/trun", n, &parents); ++n)
        if (std::any_of(pictures.begin(), pictures.end(),
                        [&](const mp4::Fragment& f) { return f.moof.at == parents.first().at; }))
            mp4::rename(runless, *run, "free");

    enum class Outcome { Whole, CutShort, Damaged };
    const struct {
        const char* name;
        const QByteArray* file;
        qsizetype kept;  // bytes of it
        Outcome outcome;
        double seconds;  // its length, or the most a file cut short may play
    } cases[] = {
        {"the movie whole", &movie, movie.size(), Outcome::Whole, 2.0},
        {"the movie cut inside the first pictures' fragment box", &movie, middle(pictures[0].moof),
         Outcome::Damaged, 0},
        {"the movie cut inside the first pictures' media data", &movie, middle(pictures[0].mdat),
         Outcome::Damaged, 0},
        {"the movie cut inside the first sound's media data", &movie, middle(tones[0].mdat),
         Outcome::CutShort, 0.6},
        {"the movie cut inside the second pictures' fragment box's header", &movie, pictures[1].moof.at + 4,
         Outcome::CutShort, 0.6},
        // The fragment box lists samples the file does not hold: the pictures end where their data does.
        {"the movie cut right before the second pictures' media data", &movie, pictures[1].mdat.at,
         Outcome::CutShort, 0.6},
        {"the movie cut right before its last media data", &movie, last.mdat.at, Outcome::CutShort, 2.0},
        // The data ends less than half a second before the movie's claim (the tracks end with the data).
        {"the movie cut inside its last media data", &movie, middle(last.mdat), Outcome::CutShort, 2.0},
        {"the movie whose pictures' fragments list no sample", &runless, runless.size(), Outcome::Damaged, 0},
        {"the sound whole", &sound, sound.size(), Outcome::Whole, 1.0},
        // The same for the sound alone.
        {"the sound cut inside its first media data", &sound, threeQuarters(alone[0].mdat), Outcome::CutShort,
         1.0},
    };
    int made = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto asset = Asset::load(
            writeFile(dir, QStringLiteral("case_%1.%2").arg(made++).arg(c.file == &sound ? "m4a" : "mp4"),
                      c.file->left(c.kept)));
        if (c.outcome == Outcome::Damaged) {
            EXPECT_FALSE(asset->isReadable());
            EXPECT_EQ(asset->error().code, int(AssetError::Damaged))
                << asset->error().toString().toStdString();
            EXPECT_TRUE(asset->tracks().isEmpty());
            continue;
        }
        ASSERT_TRUE(asset->isReadable()) << asset->error().toString().toStdString();
        EXPECT_EQ(asset->isCutShort(), c.outcome == Outcome::CutShort);
        EXPECT_EQ(asset->tracksWithMediaType(MediaType::Video).size(), c.file == &sound ? 0 : 1);
        ASSERT_EQ(asset->tracksWithMediaType(MediaType::Audio).size(), 1);
        if (c.outcome == Outcome::Whole) {
            EXPECT_NEAR(asset->duration().seconds(), c.seconds, 0.05);
        } else {
            EXPECT_GT(asset->duration().seconds(), 0.1);
            EXPECT_LE(asset->duration().seconds(), c.seconds + 0.05);
        }
        // The sound that is there is the tone.
        EXPECT_GT(risesInHalfASecond(asset->tracksWithMediaType(MediaType::Audio).first(), 0.0), 10);
    }
}

TEST(AssetDuration, AMovieInFragmentsCutInsideAnyOfItsFragmentsIsCutShortOrDamaged) {
    namespace mp4 = testsupport::mp4;
    // Movies in fragments as FFmpeg writes them: each track's fragment in a box of its own; one box a
    // fragment with a segment index before each (one a track), with one for the whole file, or without;
    // with sound and pictures alone. Every box after the movie box (segment indexes, fragments, their media
    // data, the fragments' index at the end) cut right before it, in its header, just after it and in its
    // middle. A file that lacks what its own boxes name (the rest of a box it ends inside, the media data
    // of a fragment box, a fragment a segment index places) either plays and says it is cut short, or is
    // refused as damaged. One cut between fragments that nothing names plays whole what it holds (or, cut
    // before the first, is refused).
    QTemporaryDir dir;
    int made = 0;
    for (const char* name :
         {"clip_fragments.mp4", "clip_segments.mp4", "clip_segments_video.mp4", "clip_sidx.mp4",
          "clip_sidx_video.mp4", "clip_global_sidx.mp4", "clip_global_sidx_video.mp4"}) {
        SCOPED_TRACE(name);
        const QByteArray movie = fileBytes(fixture(name));
        const QList<std::pair<mp4::Box, QByteArray>> boxes = mp4::topLevelBoxes(movie);
        ASSERT_FALSE(boxes.isEmpty());
        ASSERT_EQ(boxes.last().first.at + boxes.last().first.size, movie.size());
        const QList<mp4::SegmentIndex> indexes = mp4::segmentIndexesOf(movie);
        const bool withSound = mp4::trackIdOf(movie, "soun") != 0;
        // Whether the file cut at `cut` lacks what a box it holds names.
        const auto lacks = [&](qsizetype cut) {
            for (qsizetype i = 0; i < boxes.size(); ++i) {
                const mp4::Box& box = boxes[i].first;
                if (box.at < cut && cut < box.at + box.size) return true;
                if (box.at == cut) return i > 0 && boxes[i - 1].second == "moof";
            }
            return false;
        };
        const auto indexedPast = [&](qsizetype cut) {
            return std::any_of(indexes.begin(), indexes.end(), [&](const mp4::SegmentIndex& index) {
                return index.box.at + index.box.size <= cut && !index.ends.isEmpty() &&
                       index.ends.last() > cut;
            });
        };
        QList<qsizetype> cuts;
        bool afterMovie = false;
        for (const auto& [box, type] : boxes) {
            if (afterMovie) cuts << box.at << box.at + 4 << box.at + 12 << box.at + box.size / 2;
            afterMovie = afterMovie || type == "moov";
        }
        ASSERT_GE(cuts.size(), 4 * 12);
        int cutShort = 0;
        for (const qsizetype cut : cuts) {
            SCOPED_TRACE(cut);
            const auto asset =
                Asset::load(writeFile(dir, QStringLiteral("cut_%1.mp4").arg(made++), movie.left(cut)));
            if (!asset->isReadable()) {
                EXPECT_EQ(asset->error().code, int(AssetError::Damaged))
                    << asset->error().toString().toStdString();
                continue;
            }
            const bool lacking = lacks(cut) || indexedPast(cut);
            EXPECT_EQ(asset->isCutShort(), lacking);
            cutShort += asset->isCutShort();
            EXPECT_EQ(asset->tracksWithMediaType(MediaType::Video).size(), 1);
            // A cut before the sound's first fragment leaves a track that nothing names a sample of, which
            // a movie made so holds too (see ATrackWithoutSamplesIsLeftOutAndTheWholeOnesPlay).
            const qsizetype sounds = asset->tracksWithMediaType(MediaType::Audio).size();
            if (lacking) {
                EXPECT_EQ(sounds, withSound ? 1 : 0);
            } else {
                EXPECT_LE(sounds, withSound ? 1 : 0);
            }
        }
        EXPECT_GT(cutShort, cuts.size() / 2);
    }
}

TEST(AssetDuration, AMovieWithASegmentIndexCutShortSaysSoAndEachTrackEndsWhereItsDataDoes) {
    namespace mp4 = testsupport::mp4;
    // 3 s of 72 numbered pictures (with a 440 Hz tone, or alone) in six fragments of half a second, with a
    // segment index before each fragment (one a track, the pictures' first or the sound's) or one for the
    // whole file at its top; one of them too large to be read through. Whole, each plays all of itself:
    // each track as long as its last index says, the sound to within a coded frame of where decoding it
    // ends. (FFmpeg stops reading a whole file at the first index whose fragments reach its end, before the
    // other track's last, and times that track by the indexes it read.) Cut inside an index, or so that a
    // fragment its index names is gone, it says it is cut short, and each track ends where the fragments it
    // still holds end, by the index's lengths: no claim of the index outlasts the data, not even by a little.
    QTemporaryDir dir;
    // Where to cut a file, from its boxes at the top.
    using Boxes = QList<std::pair<mp4::Box, QByteArray>>;
    using Cut = std::function<qsizetype(const Boxes&)>;
    const auto nthFromLast = [](const char* type, int n, qsizetype into = 0) {
        return Cut([=](const Boxes& boxes) {
            int seen = 0;
            for (qsizetype i = boxes.size() - 1; i >= 0; --i)
                if (boxes[i].second == type && ++seen == n) return boxes[i].first.at + into;
            return qsizetype(-1);
        });
    };
    const Cut whole = [](const Boxes& boxes) { return boxes.last().first.at + boxes.last().first.size; };
    // 12 bytes into the first of the indexes before the last fragment (the sound's names it too).
    const Cut intoTheLastFragmentsFirstIndex = [](const Boxes& boxes) {
        for (qsizetype i = boxes.size() - 1; i > 0; --i)
            if (boxes[i].second == "sidx" && boxes[i - 1].second != "sidx") return boxes[i].first.at + 12;
        return qsizetype(-1);
    };
    // The file with each two indexes in a row swapped (the sound's before the pictures'), their first
    // offsets still placing what they index.
    const auto soundIndexFirst = [](QByteArray file) {
        const Boxes boxes = mp4::topLevelBoxes(file);
        for (qsizetype i = 0; i + 1 < boxes.size(); ++i) {
            if (boxes[i].second != "sidx" || boxes[i + 1].second != "sidx") continue;
            const mp4::Box first = boxes[i].first, second = boxes[i + 1].first;
            QByteArray a = file.mid(first.at, first.size), b = file.mid(second.at, second.size);
            // The first offset follows the version, flags, track ID, time scale and earliest time (64-bit in
            // version 1, as the writer makes them); each now counts from the other side of the other index.
            const auto moveFirstOffset = [](QByteArray& index, qint64 by) {
                EXPECT_EQ(index[8], 1);
                qToBigEndian<quint64>(qFromBigEndian<quint64>(index.constData() + 28) + by,
                                      index.data() + 28);
            };
            moveFirstOffset(a, -b.size());
            moveFirstOffset(b, a.size());
            file.replace(first.at, first.size + second.size, b + a);
            ++i;
        }
        return file;
    };
    // The file with 16 MB of free space between its movie box and its first fragment: too large to be read
    // through for its lengths.
    const auto spaceBeforeTheFragments = [](QByteArray file) {
        const auto movie = mp4::find(file, "moov");
        EXPECT_TRUE(movie);
        QByteArray space(16 << 20, '\0');
        mp4::put32(space, 0, quint32(space.size()));
        space.replace(4, 4, "free");
        if (movie) file.insert(movie->at + movie->size, space);
        return file;
    };
    const struct {
        const char* name;
        const char* file;
        Cut cut;                                          // the bytes kept
        std::function<QByteArray(QByteArray)> made = {};  // from the file, before the cut
    } cases[] = {
        {"an index before each fragment, whole", "clip_sidx.mp4", whole},
        {"an index before each fragment, the sound's first, whole", "clip_sidx.mp4", whole, soundIndexFirst},
        {"an index before each fragment, 16 MB of free space before the fragments, whole", "clip_sidx.mp4",
         whole, spaceBeforeTheFragments},
        {"an index before each fragment, pictures alone, whole", "clip_sidx_video.mp4", whole},
        {"one index, whole", "clip_global_sidx.mp4", whole},
        {"one index, pictures alone, whole", "clip_global_sidx_video.mp4", whole},
        {"an index before each fragment, cut 12 bytes into the last", "clip_sidx.mp4",
         nthFromLast("sidx", 1, 12)},
        {"an index before each fragment, cut 12 bytes into the last fragment's first", "clip_sidx.mp4",
         intoTheLastFragmentsFirstIndex},
        {"an index before each fragment, pictures alone, cut 12 bytes into the last", "clip_sidx_video.mp4",
         nthFromLast("sidx", 1, 12)},
        {"an index before each fragment, cut right before the last fragment", "clip_sidx.mp4",
         nthFromLast("moof", 1)},
        {"an index before each fragment, pictures alone, cut right before the last fragment",
         "clip_sidx_video.mp4", nthFromLast("moof", 1)},
        {"one index, cut right before the last fragment", "clip_global_sidx.mp4", nthFromLast("moof", 1)},
        {"one index, pictures alone, cut right before the last fragment", "clip_global_sidx_video.mp4",
         nthFromLast("moof", 1)},
        {"one index, cut right before the last fragment but one", "clip_global_sidx.mp4",
         nthFromLast("moof", 2)},
        {"one index, pictures alone, cut right before the last fragment but one",
         "clip_global_sidx_video.mp4", nthFromLast("moof", 2)},
    };
    int made = 0;
    // Each case to its end, whatever the others do.
    const auto check = [&](const auto& c) {
        SCOPED_TRACE(c.name);
        const QByteArray movie = c.made ? c.made(fileBytes(fixture(c.file))) : fileBytes(fixture(c.file));
        const Boxes boxes = mp4::topLevelBoxes(movie);
        const qsizetype cut = c.cut(boxes);
        ASSERT_GE(cut, 0);
        ASSERT_LE(cut, movie.size());
        const QByteArray kept = movie.left(cut);
        // The fragments the file keeps whole, and how long each track of them lasts by the index.
        int fragments = 0;
        for (qsizetype i = 0; i + 1 < boxes.size(); ++i)
            fragments += boxes[i].second == "moof" && boxes[i + 1].second == "mdat" &&
                         boxes[i + 1].first.at + boxes[i + 1].first.size <= kept.size();
        const auto indexedSeconds = [&](quint32 trackId) {
            double seconds = 0;
            int counted = 0;
            for (const mp4::SegmentIndex& index : mp4::segmentIndexesOf(movie))
                for (qsizetype i = 0; i < index.seconds.size() && index.trackId == trackId; ++i)
                    if (counted++ < fragments) seconds += index.seconds[i];
            return seconds;
        };
        const auto asset = Asset::load(writeFile(dir, QStringLiteral("segments_%1.mp4").arg(made++), kept));
        ASSERT_TRUE(asset->isReadable()) << asset->error().toString().toStdString();
        EXPECT_EQ(asset->isCutShort(), cut < movie.size());
        const AssetTrack video = asset->tracksWithMediaType(MediaType::Video).value(0);
        EXPECT_NEAR(video.timeRange().end().seconds(), indexedSeconds(mp4::trackIdOf(movie, "vide")), 1e-3);
        const QList<VideoFrame> frames = allFrames(asset);
        ASSERT_EQ(frames.size(), 12 * fragments);
        EXPECT_EQ(mediatest::frameNumber(frames.last().image), frames.size() - 1);
        EXPECT_NEAR((frames.last().time + frames.last().duration).seconds(),
                    video.timeRange().end().seconds(), 1e-3);
        const auto sound = asset->tracksWithMediaType(MediaType::Audio);
        ASSERT_EQ(sound.size(), mp4::trackIdOf(movie, "soun") ? 1 : 0);
        if (sound.isEmpty()) return;
        // The sound's priming, which the index counts, plays for no time.
        const double soundEnd = sound.first().timeRange().end().seconds();
        const double indexedSound = indexedSeconds(mp4::trackIdOf(movie, "soun"));
        EXPECT_NEAR(soundEnd, indexedSound, 0.03);
        if (cut == movie.size()) {
            EXPECT_NEAR(soundEnd, decodedEnd(sound.first()), 1024 / 44100.0);
        }
        EXPECT_NEAR(risesInHalfASecond(sound.first(), soundEnd - 0.5), 220, 3);
    };
    for (const auto& c : cases) check(c);
}

TEST(AssetDuration, AWholeMovieWhoseHeadersGiveNoLengthIsWholeAndOneWithWrongLengthsIsNot) {
    namespace mp4 = testsupport::mp4;
    // 3 s of 72 numbered pictures and a 440 Hz tone in fragments, whose movie, track and media headers give
    // their lengths as unknown (all ones, 32-bit), as live recorders write them; then with the fragments'
    // length (in the movie's extends box) unknown too, 64-bit, and with every header of version 1 (64-bit
    // lengths, all ones). Each is whole: every track is as long as its data. The same headers giving a
    // length, one tick short of all ones, claim it: the movie is cut short.
    QTemporaryDir dir;
    const QByteArray unknown = fileBytes(fixture("clip_unknown_lengths.mp4"));
    ASSERT_FALSE(unknown.isEmpty());
    const QByteArray allOnes(8, '\xff');
    // The movie's extends box, which FFmpeg's writer leaves without the fragments' length, with one.
    const auto withFragmentsLength = [&](QByteArray file) {
        const auto extends = mp4::find(file, "moov/mvex");
        EXPECT_TRUE(extends);
        if (!extends) return file;
        QByteArray length(12, '\0');
        mp4::put32(length, 0, 20);
        length.replace(4, 4, "mehd");
        length[8] = 1;  // version 1: a 64-bit length
        QByteArray box = file.mid(extends->at, extends->size);
        box.insert(8, length + allOnes);
        mp4::put32(box, 0, quint32(box.size()));
        EXPECT_TRUE(mp4::replace(file, "moov/mvex", box));
        return file;
    };
    // The header at `path` of version 0 made one of version 1: its two times and its length 64-bit, the
    // length all ones; `between` bytes of it (a time scale, or a track ID and 4 kept bytes) between them.
    const auto widened = [&](QByteArray file, const QString& path, int nth, int between) {
        const auto header = mp4::find(file, path, nth);
        EXPECT_TRUE(header);
        if (!header) return file;
        const QByteArray old = file.mid(header->at, header->size);
        EXPECT_EQ(old[8], 0);
        QByteArray box = old.left(8) + old.mid(8, 4) + QByteArray(16, '\0') + old.mid(20, between) + allOnes +
                         old.mid(20 + between + 4);
        box[8] = 1;
        mp4::put32(box, 0, quint32(box.size()));
        EXPECT_TRUE(mp4::replace(file, path, box, nth));
        return file;
    };
    QByteArray wide = withFragmentsLength(unknown);
    wide = widened(wide, "moov/mvhd", 0, 4);
    for (int track = 0; track < 2; ++track) {
        wide = widened(wide, "moov/trak/tkhd", track, 8);
        wide = widened(wide, "moov/trak/mdia/mdhd", track, 4);
    }
    // Every length all ones made one tick less.
    QByteArray wrong = unknown;
    for (const auto& [path, at] :
         {std::pair{"moov/mvhd", 24}, {"moov/trak/tkhd", 28}, {"moov/trak/mdia/mdhd", 24}})
        for (int n = 0; const auto header = mp4::find(wrong, path, n); ++n) {
            ASSERT_EQ(mp4::get32(wrong, header->at + at), 0xFFFFFFFFu) << path;
            mp4::put32(wrong, header->at + at, 0xFFFFFFFEu);
        }
    const struct {
        const char* name;
        QByteArray file;
        bool cutShort;
    } cases[] = {
        {"32-bit lengths all ones", unknown, false},
        {"and the fragments' 64-bit length all ones", withFragmentsLength(unknown), false},
        {"every header of version 1, its 64-bit length all ones", wide, false},
        {"every length one tick short of all ones", wrong, true},
    };
    const auto unclaimed = Asset::load(fixture("clip_segments.mp4"));
    ASSERT_TRUE(unclaimed->isReadable());
    ASSERT_FALSE(unclaimed->isCutShort());
    const std::pair ends{
        unclaimed->tracksWithMediaType(MediaType::Video).value(0).timeRange().end().seconds(),
        unclaimed->tracksWithMediaType(MediaType::Audio).value(0).timeRange().end().seconds()};
    ASSERT_NEAR(ends.first, 3.0, 0.05);
    ASSERT_NEAR(ends.second, 3.0, 0.05);
    int made = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto asset = Asset::load(writeFile(dir, QStringLiteral("unknown_%1.mp4").arg(made++), c.file));
        ASSERT_TRUE(asset->isReadable()) << asset->error().toString().toStdString();
        EXPECT_EQ(asset->isCutShort(), c.cutShort);
        // Each track as long as in the movie whose headers give no length at all (0); the sound to the end of
        // its last coded frame of 1024 samples, not to where the writer trimmed its last.
        const auto video = asset->tracksWithMediaType(MediaType::Video);
        const auto sound = asset->tracksWithMediaType(MediaType::Audio);
        ASSERT_EQ(video.size(), 1);
        ASSERT_EQ(sound.size(), 1);
        EXPECT_NEAR(video.first().timeRange().end().seconds(), ends.first, 1e-3);
        EXPECT_NEAR(sound.first().timeRange().end().seconds(), ends.second, 1024 / 44100.0);
        EXPECT_NEAR(asset->duration().seconds(), std::max(ends.first, ends.second), 1024 / 44100.0);
        if (c.cutShort) continue;
        const QList<VideoFrame> frames = allFrames(asset);
        ASSERT_EQ(frames.size(), 72);
        EXPECT_EQ(mediatest::frameNumber(frames.last().image), 71);
        EXPECT_NEAR(risesInHalfASecond(sound.first(), 2.5), 220, 3);
    }

    // The pictures alone, their headers giving no length, with 16 MB of free space after them: a file
    // too large to be read through for a length it claims, and too small for the length its headers would
    // claim (13 hours) to be beyond belief. The track claims none: the file is read through for it.
    QByteArray padded = fileBytes(fixture("clip_unknown_lengths_video.mp4"));
    ASSERT_FALSE(padded.isEmpty());
    QByteArray space(16 << 20, '\0');
    mp4::put32(space, 0, quint32(space.size()));
    space.replace(4, 4, "free");
    const auto alone = Asset::load(writeFile(dir, "unknown_padded.mp4", padded + space));
    ASSERT_TRUE(alone->isReadable()) << alone->error().toString().toStdString();
    EXPECT_FALSE(alone->isCutShort());
    const QList<VideoFrame> pictures = allFrames(alone);
    ASSERT_EQ(pictures.size(), 72);
    EXPECT_NEAR(alone->duration().seconds(), (pictures.last().time + pictures.last().duration).seconds(),
                1e-3);
}

// `file` up to the end of its last media data box, whose size then claims 8 bytes more than the file
// holds while its last sample ends at the file's end, as some writers leave it. Empty without a media data
// box of a 32-bit size.
QByteArray withOverlongMediaData(QByteArray file) {
    namespace mp4 = testsupport::mp4;
    std::optional<mp4::Box> last;
    for (int n = 0; const auto data = mp4::find(file, "mdat", n); ++n) last = data;
    if (!last || last->header != 8 || last->at + last->size > file.size()) return {};
    file.truncate(last->at + last->size);
    mp4::put32(file, last->at, quint32(last->size + 8));
    return file;
}

TEST(AssetDuration, AWholeMovieWithBytesAfterItOrAMediaDataBoxLongerThanItsSamplesIsWhole) {
    // Each movie the fixtures have (with its index last, in fragments, sound alone), with 1 to 7 zero
    // bytes after it (as recorders and copy tools pad), a line of text after it whose first 4 bytes read
    // as a size far past the end, and with its last media data box claiming 8 bytes past the end while
    // its samples end there: every picture and all the sound play, and nothing is missing. Each less its
    // last byte is cut short.
    QTemporaryDir dir;
    const QByteArray trailer = "This copy was checked: 32 bytes\n";
    ASSERT_EQ(trailer.size(), 32);
    ASSERT_GT(testsupport::mp4::get32(trailer, 0), quint32(trailer.size()));
    // The movies as written, and as written with their index first and their media data last.
    const auto indexFirst = [&](const QString& name) {
        const QString path = dir.filePath("first_" + name);
        EXPECT_TRUE(mediatest::runFfmpeg(
            {"-i", fixture(name), "-map", "0", "-c", "copy", "-movflags", "+faststart", path}));
        return fileBytes(path);
    };
    const struct {
        const char* name;
        QByteArray whole;
        QByteArray dataLast;
        int pictures;  // 0: sound alone
        double seconds;
        int rises;  // of its tone in its last half second
    } movies[] = {
        {"clip_av.mp4", fileBytes(fixture("clip_av.mp4")), indexFirst("clip_av.mp4"), 60, 2.0, 220},
        {"clip_av.mov", fileBytes(fixture("clip_av.mov")), indexFirst("clip_av.mov"), 60, 2.0, 330},
        {"audio.m4a", fileBytes(fixture("audio.m4a")), indexFirst("audio.m4a"), 0, 1.0, 220},
        {"clip_fragments.mp4", fileBytes(fixture("clip_fragments.mp4")),
         fileBytes(fixture("clip_fragments.mp4")), 60, 2.0, 220},
        {"audio_fragments.m4a", fileBytes(fixture("audio_fragments.m4a")),
         fileBytes(fixture("audio_fragments.m4a")), 0, 1.0, 220},
        // Beside its pictures, a picture track made empty: left out of the whole movie.
        {"clip_emptytrack.mp4", fileBytes(fixture("clip_emptytrack.mp4")),
         fileBytes(fixture("clip_emptytrack.mp4")), 30, 1.0, 220},
    };
    int made = 0;
    for (const auto& movie : movies) {
        ASSERT_FALSE(movie.whole.isEmpty()) << movie.name;
        const QByteArray overlong = withOverlongMediaData(movie.dataLast);
        ASSERT_FALSE(overlong.isEmpty()) << movie.name;
        const struct {
            const char* name;
            QByteArray bytes;
            bool cutShort;
        } cases[] = {
            {"1 zero byte after it", movie.whole + QByteArray(1, '\0'), false},
            {"4 zero bytes after it", movie.whole + QByteArray(4, '\0'), false},
            {"7 zero bytes after it", movie.whole + QByteArray(7, '\0'), false},
            {"a line of text after it", movie.whole + trailer, false},
            // Its index, or the fragments' index, at its end: a box of the movie's own, cut.
            {"its last byte gone", movie.whole.left(movie.whole.size() - 1), true},
            {"its media data box 8 bytes longer than the file", overlong, false},
            {"that box less the file's last byte", overlong.left(overlong.size() - 1), true},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(movie.name) + ", " + c.name);
            const auto asset = Asset::load(writeFile(
                dir, QStringLiteral("case_%1.%2").arg(made++).arg(QFileInfo(movie.name).suffix()), c.bytes));
            if (!opensAsJudged(*asset, c.cutShort)) continue;
            ASSERT_EQ(asset->tracksWithMediaType(MediaType::Video).size(), movie.pictures > 0 ? 1 : 0);
            ASSERT_EQ(asset->tracksWithMediaType(MediaType::Audio).size(), 1);
            if (c.cutShort) continue;
            EXPECT_NEAR(asset->duration().seconds(), movie.seconds, 0.03);
            if (movie.pictures > 0) {
                const QList<VideoFrame> frames = allFrames(asset);
                ASSERT_EQ(frames.size(), movie.pictures);
                EXPECT_EQ(mediatest::frameNumber(frames.last().image), movie.pictures - 1);
            }
            EXPECT_NEAR(
                risesInHalfASecond(asset->tracksWithMediaType(MediaType::Audio).first(), movie.seconds - 0.5),
                movie.rises, 3);
        }
    }
}

TEST(AssetDuration, AMovieBoxOfAnotherNameCutShortIsCutShort) {
    namespace mp4 = testsupport::mp4;
    // The movie with its index last, its movie box named "hoov" or "free" (FFmpeg takes either for the
    // movie box when it opens with a movie header): whole, it plays whole; cut 1 or 40 bytes short, the end
    // of its index is gone and it is cut short (or refused as damaged). Free space of the same size that
    // holds no movie, after the whole movie, may be cut: that loses nothing.
    QTemporaryDir dir;
    const QByteArray movie = fileBytes(fixture("clip_av.mp4"));
    const auto index = mp4::find(movie, "moov");
    ASSERT_TRUE(index);
    ASSERT_EQ(index->at + index->size, movie.size());
    ASSERT_EQ(movie.mid(index->at + 12, 4), "mvhd");
    const auto renamed = [&](const char* type) {
        QByteArray file = movie;
        mp4::rename(file, *index, type);
        return file;
    };
    QByteArray space = movie.mid(index->at, index->size);
    space.replace(4, 4, "free");
    space.replace(12, 4, "skip");
    const struct {
        const char* name;
        QByteArray file;
        int cut;  // bytes taken off its end
        bool cutShort;
    } cases[] = {
        {"named hoov", renamed("hoov"), 0, false},
        {"named hoov, cut 1 byte short", renamed("hoov"), 1, true},
        {"named hoov, cut 40 bytes short", renamed("hoov"), 40, true},
        {"named free", renamed("free"), 0, false},
        {"named free, cut 1 byte short", renamed("free"), 1, true},
        {"named free, cut 40 bytes short", renamed("free"), 40, true},
        {"free space after it, cut 1 byte short", movie + space, 1, false},
        {"free space after it, cut 40 bytes short", movie + space, 40, false},
    };
    int made = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto asset = Asset::load(
            writeFile(dir, QStringLiteral("renamed_%1.mp4").arg(made++), c.file.left(c.file.size() - c.cut)));
        if (!opensAsJudged(*asset, c.cutShort)) continue;
        if (c.cutShort) continue;
        EXPECT_NEAR(asset->duration().seconds(), 2.0, 1e-3);
        EXPECT_EQ(allFrames(asset).size(), 60);
    }
}

TEST(AssetDuration, AMovieCutShortSaysSoAndOneCutBeforeItsPicturesIsDamaged) {
    namespace mp4 = testsupport::mp4;
    QTemporaryDir dir;
    // The fixture with its index first; then the same with its media data in a box of 64-bit size (the
    // 8-byte box the muxer leaves before it becomes the longer size field, so no offset moves).
    const QString indexed = dir.filePath("indexed.mp4");
    ASSERT_TRUE(mediatest::runFfmpeg(
        {"-i", fixture("clip_av.mp4"), "-c", "copy", "-movflags", "+faststart", indexed}));
    const QByteArray narrow = fileBytes(indexed);
    QByteArray wide = narrow;
    const auto spare = mp4::find(wide, "free");
    const auto data = mp4::find(wide, "mdat");
    ASSERT_TRUE(spare && data);
    ASSERT_EQ(spare->at + 8, data->at);
    mp4::put32(wide, spare->at, 1);
    wide.replace(spare->at + 4, 4, "mdat");
    qToBigEndian<quint64>(quint64(data->size + 8), wide.data() + spare->at + 8);

    const struct {
        const char* name;
        const QByteArray* file;
        int percent;  // of the file kept
    } cases[] = {
        {"whole, 64-bit", &wide, 100},
        // Its last samples lost: less than the half second a claim may run past the data of a whole file.
        {"97 %", &narrow, 97},
        {"60 %", &narrow, 60},
        {"60 %, 64-bit", &wide, 60},
        {"20 %, 64-bit", &wide, 20},
        {"5 %", &narrow, 5},
        {"5 %, 64-bit", &wide, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path =
            writeFile(dir, QStringLiteral("cut%1_%2.mp4").arg(c.percent).arg(c.file == &wide),
                      c.file->left(c.file->size() * c.percent / 100));
        const auto asset = Asset::load(path);
        if (c.percent < 8) {
            // Not one picture: no sound file of a fraction of a second of silence, but a damaged movie.
            EXPECT_FALSE(asset->isReadable());
            EXPECT_EQ(asset->error().code, int(AssetError::Damaged))
                << asset->error().toString().toStdString();
            EXPECT_TRUE(asset->isCutShort());
            EXPECT_TRUE(asset->tracks().isEmpty());
            continue;
        }
        ASSERT_TRUE(asset->isReadable()) << asset->error().toString().toStdString();
        EXPECT_EQ(asset->isCutShort(), c.percent < 100);
        ASSERT_EQ(asset->tracksWithMediaType(MediaType::Video).size(), 1);
        ASSERT_EQ(asset->tracksWithMediaType(MediaType::Audio).size(), 1);
        const double seconds = asset->duration().seconds();
        if (c.percent == 100) {
            EXPECT_NEAR(seconds, 2.0, 1e-6);
        } else {
            // Every track ends where its data does, not where a claim a little past it would (the media
            // data, after a small index, holds the pictures and sound evenly).
            EXPECT_LT(seconds, 2.0 * c.percent / 100);
        }
        // The sound that is there plays: the tone, not silence.
        auto audio =
            DecoderPool::shared().checkOutAudio(asset->tracksWithMediaType(MediaType::Audio).value(0),
                                                AudioFormat{44100, 2, AudioFormat::SampleType::Float32});
        ASSERT_TRUE(audio.decoder);
        std::vector<float> samples(size_t(44100 * 2 / 10));
        ASSERT_TRUE(audio.decoder->read(Time::make(1, 20), 4410 / 2, samples.data()).isNull());
        float peak = 0;
        for (float v : samples) peak = std::max(peak, std::abs(v));
        EXPECT_GT(peak, 0.05);
        const QList<VideoFrame> frames = allFrames(asset);
        ASSERT_FALSE(frames.isEmpty());
        EXPECT_NEAR((frames.last().time + frames.last().duration).seconds(),
                    asset->tracksWithMediaType(MediaType::Video).value(0).timeRange().end().seconds(), 1e-3);
    }
}

TEST(AssetDuration, ATrackWithoutATimescaleTakesTheOneItsLengthGives) {
    namespace mp4 = testsupport::mp4;
    // The media header of one track says 0 ticks a second; its length in the movie header still stands.
    const struct {
        const char* fixture;
        int track;  // whose media header loses its time scale: 0 the picture, 1 the sound
    } cases[] = {
        {"clip_noaudio.mp4", 0},
        {"clip_av.mp4", 0},
        {"clip_av.mp4", 1},
        {"clip_bframes.mp4", 0},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1, track %2").arg(c.fixture).arg(c.track).toStdString());
        QByteArray file = fileBytes(fixture(c.fixture));
        const auto header = mp4::find(file, "moov/trak/mdia/mdhd", c.track);
        ASSERT_TRUE(header);
        mp4::put32(file, header->at + 20, 0);
        const auto asset = Asset::load(
            writeFile(dir, QStringLiteral("no_timescale_%1_%2").arg(c.track).arg(c.fixture), file));
        ASSERT_TRUE(asset->isReadable()) << asset->error().toString().toStdString();
        const double seconds = c.fixture == QLatin1String("clip_bframes.mp4") ? 2.4 : 2.0;
        EXPECT_NEAR(asset->duration().seconds(), seconds, 0.1);
        for (const AssetTrack& track : asset->tracks())
            EXPECT_NEAR(track.timeRange().end().seconds(), seconds, 0.1) << track.trackID();
        // The frame rate the library shows and the preview times its frames by.
        EXPECT_NEAR(asset->tracksWithMediaType(MediaType::Video).value(0).nominalFrameRate(), 30, 0.1);

        const QList<VideoFrame> frames = allFrames(asset);
        ASSERT_NEAR(frames.size(), seconds * 30, 1);
        for (int i = 0; i < frames.size(); ++i) {
            EXPECT_NEAR(frames[i].duration.seconds(), 1.0 / 30, 1e-3) << i;
            if (i > 0) {
                EXPECT_NEAR((frames[i].time - frames[i - 1].time).seconds(), 1.0 / 30, 1e-3) << i;
            }
            EXPECT_EQ(mediatest::frameNumber(frames[i].image), i) << i;
        }
        const auto sound = asset->tracksWithMediaType(MediaType::Audio);
        if (sound.isEmpty()) continue;
        auto audio = DecoderPool::shared().checkOutAudio(
            sound.first(), AudioFormat{44100, 2, AudioFormat::SampleType::Float32});
        ASSERT_TRUE(audio.decoder);
        // A tenth of a second from 1.8 s holds the tone.
        std::vector<float> samples(size_t(4410 * 2));
        ASSERT_TRUE(audio.decoder->read(Time::makeWithSeconds(1.8, 600), 4410, samples.data()).isNull());
        float peak = 0;
        for (float v : samples) peak = std::max(peak, std::abs(v));
        EXPECT_GT(peak, 0.05);
    }
}

TEST(AssetDuration, ATrackWithoutATimescaleKeepsItsOwnLengthAndSpeed) {
    namespace mp4 = testsupport::mp4;
    // Movies of 2 s whose sound or pictures stop after 1 s; then the media header of one track or of both
    // says 0 ticks a second. Each track still lasts as long as it holds: the pictures 30 a second, each in
    // its place, and the sound its own second with its tone where it was, then silence.
    QTemporaryDir dir;
    // The pictures of a fixture cut to `pictures` seconds, with a 440 Hz tone of `sound` seconds.
    const auto make = [&](const QString& name, const char* pictures, const char* sound) {
        const QString path = dir.filePath(name);
        const QStringList pictureInput{"-t", pictures, "-i", fixture("clip_noaudio.mp4")};
        const QString tone = "sine=frequency=440:sample_rate=44100";
        const QStringList soundInput{"-f", "lavfi", "-t", sound, "-i", tone};
        EXPECT_TRUE(mediatest::runFfmpeg(
            pictureInput + soundInput +
            QStringList{"-map", "0:v", "-map", "1:a", "-c:v", "copy", "-c:a", "aac", "-b:a", "64k", path}));
        return path;
    };
    const QString shortSound = make("short_sound.mp4", "2", "1");
    const QString shortPictures = make("short_pictures.mp4", "1", "2");
    const struct {
        const QString* file;
        QList<int> damaged;  // tracks whose media header loses its time scale: 0 the pictures, 1 the sound
        double pictures, sound;  // seconds each track holds
    } cases[] = {
        {&shortSound, {1}, 2.0, 1.0},    {&shortSound, {0}, 2.0, 1.0},       {&shortSound, {0, 1}, 2.0, 1.0},
        {&shortPictures, {0}, 1.0, 2.0}, {&shortPictures, {0, 1}, 1.0, 2.0},
    };
    int made = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1, damaged %2 track(s)")
                         .arg(QFileInfo(*c.file).fileName())
                         .arg(c.damaged.size())
                         .toStdString());
        QByteArray file = fileBytes(*c.file);
        for (int track : c.damaged) {
            const auto header = mp4::find(file, "moov/trak/mdia/mdhd", track);
            ASSERT_TRUE(header);
            mp4::put32(file, header->at + 20, 0);
        }
        const auto asset = Asset::load(writeFile(dir, QStringLiteral("damaged_%1.mp4").arg(made++), file));
        ASSERT_TRUE(asset->isReadable()) << asset->error().toString().toStdString();
        EXPECT_NEAR(asset->duration().seconds(), 2.0, 0.05);
        const AssetTrack video = asset->tracksWithMediaType(MediaType::Video).value(0);
        const AssetTrack sound = asset->tracksWithMediaType(MediaType::Audio).value(0);
        EXPECT_NEAR(video.timeRange().end().seconds(), c.pictures, 0.05);
        EXPECT_NEAR(sound.timeRange().end().seconds(), c.sound, 0.05);

        const QList<VideoFrame> frames = allFrames(asset);
        ASSERT_NEAR(frames.size(), c.pictures * 30, 1);
        for (int i = 0; i < frames.size(); ++i) {
            EXPECT_NEAR(frames[i].time.seconds(), i / 30.0, 1e-3) << i;
            EXPECT_NEAR(frames[i].duration.seconds(), 1.0 / 30, 1e-3) << i;
            EXPECT_EQ(mediatest::frameNumber(frames[i].image), i) << i;
        }

        auto audio = DecoderPool::shared().checkOutAudio(
            sound, AudioFormat{44100, 2, AudioFormat::SampleType::Float32});
        ASSERT_TRUE(audio.decoder);
        // Half a second from 0.3 s: the tone, 220 rises through zero.
        std::vector<float> samples(size_t(22050 * 2));
        ASSERT_TRUE(audio.decoder->read(Time::makeWithSeconds(0.3, 600), 22050, samples.data()).isNull());
        int rises = 0;
        for (size_t i = 1; i < samples.size() / 2; ++i)
            rises += samples[2 * (i - 1)] < 0 && samples[2 * i] >= 0;
        EXPECT_NEAR(rises, 220, 3);
        // After the sound's end, nothing.
        const double after = c.sound + 0.1;
        if (after + 0.2 < 2.0) {
            ASSERT_TRUE(
                audio.decoder->read(Time::makeWithSeconds(after, 600), 4410, samples.data()).isNull());
            float peak = 0;
            for (size_t i = 0; i < 4410 * 2; ++i) peak = std::max(peak, std::abs(samples[i]));
            EXPECT_LT(peak, 0.01);
        }
    }
}

TEST(AssetDuration, ACraftedMovieIndexLoadsWithItsTracksTimedOrIsRefused) {
    namespace mp4 = testsupport::mp4;
    // The movie of 2 s (30 numbered pictures a second, a 440 Hz tone) whose pictures' media header gives
    // no time scale and whose sound's edit list presents its first second only; then each case damages
    // its index further. Each loads with its pictures at their speed and its tone at its pitch, or is
    // refused as damaged: none hangs, none takes another track's length, none plays its pictures at a
    // rate no movie has because a length the file cannot vouch for was taken.
    QByteArray made = fileBytes(fixture("clip_av.mp4"));
    const auto movieHeader = mp4::find(made, "moov/mvhd");
    const auto pictureHeader = mp4::find(made, "moov/trak/mdia/mdhd", 0);
    const auto soundEdits = mp4::find(made, "moov/trak/edts/elst", 1);
    ASSERT_TRUE(movieHeader && pictureHeader && soundEdits);
    const quint32 movieScale = mp4::get32(made, movieHeader->at + 20);
    mp4::put32(made, pictureHeader->at + 20, 0);
    ASSERT_EQ(mp4::get32(made, soundEdits->at + 12), 1u);
    mp4::put32(made, soundEdits->at + 16, movieScale);

    const auto put64 = [](QByteArray& file, qsizetype at, quint64 value) {
        qToBigEndian<quint64>(value, file.data() + at);
    };
    const auto box32 = [](const char* type, const QByteArray& contents) {
        QByteArray box(8, '\0');
        mp4::put32(box, 0, quint32(8 + contents.size()));
        box.replace(4, 4, type);
        return box + contents;
    };
    const auto box64 = [&](const char* type, quint64 size) {
        QByteArray header(16, '\0');
        mp4::put32(header, 0, 1);
        header.replace(4, 4, type);
        put64(header, 8, size);
        return header;
    };
    // The movie box renamed, as some writers leave it; its header claims 4 s, which the tracks' own
    // lengths overrule.
    const auto renameMovie = [&](QByteArray& file, const char* type) {
        const auto movie = mp4::find(file, "moov");
        mp4::put32(file, movieHeader->at + 24, 4 * movieScale);
        file.replace(movie->at + 4, 4, type);
    };
    // The pictures' track header and edits and the movie header give `times` / `over` their lengths.
    const auto scalePictureLengths = [&](QByteArray& f, quint32 times, quint32 over) {
        const auto track = mp4::find(f, "moov/trak/tkhd", 0);
        const auto edits = mp4::find(f, "moov/trak/edts/elst", 0);
        for (const qsizetype at : {track->at + 28, edits->at + 16, movieHeader->at + 24})
            mp4::put32(f, at, mp4::get32(f, at) * times / over);
    };
    const auto sixPicturesAlone = [&](QByteArray& f, quint32 times, quint32 over) {
        mp4::put32(f, mp4::find(f, "moov/trak/mdia/minf/stbl/stsz", 0)->at + 16, 6);
        scalePictureLengths(f, times, over);
        f.replace(mp4::find(f, "moov/trak", 1)->at + 4, 4, "free");
    };
    const auto wideMovieAlone = [&](QByteArray& f, quint64 size) {
        f.replace(mp4::find(f, "moov/trak", 1)->at + 4, 4, "free");
        f.replace(mp4::find(f, "moov")->at, 8, box64("moov", size));
    };
    using Craft = std::function<void(QByteArray&)>;
    const struct {
        const char* name;
        Craft craft;
        bool refused;
        bool keepsSound = true;  // FFmpeg stops reading the index at a box it cannot walk past
    } cases[] = {
        {"as made", [](QByteArray&) {}, false},
        {"the sound without a time scale too",
         [](QByteArray& f) { mp4::put32(f, mp4::find(f, "moov/trak/mdia/mdhd", 1)->at + 20, 0); }, false},
        {"the sound's track header with the pictures' track ID",
         [](QByteArray& f) {
             const auto sound = mp4::find(f, "moov/trak/tkhd", 1);
             mp4::put32(f, sound->at + 20, mp4::get32(f, mp4::find(f, "moov/trak/tkhd", 0)->at + 20));
         },
         false},
        {"a movie header time scale of 2^32 - 1",
         [&](QByteArray& f) { mp4::put32(f, movieHeader->at + 20, 0xFFFFFFFFu); }, false},
        {"the pictures' edit list of version 1, two edits of nearly 2^63",
         [&](QByteArray& f) {
             QByteArray list(16 + 2 * 20, '\0');
             mp4::put32(list, 0, quint32(list.size()));
             list.replace(4, 4, "elst");
             mp4::put32(list, 8, 1u << 24);
             mp4::put32(list, 12, 2);
             for (int i = 0; i < 2; ++i) {
                 put64(list, 16 + 20 * i, (quint64(1) << 63) - 1000);
                 mp4::put32(list, 32 + 20 * i, 0x10000);
             }
             ASSERT_TRUE(mp4::replace(f, "moov/trak/edts/elst", list));
         },
         false},
        {"the movie box named free, then a box whose 64-bit size reaches back to the box before",
         [&](QByteArray& f) {
             renameMovie(f, "free");
             QByteArray spare(16, '\0');
             mp4::put32(spare, 0, 16);
             spare.replace(4, 4, "free");
             f += spare + box64("free", ~quint64(0) - 15);
         },
         false},
        {"the movie box named free, then a box of 64-bit size 2^63 - 1",
         [&](QByteArray& f) {
             renameMovie(f, "free");
             f += box64("free", (quint64(1) << 63) - 1);
         },
         false},
        {"the movie box named hoov", [&](QByteArray& f) { renameMovie(f, "hoov"); }, false},
        {"the movie box named free, no sound track",
         [&](QByteArray& f) {
             f.replace(mp4::find(f, "moov/trak", 1)->at + 4, 4, "free");
             renameMovie(f, "free");
         },
         false, false},
        {"a movie box of 64-bit size 2^63",
         [&](QByteArray& f) {
             const auto movie = mp4::find(f, "moov");
             f.replace(movie->at, 8, box64("moov", quint64(1) << 63));
         },
         false},
        // FFmpeg reads a 64-bit size of 8 as one of 0, and any up to 2^63 + 7 as one past the file's end;
        // with no other track, the pictures are timed only when the movie box is read as it reads it.
        {"a movie box of 64-bit size 8, no sound track",
         [&](QByteArray& f) { wideMovieAlone(f, 8); }, false, false},
        {"a movie box of 64-bit size 2^63 + 7, no sound track",
         [&](QByteArray& f) { wideMovieAlone(f, (quint64(1) << 63) + 7); }, false, false},
        {"the movie box's size field 0, which runs to the file's end",
         [](QByteArray& f) { mp4::put32(f, mp4::find(f, "moov")->at, 0); }, false},
        {"the pictures' edit list claiming 2^32 - 1 edits",
         [](QByteArray& f) { mp4::put32(f, mp4::find(f, "moov/trak/edts/elst", 0)->at + 12, 0xFFFFFFFFu); },
         false},
        {"the sound's track box with a size field of 4, smaller than its header",
         [](QByteArray& f) { mp4::put32(f, mp4::find(f, "moov/trak", 1)->at, 4); }, false, false},
        {"the movie box running past the file's end, its header's time scale 2^32 - 1",
         [&](QByteArray& f) {
             const auto movie = mp4::find(f, "moov");
             ASSERT_EQ(movie->at + movie->size, f.size());
             mp4::put32(f, movieHeader->at + 20, 0xFFFFFFFFu);
             mp4::put32(f, movie->at, quint32(movie->size + 1000));
         },
         false},
        {"the movie header renamed free",
         [&](QByteArray& f) { f.replace(movieHeader->at + 4, 4, "free"); }, false},
        {"the movie header too short to hold its time scale, the rest of it a free box",
         [&](QByteArray& f) {
             mp4::put32(f, movieHeader->at, 20);
             mp4::put32(f, movieHeader->at + 20, quint32(movieHeader->size - 20));
             f.replace(movieHeader->at + 24, 4, "free");
         },
         false},
        {"a movie header time scale of 2^31 - 1",
         [&](QByteArray& f) { mp4::put32(f, movieHeader->at + 20, 0x7FFFFFFFu); }, false},
        {"a movie header time scale of 0", [&](QByteArray& f) { mp4::put32(f, movieHeader->at + 20, 0); },
         false},
        {"the pictures' track header and edits claiming 1000 times their length",
         [](QByteArray& f) {
             const auto track = mp4::find(f, "moov/trak/tkhd", 0);
             const auto edits = mp4::find(f, "moov/trak/edts/elst", 0);
             mp4::put32(f, track->at + 28, mp4::get32(f, track->at + 28) * 1000);
             mp4::put32(f, edits->at + 16, mp4::get32(f, edits->at + 16) * 1000);
         },
         false},
        {"the pictures' track header, their edits and the movie header claiming 1000 times their length",
         [&](QByteArray& f) { scalePictureLengths(f, 1000, 1); }, false},
        {"a copy of the movie box named hoov before it, whose lengths of the pictures are a tenth of its own",
         [&](QByteArray& f) {
             // FFmpeg takes the first box that is a movie box or one named hoov opening with a movie header.
             const auto movie = mp4::find(f, "moov");
             QByteArray copy = f.mid(movie->at, movie->size);
             copy.replace(4, 4, "hoov");
             scalePictureLengths(f, 10, 1);
             f.insert(movie->at, copy);
         },
         false},
        {"media data inside the pictures' track, then edits giving 10 times their length",
         [&](QByteArray& f) {
             // FFmpeg stops reading a track at a media data or track box inside it.
             const auto media = mp4::find(f, "moov/trak/mdia", 0);
             const QByteArray edits = box32("edts", mp4::editList({{20 * movieScale, 0}}));
             ASSERT_TRUE(
                 mp4::replace(f, "moov/trak/mdia", f.mid(media->at, media->size) + box32("mdat", {}) + edits));
         },
         false},
        {"a box named hoov in the movie box before its tracks, holding a movie header and a track",
         [&](QByteArray& f) {
             // FFmpeg reads such a box as a movie box of its own and makes the first stream of its track:
             // the pictures' stream is then the second, and the movie box's second track is the sound's.
             const auto header = mp4::find(f, "moov/trak/tkhd", 0);
             QByteArray track = f.mid(header->at, header->size);
             mp4::put32(track, 20, 7);
             track = box32("trak", track);
             ASSERT_TRUE(mp4::replace(f, "moov/mvhd",
                                      f.mid(movieHeader->at, movieHeader->size) +
                                          box32("hoov", f.mid(movieHeader->at, movieHeader->size) + track)));
         },
         false},
        {"a movie box of size 8, its header and tracks then at the top of the file, no sound track, the movie "
         "header's length 10 times the pictures'",
         [&](QByteArray& f) {
             // FFmpeg reads a movie header and a track at the top of the file as it does in the movie box.
             mp4::put32(f, movieHeader->at + 24, mp4::get32(f, movieHeader->at + 24) * 10);
             f.replace(mp4::find(f, "moov/trak", 1)->at + 4, 4, "free");
             mp4::put32(f, mp4::find(f, "moov")->at, 8);
         },
         false, false},
        {"a last track box that ends inside its track header, whose size runs past it and the file",
         [&](QByteArray& f) {
             const auto movie = mp4::find(f, "moov");
             ASSERT_EQ(movie->at + movie->size, f.size());
             // The first 4 of the 84 bytes of contents a track header of version 0 claims.
             QByteArray header(12, '\0');
             mp4::put32(header, 0, 92);
             header.replace(4, 4, "tkhd");
             mp4::put32(header, 8, 3);
             const QByteArray track = box32("trak", header);
             mp4::put32(f, movie->at, quint32(movie->size + track.size()));
             f += track;
         },
         false},
        // The pictures' size table listing 6 of them, every length given in the file scaled, no other track.
        // Timed by those lengths, the pictures would show at a rate no movie has: 1800 a second by the
        // track's frame rate (from its time-to-sample table), or a third of one by the pictures indexed.
        {"the pictures' size table listing 6 of them, every length a 60th of theirs, no other track",
         [&](QByteArray& f) { sixPicturesAlone(f, 1, 60); }, true},
        {"the pictures' size table listing 6 of them, every length 10 times theirs, no other track",
         [&](QByteArray& f) { sixPicturesAlone(f, 10, 1); }, true},
        {"no movie header and no other track to go by",
         [&](QByteArray& f) {
             f.replace(movieHeader->at + 4, 4, "free");
             f.replace(mp4::find(f, "moov/trak", 1)->at + 4, 4, "free");
         },
         true},
        {"the file cut short inside the movie box",
         [](QByteArray& f) {
             const auto movie = mp4::find(f, "moov");
             f.truncate(movie->at + movie->size / 2);
         },
         true},
        {"media data of 64-bit size 2^63 - 1 before the movie box",
         [&](QByteArray& f) {
             // The 8-byte box before the media data and its header become one header of 16 bytes.
             const auto spare = mp4::find(f, "free");
             ASSERT_EQ(spare->at + 8, mp4::find(f, "mdat")->at);
             f.replace(spare->at, 16, box64("mdat", (quint64(1) << 63) - 1));
         },
         true},
    };
    // The video's bit rate as the undamaged movie gives it.
    const double dataRate = Asset::load(fixture("clip_av.mp4"))
                                ->tracksWithMediaType(MediaType::Video)
                                .value(0)
                                .estimatedDataRate();
    ASSERT_GT(dataRate, 100e3);
    QTemporaryDir dir;
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray file = made;
        c.craft(file);
        const auto asset = Asset::load(writeFile(dir, QStringLiteral("crafted_%1.mp4").arg(n++), file));
        if (c.refused) {
            EXPECT_FALSE(asset->isReadable());
            EXPECT_EQ(asset->error().code, int(AssetError::Damaged))
                << asset->error().toString().toStdString();
            continue;
        }
        ASSERT_TRUE(asset->isReadable()) << asset->error().toString().toStdString();
        const AssetTrack video = asset->tracksWithMediaType(MediaType::Video).value(0);
        EXPECT_NEAR(video.timeRange().end().seconds(), 2.0, 0.05);
        EXPECT_NEAR(video.nominalFrameRate(), 30, 1);
        EXPECT_NEAR(video.estimatedDataRate(), dataRate, dataRate * 0.05);
        const QList<VideoFrame> frames = allFrames(asset);
        ASSERT_NEAR(frames.size(), 60, 1);
        for (int i = 0; i < frames.size(); ++i) {
            EXPECT_NEAR(frames[i].time.seconds(), i / 30.0, 0.05) << i;
            EXPECT_EQ(mediatest::frameNumber(frames[i].image), i) << i;
        }
        if (!c.keepsSound) {
            EXPECT_TRUE(asset->tracksWithMediaType(MediaType::Audio).isEmpty());
            continue;
        }
        // All the sound the file holds, at its speed.
        const AssetTrack sound = asset->tracksWithMediaType(MediaType::Audio).value(0);
        EXPECT_NEAR(sound.timeRange().end().seconds(), 2.0, 0.05);
        EXPECT_NEAR(risesInHalfASecond(sound, 0.3), 220, 3);
    }
}

TEST(AssetDuration, AMovieHeaderAfterTheMovieBoxTimesNoTrack) {
    namespace mp4 = testsupport::mp4;
    // The movie of 2 s (30 numbered pictures a second, a 440 Hz tone) whose pictures' media header gives
    // no time scale, with or without its sound track; then a movie header, whole or not, somewhere FFmpeg
    // reads it after the movie box's own (it changes FFmpeg's length of the file, not its tracks' timing),
    // or somewhere it does not read it at all. The pictures keep the timing of the movie box's own header,
    // exactly, and not that of the sound or of the header read last.
    QByteArray withSound = fileBytes(fixture("clip_av.mp4"));
    const auto pictureHeader = mp4::find(withSound, "moov/trak/mdia/mdhd", 0);
    const auto movieHeader = mp4::find(withSound, "moov/mvhd");
    ASSERT_TRUE(pictureHeader && movieHeader);
    mp4::put32(withSound, pictureHeader->at + 20, 0);
    QByteArray withoutSound = withSound;
    withoutSound.replace(mp4::find(withoutSound, "moov/trak", 1)->at + 4, 4, "free");
    const QByteArray ownHeader = withSound.mid(movieHeader->at, movieHeader->size);
    ASSERT_EQ(ownHeader[8], 0);  // version 0: the time scale at 20
    // The movie box's own header with another time scale.
    const auto headerOfScale = [&](quint32 scale) {
        QByteArray header = ownHeader;
        mp4::put32(header, 20, scale);
        return header;
    };
    const auto box32 = [](const char* type, const QByteArray& contents) {
        QByteArray box(8, '\0');
        mp4::put32(box, 0, quint32(8 + contents.size()));
        box.replace(4, 4, type);
        return box + contents;
    };
    using Craft = std::function<void(QByteArray&)>;
    const auto appended = [](const QByteArray& box) { return Craft([box](QByteArray& f) { f += box; }); };
    const struct {
        const char* name;
        const QByteArray* file;
        Craft craft;
    } cases[] = {
        {"a header of time scale 100 after the movie box", &withSound, appended(headerOfScale(100))},
        {"a header of time scale 10000 after the movie box", &withSound, appended(headerOfScale(10000))},
        {"a header of time scale 0 after the movie box", &withSound, appended(headerOfScale(0))},
        {"a header of time scale 2^32 - 1 after the movie box", &withSound,
         appended(headerOfScale(0xFFFFFFFFu))},
        {"an empty header after the movie box", &withSound, appended(box32("mvhd", {}))},
        {"no sound, a header of time scale 100 after the movie box", &withoutSound,
         appended(headerOfScale(100))},
        {"no sound, a header of time scale 10000 after the movie box", &withoutSound,
         appended(headerOfScale(10000))},
        {"no sound, a header of time scale 0 after the movie box", &withoutSound, appended(headerOfScale(0))},
        // The media data comes before the movie box: inserting there moves no sample.
        {"a header of time scale 100 before the movie box", &withSound,
         [&](QByteArray& f) { f.insert(mp4::find(f, "moov")->at, headerOfScale(100)); }},
        {"a second movie box after the first, its header's time scale 100", &withSound,
         [&](QByteArray& f) {
             const auto movie = mp4::find(f, "moov");
             QByteArray second = f.mid(movie->at, movie->size);
             mp4::put32(second, movieHeader->at - movie->at + 20, 100);
             f += second;
         }},
        {"a free box after the movie box holding a header of time scale 100", &withSound,
         appended(box32("free", headerOfScale(100)))},
    };
    QTemporaryDir dir;
    int n = 0;
    // Each case to its end, whatever the others do.
    const auto check = [&](const auto& c) {
        SCOPED_TRACE(c.name);
        QByteArray file = *c.file;
        c.craft(file);
        const auto asset = Asset::load(writeFile(dir, QStringLiteral("header_%1.mp4").arg(n++), file));
        ASSERT_TRUE(asset->isReadable()) << asset->error().toString().toStdString();
        const AssetTrack video = asset->tracksWithMediaType(MediaType::Video).value(0);
        EXPECT_NEAR(video.timeRange().end().seconds(), 2.0, 1e-3);
        EXPECT_NEAR(video.nominalFrameRate(), 30, 0.01);
        const QList<VideoFrame> frames = allFrames(asset);
        ASSERT_EQ(frames.size(), 60);
        for (int i = 0; i < frames.size(); ++i) {
            EXPECT_NEAR(frames[i].time.seconds(), i / 30.0, 1e-3) << i;
            EXPECT_EQ(mediatest::frameNumber(frames[i].image), i) << i;
        }
        const auto sound = asset->tracksWithMediaType(MediaType::Audio);
        ASSERT_EQ(sound.size(), c.file == &withSound ? 1 : 0);
        if (!sound.isEmpty()) {
            EXPECT_NEAR(risesInHalfASecond(sound.first(), 1.3), 220, 3);
        }
    };
    for (const auto& c : cases) check(c);
}

TEST(VideoDecoder, FramesOnlyMoveForwardWhenAnEditListJumpsBack) {
    namespace mp4 = testsupport::mp4;
    // Each file plays a stretch of its media, then jumps back to an earlier one (seconds).
    const struct {
        const char* fixture;
        double firstFrom, firstFor, thenFrom, thenFor;
    } cases[] = {
        {"clip_bframes_vfr.mp4", 1.0, 1.0, 0.0, 1.0},  // B-frames, irregular intervals
        {"clip_bframes.mp4", 1.2, 0.5, 0.1, 1.0},
        {"clip_noaudio.mp4", 1.2, 0.5, 0.1, 1.0},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        QByteArray file = fileBytes(fixture(c.fixture));
        const auto movieHeader = mp4::find(file, "moov/mvhd");
        const auto mediaHeader = mp4::find(file, "moov/trak/mdia/mdhd");
        ASSERT_TRUE(movieHeader && mediaHeader);
        const quint32 movieScale = mp4::get32(file, movieHeader->at + 20);
        const quint32 mediaScale = mp4::get32(file, mediaHeader->at + 20);
        ASSERT_TRUE(mp4::replace(
            file, "moov/trak/edts/elst",
            mp4::editList({{quint32(c.firstFor * movieScale), qint32(c.firstFrom * mediaScale)},
                           {quint32(c.thenFor * movieScale), qint32(c.thenFrom * mediaScale)}})));
        const auto asset = Asset::load(writeFile(dir, QStringLiteral("jump_%1").arg(c.fixture), file));
        ASSERT_TRUE(asset->isReadable()) << asset->error().toString().toStdString();

        const QList<VideoFrame> frames = allFrames(asset);
        ASSERT_GE(frames.size(), 30);
        for (int i = 1; i < frames.size(); ++i) {
            EXPECT_GT(frames[i].time, frames[i - 1].time) << i;
            EXPECT_GT(frames[i - 1].duration, Time::zero()) << i;
        }
        // Asked in order, the frames shown never go back either.
        auto checkout =
            DecoderPool::shared().checkOutVideo(asset->tracksWithMediaType(MediaType::Video).value(0));
        ASSERT_TRUE(checkout.decoder);
        Time last = Time::invalid();
        for (int step = 0; step < 60; ++step) {
            const Time at = Time::make(step, 30);
            const VideoDecoder::Result r = checkout.decoder->frameAt(at);
            if (!r.error.isNull()) break;
            EXPECT_LE(r.frame.time, at) << step;
            if (last.isValid()) {
                EXPECT_GE(r.frame.time, last) << step;
            }
            last = r.frame.time;
        }
    }
}

TEST(VideoDecoder, AnimatedPngReadsAsMediaFromItsStartAndBackAgain) {
    const auto asset = Asset::load(fixture("animated.apng"));
    ASSERT_TRUE(asset->isReadable()) << asset->error().toString().toStdString();
    const QList<VideoFrame> frames = allFrames(asset);
    ASSERT_EQ(frames.size(), 10);
    for (int i = 0; i < frames.size(); ++i) {
        EXPECT_NEAR(frames[i].time.seconds(), 0.1 * i, 1e-6) << i;
        EXPECT_EQ(mediatest::frameNumber(frames[i].image), i) << i;
    }
    // Exact frames in any order, also going back in a format that seeks only by reading.
    auto checkout = DecoderPool::shared().checkOutVideo(asset->tracks().value(0));
    ASSERT_TRUE(checkout.decoder);
    for (const auto& [seconds, frame] : {std::pair{0.55, 5}, {0.15, 1}, {0.95, 9}, {0.0, 0}, {0.7, 7}}) {
        const VideoDecoder::Result r = checkout.decoder->frameAt(Time::makeWithSeconds(seconds, 600));
        ASSERT_TRUE(r.error.isNull()) << seconds;
        EXPECT_EQ(mediatest::frameNumber(r.frame.image), frame) << seconds;
    }
    EXPECT_FALSE(checkout.decoder->frameAt(Time::makeWithSeconds(1.2, 600)).error.isNull());
}

TEST(AnimatedPictureAsMedia, FramesLastAsLongAsThePictureDecodersShowThem) {
    QTemporaryDir dir;
    const QString gif = writeFile(dir, "delays.gif", testsupport::gifWithDelays({0, 1, 2, 5, 30, 0, 20, 21}));
    const QString apng =
        writeFile(dir, "delays.apng",
                  testsupport::apngWithDelays(fileBytes(fixture("animated.apng")), {{0, 100},
                                                                                    {1, 100},
                                                                                    {1, 1000},
                                                                                    {3, 0},
                                                                                    {11, 1000},
                                                                                    {1, 20},
                                                                                    {0, 0},
                                                                                    {3, 10},
                                                                                    {1, 5},
                                                                                    {21, 100}}));
    for (const QString& path : {gif, apng}) {
        SCOPED_TRACE(path.toStdString());
        const graphics::AnimatedImage picture = graphics::AnimatedImageDecode::readFile(path);
        ASSERT_TRUE(picture.error.isNull());
        const auto asset = Asset::load(path);
        ASSERT_TRUE(asset->isReadable()) << asset->error().toString().toStdString();
        const QList<VideoFrame> frames = allFrames(asset);
        ASSERT_EQ(frames.size(), picture.frames.size());
        double start = 0;
        for (int i = 0; i < frames.size(); ++i) {
            EXPECT_NEAR(frames[i].time.seconds(), start, 1e-6) << i;
            const double shown = graphics::FrameDelays::shownDelay(picture.frames[i].delay.value_or(0.0));
            EXPECT_NEAR(frames[i].duration.seconds(), shown, 1e-6) << i;
            start += shown;
        }
        EXPECT_NEAR(asset->duration().seconds(), start, 1e-6);
    }
}

// Long frames last as written, however long; a hundredth or less lasts a tenth. Frame starts worked out by
// hand; a frame asked by a time inside a long frame is that frame.
TEST(AnimatedPictureAsMedia, LongFramesLastAsWrittenAndShortOnesATenth) {
    QTemporaryDir dir;
    const QByteArray apng = fileBytes(fixture("animated.apng"));
    const struct {
        const char* name;
        QByteArray data;
        QList<double> starts;
        double duration;
    } cases[] = {
        {"long.gif",
         testsupport::gifWithDelays({50, 0, 20, 1, 100, 7, 53}),
         {0, 0.5, 0.6, 0.8, 0.9, 1.9, 1.97},
         2.5},
        {"long.apng",
         testsupport::apngOfFrames(apng, {{52, 100}, {1, 5}, {1, 1}, {4, 100}, {56, 100}, {14, 25}}),
         {0, 0.52, 0.72, 1.72, 1.76, 2.32},
         2.88},
        {"short.apng",
         testsupport::apngOfFrames(apng, {{1, 100}, {2, 200}, {2, 199}, {0, 7}, {3, 0}}),
         {0, 0.1, 0.2, 0.2 + 2.0 / 199, 0.3 + 2.0 / 199},
         0.33 + 2.0 / 199},
        {"slideshow.gif", testsupport::gifWithDelays({100, 100, 100}), {0, 1, 2}, 3},
        {"held.gif", testsupport::gifWithDelays({10, 10, 200}), {0, 0.1, 0.2}, 2.2},
        {"longest.gif", testsupport::gifWithDelays({2, 65535}), {0, 0.02}, 655.37},
        {"longest.apng", testsupport::apngOfFrames(apng, {{1, 1}, {65535, 1}}), {0, 1}, 65536},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto asset = Asset::load(writeFile(dir, c.name, c.data));
        ASSERT_TRUE(asset->isReadable()) << asset->error().toString().toStdString();
        EXPECT_NEAR(asset->duration().seconds(), c.duration, 1e-5);
        const QList<VideoFrame> frames = allFrames(asset);
        ASSERT_EQ(frames.size(), c.starts.size());
        for (int i = 0; i < frames.size(); ++i) {
            EXPECT_NEAR(frames[i].time.seconds(), c.starts[i], 1e-5) << i;
            const double end = i + 1 < c.starts.size() ? c.starts[i + 1] : c.duration;
            EXPECT_NEAR(frames[i].duration.seconds(), end - c.starts[i], 1e-5) << i;
        }
        auto checkout = DecoderPool::shared().checkOutVideo(asset->tracks().value(0));
        ASSERT_TRUE(checkout.decoder);
        for (int i = int(c.starts.size()) - 1; i >= 0; --i) {
            const double end = i + 1 < c.starts.size() ? c.starts[i + 1] : c.duration;
            const VideoDecoder::Result r =
                checkout.decoder->frameAt(Time::makeWithSeconds((c.starts[i] + end) / 2, 100000));
            ASSERT_TRUE(r.error.isNull()) << i;
            EXPECT_NEAR(r.frame.time.seconds(), c.starts[i], 1e-5) << i;
        }
    }
}

TEST(Asset, MirroredDisplayMatrixTurnsAndMirrorsThePicture) {
    const auto asset = Asset::load(fixture("clip_mirrored.mp4"));
    ASSERT_TRUE(asset->isReadable());
    const AssetTrack track = asset->tracksWithMediaType(MediaType::Video).value(0);
    EXPECT_EQ(track.naturalSize(), QSize(320, 180));
    // (0 1 / 1 0): the stored picture flipped left to right, then turned 270 degrees clockwise.
    EXPECT_TRUE(track.isMirrored());
    EXPECT_EQ(track.rotationDegrees(), 270);
    EXPECT_EQ(track.preferredTransform(), QTransform(0, 1, 1, 0, 0, 0));
    EXPECT_EQ(track.preferredTransform().mapRect(QRectF(0, 0, 320, 180)), QRectF(0, 0, 180, 320));
    EXPECT_FALSE(Asset::load(fixture("clip_rotated90.mp4"))->tracks().value(0).isMirrored());
    EXPECT_FALSE(Asset::load(fixture("clip_av.mp4"))->tracks().value(0).isMirrored());

    // The still comes out as shown: a portrait whose frame-number block stays in the top-left corner.
    ImageGenerator generator(asset);
    const auto still = generator.imageAtTime(Time::make(20, 30));
    ASSERT_TRUE(still.error.isNull());
    EXPECT_EQ(still.image.size(), QSize(180, 320));
    EXPECT_EQ(mediatest::frameNumber(still.image), 20);
    // The stored picture transposed (smoothing aside).
    auto checkout = DecoderPool::shared().checkOutVideo(track);
    const QImage source = checkout.decoder->frameAt(Time::make(20, 30)).frame.image;
    ASSERT_EQ(source.size(), QSize(320, 180));
    const QImage stored = source.convertToFormat(QImage::Format_ARGB32);
    const QImage shown = still.image.convertToFormat(QImage::Format_ARGB32);
    for (const QPoint p : {QPoint(0, 0), QPoint(300, 10), QPoint(17, 170), QPoint(250, 120)}) {
        const QRgb a = shown.pixel(p.y(), p.x()), b = stored.pixel(p);
        EXPECT_LE(std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)), 6)
            << p.x() << "," << p.y();
    }
}

// An animated picture cut short anywhere, its frame control chunks among them, opens with the frames it
// holds, each later than the one before and lasting a while, or is refused.
TEST(AnimatedPictureAsMedia, APictureCutShortKeepsItsFramesInOrderOrIsRefused) {
    QTemporaryDir dir;
    const QByteArray apng = testsupport::apngOfFrames(fileBytes(fixture("animated.apng")),
                                                      {{52, 100}, {1, 5}, {65535, 1}, {0, 7}, {3, 0}});
    const QByteArray gif = testsupport::gifWithDelays({50, 0, 65535, 1});
    for (const QByteArray& whole : {apng, gif}) {
        for (qsizetype length = 0; length < whole.size(); length += length < 300 ? 1 : 7) {
            SCOPED_TRACE("cut at " + std::to_string(length) + " of " + std::to_string(whole.size()));
            const auto asset = Asset::load(writeFile(dir, "cut.apng", whole.left(length)));
            if (!asset->isReadable()) continue;
            const QList<VideoFrame> frames = allFrames(asset);
            for (int i = 0; i < frames.size(); ++i) {
                EXPECT_GT(frames[i].duration.seconds(), 0) << i;
                if (i > 0) {
                    EXPECT_GT(frames[i].time.seconds(), frames[i - 1].time.seconds()) << i;
                }
            }
        }
    }
}
