// Render passes and read-back of an effect pipeline: the one-input form (every program in turn, two
// render targets used alternately) and the ten-input form (the first program once over up to ten
// inputs). RGBA pictures come from the rendering server's pool; the textures and framebuffers of other
// channel codes live for one call.
#include "ImageProcess/ZQOpenglImpl.h"

#include "ImageProcess/ZQRenderTargetPool.h"
#include "ImageProcess/writelog.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <vector>

namespace {

// Deletes the framebuffers and textures of one render on every way out.
struct GlObjects {
    std::vector<GLuint> framebuffers;
    std::vector<GLuint> textures;
    // Names are set to 0 before anything is created, so after a partial failure the zero checks
    // skip what was not made and delete the rest.
    ~GlObjects() {
        for (GLuint fbo : framebuffers)
            if (fbo != 0) glDeleteFramebuffers(1, &fbo);
        for (GLuint texture : textures)
            if (texture != 0) glDeleteTextures(1, &texture);
    }
};

// Call this only from inside a runTask body: the result of renderingServer() is dereferenced
// without a check.
ZQRenderTargetPool& renderPool() { return ZQOpenglServer::renderingServer()->renderTargets(); }

// Reads the framebuffer into `out`; false (and `out` not to be trusted as written) on a GL error.
bool readBack(GLuint framebuffer, uint8_t* out, int32_t width, int32_t height, int32_t channels) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glReadPixels(0, 0, width, height, get_pix_format(channels), GL_UNSIGNED_BYTE, out);
    // glGetError reports errors recorded earlier as well, so a failure in the preceding draw also
    // makes the read-back return false.
    const bool ok = glGetError() == GL_NO_ERROR;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return ok;
}

// Reads a picture split by row (ZQRenderTargetPool::Format::FourRows) of RGBA bytes into `out`, each
// layer's rows into every fourth row; false on a GL error.
bool readBackRows(const ZQRenderTargetPool::Target& rows, uint8_t* out) {
    glBindFramebuffer(GL_FRAMEBUFFER, rows.framebuffer);
    // The row length makes GL step four output rows for each row it reads. With a width of 100, a
    // row writes 400 bytes and the next one starts 1600 bytes after it, leaving room for the other
    // three layers.
    glPixelStorei(GL_PACK_ROW_LENGTH, 4 * rows.width);
    // The second condition skips layers that hold no row of a picture less than four rows high.
    for (int32_t layer = 0; layer < 4 && layer < rows.height; ++layer) {
        glReadBuffer(GL_COLOR_ATTACHMENT0 + GLenum(layer));
        // Layer k holds output rows k, k + 4, k + 8 and so on, and the count rounds up
        // accordingly. For a height of 10 the layers give 3, 3, 2 and 2 rows, which add up to 10.
        glReadPixels(0, 0, rows.width, (rows.height - layer + 3) / 4, GL_RGBA, GL_UNSIGNED_BYTE,
                     out + size_t(layer) * size_t(rows.width) * 4);
    }
    // Pixel-store state outlives this call, so without the reset later read-backs would be spaced
    // out too.
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    const bool ok = glGetError() == GL_NO_ERROR;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return ok;
}

// Draws `pass` through the same-size form of its program into a picture split by row and reads that back:
// for a program with such a form, whose input 0 has the output's size, drawn last, into RGBA bytes.
bool drawSameSizeAndReadBack(ZQRenderPass pass, const ZQShaderProgram& form, uint8_t* out) {
    // The pass is a by-value copy, so retargeting it here leaves the caller's pass as it was. The
    // picture stays held by this local until the read-back has finished.
    ZQPooledPictures pooled{renderPool(), {}};
    const ZQRenderTargetPool::Target rows =
        pooled.acquire(pass.width, pass.height, ZQRenderTargetPool::Format::FourRows);
    if (!rows.valid()) return false;
    pass.framebuffer = rows.framebuffer;
    // This flag makes drawOnce write to four attachments and use a quarter of the height for the
    // viewport, while the pass keeps the full height for its uniforms.
    pass.targetIsRows = true;
    pass.clear = !form.writesEveryPixel();
    pass.draw(form);
    glFinish();
    return readBackRows(rows, out);
}

