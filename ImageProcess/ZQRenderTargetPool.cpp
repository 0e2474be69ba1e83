/*
 * Hands out framebuffer-and-texture pairs and takes them back for reuse instead of deleting them
 * after each render. A released target goes to the back of a queue, acquire takes the first exact
 * match out of it, and release deletes from the front while a limit is exceeded. ZQPooledPictures
 * notes what it took during one render and releases it in its destructor.
 */
#include "ImageProcess/ZQRenderTargetPool.h"

#include "ImageProcess/ZQOpenGLServer.h"

// A reused target still holds the pixels of its last use, so the caller must overwrite or clear
// it.
ZQRenderTargetPool::Target ZQRenderTargetPool::acquire(int32_t width, int32_t height, Format format) {
    for (auto it = free_.begin(); it != free_.end(); ++it) {
        if (it->width == width && it->height == height && it->format == format) {
            const Target target = *it;
            keptBytes_ -= bytes(target);
            free_.erase(it);
            return target;
        }
    }
    Target target{0, 0, width, height, format};
    bool made = false;
    switch (format) {
        case Format::Bytes:
            made = gen_fbo_with_texture(target.framebuffer, target.texture, width, height, 4, nullptr);
            break;
        case Format::Floats:
            made = gen_float_fbo_with_texture(target.framebuffer, target.texture, width, height);
            break;
        case Format::FourColumns:
            made = gen_four_layer_fbo(target.framebuffer, target.texture, quarterOf(width), height);
            break;
        case Format::FourRows:
            made = gen_four_layer_fbo(target.framebuffer, target.texture, width, quarterOf(height));
            break;
    }
    if (!made) return {};
    return target;
}

void ZQRenderTargetPool::release(const Target& target) {
    if (!target.valid()) return;
    free_.push_back(target);
    keptBytes_ += bytes(target);
    // A total of exactly kKeptBytes stays: a 4096 x 4096 target of bytes takes 4096 * 4096 * 4 =
    // 64 MiB and is kept, though it pushes out the older ones. The same size in floats takes 256
    // MiB and is itself deleted here, after the others.
    while (free_.size() > kKept || keptBytes_ > kKeptBytes) {
        keptBytes_ -= bytes(free_.front());
        destroy(free_.front());
        free_.pop_front();
    }
}

void ZQRenderTargetPool::clear() {
    for (const Target& target : free_) destroy(target);
    free_.clear();
    keptBytes_ = 0;
}

void ZQRenderTargetPool::destroy(const Target& target) {
    if (target.framebuffer != 0) glDeleteFramebuffers(1, &target.framebuffer);
    if (target.texture != 0) glDeleteTextures(1, &target.texture);
}

ZQPooledPictures::~ZQPooledPictures() {
    for (const ZQRenderTargetPool::Target& target : targets) pool.release(target);
}

ZQRenderTargetPool::Target ZQPooledPictures::acquire(int32_t width, int32_t height,
                                                     ZQRenderTargetPool::Format format) {
    const ZQRenderTargetPool::Target target = pool.acquire(width, height, format);
    if (target.valid()) targets.push_back(target);
    return target;
}

ZQRenderTargetPool::Target ZQPooledPictures::take(int32_t width, int32_t height, const uint8_t* pixels) {
    const ZQRenderTargetPool::Target target = acquire(width, height);
    // The target is already listed in targets, so the destructor hands it back even when the write
    // below fails and the caller gets an invalid one.
    if (!target.valid() || pixels == nullptr) return target;
    glBindTexture(GL_TEXTURE_2D, target.texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    const bool written = glGetError() == GL_NO_ERROR;
    glBindTexture(GL_TEXTURE_2D, 0);
    return written ? target : ZQRenderTargetPool::Target{};
}
