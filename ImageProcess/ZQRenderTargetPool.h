// ZQRenderTargetPool: render targets (a framebuffer with one RGBA texture of bytes or of 32-bit floats, or
// a picture of bytes split by column or by row into four layers that one draw writes together) kept
// between draws - the intermediate pictures of multi-pass effects and the input and output pictures of
// RGBA renders - so that a render of the same size as the last one does not allocate (and first touch)
// its storage again. At most kKept free targets of at most kKeptBytes together are kept; the oldest goes
// first.
//
// Ownership and threads: the rendering server owns its pool and clears it before its context goes; every
// member runs on the rendering thread, with the context current.
#pragma once

#include <GL/glew.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

class ZQRenderTargetPool {
public:
    // FourColumns, FourRows: a GL_TEXTURE_2D_ARRAY of four layers, each ceil(width / 4) wide or
    // ceil(height / 4) high; layer m holds the picture's columns or rows 4j + m (gen_four_layer_fbo).
    enum class Format { Bytes, Floats, FourColumns, FourRows };
    struct Target {
        GLuint framebuffer = 0;
        GLuint texture = 0;
        int32_t width = 0;  // of the whole picture, in every format (and so the height)
        int32_t height = 0;
        Format format = Format::Bytes;
        bool valid() const { return framebuffer != 0 && texture != 0; }
    };

    static constexpr size_t kKept = 8;
    static constexpr size_t kKeptBytes = size_t(64) << 20;

    ZQRenderTargetPool() = default;
    ~ZQRenderTargetPool() = default;  // clear() deletes the GL objects; the owner calls it with the context
    ZQRenderTargetPool(const ZQRenderTargetPool&) = delete;
    ZQRenderTargetPool& operator=(const ZQRenderTargetPool&) = delete;

    // The width of each layer of a FourColumns picture `length` wide (the height of a FourRows one's).
    static int32_t quarterOf(int32_t length) { return (length + 3) / 4; }

    // A kept target of this size, or a new one; an invalid target when none can be made.
    Target acquire(int32_t width, int32_t height, Format format = Format::Bytes);
    // Keeps a target for a later acquire (deleting the oldest kept ones beyond the limits).
    void release(const Target& target);
    // Deletes every kept target.
    void clear();
    size_t kept() const { return free_.size(); }
    size_t keptBytes() const { return keptBytes_; }

private:
    static void destroy(const Target& target);
    static size_t bytes(const Target& target) {
        if (target.format == Format::FourColumns) return size_t(quarterOf(target.width)) * 16 * size_t(target.height);
        if (target.format == Format::FourRows) return size_t(target.width) * 16 * size_t(quarterOf(target.height));
        return size_t(target.width) * size_t(target.height) * (target.format == Format::Floats ? 16 : 4);
    }

    std::deque<Target> free_;
    size_t keptBytes_ = 0;
};

// Pictures of one render or draw taken from a pool and handed back however it ends, so that renders of one
// size neither allocate nor first touch their pictures' memory again. Pixels are written as RGBA bytes: a
// picture of another channel code needs a texture of its own format.
struct ZQPooledPictures {
    ZQRenderTargetPool& pool;
    std::vector<ZQRenderTargetPool::Target> targets;
    ~ZQPooledPictures();
    // A kept or new picture of the pool, handed back with the others; invalid when none can be made.
    ZQRenderTargetPool::Target acquire(int32_t width, int32_t height,
                                       ZQRenderTargetPool::Format format = ZQRenderTargetPool::Format::Bytes);
    // A picture `width` by `height` holding `pixels` (RGBA bytes, rows of 4 x width; null: whatever it
    // held); invalid when none can be made or the pixels cannot be written.
    ZQRenderTargetPool::Target take(int32_t width, int32_t height, const uint8_t* pixels = nullptr);
};
