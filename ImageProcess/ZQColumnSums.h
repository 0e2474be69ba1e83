// ZQColumnSums: the running sums down the columns of a picture at the end of each block of kBlockRows rows,
// for effects that need the sum of any run of rows at the cost of a few reads: the sum at the nearer block
// end, plus or less the up to kBlockRows / 2 rows between. Sums at every row would cost a pass over the
// whole picture in 32-bit floats, which on a software renderer costs more than those few reads. The sums
// are drawn in 32-bit floats by the engine's own passes: block sums of 8 rows, again of 8 blocks, and so on
// until a picture of at most kDirectRows rows is left, whose block ends' sums are read down the whole column
// in one pass; then, one step up at a time, each block's sum is the sum at the end of the block before plus
// the blocks since. A picture of at most kDirectRows rows thus takes one pass, one of up to 8 x kDirectRows
// rows three: on a software renderer each pass costs a wait for the one before, which outweighs reading a
// hundred texels down a column.
//
// Ownership and threads: the rendering server owns one and clears it before its context goes; every member
// runs on the rendering thread, with the context current.
#pragma once

#include "ImageProcess/ZQRenderTargetPool.h"

#include <GL/glew.h>

#include <cstdint>
#include <memory>

class ZQShaderProgram;

class ZQColumnSums {
public:
    static constexpr int32_t kDirectRows = 128;
    static constexpr int32_t kBlockRows = 8;  // as the pass sources count them

    ZQColumnSums();
    ~ZQColumnSums();  // clear() deletes the programs; the owner calls it with the context
    ZQColumnSums(const ZQColumnSums&) = delete;
    ZQColumnSums& operator=(const ZQColumnSums&) = delete;

    // A float picture `width` wide and ceil(inHeight / kBlockRows) high from the pool, whose texel (x, k)
    // holds the sum of `input`'s texels from row 0 to the last row of block k (row kBlockRows k +
    // kBlockRows - 1, or the picture's last), down the input column under the centre of output column x of
    // `width` (the input's own column when the widths match). The caller releases it to the pool. An
    // invalid target when the passes cannot be built or drawn.
    ZQRenderTargetPool::Target draw(GLuint input, int32_t inWidth, int32_t inHeight, int32_t width,
                                    ZQRenderTargetPool& pool);
    // Deletes the programs; the next draw builds them again.
    void clear();

private:
    bool build();
    // The sums of `texture`'s (`textureWidth` by `rows`) blocks of kBlockRows rows, at `width`; the caller
    // releases it to the pool.
    ZQRenderTargetPool::Target blockSumsOf(GLuint texture, int32_t textureWidth, int32_t rows, int32_t width,
                                           ZQRenderTargetPool& pool);
    // The running sums at the end of each block of kBlockRows rows of `texture` (`textureWidth` by
    // `rows`), at `width`; the caller releases it to the pool.
    ZQRenderTargetPool::Target blockEndSumsOf(GLuint texture, int32_t textureWidth, int32_t rows, int32_t width,
                                              ZQRenderTargetPool& pool);
    // The running sums at every row of `texture` (`textureWidth` by `rows`), at `width`.
    ZQRenderTargetPool::Target sumsOf(GLuint texture, int32_t textureWidth, int32_t rows, int32_t width,
                                      ZQRenderTargetPool& pool);

    std::unique_ptr<ZQShaderProgram> blockSum_;
    std::unique_ptr<ZQShaderProgram> blockEndScan_;
    std::unique_ptr<ZQShaderProgram> refine_;
};
