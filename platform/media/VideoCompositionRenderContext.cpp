#include "platform/media/VideoCompositionRenderContext.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <new>
#include <vector>

namespace media {

namespace {
constexpr size_t kIdleLimit = 4;
}

struct VideoCompositionRenderContext::Pool {
    std::mutex mutex;
    std::vector<uchar*> idle;
    size_t bytes = 0;

    ~Pool() {
        for (uchar* b : idle) delete[] b;
    }
};

namespace {

struct BufferHandle {
    std::weak_ptr<VideoCompositionRenderContext::Pool> pool;
    uchar* data;
};

void returnBuffer(void* info) {
    auto* handle = static_cast<BufferHandle*>(info);
    if (auto pool = handle->pool.lock()) {
        std::lock_guard lock(pool->mutex);
        if (pool->idle.size() < kIdleLimit) {
            pool->idle.push_back(handle->data);
            handle->data = nullptr;
        }
    }
    delete[] handle->data;
    delete handle;
}

}  // namespace

VideoCompositionRenderContext::VideoCompositionRenderContext(const QSize& size)
    : size_(size), pool_(std::make_shared<Pool>()) {
    pool_->bytes = size.isEmpty() ? 0 : size_t(size.width()) * size_t(size.height()) * 4;
}

VideoCompositionRenderContext::~VideoCompositionRenderContext() = default;

std::shared_ptr<VideoCompositionRenderContext> VideoCompositionRenderContext::create(const QSize& size) {
    return std::shared_ptr<VideoCompositionRenderContext>(new VideoCompositionRenderContext(size));
}

QImage VideoCompositionRenderContext::newPixelBuffer() const {
    if (pool_->bytes == 0) return QImage();
    uchar* data = nullptr;
    {
        std::lock_guard lock(pool_->mutex);
        if (!pool_->idle.empty()) {
            data = pool_->idle.back();
            pool_->idle.pop_back();
        }
    }
    if (!data) {
        data = new (std::nothrow) uchar[pool_->bytes];
        if (!data) return QImage();
    }
    auto* words = reinterpret_cast<uint32_t*>(data);
    std::fill(words, words + pool_->bytes / 4, 0xff000000u);
    auto* handle = new BufferHandle{pool_, data};
    return QImage(data, size_.width(), size_.height(), size_.width() * 4, QImage::Format_ARGB32_Premultiplied,
                  returnBuffer, handle);
}

int VideoCompositionRenderContext::idleBufferCount() const {
    std::lock_guard lock(pool_->mutex);
    return static_cast<int>(pool_->idle.size());
}

}  // namespace media
