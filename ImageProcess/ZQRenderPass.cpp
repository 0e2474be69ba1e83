#include "ImageProcess/ZQRenderPass.h"

#include "ImageProcess/ZQOpenGLServer.h"
#include "ImageProcess/ZQShaderProgram.h"

namespace {

void applyGroup(const ZQShaderProgram& program, const ZQUniformStore& store, int32_t index) {
    const auto group = store.find(index);
    if (group == store.end()) return;
    try {
        for (const auto& [name, value] : group->second)
            program.uniform_fv(value.components, name.c_str(), value.values);
    } catch (...) {
        // A failed group ends there; the pass goes on.
    }
}

// Unbinds the program and the framebuffer when the pass ends, also by an exception.
struct PassEnd {
    const ZQShaderProgram& program;
    ~PassEnd() {
        program.use(false);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
};

}  // namespace

void ZQRenderPass::draw(const ZQShaderProgram& program) const {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glViewport(0, 0, width, height);
    glClear(GL_COLOR_BUFFER_BIT);
    PassEnd end{program};
    program.use(true);
    if (const ZQOpenglServer* server = ZQOpenglServer::renderingServer())
        program.attribute_VBO_f("position", server->VAO(), server->VBO(), 2);

    const float w = float(width);
    const float h = float(height);
    const std::array<float, 4> date = get_datetime();
    program.uniform_iv_tex("iChannel", textures.size(), textures.data());
    program.uniform_fv(1, "iChannelTime", channelTimes);
    program.uniform_fv(3, "iChannelResolution", channelResolutions);
    program.uniform_fv(3, "iResolution", {w, h, 0.0f});
    program.uniform_fv(1, "iDuration", {duration});
    program.uniform_fv(1, "iTime", {time});
    program.uniform_fv(1, "iTimeDelta", {0.0f});
    program.uniform_iv(1, "iFrame", std::vector<int32_t>{0});
    program.uniform_fv(4, "iDate", {date[0], date[1], date[2], date[3]});
    program.uniform_fv(4, "iMouse", {0.0f, 0.0f, 0.0f, 0.0f});
    program.uniform_fv(1, "iSampleRate", {0.0f});
    if (store != nullptr) {
        applyGroup(program, *store, -1);
        applyGroup(program, *store, programIndex);
    }
    program();  // the callback swallows its own errors
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    glFlush();
}
