#include "Veltrane/Edit/Settings/ZQAVDefaultSettings.h"

#include <atomic>

namespace {

std::atomic<int64_t> editFrameRatio{0};
std::atomic<double> customWidth{0};
std::atomic<double> customHeight{0};

}  // namespace

void ZQAVDefaultSettings::SetEditFrameRatio(int64_t ratio) { editFrameRatio.store(ratio); }

void ZQAVDefaultSettings::SetEditFrameRatioWithSize(int64_t ratio, QSizeF size) {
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
