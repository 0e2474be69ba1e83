// One draw of a shader program over the full-screen quad into a framebuffer: the pass protocol shared by
// the effect renders, the background fill and the effect chain. Binds the target, sets the standard
// uniforms ("iChannel", "iChannelTime", "iChannelResolution", "iResolution", "iDuration", "iTime",
// "iTimeDelta", "iFrame", "iDate", "iMouse", "iSampleRate"), then the handle's stored uniforms when given
// (group -1, then the pass's own group), runs the program's callback, draws and flushes. The program and
// the framebuffer are unbound again however the pass ends. A program with a row pass first draws each
// input through it into a picture of the output's width and the input's height (an input without a
// resolution is taken at the output's size), then draws with those pictures in place of the inputs - or,
// for a program whose row pass goes beside its inputs, draws input 0 alone through it and binds that
// picture to the last unit, the inputs staying where they are; for a joint row pass, draws all the inputs
// through it at once into one picture of input 0's height, which takes input 0's place. A program drawn with
// column sums gets the running sums down input 0's columns at the end of each block of 8 rows (ZQColumnSums;
// at the output's width) on the last unit, the inputs staying where they are. A program with a pre-pass first
// draws all the inputs through it into one picture of input 0's size, which is then the draw's only input.
// The pre-pass and the row pass of a program that writes four columns a fragment (a same-size form) draw
// into pictures split by column, each read by the next draw on the columns unit (its row pass then takes
// one input only).
// Rendering thread only.
#pragma once

#include <GL/glew.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class ZQShaderProgram;

// A stored uniform value: component count and floats.
struct ZQUniformValue {
    int32_t components = 1;
    std::vector<float> values;
};
// Program index (-1: every program) -> uniform name -> value.
using ZQUniformStore = std::map<int32_t, std::map<std::string, ZQUniformValue>>;

struct ZQRenderPass {
    GLuint framebuffer = 0;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<GLuint> textures;            // texture unit i <- textures[i]; 0 binds nothing
    std::vector<float> channelTimes;         // "iChannelTime"
    std::vector<float> channelResolutions;   // "iChannelResolution", 3 floats an input
    float duration = 1.0f;
    float time = 0.0f;
    const ZQUniformStore* store = nullptr;   // null: stored uniforms are not applied
    int32_t programIndex = 0;
    // The rows [first, last] of the row pass's pictures that the main program reads; the others are not
    // drawn. Unset (last < first): every row.
    int32_t rowPassFirstRow = 0;
    int32_t rowPassLastRow = -1;
    // Whether the target is cleared first; a program that writes every pixel (no discard) needs no clear.
    bool clear = true;
    // Whether textures[0] is a picture split by column (ZQRenderTargetPool::Format::FourColumns), bound on
    // ZQShaderProgram::kColumnsUnit as "iColumns" instead of on unit 0.
    bool inputIsColumns = false;
    // Whether the framebuffer is such a picture, `width` wide, drawn four columns a fragment; or a picture
    // split by row (Format::FourRows), `height` high, into which the program itself (a same-size form's
    // main program) draws four rows a fragment, its passes before it drawing into their own pictures.
    bool targetIsColumns = false;
    bool targetIsRows = false;

    void draw(const ZQShaderProgram& program) const;

private:
    void drawOnce(const ZQShaderProgram& program) const;
    void drawWithPrePass(const ZQShaderProgram& program, const ZQShaderProgram& prePass) const;
    void drawAfterPrePass(const ZQShaderProgram& program) const;
    void drawWithRowPass(const ZQShaderProgram& program, const ZQShaderProgram& rowPass) const;
    void drawWithColumnSums(const ZQShaderProgram& program) const;
    // Input i's size: its resolution, or the output's where it has none.
    std::pair<float, float> inputSize(size_t i) const;
};
