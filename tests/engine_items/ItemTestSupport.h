// Shared set-up of the item tests: a throw-away folder for the user's folders, the program's resources
// (with the engine bundle's black.png made here), user defaults and covers; a recorder in place of the
// builder; a recording GPU handle releaser; and small picture and time helpers.
#pragma once

#include "Veltrane/Edit/TimeLine/ZQAVBaseItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVBuilderNotices.h"
#include "Veltrane/Edit/TimeLine/ZQAVGLHandleReleaser.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

namespace itemtest {

inline media::Time sec(double seconds) {
    return media::Time::makeWithSeconds(seconds, 600);
}
inline media::TimeRange range(double start, double duration) {
    return {sec(start), sec(duration)};
}

// One call the builder received, with what the item held at that moment.
struct Notice {
    std::string call;
    ZQAVBaseItem* item = nullptr;
    double value = 0;
    media::Time time;
    media::TimeRange timeRange;
    media::Time itemStartAtCall;
    media::TimeRange itemRangeAtCall;
    double itemSpeedAtCall = 0;   // video and audio clips
    double itemVolumeAtCall = 0;  // video and audio clips
    double itemFadeAtCall = 0;    // the fade being set, as the item held it
    bool itemSeparatedAtCall = false;
    int64_t itemTransitionAtCall = 0;
};

class NoticeRecorder : public ZQAVBuilderNotices {
  public:
    void timelineItemChangedStartTime(const std::shared_ptr<ZQAVBaseItem>& item,
                                      const media::Time& t) override;
    void timelineItemChangedTimeRange(const std::shared_ptr<ZQAVBaseItem>& item,
                                      const media::TimeRange& r) override;
    void timelineItemChangedSpeed(const std::shared_ptr<ZQAVBaseItem>& item, double speed) override;
    void timelineItemChangedVolume(const std::shared_ptr<ZQAVBaseItem>& item, double volume) override;
    void timelineItemChangedFadeInTime(const std::shared_ptr<ZQAVBaseItem>& item, double seconds) override;
    void timelineItemChangedFadeOutTime(const std::shared_ptr<ZQAVBaseItem>& item, double seconds) override;
    std::shared_ptr<ZQAVAudioItem> separateAudioWithItem(const std::shared_ptr<ZQAVVideoItem>& item) override;
    void addTransitionOnItem(const std::shared_ptr<ZQAVMainItem>& item, int64_t type) override;
    void refreshUI() override;
    int64_t preViewRatio() override { return ratio; }

    std::vector<std::string> calls() const;
    int count(const std::string& call) const;
    void clear() { notices.clear(); }

    std::vector<Notice> notices;
    int64_t ratio = 0;
    std::shared_ptr<ZQAVAudioItem> separatedAudio;

  private:
    Notice make(const std::string& call, const std::shared_ptr<ZQAVBaseItem>& item);
};

class RecordingReleaser : public ZQAVGLHandleReleaser {
  public:
    void releaseTransition(ZQOpenglHandle handle) override { transitions.push_back(handle); }
    void releaseFilter(ZQOpenglHandle handle) override { filters.push_back(handle); }
    std::vector<ZQOpenglHandle> transitions, filters;
};

// The fixture every item test uses.
class ItemTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // A picture file of `size` in one colour, in the test folder; answers its path.
    QString writePicture(const QString& name, QSize size, QColor color = Qt::red);
    // An animated GIF of one colour per frame with these delays (seconds).
    QString writeGif(const QString& name, const QList<QColor>& colors, const QList<double>& delays);
    // Stores `picture` as the cover of `mediaPath` where the engine looks for covers.
    void writeCover(const QString& mediaPath, const QImage& picture);
    QString path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    std::shared_ptr<NoticeRecorder> recorder = std::make_shared<NoticeRecorder>();
    std::shared_ptr<RecordingReleaser> releaser = std::make_shared<RecordingReleaser>();
};

// Archives `item` as a root object and reads it back with the item classes registered.
std::shared_ptr<ZQAVBaseItem> roundTrip(const std::shared_ptr<ZQAVBaseItem>& item);
QVariant unarchiveRoot(const QByteArray& data);

}  // namespace itemtest
