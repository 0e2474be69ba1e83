// The media information dialog: what it shows for each kind of record (the widget-free field mapping), its
// two heights, and the dialog filled from a record.
#include "app/library/media/MediaInfoFields.h"
#include "app/library/media/ZQMediaInfoWindow.h"
#include "tests/app_library_media/MediaTestSupport.h"

#include "frameworks/ZQCustomUI/ZQHoverButton.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace {

using Fields = QMap<QString, QString>;

// The video values that the expectations below name but that are not set here (h264, 320 x 240, 30
// fps, 100 kbps) come with the record from librarytest::videoRecord. With `withAudio` false the
// four audio properties stay as that maker leaves them, which the tests expect to show as empty
// texts.
std::shared_ptr<ZQReVideoEntity> video(bool withAudio) {
    auto record = librarytest::videoRecord("/media/clip.mp4", "1", "00:00:05");
    if (withAudio) {
        record->setAudioFormat("aac");
        record->setAudioChannel("2");
        record->setAudioHz("44100 Hz");
        record->setAudioBitRate("128 kbps");
    }
    return record;
}

class MediaInfoTest : public mediatest::MediaFixture {};

TEST_F(MediaInfoTest, FieldsFollowTheKindOfTheRecord) {
    auto song = librarytest::audioRecord("/media/song.mp3", "2", "00:03:00");
    song->setAudioFormat("mp3");
    song->setAudioChannel("1");
    song->setAudioHz("48000 Hz");
    song->setAudioBitRate("192 kbps");
    const auto picture = librarytest::imageRecord("/media/photo.png", "3");

    // The sizes belong to the record makers and go by kind (1, 2 and 3 KB for video, audio and
    // picture). The second argument has no part in them: an audio record made with "51" shows 2.0
    // KB as well.
    const Fields common = {{"positionTextField", "/media/clip.mp4"}, {"sizeTextField", "1.0 KB"}};
    Fields videoWithAudio = common;
    videoWithAudio.insert({{"timeTextField", "00:00:05"},
                           {"firstFormatTitle", "Video format:"},
                           {"firstFormatOne", "h264"},
                           {"firstFormatTwo", "320 x 240"},
                           {"firstFormatThree", "30 fps"},
                           {"firstFromatFour", "100 kbps"},
                           {"secondFormatTitle", "Audio format:"},
                           {"secondFormatOne", "aac"},
                           {"secondFormatTwo", "2"},
                           {"secondFormatThree", "44100 Hz"},
                           {"secondFormatFour", "128 kbps"}});
    // Without audio the four values turn empty but their keys stay, and so does the title "Audio
    // format:". The maps are compared whole, so a mapping that left these keys out would fail
    // here.
    Fields videoWithoutAudio = videoWithAudio;
    for (const char* key : {"secondFormatOne", "secondFormatTwo", "secondFormatThree", "secondFormatFour"})
        videoWithoutAudio[key] = QString();
    const Fields audio = {{"positionTextField", "/media/song.mp3"}, {"sizeTextField", "2.0 KB"},
                          {"timeTextField", "00:03:00"},           {"firstFormatTitle", "Audio format:"},
                          {"firstFormatOne", "mp3"},               {"firstFormatTwo", "1"},
                          {"firstFormatThree", "48000 Hz"},        {"firstFromatFour", "192 kbps"}};
    // A picture has no duration, so its format takes the place of the time, under timeTitleField.
    // Its dimensions are written without spaces, "320x240", unlike a video's "320 x 240".
    const Fields image = {{"positionTextField", "/media/photo.png"},
                          {"sizeTextField", "3.0 KB"},
                          {"timeTitleField", "Image format:"},
                          {"timeTextField", "png"},
                          {"firstFormatOne", "320x240"}};

    const QList<QPair<std::shared_ptr<ZQResourceEntity>, Fields>> cases = {
        {video(true), videoWithAudio}, {video(false), videoWithoutAudio}, {song, audio}, {picture, image}};
    // Whole maps are compared, so a field that should not be there for a kind, such as
    // secondFormatTitle for a song, fails the case just as a wrong text does.
    for (const auto& [record, expected] : cases) {
        SCOPED_TRACE(record->filePath().toStdString());
        EXPECT_EQ(MediaInfoFields::fieldsFor(*record), expected);
    }
}

TEST_F(MediaInfoTest, AVideoTakesTheTallDialogEveryOtherRecordTheShortOne) {
    // The height follows the kind of the record and not what it holds: 580 for a video, 410 for
    // sound and pictures, at the same width of 420.
    EXPECT_EQ(ZQMediaInfoWindow::frameFor(*video(true)), QRectF(0, 0, 420, 580));
    EXPECT_EQ(ZQMediaInfoWindow::frameFor(*librarytest::audioRecord("/a.mp3", "1")), QRectF(0, 0, 420, 410));
    EXPECT_EQ(ZQMediaInfoWindow::frameFor(*librarytest::imageRecord("/a.png", "1")), QRectF(0, 0, 420, 410));
}

TEST_F(MediaInfoTest, TheDialogShowsTheRecordAndClosesWithOk) {
    host->show();
    // Held by a QPointer because closing may delete the window. The check after OK accepts both
    // outcomes, a window that is gone and one that is merely hidden.
    QPointer<ZQMediaInfoWindow> window = ZQMediaInfoWindow::present(host.get(), video(false));
    ASSERT_TRUE(window);
    EXPECT_EQ(window->size(), QSize(420, 580));
    EXPECT_EQ(window->title(), "Details");
    EXPECT_EQ(window->field("positionTitle")->text(), "Path:");
    EXPECT_EQ(window->field("positionTextField")->text(), "/media/clip.mp4");
    EXPECT_EQ(window->field("secondFormatTitle")->text(), "Audio format:");
    EXPECT_TRUE(window->field("secondFormatOne")->isVisible());
    // The audio rows of a silent video stay in the dialog with empty texts; they are not hidden as
    // they are for a picture below.
    EXPECT_TRUE(window->field("secondFormatOne")->text().isEmpty());
    EXPECT_FALSE(window->minButton() && window->minButton()->isVisible());
    window->onSureAction();
    // Lets the steps posted by the close run before the window is looked at.
    drain();
    EXPECT_TRUE(window.isNull() || !window->isVisible());

    QPointer<ZQMediaInfoWindow> photo = ZQMediaInfoWindow::present(host.get(), librarytest::imageRecord("/p.png", "2"));
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->size(), QSize(420, 410));
    // For a picture timeTitleField stands in for timeTitle, so exactly one of the two may be
    // visible.
    EXPECT_TRUE(photo->field("timeTitleField")->isVisible());
    EXPECT_FALSE(photo->field("timeTitle")->isVisible());
    EXPECT_FALSE(photo->field("secondFormatTitle")->isVisible());
    photo->close();
}

}  // namespace
