/*
 * Carries out a pass by preparing intermediate pictures first and then drawing the program itself.
 * Control runs from draw through the optional pre-pass to either the row pass, the column sums or
 * a plain draw, and each of these paths ends in drawOnce, which does the GL work. Helpers never
 * change the pass they are called on: they copy it, redirect the copy's target or inputs, and draw
 * the copy. Intermediate pictures come from the rendering server and are held in a local until the
 * draw that reads them has been issued. Missing servers, failed pictures and clashing units are
 * reported as exceptions.
 */
#include "ImageProcess/ZQRenderPass.h"

#include "ImageProcess/ZQOpenGLServer.h"
#include "ImageProcess/ZQRenderTargetPool.h"
#include "ImageProcess/ZQShaderProgram.h"

#include <algorithm>
#include <stdexcept>

namespace {

// Names are visited in map order, so when one uniform throws, those sorted before it stay set and
// those after it are left out.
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
    // The guard is created before the program is bound, so an exception while binding, setting
    // uniforms or drawing still ends with both unbound.
    ~PassEnd() {
        program.use(false);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
};

// Turns the scissor test off when a row pass ends, also by an exception.
struct ScissorEnd {
    ~ScissorEnd() { glDisable(GL_SCISSOR_TEST); }
};

}  // namespace

void ZQRenderPass::draw(const ZQShaderProgram& program) const {
    if (const ZQShaderProgram* prePass = program.prePass()) {
        drawWithPrePass(program, *prePass);
        return;
    }
    drawAfterPrePass(program);
}

void ZQRenderPass::drawWithPrePass(const ZQShaderProgram& program, const ZQShaderProgram& prePass) const {
    ZQOpenglServer* server = ZQOpenglServer::renderingServer();
    if (server == nullptr) throw std::runtime_error("pre-pass outside the rendering thread");
    // With nothing on input 0 there is no picture to prepare, so the pre-pass is skipped and the
    // inputs stay as given.
    if (textures.empty() || textures[0] == 0) {
        drawAfterPrePass(program);
        return;
    }
    const auto [inWidth, inHeight] = inputSize(0);
    ZQPooledPictures pictures{server->renderTargets(), {}};
    const bool columns = program.fourColumns();
    const ZQRenderTargetPool::Target target =
        pictures.acquire(int32_t(inWidth), int32_t(inHeight),
                         columns ? ZQRenderTargetPool::Format::FourColumns : ZQRenderTargetPool::Format::Bytes);
    if (!target.valid()) throw std::runtime_error("pre-pass picture failed");
    // The copy keeps all inputs, the times, the uniform store and the program index, so the
    // pre-pass receives the same stored uniforms as the main program.
    ZQRenderPass pre = *this;
    pre.framebuffer = target.framebuffer;
    pre.width = target.width;
    pre.height = target.height;
    pre.clear = !prePass.writesEveryPixel();
    pre.targetIsColumns = columns;
    // A row-split target belongs to the main program alone; left set, the flag would make the
    // pre-pass draw into row layers its picture does not have.
    pre.targetIsRows = false;
    pre.drawOnce(prePass);

    // This copy keeps the caller's framebuffer, size and target flags; only the inputs are
    // exchanged for the one prepared picture.
    ZQRenderPass rest = *this;
    rest.inputIsColumns = columns;
    rest.textures = {target.texture};
    rest.channelTimes = {channelTimes.empty() ? 0.0f : channelTimes[0]};
    rest.channelResolutions = {inWidth, inHeight, 0.0f};
    rest.drawAfterPrePass(program);
}

// A row pass takes precedence: a program that has one does not get column sums here.
void ZQRenderPass::drawAfterPrePass(const ZQShaderProgram& program) const {
    if (const ZQShaderProgram* rowPass = program.rowPass()) {
        drawWithRowPass(program, *rowPass);
        return;
    }
    if (program.columnSums()) {
        drawWithColumnSums(program);
        return;
    }
    drawOnce(program);
}

