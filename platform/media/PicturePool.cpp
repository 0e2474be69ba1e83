#include "platform/media/PicturePool.h"

#include <mutex>
#include <new>
#include <vector>

namespace media {

struct PicturePool::Shared {
    std::mutex mutex;
    std::vector<uchar*> idle;
    std::size_t bytes = 0;
    std::size_t idleLimit = 0;

    ~Shared() {
        for (uchar* b : idle) delete[] b;
    }
};

namespace {

// A picture's memory comes back once the last thread holding the picture has let it go, an order kept by
// the picture's reference count inside Qt. ThreadSanitizer does not see that count (Qt is not built for
// it) and would take the release or the next writer of the memory for a race with the picture's last
// reader: under it the pool hands out Qt's own pictures, which Qt frees itself.
#if defined(__SANITIZE_THREAD__)
constexpr bool kReuse = false;
#else
constexpr bool kReuse = true;
#endif

struct Handle {
    std::weak_ptr<PicturePool::Shared> pool;
    uchar* data;
};

void giveBack(void* info) {
    auto* handle = static_cast<Handle*>(info);
    if (auto pool = handle->pool.lock()) {
        std::lock_guard lock(pool->mutex);
        if (pool->idle.size() < pool->idleLimit) {
            pool->idle.push_back(handle->data);
            handle->data = nullptr;
        }
    }
    delete[] handle->data;
    delete handle;
}

}  // namespace

PicturePool::PicturePool(const QSize& size, std::size_t idleLimit)
    : size_(size), shared_(std::make_shared<Shared>()) {
    shared_->bytes = size.isEmpty() ? 0 : std::size_t(size.width()) * std::size_t(size.height()) * 4;
    shared_->idleLimit = idleLimit;
}

QImage PicturePool::take() const {
    if (shared_->bytes == 0) return QImage();
    if (!kReuse) return QImage(size_, QImage::Format_ARGB32_Premultiplied);
    uchar* data = nullptr;
    {
        std::lock_guard lock(shared_->mutex);
        if (!shared_->idle.empty()) {
            data = shared_->idle.back();
            shared_->idle.pop_back();
        }
    }
    if (!data) {
        data = new (std::nothrow) uchar[shared_->bytes];
        if (!data) return QImage();
    }
    auto* handle = new (std::nothrow) Handle{shared_, data};
    if (!handle) {
        delete[] data;
        return QImage();
    }
    return QImage(data, size_.width(), size_.height(), size_.width() * 4, QImage::Format_ARGB32_Premultiplied,
                  giveBack, handle);
}

int PicturePool::idleCount() const {
    std::lock_guard lock(shared_->mutex);
    return static_cast<int>(shared_->idle.size());
}

}  // namespace media
