// The writer hands its x264 settings to the encoder: the encoder records the options it ran with in the
// stream (x264's own options message), so the file itself shows them.
#include "platform/media/MediaWriter.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

using namespace media;

TEST(MediaWriter, EncodesWithTheHighestQualitySettingsItStates) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    MediaWriter::Settings settings;
    settings.path = dir.filePath("settings.mp4");
    settings.fileType = "mp4";
    settings.video.emplace();
    // Tall enough for x264 to share its lookahead out (it keeps one thread below 128 lines).
    settings.video->size = QSize(320, 192);
    auto opened = MediaWriter::create(settings);
    ASSERT_TRUE(opened.writer) << opened.error.message.toStdString();
    QImage frame(320, 192, QImage::Format_ARGB32_Premultiplied);
    for (int i = 0; i < 5; ++i) {
        frame.fill(QColor(40 * i, 100, 200));
        ASSERT_TRUE(opened.writer->appendVideoFrame(frame, Time::make(i, 30)).isNull());
    }
    ASSERT_TRUE(opened.writer->finish(Time::make(5, 30)).isNull());
    opened.writer.reset();

    QFile file(settings.path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const X264Settings expected = X264Settings::highestQuality();
    ASSERT_GT(expected.lookahead, 0);
    ASSERT_GT(expected.threads, 0);
    ASSERT_GT(expected.lookaheadThreads, 0);
    for (const QByteArray& option : {QByteArray("rc_lookahead=") + QByteArray::number(expected.lookahead),
                                     QByteArray(" threads=") + QByteArray::number(expected.threads),
                                     QByteArray("lookahead_threads=") + QByteArray::number(expected.lookaheadThreads),
                                     QByteArray("crf=") + QByteArray::number(expected.crf) + ".0"})
        EXPECT_TRUE(bytes.contains(option)) << option.toStdString();
}
