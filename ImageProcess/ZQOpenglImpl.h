// ZQOpenglImpl: one effect pipeline, the object behind every ZQOpenglHandle. It holds the shader programs
// of the effect in pass order and a store of uniform values applied before each draw; it builds its
// programs, renders through them on the rendering server and reads the result back into the caller's
// buffer. Builds (ZQOpenglImpl.cpp), renders (ZQOpenglImplRender.cpp), the background fill
// (ZQOpenglImplBlurBack.cpp) and the effect chain (ZQOpenglImplChain.cpp) each run as one task on the
// rendering thread while the caller waits.
//
// Ownership and threads: the creator owns the pipeline. One pipeline is used by one thread at a time
// (its uniform store is written by the calling thread without a lock and read by the rendering thread
// during the caller's render); different pipelines may be used from different threads at once. A render
// holds its own references to the programs for its length. Destruction releases the programs on the
// rendering thread; after the engine stopped they are dropped without GL calls.
#pragma once

#include "ImageProcess/ZQImageProcess.h"
#include "ImageProcess/ZQOpenGLServer.h"
#include "ImageProcess/ZQRenderPass.h"
#include "ImageProcess/ZQShaderProgram.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class ZQOpenglImpl {
public:
    using Server = ZQOpenglServer;
    using ProgramList = std::vector<std::shared_ptr<ZQShaderProgram>>;
    using UniformValue = ZQUniformValue;
    using UniformStore = ZQUniformStore;

    // One program of a list build: texts (source or file, empty for the default) and a per-draw callback.
    struct ShaderSpec {
        std::string vertex;
        std::string fragment;
        ZQShaderProgram::Callback callback;
    };

    // One input of the ten-input render: absent when the pointer is null or a size is 0 or less.
    struct Input {
        const uint8_t* pixels = nullptr;
        int32_t width = 0;
        int32_t height = 0;
        int32_t channels = 4;
        bool present() const { return pixels != nullptr && width > 0 && height > 0; }
    };
    static constexpr size_t kInputCount = 10;
    using Inputs = std::array<Input, kInputCount>;

    ZQOpenglImpl();
    ~ZQOpenglImpl();
    ZQOpenglImpl(const ZQOpenglImpl&) = delete;
    ZQOpenglImpl& operator=(const ZQOpenglImpl&) = delete;

    // Engine start and stop (the rendering server).
    static bool Initialize() { return Server::Initialize(); }
    static void Deinitialize() { Server::Deinitialize(); }
    static bool Is_Stoped() { return Server::isStopped(); }
    // Waits for the engine to run: false at once when it was never started or has stopped, false after
    // ZQOpenglServer::kStartWaitLimit while a start hangs; logs "wait server initing" while waiting.
    static bool ServerIsInit() { return Server::waitUntilRunning(true); }

    // Uniform store: index -1 is every program, k program k only. Stored as passed.
    void SetUniform(int32_t program, const std::string& name, int32_t components, std::vector<float> values);
    void SetUniform(const std::string& name, int32_t components, std::vector<float> values);
    void SetDuration(float seconds) { SetUniform(-1, "iDuration", 1, {seconds}); }
    void SetTime(float seconds) { SetUniform(-1, "iTime", 1, {seconds}); }
    void SetStrength(float value) { SetUniform(-1, "strength", 1, {value}); }
    const UniformStore& uniforms() const { return uniforms_; }

    // The version line of the running server; empty without one.
    std::string GetOpenGLVersion() const;
    // GL names of the programs in pass order (0 for one that failed to build). Not during a render.
    std::vector<uint32_t> programIds() const;

    // Builds. Each appends to the program list and answers whether everything asked for was built.
    // One fragment over the default vertex shader; the program is appended even when it fails.
    bool BuildFilter(const std::string& fragment, ZQShaderProgram::TextKind kind);
    // One vertex and fragment pair (source or file); appended even when it fails.
    bool BuildFilter(const std::string& vertex, const std::string& fragment);
    // A list in pass order; an empty list answers false; the first failure stops the build.
    bool BuildFilter(const std::vector<ShaderSpec>& list);
    // Built-in effects from the process-wide caches, one program per non-null entry in entry order.
    bool BuildFilter(ZQGLEffectEntry* const* entries, uint32_t count);
    // The background fill's programs: kind 0 one, kinds 1 and 2 two.
    bool BuildBlurBackFilter(int32_t kind);

    // Renders. Each answers true when `out` was written; a failure leaves `out` as it was.
    // Every program in turn on `in` (the output's size and channel code).
    bool Filter(uint8_t* out, const uint8_t* in, int32_t width, int32_t height, int32_t channels);
    // The ten-input form with this one input.
    bool Filter(uint8_t* out, int32_t width, int32_t height, int32_t channels, const uint8_t* in,
                int32_t inWidth, int32_t inHeight, int32_t inChannels);
    // The first program once over up to ten inputs of their own sizes; the one-input form when only
    // input 0 is given and it matches the output.
    bool Filter(uint8_t* out, int32_t width, int32_t height, int32_t channels, const Inputs& inputs);
    // The effect chain over RGBA in1 (and in2 for a transition entry).
    bool Filter(ZQGLEffectEntry* const* entries, uint32_t count, uint8_t* out, int32_t width, int32_t height,
                const uint8_t* in1, const uint8_t* in2);
    // The background fill: `in` fitted into `out`.
    bool RenderBlurBackFilter(uint8_t* out, int32_t outWidth, int32_t outHeight, int32_t outChannels,
                              const uint8_t* in, int32_t inWidth, int32_t inHeight, int32_t inChannels);

private:
    bool runTask(const std::function<bool()>& body) const;
    bool appendOwnProgram(const ShaderSpec& spec, ZQShaderProgram::TextKind kind, bool keepOnFailure);
    bool render_filter(uint8_t* out, const uint8_t* in, int32_t width, int32_t height, int32_t channels);
    bool render_filter(uint8_t* out, int32_t width, int32_t height, int32_t channels, const Inputs& inputs);
    bool render_filter(ZQGLEffectEntry* const* entries, uint32_t count, uint8_t* out, int32_t width,
                       int32_t height, const uint8_t* in1, const uint8_t* in2);
    bool renderTwoPass(uint8_t* out, int32_t outWidth, int32_t outHeight, int32_t channels, const uint8_t* in,
                       int32_t inWidth, int32_t inHeight);
    // A copy of the program list for one render; with no programs, a default (copy) program made for
    // this render only. Empty when that cannot be built. Rendering thread.
    ProgramList snapshotOrDefault() const;

    ProgramList programs_;
    UniformStore uniforms_;
};

// Whether a size fits a texture of the running server.
bool zq_fits_texture(int32_t width, int32_t height);
