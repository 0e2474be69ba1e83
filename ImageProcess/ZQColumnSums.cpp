/*
 * Draws a picture's running column sums with three shader programs that build() makes on first use
 * and keeps until clear(). draw() checks its arguments and hands over to blockEndSumsOf(), which
 * either scans a short picture in one pass or shrinks it to block sums and asks sumsOf() for their
 * running sums. sumsOf() in turn calls blockEndSumsOf() on that smaller picture, so the two
 * recurse until the direct scan fits. Intermediate targets go back to the pool on each way out;
 * the caller releases the one returned.
 */
#include "ImageProcess/ZQColumnSums.h"

#include "ImageProcess/ZQRenderPass.h"
#include "ImageProcess/ZQShaderProgram.h"
#include "ImageProcess/ZQShaderSources.h"

namespace {

constexpr int32_t kBlock = ZQColumnSums::kBlockRows;

// A target handed back to its pool when it goes out of scope, unless taken.
struct Held {
    ZQRenderTargetPool& pool;
    ZQRenderTargetPool::Target target;
    ~Held() { pool.release(target); }
    // Emptying the member keeps the destructor from handing back the target that the caller now
    // owns.
    ZQRenderTargetPool::Target take() {
        const ZQRenderTargetPool::Target taken = target;
        target = {};
        return taken;
    }
};

// `resolutions` holds three floats for each texture, in texture order: width, height and 0.
void drawInto(const ZQShaderProgram& program, const ZQRenderTargetPool::Target& target,
              std::vector<GLuint> textures, std::vector<float> resolutions) {
    ZQRenderPass pass;
    pass.framebuffer = target.framebuffer;
    pass.width = target.width;
    pass.height = target.height;
    pass.clear = false;  // the passes write every texel
    pass.channelTimes.assign(textures.size(), 0.0f);
    pass.textures = std::move(textures);
    pass.channelResolutions = std::move(resolutions);
    pass.draw(program);
}

}  // namespace

ZQColumnSums::ZQColumnSums() = default;
ZQColumnSums::~ZQColumnSums() = default;

void ZQColumnSums::clear() {
    blockSum_.reset();
    blockEndScan_.reset();
    refine_.reset();
}

bool ZQColumnSums::build() {
    if (blockSum_ && blockEndScan_ && refine_) return true;
    auto make = [](const char* fragment) {
        auto program = std::make_unique<ZQShaderProgram>();
        if (!program->buildsource(std::string(), fragment)) program.reset();
        return program;
    };
    blockSum_ = make(zqshaders::kPass_column_block_sum);
    blockEndScan_ = make(zqshaders::kPass_column_block_end_scan);
    refine_ = make(zqshaders::kPass_column_prefix_refine);
    if (blockSum_ && blockEndScan_ && refine_) return true;
    // All three programs or none: a partial set is dropped, so the next call starts again from the
    // beginning.
    clear();
    return false;
}

ZQRenderTargetPool::Target ZQColumnSums::draw(GLuint input, int32_t inWidth, int32_t inHeight, int32_t width,
                                              ZQRenderTargetPool& pool) {
    if (input == 0 || inWidth <= 0 || inHeight <= 0 || width <= 0 || !build()) return {};
    return blockEndSumsOf(input, inWidth, inHeight, width, pool);
}

ZQRenderTargetPool::Target ZQColumnSums::blockSumsOf(GLuint texture, int32_t textureWidth, int32_t rows,
                                                     int32_t width, ZQRenderTargetPool& pool) {
    // Rounding up gives a partial last block its own row: 130 rows make (130 + 7) / 8 = 17 blocks.
    const ZQRenderTargetPool::Target blocks =
        pool.acquire(width, (rows + kBlock - 1) / kBlock, ZQRenderTargetPool::Format::Floats);
    if (blocks.valid()) drawInto(*blockSum_, blocks, {texture}, {float(textureWidth), float(rows), 0.0f});
    return blocks;
}

ZQRenderTargetPool::Target ZQColumnSums::blockEndSumsOf(GLuint texture, int32_t textureWidth, int32_t rows,
                                                        int32_t width, ZQRenderTargetPool& pool) {
    if (rows <= kDirectRows) {
        const ZQRenderTargetPool::Target ends =
            pool.acquire(width, (rows + kBlock - 1) / kBlock, ZQRenderTargetPool::Format::Floats);
        if (ends.valid()) drawInto(*blockEndScan_, ends, {texture}, {float(textureWidth), float(rows), 0.0f});
        return ends;
    }
    // 1000 rows give 125 block sums. 125 is within kDirectRows, so their running sums take one
    // scan and one refining pass, and those are the sums at the block ends of the 1000 rows.
    Held blocks{pool, blockSumsOf(texture, textureWidth, rows, width, pool)};
    if (!blocks.target.valid()) return {};
    return sumsOf(blocks.target.texture, width, blocks.target.height, width, pool);
}

ZQRenderTargetPool::Target ZQColumnSums::sumsOf(GLuint texture, int32_t textureWidth, int32_t rows,
                                                int32_t width, ZQRenderTargetPool& pool) {
    Held sums{pool, pool.acquire(width, rows, ZQRenderTargetPool::Format::Floats)};
    if (!sums.target.valid()) return {};
    Held ends{pool, blockEndSumsOf(texture, textureWidth, rows, width, pool)};
    if (!ends.target.valid()) return {};
    // The pass reads the block ends' sums while it draws, so `ends` must live until here; it is
    // released on return.
    drawInto(*refine_, sums.target, {texture, ends.target.texture},
             {float(textureWidth), float(rows), 0.0f, float(width), float(ends.target.height), 0.0f});
    return sums.take();
}
