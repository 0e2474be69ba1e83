// Opening files: what an asset tells about good files, and the error every bad one answers.
#include "MediaTestSupport.h"
#include "TestSupport.h"

#include "platform/media/Asset.h"
#include "platform/media/AssetError.h"
#include "platform/media/AssetPool.h"
#include "platform/media/DecoderPool.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace media;
using testsupport::fixture;

namespace {

// The ASSERT returns from this helper only, so after a failed open the calling test still runs on.
// The bytes reach the disk when `f` closes at the end of the scope, so the file is complete once
// the call returns.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace

// A table of files and expected codes runs through one set of checks: loading still answers an
// asset object, and that object carries the error and otherwise looks empty.
TEST(Asset, EveryBadFileAnswersAnError) {
    QTemporaryDir dir;
    const QString clip = fixture("clip_av.mp4");
    // Containers that name other files: refused before they open anything.
    writeFile(dir.filePath("list.m3u8"), "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2.0,\n" + clip.toUtf8() +
                                              "\n#EXT-X-ENDLIST\n");
    // Like the playlist above, this list names a clip that exists, so the refusal cannot come from
    // a missing target.
    writeFile(dir.filePath("list.ffconcat"), "ffconcat version 1.0\nfile '" + clip.toUtf8() + "'\n");
    // Filled rather than empty, so the expected answer is NotMedia and not EmptyFile.
    writeFile(dir.filePath("noise.mov"), QByteArray(4096, '\x5a'));

    struct Case {
        QString path;
        AssetError code;
    } cases[] = {
        {dir.filePath("missing.mp4"), AssetError::FileNotFound},
        {dir.path(), AssetError::FileNotFound},
        {fixture("empty.mp4"), AssetError::EmptyFile},
        {fixture("text.mp4"), AssetError::NotMedia},
        {fixture("truncated.mp4"), AssetError::Damaged},
        {dir.filePath("noise.mov"), AssetError::NotMedia},
        {dir.filePath("list.m3u8"), AssetError::Refused},
        {dir.filePath("list.ffconcat"), AssetError::Refused},
    };
    for (const Case& c : cases) {
        // The checks below are shared by all cases; the trace puts the path into a failure
        // message.
        SCOPED_TRACE(c.path.toStdString());
        auto asset = Asset::load(c.path);
        // A failed load must still give an object, since the next lines read the error from it.
        ASSERT_TRUE(asset);
        EXPECT_FALSE(asset->isReadable());
        EXPECT_EQ(asset->error().domain, QString(assetErrorDomain()));
        EXPECT_EQ(asset->error().code, int(c.code)) << asset->error().message.toStdString();
        EXPECT_FALSE(asset->error().message.isEmpty());
        EXPECT_TRUE(asset->tracks().isEmpty());
        EXPECT_EQ(asset->duration(), Time::zero());
        // Decoders opened straight on the file fail the same way rather than crash.
        EXPECT_FALSE(VideoDecoder::open(c.path, 0).error.isNull());
        EXPECT_FALSE(AudioDecoder::open(c.path, 1).error.isNull());
    }
}

TEST(Asset, ReadsTheTracksOfAMovie) {
    auto asset = Asset::load(fixture("clip_av.mp4"));
    ASSERT_TRUE(asset->isReadable()) << asset->error().message.toStdString();
    EXPECT_TRUE(asset->formatName().contains("mp4"));
    // The tolerance leaves room for audio that ends on a whole AAC frame: 1024 samples at 44100 Hz
    // last about 0.023 s.
    EXPECT_NEAR(asset->duration().seconds(), 2.0, 0.05);
    ASSERT_EQ(asset->tracks().size(), 2);

    const QList<AssetTrack> video = asset->tracksWithMediaType(MediaType::Video);
    // Fatal, because `video[0]` below would index an empty list.
    ASSERT_EQ(video.size(), 1);
    EXPECT_EQ(video[0].naturalSize(), QSize(320, 240));
    EXPECT_TRUE(video[0].preferredTransform().isIdentity());
    EXPECT_EQ(video[0].rotationDegrees(), 0);
    EXPECT_NEAR(video[0].nominalFrameRate(), 30.0, 0.01);
    // Compared exactly as a rational time, one thirtieth of a second, whereas the frame rate above
    // is floating point and needs a tolerance.
    EXPECT_EQ(video[0].minFrameDuration(), Time::make(1, 30));
    EXPECT_GT(video[0].estimatedDataRate(), 0);
    EXPECT_EQ(video[0].codecName(), "h264");
    EXPECT_TRUE(video[0].isPlayable());
    EXPECT_NEAR(video[0].timeRange().duration.seconds(), 2.0, 0.05);
    // Looks the track up by its ID and compares the stream index, to show that the lookup came
    // back to the same track.
    EXPECT_EQ(asset->trackWithTrackID(video[0].trackID())->streamIndex(), video[0].streamIndex());

    const QList<AssetTrack> audio = asset->tracksWithMediaType(MediaType::Audio);
    ASSERT_EQ(audio.size(), 1);
    EXPECT_EQ(audio[0].sampleRate(), 44100);
    EXPECT_EQ(audio[0].channelCount(), 2);
    EXPECT_EQ(audio[0].codecName(), "aac");
    EXPECT_GT(audio[0].estimatedDataRate(), 0);
    EXPECT_TRUE(audio[0].naturalSize().isEmpty());
    // An ID that no track has gives an empty optional.
    EXPECT_FALSE(asset->trackWithTrackID(99).has_value());
}

TEST(Asset, ReadsEveryAudioType) {
    const char* names[] = {"audio.mp3", "audio.wav", "audio.aiff", "audio.caf", "audio.flac", "audio.aac", "audio.m4a"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        auto asset = Asset::load(fixture(name));
        ASSERT_TRUE(asset->isReadable()) << asset->error().message.toStdString();
        EXPECT_TRUE(asset->tracksWithMediaType(MediaType::Video).isEmpty());
        const QList<AssetTrack> audio = asset->tracksWithMediaType(MediaType::Audio);
        ASSERT_EQ(audio.size(), 1);
        EXPECT_EQ(audio[0].sampleRate(), 44100);
        EXPECT_EQ(audio[0].channelCount(), 1);
        // Wider than for the movie: lossy formats pad to whole frames, and a raw AAC stream stores
        // no duration, so its length is an estimate.
        EXPECT_NEAR(asset->duration().seconds(), 1.0, 0.1);
    }
}

TEST(Asset, RotationTagGivesAnUprightPreferredTransform) {
    auto asset = Asset::load(fixture("clip_rotated90.mp4"));
    ASSERT_TRUE(asset->isReadable());
    // `value(0)` gives a default track when the list is empty, so a missing track shows up as a
    // failed size check, not an index out of range.
    const AssetTrack track = asset->tracksWithMediaType(MediaType::Video).value(0);
    // The size as stored, before the rotation is applied.
    EXPECT_EQ(track.naturalSize(), QSize(320, 180));
    // The fixture's display matrix (0, -1, 1, 0) turns the picture a quarter counter-clockwise, as
    // FFmpeg's own tools show it: 270 degrees clockwise, moved back to the origin, a portrait 180 x 320.
    EXPECT_EQ(track.rotationDegrees(), 270);
    const QTransform t = track.preferredTransform();
    // Maps (x, y) to (y, 320 - x). The corner (320, 180) goes to (180, 0); without the 320 the
    // picture would lie at negative y.
    EXPECT_EQ(t, QTransform(0, -1, 1, 0, 0, 320));
    EXPECT_EQ(t.mapRect(QRectF(0, 0, 320, 180)), QRectF(0, 0, 180, 320));
    EXPECT_EQ(t.map(QPointF(0, 0)), QPointF(0, 320));  // the top-left corner ends bottom-left

    // Stored upright already, so it has the same portrait shape with no transform at all.
    auto portrait = Asset::load(fixture("clip_portrait.mp4"));
    EXPECT_EQ(portrait->tracks().value(0).naturalSize(), QSize(180, 320));
    EXPECT_TRUE(portrait->tracks().value(0).preferredTransform().isIdentity());
}

TEST(Asset, ArtworkComesFromTheAttachedPicture) {
    QTemporaryDir dir;
    const QString out = dir.filePath("with_cover.m4a");
    // Both inputs are copied without re-encoding. FFmpeg holds a cover as a video stream, and only
    // the attached_pic disposition sets it apart from real video.
    ASSERT_TRUE(mediatest::runFfmpeg({"-i", fixture("audio.m4a"), "-i", fixture("picture.png"), "-map", "0", "-map",
                                      "1", "-c", "copy", "-disposition:v", "attached_pic", out}));
    auto asset = Asset::load(out);
    ASSERT_TRUE(asset->isReadable()) << asset->error().message.toStdString();
    EXPECT_EQ(asset->artwork().size(), QSize(320, 240));
    // The cover is not a video track.
    EXPECT_TRUE(asset->tracksWithMediaType(MediaType::Video).isEmpty());
    EXPECT_TRUE(Asset::load(fixture("audio.m4a"))->artwork().isNull());
}

TEST(AssetPool, SharesOneAssetPerFileAndRereadsAChangedOne) {
    QTemporaryDir dir;
    const QString path = dir.filePath("a.wav");
    ASSERT_TRUE(QFile::copy(fixture("audio.wav"), path));
    // `first` is held to the end of the test, so its address cannot be reused and the pointer
    // comparisons below stay meaningful.
    auto first = Asset::forUrl(path);
    // A plain path and a file URL must lead to the same shared asset, while `load` makes a
    // separate one.
    EXPECT_EQ(Asset::forUrl(QUrl::fromLocalFile(path)).get(), first.get());
    EXPECT_NE(Asset::load(path).get(), first.get());

    // Replaced by a file of another size: read again.
    QFile::remove(path);
    // QFile::copy does not overwrite, so the old file has to be removed first. The FLAC data keeps
    // the .wav name.
    ASSERT_TRUE(QFile::copy(fixture("audio.flac"), path));
    auto second = Asset::forUrl(path);
    EXPECT_NE(second.get(), first.get());
    EXPECT_TRUE(second->isReadable());
}

// A file whose index is intact but whose media data is cut off opens, and decoding stops cleanly where
// the data ends: errors for what is missing, never a hang.
TEST(Asset, MediaDataCutShortEndsDecodingCleanly) {
    QTemporaryDir dir;
    const QString whole = dir.filePath("whole.mp4");
    // faststart puts the index ahead of the media data; with the index at the end, halving the
    // file would cut it off.
    ASSERT_TRUE(mediatest::runFfmpeg({"-i", fixture("clip_av.mp4"), "-c", "copy", "-movflags", "+faststart", whole}));
    QFile in(whole);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    const QString cut = dir.filePath("cut.mp4");
    writeFile(cut, bytes.left(bytes.size() / 2));

    auto asset = Asset::load(cut);
    ASSERT_TRUE(asset->isReadable()) << asset->error().message.toStdString();
    auto video = DecoderPool::shared().checkOutVideo(asset->tracksWithMediaType(MediaType::Video).value(0));
    ASSERT_TRUE(video.decoder);
    int frames = 0;
    while (video.decoder->nextFrame().error.isNull()) ++frames;
    EXPECT_GT(frames, 0);
    // The whole clip has 60 frames, 2 s at 30 a second, so the cut must cost at least one.
    EXPECT_LT(frames, 60);
    // Frame 59, the last of the whole clip, lies in the half that was cut off.
    const auto missing = video.decoder->frameAt(Time::make(59, 30));
    EXPECT_FALSE(missing.error.isNull());
    EXPECT_TRUE(missing.frame.isNull());
    // Jumping back after the failure must still decode: the decoder stays usable for the data that
    // is there.
    EXPECT_EQ(mediatest::frameNumber(video.decoder->frameAt(Time::make(2, 30)).frame.image), 2);
    auto audio = DecoderPool::shared().checkOutAudio(asset->tracksWithMediaType(MediaType::Audio).value(0), AudioFormat{});
    ASSERT_TRUE(audio.decoder);
    // Two seconds of 44100 sample frames with two channels: 88200 x 2 = 176400 floats, the last at
    // index 176399.
    std::vector<float> samples(2 * 44100 * 2);
    audio.decoder->read(Time::zero(), 44100 * 2, samples.data());
    EXPECT_EQ(samples[2 * 44100 * 2 - 1], 0.0f);  // what is missing is silence
}
