/*
 * Keeps the current frame ratio in process memory and turns it into a render size at each request,
 * while the default duration makes a round trip through a keyed archive in the user defaults.
 * Layer and picture durations share that stored value and differ only in the fallback used when it
 * cannot be read.
 */
#include "Veltrane/Edit/Settings/ZQAVDefaultSettings.h"

#include "Veltrane/Utils/ZQAVTimeArchive.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"
#include "platform/core/UserDefaults.h"

#include <atomic>
#include <optional>

namespace {

// Zero until set, which the size lookup answers with its default case, 640x360.
std::atomic<int64_t> editFrameRatio{0};
std::atomic<double> customWidth{0};
std::atomic<double> customHeight{0};

std::optional<media::Time> storedDuration() {
    const QByteArray data = core::UserDefaults::standard().dataForKey(ZQAVDefaultSettings::kDefaultDurationKey);
    if (data.isEmpty()) return std::nullopt;
    const core::UnarchivingResult result = core::KeyedUnarchiver::unarchive(data);
    // The type is checked first because QVariant would otherwise hand back a default-constructed
    // value that passes for a stored duration.
    if (!result.ok() || result.root.metaType() != QMetaType::fromType<core::ArchivedTime>()) return std::nullopt;
    return ZQAVTimeArchive::fromArchive(result.root.value<core::ArchivedTime>());
}

void storeDuration(const media::Time& duration) {
    const core::ArchivingResult result =
        core::KeyedArchiver::archivedDataWithRootObject(QVariant::fromValue(ZQAVTimeArchive::toArchive(duration)));
    // A failed archive leaves the previously stored duration in place.
    if (result.ok()) core::UserDefaults::standard().setData(ZQAVDefaultSettings::kDefaultDurationKey, result.data);
}

}  // namespace

const QString ZQAVDefaultSettings::kDefaultDurationKey = QStringLiteral("settings.photo.defaultDuration");

// Leaves the custom size alone, so choosing the custom code here renders at the last size given,
// or 0x0 if none was.
void ZQAVDefaultSettings::SetEditFrameRatio(int64_t ratio) { editFrameRatio.store(ratio); }

void ZQAVDefaultSettings::SetEditFrameRatioWithSize(int64_t ratio, QSizeF size) {
    // The size goes in before the ratio, so a reader that sees the custom code from this call
    // finds its size already stored.
    customWidth.store(size.width());
    customHeight.store(size.height());
    editFrameRatio.store(ratio);
}

int64_t ZQAVDefaultSettings::GetEditFrameRatio() { return editFrameRatio.load(); }

QSizeF ZQAVDefaultSettings::renderSizeForRatio(int64_t ratio) {
    switch (ratio) {
        case ZQAVEditFrameRatio9_16: return {360, 640};
        case ZQAVEditFrameRatio4_3: return {640, 480};
        case ZQAVEditFrameRatio3_4: return {480, 640};
        case ZQAVEditFrameRatio1_1: return {480, 480};
        case ZQAVEditFrameRatioCustom: return {customWidth.load(), customHeight.load()};
        default: return {640, 360};
    }
}

QSizeF ZQAVDefaultSettings::playFrameSize() { return renderSizeForRatio(GetEditFrameRatio()); }

media::Time ZQAVDefaultSettings::GetDefaultLayerDuration() {
    return storedDuration().value_or(media::Time::make(2400, media::kDefaultTimescale));
}

// A stored zero and a missing value look the same to the caller.
media::Time ZQAVDefaultSettings::GetDefaultPhotoDuration() { return storedDuration().value_or(media::Time::zero()); }

void ZQAVDefaultSettings::SetDefaultLayerDuration(const media::Time& duration) { storeDuration(duration); }
void ZQAVDefaultSettings::SetDefaultPhotoDuration(const media::Time& duration) { storeDuration(duration); }

media::TimeRange ZQAVDefaultSettings::GetAvaliablePhotoDurationRange() {
    return media::TimeRange::make(media::Time::make(600, media::kDefaultTimescale),
                                  media::Time::make(9000, media::kDefaultTimescale));
}

media::TimeRange ZQAVDefaultSettings::GetAvaliableLayerDurationRange() { return GetAvaliablePhotoDurationRange(); }