std::pair<float, float> ZQRenderPass::inputSize(size_t i) const {
    // The test on 3 * i + 1 ensures that both width and height exist. With six floats, input 1
    // reads entries 3 and 4, while input 2 would need entry 7 and falls back to the output's size.
    const float inWidth = 3 * i + 1 < channelResolutions.size() ? channelResolutions[3 * i] : 0.0f;
    const float inHeight = 3 * i + 1 < channelResolutions.size() ? channelResolutions[3 * i + 1] : 0.0f;
    if (inWidth <= 0.0f || inHeight <= 0.0f) return {float(width), float(height)};
    return {inWidth, inHeight};
}

void ZQRenderPass::drawWithColumnSums(const ZQShaderProgram& program) const {
    ZQOpenglServer* server = ZQOpenglServer::renderingServer();
    if (server == nullptr) throw std::runtime_error("column sums outside the rendering thread");
    const size_t beside = ZQShaderProgram::kBesideUnit;
    if (textures.size() > beside && textures[beside] != 0)
        throw std::runtime_error("column sums and an input on one unit");
    if (textures.empty() || textures[0] == 0) {
        drawOnce(program);
        return;
    }
    const auto [inWidth, inHeight] = inputSize(0);
    ZQPooledPictures pictures{server->renderTargets(), {}};
    const ZQRenderTargetPool::Target sums =
        server->columnSums().draw(textures[0], int32_t(inWidth), int32_t(inHeight), width, pictures.pool);
    if (!sums.valid()) throw std::runtime_error("column sums failed");
    // The sums are not obtained through acquire, so they are added to the held pictures by hand.
    pictures.targets.push_back(sums);
    ZQRenderPass main = *this;
    // Slots between the last input and the extra unit are padded with 0, which binds nothing
    // there.
    main.textures.resize(beside + 1, 0);
    main.channelTimes.resize(std::max(main.channelTimes.size(), beside + 1), 0.0f);
    main.channelResolutions.resize(std::max(main.channelResolutions.size(), (beside + 1) * 3), 0.0f);
    main.textures[beside] = sums.texture;
    main.channelResolutions[3 * beside] = float(width);
    main.channelResolutions[3 * beside + 1] = float(sums.height);
    main.drawOnce(program);
}

void ZQRenderPass::drawWithRowPass(const ZQShaderProgram& program, const ZQShaderProgram& rowPass) const {
    ZQOpenglServer* server = ZQOpenglServer::renderingServer();
    if (server == nullptr) throw std::runtime_error("row pass outside the rendering thread");
    ZQPooledPictures pictures{server->renderTargets(), {}};
    using Use = ZQShaderProgram::RowPassUse;
    const Use use = program.rowPassUse();
    const size_t beside = ZQShaderProgram::kBesideUnit;
    if (use == Use::Beside && textures.size() > beside && textures[beside] != 0)
        throw std::runtime_error("row pass picture and an input on one unit");
    ZQRenderPass main = *this;
    const size_t units = use == Use::Beside ? beside + 1 : textures.size();
    // The arrays are grown up front, never shrunk, so the writes by unit number below stay in
    // range even if the caller gave fewer times or resolutions than textures.
    main.textures.resize(std::max(main.textures.size(), units), 0);
    main.channelTimes.resize(std::max(main.channelTimes.size(), units), 0.0f);
    main.channelResolutions.resize(std::max(main.channelResolutions.size(), units * 3), 0.0f);
    // Each input in place draws through the row pass alone; the other uses draw once, from input 0 on.
    const size_t draws = use == Use::InPlace ? textures.size() : std::min<size_t>(textures.size(), 1);
    const bool columns = program.fourColumns();
    if (columns && (use != Use::InPlace || draws > 1))
        throw std::runtime_error("a four-column row pass takes one input in place");
    for (size_t i = 0; i < draws; ++i) {
        if (textures[i] == 0) continue;
        const auto [inWidth, inHeight] = inputSize(i);
        // The row pass changes the width and leaves the height to the main program: a 1920x1080
        // input for a 640x360 output gives a 640x1080 picture.
        const ZQRenderTargetPool::Target target = pictures.acquire(
            width, int32_t(inHeight),
            columns ? ZQRenderTargetPool::Format::FourColumns : ZQRenderTargetPool::Format::Bytes);
        if (!target.valid()) throw std::runtime_error("row pass picture failed");

        // The copy keeps inputIsColumns, so a row pass that follows a four-column pre-pass reads
        // its split picture.
        ZQRenderPass row = *this;
        row.framebuffer = target.framebuffer;
        row.height = int32_t(inHeight);
        row.clear = !rowPass.writesEveryPixel();
        row.targetIsColumns = columns;
        row.targetIsRows = false;
        // Outside the joint use, the input is moved to unit 0 whatever its own index, so the row
        // program reads channel 0. The joint use keeps all textures and fills in input 0's size in
        // case the caller gave none.
        if (use != Use::Joint) {
            row.textures = {textures[i]};
            row.channelTimes = {i < channelTimes.size() ? channelTimes[i] : 0.0f};
            row.channelResolutions = {inWidth, inHeight, 0.0f};
        } else {
            row.channelResolutions = main.channelResolutions;
            row.channelResolutions[0] = inWidth;
            row.channelResolutions[1] = inHeight;
        }
        // Both ends are inclusive: rows 10 to 19 give a scissor height of 10. The scissor also
        // limits the clear, so rows outside the range have undefined content and the main program
        // must not read them.
        if (rowPassLastRow >= rowPassFirstRow) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(0, rowPassFirstRow, width, rowPassLastRow - rowPassFirstRow + 1);
        }
        // Its scope is one loop turn, so the scissor is off again before the next input and before
        // the main draw, which would otherwise be clipped.
        ScissorEnd scissorEnd;
        row.drawOnce(rowPass);

        const size_t unit = use == Use::Beside ? beside : i;
        main.textures[unit] = target.texture;
        main.channelTimes[unit] = i < channelTimes.size() ? channelTimes[i] : 0.0f;
        // The main program must see the size of the new picture, not that of the original input.
        main.channelResolutions[3 * unit] = float(width);
        main.channelResolutions[3 * unit + 1] = inHeight;
    }
    main.inputIsColumns = columns;
    main.drawOnce(program);
}

