/*
 * Checks three small helpers: the frame-ratio setting with the render size it yields, the shared
 * open-work-type switch, and the sorting of paths into video, audio and image by extension. The
 * first two hold process-wide state, so their tests expect the starting value and put it back at
 * the end. The path checks depend on nothing but their argument.
 */
#include "Veltrane/Edit/Settings/ZQAVDefaultSettings.h"
#include "Veltrane/Edit/Settings/ZQAVEditTools.h"
#include "Veltrane/Utils/Category/StringExtension.h"

#include <gtest/gtest.h>

namespace {

TEST(ZQAVDefaultSettings, RatioCodesGiveTheirRenderSizes) {
    EXPECT_EQ(ZQAVDefaultSettings::GetEditFrameRatio(), 0);
    EXPECT_EQ(ZQAVDefaultSettings::playFrameSize(), QSizeF(640, 360));
    // Codes 7 and -1 have no size of their own and fall back to 640x360, yet the getter still
    // returns the raw code. Code 5 is the custom ratio, 0x0 until a size is given.
    const struct {
        int64_t code;
        QSizeF size;
    } cases[] = {{0, {640, 360}}, {1, {360, 640}}, {2, {640, 480}}, {3, {480, 640}},
                 {4, {480, 480}}, {5, {0, 0}},     {7, {640, 360}}, {-1, {640, 360}}};
    for (const auto& c : cases) {
        ZQAVDefaultSettings::SetEditFrameRatio(c.code);
        EXPECT_EQ(ZQAVDefaultSettings::GetEditFrameRatio(), c.code);
        EXPECT_EQ(ZQAVDefaultSettings::playFrameSize(), c.size) << c.code;
    }
    ZQAVDefaultSettings::SetEditFrameRatioWithSize(5, {1000, 500});
    EXPECT_EQ(ZQAVDefaultSettings::playFrameSize(), QSizeF(1000, 500));
    // Choosing 5 without a size must keep the 1000x500 stored before.
    ZQAVDefaultSettings::SetEditFrameRatio(5);
    EXPECT_EQ(ZQAVDefaultSettings::playFrameSize(), QSizeF(1000, 500));
    ZQAVDefaultSettings::SetEditFrameRatio(0);
}

TEST(ZQAVEditTools, OpenWorkTypeStartsOffAndIsShared) {
    EXPECT_FALSE(ZQAVEditTools::instance().openWorkType());
    ZQAVEditTools::instance().setOpenWorkType(true);
    EXPECT_TRUE(ZQAVEditTools::instance().openWorkType());
    ZQAVEditTools::instance().setOpenWorkType(false);
}

TEST(StringExtension, MediaKindsByExtension) {
    // Case is ignored, but a trailing space spoils the match. A dot in a folder name or at the
    // start of a file name gives no extension, while a trailing slash is ignored.
    const struct {
        const char* path;
        bool video, audio, image;
    } cases[] = {
        {"/a/clip.MOV", true, false, false},   {"/a/clip.mp4", true, false, false},
        {"/a/song.AIFF", false, true, false},  {"/a/song.m4a", false, true, false},
        {"/a/x.caf", false, true, false},      {"/a/p.HEIC", false, false, true},
        {"/a/p.apng", false, false, true},     {"/a/p.tiff", false, false, false},
        {"/a/p.bmp", false, false, false},     {"/a/noextension", false, false, false},
        {"/a/clip.mpeg4", false, false, false}, {"/a/clip.mp4 ", false, false, false},
        {"/a.dir/file", false, false, false},  {"/a/.mp4", false, false, false},
        {"/a/clip.mp4/", true, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StringExtension::isVideoType(c.path), c.video) << c.path;
        EXPECT_EQ(StringExtension::isAudioType(c.path), c.audio) << c.path;
        EXPECT_EQ(StringExtension::isImageType(c.path), c.image) << c.path;
    }
}

}  // namespace
