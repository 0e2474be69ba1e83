// The writer hands its x264 settings to the encoder: the encoder records the options it ran with in the
// stream (x264's own options message), so the file itself shows them, and so does the ffmpeg tool's file
// made with the same settings.
#include "platform/media/MediaWriter.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

using namespace media;

namespace {

// Tall enough for x264 to share its lookahead out (it keeps one thread below 128 lines).
const QSize kWrittenSize(320, 192);

// The bytes of five frames written by the writer at its highest-quality settings; empty on a failure.
QByteArray fiveFramesWritten(const QString& path) {
    MediaWriter::Settings settings;
    settings.path = path;
    settings.fileType = "mp4";
    settings.video.emplace();
    settings.video->size = kWrittenSize;
    auto opened = MediaWriter::create(settings);
    if (!opened.writer) return {};
    QImage frame(kWrittenSize, QImage::Format_ARGB32_Premultiplied);
    for (int i = 0; i < 5; ++i) {
        frame.fill(QColor(40 * i, 100, 200));
        if (!opened.writer->appendVideoFrame(frame, Time::make(i, 30)).isNull()) return {};
    }
    if (!opened.writer->finish(Time::make(5, 30)).isNull()) return {};
    opened.writer.reset();
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

TEST(MediaWriter, EncodesWithTheHighestQualitySettingsItStates) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray bytes = fiveFramesWritten(dir.filePath("settings.mp4"));
    ASSERT_FALSE(bytes.isEmpty());
    const X264Settings expected = X264Settings::highestQuality();
    ASSERT_GT(expected.lookahead, 0);
    ASSERT_GT(expected.threads, 0);
    ASSERT_GT(expected.lookaheadThreads, 0);
    const QByteArray options = X264Settings::optionsRecordedIn(bytes);
    ASSERT_TRUE(options.startsWith("cabac=")) << options.toStdString();
    for (const QByteArray& option : {QByteArray("rc_lookahead=") + QByteArray::number(expected.lookahead),
                                     QByteArray(" threads=") + QByteArray::number(expected.threads),
                                     QByteArray("lookahead_threads=") + QByteArray::number(expected.lookaheadThreads),
                                     QByteArray("crf=") + QByteArray::number(expected.crf) + ".0"})
        EXPECT_TRUE(options.contains(option)) << option.toStdString();
}

// The ffmpeg tool given the settings' arguments runs x264 with every option the writer runs it with, so a
// benchmark that compares the two compares the same encoding work.
TEST(MediaWriter, TheToolArgumentsOfItsSettingsEncodeExactlyAsTheWriterDoes) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray writer = X264Settings::optionsRecordedIn(fiveFramesWritten(dir.filePath("writer.mp4")));
    ASSERT_FALSE(writer.isEmpty());

    const QString toolPath = dir.filePath("tool.mp4");
    QProcess tool;
    tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tool.start(QStringLiteral(VT_FFMPEG_TOOL),
               QStringList{"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                           QStringLiteral("color=c=blue:size=%1x%2:rate=30:duration=0.2")
                               .arg(kWrittenSize.width())
                               .arg(kWrittenSize.height())} +
                   X264Settings::highestQuality().ffmpegArguments() + QStringList{toolPath});
    ASSERT_TRUE(tool.waitForFinished(60000));
    ASSERT_EQ(tool.exitCode(), 0);
    QFile file(toolPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(X264Settings::optionsRecordedIn(file.readAll()).toStdString(), writer.toStdString());
}