bool validOutput(const uint8_t* out, int32_t width, int32_t height, int32_t channels) {
    return out != nullptr && buffer_size(width, height, channels) > 0 && zq_fits_texture(width, height);
}

}  // namespace

// Returns a copy of the list, so a render keeps one fixed set of programs. The fallback program is
// not stored in programs_, so each render with an empty list builds it again. An empty result
// means that build failed, and callers must stop there.
ZQOpenglImpl::ProgramList ZQOpenglImpl::snapshotOrDefault() const {
    if (!programs_.empty()) return programs_;
    auto program = std::make_shared<ZQShaderProgram>();
    if (!program->buildsource(std::string(), std::string())) {
        WriteLogNew("Build default shader failed.");
        return {};
    }
    return {program};
}

bool ZQOpenglImpl::Filter(uint8_t* out, const uint8_t* in, int32_t width, int32_t height, int32_t channels) {
    return render_filter(out, in, width, height, channels);
}

bool ZQOpenglImpl::Filter(uint8_t* out, int32_t width, int32_t height, int32_t channels, const uint8_t* in,
                          int32_t inWidth, int32_t inHeight, int32_t inChannels) {
    // The remaining slots are value-initialized, so an input whose size and channels match the
    // output ends up in the one-input form.
    Inputs inputs{};
    inputs[0] = {in, inWidth, inHeight, inChannels};
    return render_filter(out, width, height, channels, inputs);
}

bool ZQOpenglImpl::Filter(uint8_t* out, int32_t width, int32_t height, int32_t channels, const Inputs& inputs) {
    return render_filter(out, width, height, channels, inputs);
}

// Pass i reads texture i % 2 and writes framebuffer (i + 1) % 2. With three programs the passes go
// 0 to 1, 1 to 0 and 0 to 1, so the result lies in framebuffer 3 % 2 = 1, the one read back at the
// end.
bool ZQOpenglImpl::render_filter(uint8_t* out, const uint8_t* in, int32_t width, int32_t height,
                                 int32_t channels) {
    if (!Server::current()) {
        WriteLogNew("server is null");
        return false;
    }
    if (in == nullptr || !validOutput(out, width, height, channels)) {
        WriteLogNew("bad render arguments");
        return false;
    }
    return runTask([&] {
        GlObjects objects;
        ZQPooledPictures pooled{renderPool(), {}};
        std::array<GLuint, 2> framebuffers{};
        std::array<GLuint, 2> textures{};
        bool made = true;
        if (channels == 4) {
            for (size_t k = 0; k < 2; ++k) {
                // Just the first picture gets the input's pixels; the second is written by pass 0
                // before any pass reads it.
                const ZQRenderTargetPool::Target picture = pooled.take(width, height, k == 0 ? in : nullptr);
                made = made && picture.valid();
                framebuffers[k] = picture.framebuffer;
                textures[k] = picture.texture;
            }
        } else {
            objects.framebuffers.assign(2, 0);
            objects.textures.assign(2, 0);
            // If the first call fails the second is not made, and its names stay 0 for the
            // destructor to skip.
            made = gen_fbo_with_texture(objects.framebuffers[0], objects.textures[0], width, height, channels, in) &&
                   gen_fbo_with_texture(objects.framebuffers[1], objects.textures[1], width, height, channels,
                                        nullptr);
            std::copy_n(objects.framebuffers.begin(), 2, framebuffers.begin());
            std::copy_n(objects.textures.begin(), 2, textures.begin());
        }
        if (!made) {
            WriteLogNew("Build fbos failed.");
            return false;
        }
        const ProgramList programs = snapshotOrDefault();
        if (programs.empty()) return false;
        const std::vector<float> resolution{float(width), float(height), 0.0f};
        for (size_t i = 0; i < programs.size(); ++i) {
            const bool last = i + 1 == programs.size();
            const ZQShaderProgram* form = programs[i]->sameSizeForm();
            ZQRenderPass pass;
            pass.framebuffer = framebuffers[(i + 1) % 2];
            pass.width = width;
            pass.height = height;
            pass.textures = {textures[i % 2]};
            pass.channelTimes = {0.0f};
            pass.channelResolutions = resolution;
            pass.store = &uniforms_;
            pass.programIndex = int32_t(i);
            // Restricted to the last pass because the form leaves its picture split over four
            // layers, which the next pass could not read as an ordinary texture. It needs 4
            // channels because the split read-back writes RGBA bytes. It does its own read-back,
            // so the one below is bypassed.
            if (last && form != nullptr && channels == 4) return drawSameSizeAndReadBack(pass, *form, out);
            pass.draw(*programs[i]);
        }
        glFinish();
        return readBack(framebuffers[programs.size() % 2], out, width, height, channels);
    });
}

