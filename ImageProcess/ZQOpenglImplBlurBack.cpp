// Background fill: a frame of any size fitted, aspect kept and centred, into an output of another size,
// over black bars (kind 0, one pass through the ten-input render) or over a frosted-glass or Gaussian
// copy of the frame's centre quarter computed at a quarter of the frame's size (kinds 1 and 2, two
// passes: background, then composite).
#include "ImageProcess/ZQOpenglImpl.h"

#include "ImageProcess/ZQShaderSources.h"
#include "ImageProcess/writelog.h"

#include <algorithm>

namespace {

// How far the Gaussian background's taps reach beyond the rows they centre on, rounding included.
constexpr int32_t kBlurReach = 13;

// The pictures of one render: from the server's pool, and back to it, so that renders of one size reuse
// them - but for the input and result of a channel code other than RGBA, which live for one render.
struct TwoPassObjects {
    explicit TwoPassObjects(ZQRenderTargetPool& pool) : pooled{pool, {}} {}
    ZQPooledPictures pooled;
    GLuint input = 0;
    ZQRenderTargetPool::Target background;
    GLuint resultFbo = 0;
    GLuint ownInput = 0, ownResultFbo = 0, ownResultTexture = 0;
    ~TwoPassObjects() {
        if (ownResultFbo != 0) glDeleteFramebuffers(1, &ownResultFbo);
        for (GLuint texture : {ownInput, ownResultTexture})
            if (texture != 0) glDeleteTextures(1, &texture);
    }
    // The input (holding the frame) and the result; false when one cannot be made.
    bool make(const uint8_t* in, int32_t inWidth, int32_t inHeight, int32_t outWidth, int32_t outHeight,
              int32_t channels) {
        if (channels == 4) {
            input = pooled.take(inWidth, inHeight, in).texture;
            resultFbo = pooled.take(outWidth, outHeight).framebuffer;
        } else {
            if (gen_texture(ownInput, inWidth, inHeight, channels, in)) input = ownInput;
            if (gen_fbo_with_texture(ownResultFbo, ownResultTexture, outWidth, outHeight, channels, nullptr))
                resultFbo = ownResultFbo;
        }
        return input != 0 && resultFbo != 0;
    }
};

}  // namespace

bool ZQOpenglImpl::BuildBlurBackFilter(int32_t kind) {
    return runTask([&] {
        const char* background = kind == 2   ? zqshaders::kBackground_gaussian
                                 : kind == 1 ? zqshaders::kBackground_frosted_glass
                                             : zqshaders::kBackground_fitted_frame;
        if (!appendOwnProgram({std::string(), background, {}}, ZQShaderProgram::TextKind::Source, false))
            return false;
        if (kind == 0) return true;
        return appendOwnProgram({std::string(), zqshaders::kBackground_composite, {}},
                                ZQShaderProgram::TextKind::Source, false);
    });
}

bool ZQOpenglImpl::RenderBlurBackFilter(uint8_t* out, int32_t outWidth, int32_t outHeight, int32_t outChannels,
                                        const uint8_t* in, int32_t inWidth, int32_t inHeight,
                                        int32_t inChannels) {
    if (!Server::current()) {
        WriteLogNew("server is null");
        return false;
    }
    // The output and the frame share one channel code; a frame without pixels has nothing to fit.
    if (in == nullptr || outChannels != inChannels || buffer_size(inWidth, inHeight, inChannels) == 0 ||
        !zq_fits_texture(inWidth, inHeight)) {
        WriteLogNew("bad render arguments");
        return false;
    }
    if (programs_.size() == 1) {
        Inputs inputs{};
        inputs[0] = {in, inWidth, inHeight, inChannels};
        return render_filter(out, outWidth, outHeight, outChannels, inputs);
    }
    if (out == nullptr || buffer_size(outWidth, outHeight, outChannels) == 0 ||
        !zq_fits_texture(outWidth, outHeight)) {
        WriteLogNew("bad render arguments");
        return false;
    }
    return renderTwoPass(out, outWidth, outHeight, outChannels, in, inWidth, inHeight);
}

bool ZQOpenglImpl::renderTwoPass(uint8_t* out, int32_t outWidth, int32_t outHeight, int32_t channels,
                                 const uint8_t* in, int32_t inWidth, int32_t inHeight) {
    return runTask([&] {
        const int32_t backWidth = inWidth / 4;
        const int32_t backHeight = inHeight / 4;
        ZQOpenglServer* server = ZQOpenglServer::renderingServer();
        if (server == nullptr) return false;
        TwoPassObjects objects(server->renderTargets());
        if (backWidth <= 0 || backHeight <= 0 || !objects.make(in, inWidth, inHeight, outWidth, outHeight, channels) ||
            !(objects.background = objects.pooled.take(backWidth, backHeight)).valid()) {
            WriteLogNew("Build fbos failed.");
            return false;
        }
        // Both passes need their own program; a handle built by BuildBlurBackFilter has them.
        const ProgramList programs = programs_;
        if (programs.size() < 2) {
            WriteLogNew("Build default shader failed.");
            return false;
        }
        ZQRenderPass background;
        background.framebuffer = objects.background.framebuffer;
        background.width = backWidth;
        background.height = backHeight;
        background.textures = {objects.input};
        background.channelTimes = {0.0f};
        background.channelResolutions = {float(inWidth), float(inHeight), 0.0f};
        // A background drawn in two passes (the Gaussian) reads the rows of the centre quarter and up to
        // kBlurReach rows beyond it: its row pass draws only those.
        background.rowPassFirstRow = std::max(0, inHeight * 3 / 8 - kBlurReach);
        background.rowPassLastRow = std::min(inHeight - 1, (inHeight * 5 + 7) / 8 + kBlurReach);
        background.draw(*programs[0]);

        ZQRenderPass composite;
        composite.framebuffer = objects.resultFbo;
        composite.width = outWidth;
        composite.height = outHeight;
        composite.textures = {objects.input, objects.background.texture};
        composite.channelTimes = {0.0f};
        composite.channelResolutions = {float(inWidth), float(inHeight), 0.0f,
                                         float(backWidth), float(backHeight), 0.0f};
        composite.draw(*programs[1]);

        glFinish();
        glBindFramebuffer(GL_FRAMEBUFFER, objects.resultFbo);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glReadPixels(0, 0, outWidth, outHeight, get_pix_format(channels), GL_UNSIGNED_BYTE, out);
        const bool ok = glGetError() == GL_NO_ERROR;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return ok;
    });
}
