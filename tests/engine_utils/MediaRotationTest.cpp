#include "TestSupport.h"
#include "Veltrane/Utils/Category/StringExtensionMedia.h"
#include "Veltrane/Utils/ZQAVCommonUtil.h"
#include "platform/media/Asset.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

constexpr double pi = std::numbers::pi;

TEST(ZQAVCommonUtil, RotationAngleByPreferredTransform) {
    const struct {
        QTransform transform;
        double angle;
        double code;
    } cases[] = {
        {QTransform(0, 1, -1, 0, 0, 0), -pi / 2, 2},   {QTransform(0, 1, -1, 0, 180, 0), -pi / 2, 2},
        {QTransform(0, 1, -1, 0, -5, 77), -pi / 2, 2}, {QTransform(0, -1, 1, 0, 0, 320), pi / 2, 1},
        {QTransform(1, 0, 0, 1, 0, 0), 0, 0},          {QTransform(-1, 0, 0, -1, 320, 180), pi, 3},
        {QTransform(2, 0, 0, 2, 0, 0), 0, 0},          {QTransform(0.7, 0.7, -0.7, 0.7, 0, 0), 0, 0},
        {QTransform(-1, 0, 0, 1, 0, 0), 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(ZQAVCommonUtil::fixVideoRotationFromTransform(c.transform), c.angle);
        EXPECT_EQ(StringExtension::degressFromTransform(c.transform), c.code);
    }
}

TEST(ZQAVCommonUtil, MirroredTransformsAreAFlipThenATurn) {
    const struct {
        QTransform transform;
        double angle;
    } cases[] = {
        {QTransform(-1, 0, 0, 1, 0, 0), 0},
        {QTransform(-1, 0, 0, 1, 320, 0), 0},
        {QTransform(1, 0, 0, -1, 0, 180), pi},
        {QTransform(0, 1, 1, 0, 0, 0), pi / 2},
        {QTransform(0, -1, -1, 0, 180, 320), -pi / 2},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(ZQAVCommonUtil::isVideoMirroredFromTransform(c.transform)) << c.angle;
        EXPECT_DOUBLE_EQ(ZQAVCommonUtil::fixVideoRotationFromTransform(c.transform), c.angle);
        // The flip then the turn, drawn as the compositor draws them, give the transform back.
        const QTransform turn = QTransform().rotateRadians(-c.angle);  // counter-clockwise as seen, y down
        const QTransform drawn = QTransform(-1, 0, 0, 1, 0, 0) * turn;
        EXPECT_NEAR(drawn.m11(), c.transform.m11(), 1e-12) << c.angle;
        EXPECT_NEAR(drawn.m12(), c.transform.m12(), 1e-12) << c.angle;
        EXPECT_NEAR(drawn.m21(), c.transform.m21(), 1e-12) << c.angle;
        EXPECT_NEAR(drawn.m22(), c.transform.m22(), 1e-12) << c.angle;
    }
    // Scaled, sheared or turned by other angles: neither a mirror nor a turn.
    for (const QTransform& t : {QTransform(-2, 0, 0, 2, 0, 0), QTransform(0, 1, 1, 1, 0, 0),
                                QTransform(-0.7, 0.7, 0.7, 0.7, 0, 0)}) {
        EXPECT_FALSE(ZQAVCommonUtil::isVideoMirroredFromTransform(t));
        EXPECT_EQ(ZQAVCommonUtil::fixVideoRotationFromTransform(t), 0);
    }
}

TEST(ZQAVCommonUtil, RotationOfFiles) {
    using testsupport::fixture;
    // The fixture is tagged with a quarter turn; which way round is the media layer's reading of its display
    // matrix, so the expected values follow the rotation it reports.
    const QString rotated = fixture("clip_rotated90.mp4");
    const auto rotatedTracks = media::Asset::forUrl(rotated)->tracksWithMediaType(media::MediaType::Video);
    ASSERT_EQ(rotatedTracks.size(), 1);
    const int degrees = rotatedTracks[0].rotationDegrees();
    ASSERT_TRUE(degrees == 90 || degrees == 270);
    // Transposed: a left-right flip, then a quarter turn the other way round from the plain one's.
    const QString mirrored = fixture("clip_mirrored.mp4");
    const struct {
        QString path;
        double angle;
        double code;
    } cases[] = {
        {rotated, degrees == 90 ? -pi / 2 : pi / 2, degrees == 90 ? 2.0 : 1.0},
        {mirrored, pi / 2, 0},
        {fixture("clip_av.mp4"), 0, 0},
        {fixture("clip_portrait.mp4"), 0, 0},
        {fixture("audio.wav"), 0, 0},
        {fixture("text.mp4"), 0, 0},
        {"/no/such/clip.mp4", 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(ZQAVCommonUtil::fixVideoRotationFromVideoAsset(media::Asset::forUrl(c.path)),
                         c.angle)
            << c.path.toStdString();
        EXPECT_EQ(StringExtension::degressFromVideoFile(c.path), c.code) << c.path.toStdString();
        EXPECT_EQ(ZQAVCommonUtil::isVideoMirroredFromVideoAsset(media::Asset::forUrl(c.path)),
                  c.path == mirrored)
            << c.path.toStdString();
    }
    EXPECT_EQ(ZQAVCommonUtil::fixVideoRotationFromVideoAsset(nullptr), 0);
    EXPECT_FALSE(ZQAVCommonUtil::isVideoMirroredFromVideoAsset(nullptr));
}

}  // namespace
