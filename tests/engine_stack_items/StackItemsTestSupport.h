// Helpers of the stack item tests: a builder stand-in that records the items' notices, scopes that set
// and restore the edit frame ratio and the resource folder, small pictures on disk, and an archive round
// trip through a registry holding the item classes.
#pragma once

#include "Veltrane/Edit/Settings/ZQAVDefaultSettings.h"
#include "Veltrane/Edit/TimeLine/ZQAVBaseItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVBuilderNotices.h"
#include "Veltrane/Edit/TimeLine/ZQAVStackItemArchiveClasses.h"
#include "platform/core/ArchiveClassRegistry.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"
#include "platform/core/ResourceLocator.h"
#include "platform/graphics/AttributedText.h"
#include "platform/media/Time.h"
#include "platform/media/TimeRange.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

namespace stacktest {

// Seconds at the timescale 600, and a range of them.
inline media::Time seconds(double s) {
    return media::Time::makeWithSeconds(s, 600);
}
inline media::TimeRange range(double start, double length) {
    return media::TimeRange::make(seconds(start), seconds(length));
}
// The size that a text takes in a font.
inline QSizeF measured(const QString& text, const graphics::Font& font) {
    graphics::TextAttributes look;
    look.font = font;
    return graphics::AttributedText(text, look).size();
}

// What the items told the builder, in order.
struct Notice {
    std::string name;
    double value = 0;
    std::shared_ptr<ZQAVBaseItem> item;
};

class RecordingBuilder : public ZQAVBuilderNotices {
  public:
    RecordingBuilder() {
        ZQAVBuilderNotices::setProvider([this] { return this; });
    }
    ~RecordingBuilder() override { ZQAVBuilderNotices::setProvider({}); }

    void timelineItemChangedSpeed(const std::shared_ptr<ZQAVBaseItem>& item, double speed) override {
        record("speed", speed, item);
    }
    void timelineItemChangedVolume(const std::shared_ptr<ZQAVBaseItem>& item, double volume) override {
        record("volume", volume, item);
    }
    void timelineItemChangedFadeInTime(const std::shared_ptr<ZQAVBaseItem>& item, double seconds) override {
        record("fadeIn", seconds, item);
    }
    void timelineItemChangedFadeOutTime(const std::shared_ptr<ZQAVBaseItem>& item, double seconds) override {
        record("fadeOut", seconds, item);
    }
    void refreshUI() override { record("refreshUI", 0, nullptr); }
    void seekPlayerToTime(const media::Time& time) override { record("seek", time.seconds(), nullptr); }
    void removePlayerSyncEffectLayer(const std::shared_ptr<graphics::Layer>& layer) override {
        removedLayers.push_back(layer);
    }

    int count(const std::string& name) const {
        int n = 0;
        for (const auto& notice : notices) n += notice.name == name;
        return n;
    }

    std::vector<Notice> notices;
    std::vector<std::shared_ptr<graphics::Layer>> removedLayers;
    // Runs at every notice, before it is recorded (reads the item as the builder would).
    std::function<void(const Notice&)> onNotice;

  private:
    void record(const char* name, double value, const std::shared_ptr<ZQAVBaseItem>& item) {
        Notice notice{name, value, item};
        if (onNotice) onNotice(notice);
        notices.push_back(notice);
    }
};

class RatioScope {
  public:
    explicit RatioScope(int64_t ratio) : saved_(ZQAVDefaultSettings::GetEditFrameRatio()) {
        ZQAVDefaultSettings::SetEditFrameRatio(ratio);
    }
    ~RatioScope() { ZQAVDefaultSettings::SetEditFrameRatio(saved_); }

  private:
    int64_t saved_;
};

// A resource folder of our own with an "images" folder; restored afterwards.
class ResourceScope {
  public:
    ResourceScope() : saved_(core::ResourceLocator::resourceDir()) {
        QDir(dir_.path()).mkpath(QStringLiteral("images"));
        core::ResourceLocator::setResourceDir(dir_.path());
    }
    ~ResourceScope() { core::ResourceLocator::setResourceDir(saved_); }
    // Writes a PNG of `size` filled with `color` under images/<name>.png.
    void addImage(const QString& name, QSize size, QColor color = Qt::red) const {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(color);
        ASSERT_TRUE(image.save(QDir(dir_.path()).filePath(QStringLiteral("images/%1.png").arg(name))));
    }
    QString path() const { return dir_.path(); }

  private:
    QTemporaryDir dir_;
    QString saved_;
};

// A PNG of `size` in `dir`; answers its path.
inline QString writePicture(const QString& dir, const QString& name, QSize size, QColor color = Qt::green) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    const QString path = QDir(dir).filePath(name);
    EXPECT_TRUE(image.save(path));
    return path;
}

inline core::ArchiveClassRegistry& registry() {
    static core::ArchiveClassRegistry* made = [] {
        auto* r = new core::ArchiveClassRegistry();
        ZQAVStackItemArchiveClasses::registerArchiveClasses(*r);
        return r;
    }();
    return *made;
}

// Archives `object` and reads it back as T (nullptr when anything failed).
template <class T, class U>
std::shared_ptr<T> roundTrip(const std::shared_ptr<U>& object) {
    const core::ArchivingResult written =
        core::KeyedArchiver::archivedDataWithRootObject(core::variantFromObject(object));
    EXPECT_TRUE(written.ok()) << written.error.message.toStdString();
    if (!written.ok()) return nullptr;
    const core::UnarchivingResult read = core::KeyedUnarchiver::unarchive(written.data, registry());
    EXPECT_TRUE(read.ok()) << read.error.message.toStdString();
    return core::objectFromVariant<T>(read.root);
}

}  // namespace stacktest
