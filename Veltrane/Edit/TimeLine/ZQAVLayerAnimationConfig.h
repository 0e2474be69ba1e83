// ZQAVLayerAnimationConfig — a layer item's animation configuration: a duration in seconds and a motion
// path. Its archive form is empty (decoding gives both fields zero). Made by ZQAVBaseStackItem on request;
// nothing in the engine reads it. Main thread.
#pragma once

#include "Veltrane/Edit/TimeLine/ZQAVLayerAnimationConfigPath.h"
#include "platform/core/ArchiveTypes.h"

#include <memory>

namespace core {
class KeyedUnarchiver;
}

class ZQAVLayerAnimationConfig : public core::Codable {
  public:
    static std::shared_ptr<ZQAVLayerAnimationConfig> create();
    // The archive factory: a new configuration, whatever the archive holds.
    static std::shared_ptr<ZQAVLayerAnimationConfig> createWithCoder(core::KeyedUnarchiver& coder);

    double layerDuration() const { return layerDuration_; }
    void setLayerDuration(double seconds) { layerDuration_ = seconds; }
    const BezierPathPoints::Path& bezierPath() const { return bezierPath_; }
    void setBezierPath(const BezierPathPoints::Path& path) { bezierPath_ = path; }

    QString archivedClassName() const override { return QStringLiteral("ZQAVLayerAnimationConfig"); }
    void encode(core::KeyedArchiver& coder) const override;

  private:
    ZQAVLayerAnimationConfig() = default;
    double layerDuration_ = 0;
    BezierPathPoints::Path bezierPath_;
};
