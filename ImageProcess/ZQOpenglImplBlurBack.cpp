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

// The input and result live for one render; the background target comes from the server's pool and goes
// back to it, so that renders of one size reuse it.
struct TwoPassObjects {
    ZQRenderTargetPool& pool;
    GLuint input = 0;
    ZQRenderTargetPool::Target background;
    GLuint resultFbo = 0, resultTexture = 0;
    ~TwoPassObjects() {
        pool.release(background);
        if (resultFbo != 0) glDeleteFramebuffers(1, &resultFbo);
        for (GLuint texture : {input, resultTexture})
            if (texture != 0) glDeleteTextures(1, &texture);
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
        TwoPassObjects objects{server->renderTargets(), 0, {}, 0, 0};
        if (!gen_texture(objects.input, inWidth, inHeight, channels, in) || backWidth <= 0 || backHeight <= 0 ||
            !(objects.background = objects.pool.acquire(backWidth, backHeight)).valid() ||
            !gen_fbo_with_texture(objects.resultFbo, objects.resultTexture, outWidth, outHeight, channels,
                                  nullptr)) {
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
