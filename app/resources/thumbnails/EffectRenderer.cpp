#include "EffectRenderer.h"

#include "Veltrane/Edit/TimeLine/ZQAVFilterType.h"
#include "Veltrane/Edit/TimeLine/ZQAVTransitionType.h"
#include "Veltrane/Utils/Helper/ZQAVFilterHelper.h"
#include "Veltrane/Utils/Helper/ZQOpenGLTransitionHelper.h"

#include <QPainter>

#include <cmath>

namespace {

// Filters animate over the 4 s of a library preview, transitions run from 0 to 1 over its 2 s. The
// moments tried, best first: for filters the preview's second 1, then others, last the start of a pulse
// (a filter that flashes for a moment of every second shows its effect there, between black and white);
// for transitions 0.4 of the way, where wipes of different shapes still differ (half-way, a clock wipe
// and a wipe to the right show the same two halves), then others.
constexpr float kFilterLength = 4.0f;
constexpr float kFilterMoments[] = {1.0f, 0.25f, 0.5f, 0.75f, 1.25f, 1.5f, 2.0f, 3.0f, 1.02f, 1.1f};
constexpr double kTransitionLength = 2.0;
constexpr double kTransitionMoments[] = {0.4, 0.5, 0.6, 0.3, 0.7};

bool isGlFilter(int64_t code) {
    return code >= ZQAVFilterTypeGLFirst && code <= ZQAVFilterTypeGLLast;
}
bool isGlTransition(int64_t code) {
    return code >= ZQAVTransitionTypeGLFirst && code <= ZQAVTransitionTypeGLLast;
}

QImage sized(const QImage& picture, QSize size) {
    return picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

double luma(QRgb c) {
    return 0.299 * qRed(c) + 0.587 * qGreen(c) + 0.114 * qBlue(c);
}

// How much of its effect a frame shows: 0 for one flat colour (the middle of a fade through black, a
// flash), 1 for a picture that is the input unchanged (a pulsing filter between two pulses), 2 otherwise.
// Without an input (transitions) a picture counts as 2.
int showing(const QImage& frame, const QImage& input) {
    const QImage a = frame.convertToFormat(QImage::Format_ARGB32);
    const QImage b = input.size() == a.size() ? input.convertToFormat(QImage::Format_ARGB32) : QImage();
    double sum = 0, squares = 0, change = 0;
    const double n = double(a.width()) * a.height();
    for (int y = 0; y < a.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* before = b.isNull() ? nullptr : reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const double l = luma(row[x]);
            sum += l;
            squares += l * l;
            if (before) change += std::abs(l - luma(before[x]));
        }
    }
    const double mean = sum / n;
    if (std::sqrt(std::max(0.0, squares / n - mean * mean)) < 6.0) return 0;
    return b.isNull() || change / n >= 1.5 ? 2 : 1;
}

// The first moment whose frame shows the effect, else the first that shows most of it; nothing when no
// moment rendered.
template <typename Moments, typename Render>
std::optional<QImage> telling(const Moments& moments, const QImage& input, const Render& render) {
    std::optional<QImage> best;
    int bestShowing = -1;
    for (const auto moment : moments) {
        std::optional<QImage> frame = render(moment);
        if (!frame) continue;
        const int shows = showing(*frame, input);
        if (shows > bestShowing) {
            best = std::move(frame);
            bestShowing = shows;
        }
        if (shows == 2) break;
    }
    return best;
}

}  // namespace

EffectRenderer::EffectRenderer(const QImage& from, const QImage& to, QSize renderSize, QSize thumbnailSize)
    : from_(sized(from, renderSize)), to_(sized(to, renderSize)), thumbnailSize_(thumbnailSize) {}

EffectRenderer::~EffectRenderer() {
    if (glRunning_) ZQOpenGLTransitionHelper::uninitDraw();
}

bool EffectRenderer::startGl() {
    if (!glRunning_) glRunning_ = ZQOpenGLTransitionHelper::initDraw();
    return glRunning_;
}

EffectRenderer::Thumbnail EffectRenderer::finished(const std::optional<QImage>& picture,
                                                   Source source) const {
    if (!picture) return {};
    // Opaque like the previews, which draw over black.
    QImage thumbnail(thumbnailSize_, QImage::Format_RGB32);
    thumbnail.fill(Qt::black);
    QPainter painter(&thumbnail);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(QPoint(), thumbnailSize_), *picture);
    return {thumbnail, source};
}

EffectRenderer::Thumbnail EffectRenderer::filter(int64_t code) const {
    if (!isGlFilter(code)) return finished(ZQAVFilterHelper::filterImageWithType(from_, code), Source::Cpu);
    if (!glRunning_) return {};
    ZQOpenglHandle handle = ZQOpenGLTransitionHelper::createGLFilterWithFillterType(uint32_t(code - 100));
    if (!handle) return {};
    const auto render = [&](float moment) -> std::optional<QImage> {
        ZQGLImageResult result =
            ZQOpenGLTransitionHelper::filterWithGLTransition(handle, from_, kFilterLength, moment);
        if (!result.rendered) return std::nullopt;
        return std::move(result.image);
    };
    const std::optional<QImage> frame = telling(kFilterMoments, from_, render);
    ZQOpenGLTransitionHelper::destroyGLFilter(handle);
    return finished(frame, Source::Gl);
}

EffectRenderer::Thumbnail EffectRenderer::transition(int64_t code) const {
    if (!isGlTransition(code)) {
        const auto render = [&](double progress) {
            return ZQAVTransitionHelper::transitionWithType(code, from_, to_, progress);
        };
        return finished(telling(kTransitionMoments, QImage(), render), Source::Cpu);
    }
    if (!glRunning_) return {};
    ZQOpenglHandle handle =
        ZQOpenGLTransitionHelper::createGLTransitionWithTransitionType(uint32_t(code - 100));
    if (!handle) return {};
    const auto render = [&](double progress) -> std::optional<QImage> {
        ZQGLImageResult result =
            ZQOpenGLTransitionHelper::transitionWithGLTransitionInputImageTargetImageInputTimeTotalTime(
                handle, from_, to_, progress * kTransitionLength, kTransitionLength);
        if (!result.rendered) return std::nullopt;
        return std::move(result.image);
    };
    const std::optional<QImage> frame = telling(kTransitionMoments, QImage(), render);
    ZQOpenGLTransitionHelper::destroyGLTransition(handle);
    return finished(frame, Source::Gl);
}
