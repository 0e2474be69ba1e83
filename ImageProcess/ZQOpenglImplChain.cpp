// Effect-chain passes: the entries are grouped by kind and drawn in a fixed order of kinds - pre-passes
// (kinds 6 and 7) on the chain of their input, the last transition (kind 2) mixing the two chains, then
// kinds 1, 4, 5 and 3 on the first chain - each pass reading the chain's current picture and writing its
// other render target. Entry p is drawn with the program built for it: programs exist for the non-null
// entries only, so the program index counts the non-null entries before p.
#include "ImageProcess/ZQOpenglImpl.h"

#include "ImageProcess/writelog.h"

#include <optional>
#include <stdexcept>

namespace {

struct Placed {
    const ZQGLEffectEntry* entry;
    size_t program;
};

struct Groups {
    std::vector<Placed> prePass;  // kinds 6 and 7
    std::optional<Placed> transition;
    std::vector<Placed> filters;  // kind 1
    std::vector<Placed> kind4;
    std::vector<Placed> kind5;
    std::vector<Placed> kind3;
};

Groups groupEntries(ZQGLEffectEntry* const* entries, uint32_t count) {
    Groups groups;
    size_t program = 0;
    for (uint32_t p = 0; p < count; ++p) {
        const ZQGLEffectEntry* entry = entries[p];
        if (entry == nullptr) continue;
        const Placed placed{entry, program++};
        switch (entry->kind) {
            case 6:
            case 7: groups.prePass.push_back(placed); break;
            case 2: groups.transition = placed; break;
            case 1: groups.filters.push_back(placed); break;
            case 4: groups.kind4.push_back(placed); break;
            case 5: groups.kind5.push_back(placed); break;
            case 3: groups.kind3.push_back(placed); break;
            default: break;
        }
    }
    return groups;
}

// Two render targets used in turn; the current picture is target n mod 2 after n passes.
struct Chain {
    GLuint framebuffers[2] = {0, 0};
    GLuint textures[2] = {0, 0};
    size_t passes = 0;

    Chain() = default;
    Chain(const Chain&) = delete;
    Chain& operator=(const Chain&) = delete;

    bool make(int32_t width, int32_t height, const uint8_t* pixels) {
        return gen_fbo_with_texture(framebuffers[0], textures[0], width, height, 4, pixels) &&
               gen_fbo_with_texture(framebuffers[1], textures[1], width, height, 4, nullptr);
    }
    GLuint current() const { return textures[passes % 2]; }
    GLuint currentFramebuffer() const { return framebuffers[passes % 2]; }
    ~Chain() {
        for (GLuint fbo : framebuffers)
            if (fbo != 0) glDeleteFramebuffers(1, &fbo);
        for (GLuint texture : textures)
            if (texture != 0) glDeleteTextures(1, &texture);
    }
};

}  // namespace

bool ZQOpenglImpl::Filter(ZQGLEffectEntry* const* entries, uint32_t count, uint8_t* out, int32_t width,
                          int32_t height, const uint8_t* in1, const uint8_t* in2) {
    return render_filter(entries, count, out, width, height, in1, in2);
}

bool ZQOpenglImpl::render_filter(ZQGLEffectEntry* const* entries, uint32_t count, uint8_t* out, int32_t width,
                                 int32_t height, const uint8_t* in1, const uint8_t* in2) {
    if (!Server::current()) {
        WriteLogNew("server is null");
        return false;
    }
    // Every picture of the chain starts from the first input: without it there is nothing to draw on.
    if (entries == nullptr || in1 == nullptr || out == nullptr || buffer_size(width, height, 4) == 0 ||
        !zq_fits_texture(width, height)) {
        WriteLogNew("bad render arguments");
        return false;
    }
    const Groups groups = groupEntries(entries, count);
    return runTask([&] {
        const ProgramList programs = programs_;
        Chain first;
        if (!first.make(width, height, in1)) {
            WriteLogNew("Build cur fbos failed.");
            return false;
        }
        std::optional<Chain> second;
        if (in2 != nullptr) {
            second.emplace();
            if (!second->make(width, height, in2)) {
                WriteLogNew("Build next fbos failed.");
                return false;
            }
        }
        auto draw = [&](Chain& chain, const Placed& placed, GLuint texture1) {
            if (placed.program >= programs.size()) throw std::runtime_error("no program for a chain entry");
            ZQRenderPass pass;
            pass.framebuffer = chain.framebuffers[(chain.passes + 1) % 2];
            pass.width = width;
            pass.height = height;
            pass.textures = {chain.current(), texture1};
            pass.channelTimes = {0.0f};
            pass.channelResolutions = {float(width), float(height), 0.0f};
            pass.duration = placed.entry->duration;
            pass.time = placed.entry->time;
            pass.draw(*programs[placed.program]);
            ++chain.passes;
        };
        for (const Placed& placed : groups.prePass) {
            if (placed.entry->input == 0) draw(first, placed, 0);
            if (placed.entry->input == 1 && second) draw(*second, placed, 0);
        }
        if (groups.transition && second) draw(first, *groups.transition, second->current());
        for (const auto* group : {&groups.filters, &groups.kind4, &groups.kind5, &groups.kind3})
            for (const Placed& placed : *group) draw(first, placed, 0);
        glFinish();
        glBindFramebuffer(GL_FRAMEBUFFER, first.currentFramebuffer());
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out);
        const bool ok = glGetError() == GL_NO_ERROR;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return ok;
    });
}
