// Helpers of the preview tests: a fake of the engine player the panel's controller drives (it records
// what it was asked and answers what the test sets), the fixture every case starts from (fresh
// application state and a virtual clock), text-template and picture items made from the build's resources,
// and a window hosting a surface at a given size.
#pragma once

#include "tests/support/AppTestSupport.h"

#include "app/preview/ZQAVPreViewPlayerPort.h"

#include <QImage>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class ZQAVRichTextItem;
class ZQAVPhotoLayerItem;

namespace previewtest {

class FakePlayerPort : public ZQAVPreViewPlayerPort {
  public:
    // What the engine answers.
    bool playItem = true;
    double itemCurrent = 0, itemDuration = 0;
    double duration = 0, rate = 0;
    bool playing = false, previewMode = false;
    std::optional<EditRange> edit;
    double maxVideo = 0;
    QImage still;

    // What it was asked.
    QStringList calls;
    std::vector<media::Time> seeks;
    std::vector<double> volumes;
    std::function<void(double)> observer;

    bool hasPlayItem() const override { return playItem; }
    double playItemCurrentSeconds() const override { return itemCurrent; }
    double playItemDurationSeconds() const override { return itemDuration; }
    double currentDurationSeconds() const override { return duration; }
    double currentRate() const override { return rate; }
    bool isPlaying() const override { return playing; }
    bool isPreViewMode() const override { return previewMode; }
    std::optional<EditRange> editItem() const override { return edit; }
    double maxVideoTimeDuration() const override { return maxVideo; }
    QImage preViewImage() const override { return still; }
    void play() override { calls << "play"; }
    void pause() override { calls << "pause"; }
    void preStep() override { calls << "preStep"; }
    void nextStep() override { calls << "nextStep"; }
    void seekToTime(const media::Time& time) override { seeks.push_back(time); }
    void setVolume(double volume) override { volumes.push_back(volume); }
    void endPreView() override { calls << "endPreView"; }
    void pauseCurrentAndSeekToZero() override { calls << "pauseCurrentAndSeekToZero"; }
    void observePosition(std::function<void(double)> block) override {
        calls << "observePosition";
        observer = std::move(block);
    }
};

class PreviewFixture : public apptest::AppFixture {};

// A text template on the build's resources: the caption-box background (unless `withBackground` is
// false) and texts "Title" at (80, 200) and "Subtitle" at (80, 120).
std::shared_ptr<ZQAVRichTextItem> textTemplate(bool withBackground = true);
// A photo layer of the application image `name`.
std::shared_ptr<ZQAVPhotoLayerItem> photoLayer(const QString& name = QStringLiteral("textTemplateCaptionBoxBg"));

// A plain solid picture.
QImage solid(const QSize& size, const QColor& colour);

}  // namespace previewtest