// A lone input that matches the output in size and channels goes to the one-input form, which runs
// the whole program list. Anything else runs programs[0] once. With three programs, a 640x480
// input for a 640x480 output of equal channels gets three passes, while a 320x240 input gets one.
bool ZQOpenglImpl::render_filter(uint8_t* out, int32_t width, int32_t height, int32_t channels,
                                 const Inputs& inputs) {
    if (!Server::current()) return false;
    bool onlyFirst = true;
    // A slot with a size but no pixels also counts as used, since its size still reaches the
    // shader through the channel resolutions.
    for (size_t k = 1; k < kInputCount; ++k)
        if (inputs[k].pixels != nullptr || inputs[k].width > 0 || inputs[k].height > 0) onlyFirst = false;
    if (onlyFirst && inputs[0].width == width && inputs[0].height == height && inputs[0].channels == channels)
        return render_filter(out, inputs[0].pixels, width, height, channels);

    if (!validOutput(out, width, height, channels)) {
        WriteLogNew("bad render arguments");
        return false;
    }
    for (const Input& input : inputs) {
        if (input.present() &&
            (buffer_size(input.width, input.height, input.channels) == 0 || !zq_fits_texture(input.width, input.height))) {
            WriteLogNew("bad render arguments");
            return false;
        }
    }
    return runTask([&] {
        GlObjects objects;
        ZQPooledPictures pooled{renderPool(), {}};
        objects.framebuffers.assign(1, 0);
        // Slot k belongs to input k, and the extra last slot holds the output's texture when the
        // output does not come from the pool.
        objects.textures.assign(kInputCount + 1, 0);
        GLuint output = 0;
        if (channels == 4) {
            output = pooled.take(width, height, nullptr).framebuffer;
        } else if (gen_fbo_with_texture(objects.framebuffers[0], objects.textures[kInputCount], width, height,
                                        channels, nullptr)) {
            output = objects.framebuffers[0];
        }
        if (output == 0) return false;
        const ProgramList programs = snapshotOrDefault();
        if (programs.empty()) return false;
        ZQRenderPass pass;
        pass.framebuffer = output;
        pass.width = width;
        pass.height = height;
        for (size_t k = 0; k < kInputCount; ++k) {
            const Input& input = inputs[k];
            // An absent input still pushes a texture of 0, a time and a resolution, so that input
            // k stays on unit k and its three resolution floats start at 3 * k.
            GLuint texture = 0;
            if (input.present() && input.channels == 4) {
                texture = pooled.take(input.width, input.height, input.pixels).texture;
            } else if (input.present() &&
                       gen_texture(objects.textures[k], input.width, input.height, input.channels, input.pixels)) {
                texture = objects.textures[k];
            }
            if (input.present() && texture == 0) {
                WriteLogNew("Build textures failed.");
                return false;
            }
            pass.textures.push_back(texture);
            pass.channelTimes.push_back(0.0f);
            pass.channelResolutions.insert(pass.channelResolutions.end(),
                                           {float(input.width), float(input.height), 0.0f});
        }
        pass.store = &uniforms_;
        pass.programIndex = 0;
        const ZQShaderProgram* form = programs[0]->sameSizeForm();
        // The form requires input 0 to have the output's size; the sizes of the other inputs do
        // not matter here.
        if (form != nullptr && channels == 4 && inputs[0].width == width && inputs[0].height == height)
            return drawSameSizeAndReadBack(pass, *form, out);
        pass.draw(*programs[0]);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glFinish();
        return readBack(output, out, width, height, channels);
    });
}