void ZQRenderPass::drawOnce(const ZQShaderProgram& program) const {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    if (targetIsColumns || targetIsRows) {
        const GLenum drawn[4] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1, GL_COLOR_ATTACHMENT2,
                                 GL_COLOR_ATTACHMENT3};
        // Draw buffers are state of the bound framebuffer, so they are chosen after binding, on
        // every draw.
        glDrawBuffers(4, drawn);
    } else {
        glDrawBuffer(GL_COLOR_ATTACHMENT0);
    }
    // One fragment covers four columns or four rows, so a target 640 wide split by column needs a
    // viewport 160 wide. The resolution uniform below still carries the full size.
    glViewport(0, 0, targetIsColumns ? ZQRenderTargetPool::quarterOf(width) : width,
               targetIsRows ? ZQRenderTargetPool::quarterOf(height) : height);
    if (clear) glClear(GL_COLOR_BUFFER_BIT);
    PassEnd end{program};
    program.use(true);
    if (const ZQOpenglServer* server = ZQOpenglServer::renderingServer())
        program.attribute_VBO_f("position", server->VAO(), server->VBO(), 2);

    const float w = float(width);
    const float h = float(height);
    const std::array<float, 4> date = get_datetime();
    std::vector<GLuint> planes = textures;
    const size_t columnsUnit = ZQShaderProgram::kColumnsUnit;
    // The picture split by column goes on its own unit: an array texture cannot be bound as a 2D one.
    const GLuint columns = inputIsColumns && !planes.empty() ? planes[0] : 0;
    // Unit 0 is emptied because the same picture is bound as an array texture on the columns unit
    // instead.
    if (columns != 0) planes[0] = 0;
    program.uniform_iv_tex("iChannel", planes.size(), planes.data());
    glActiveTexture(GL_TEXTURE0 + GLenum(columnsUnit));
    // When there is no split picture this binds 0, which clears an array texture left by an
    // earlier draw.
    glBindTexture(GL_TEXTURE_2D_ARRAY, columns);
    glActiveTexture(GL_TEXTURE0);
    program.uniform_iv(1, "iColumns", std::vector<int32_t>{int32_t(columnsUnit)});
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
    // Stored values come after the standard ones and can therefore replace them. A name present in
    // both groups ends with the value from the pass's own group, and the callback, run last, can
    // still override either.
    if (store != nullptr) {
        applyGroup(program, *store, -1);
        applyGroup(program, *store, programIndex);
    }
    program();  // the callback swallows its own errors
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    glFlush();
}
