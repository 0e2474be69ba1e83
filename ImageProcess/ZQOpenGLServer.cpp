/*
 * Runs the engine's OpenGL work on one detached thread that owns a hidden window's context.
 * Initialize() makes the window and starts run(), which sets up the context, serves queued tasks
 * until the queue stops, then releases everything. Other threads hand work over through invoke()
 * and block on a future for the result. Three atomic flags (building, ok, stopped) carry the state
 * between threads, and the order in which they are set matters. The free functions at the end size
 * pixel buffers and make textures and framebuffers; the GL ones need the context current.
 */
#include "ImageProcess/ZQOpenGLServer.h"

#include "ImageProcess/writelog.h"

#include <GLFW/glfw3.h>

#include <atomic>
#include <ctime>
#include <iostream>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

// Process-wide engine state. is_stopped never turns false again once set.
std::atomic<bool> is_stopped{false};
// Doubles as the claim on starting: whoever turns it from false to true runs the start, and others
// wait for it to clear.
std::atomic<bool> context_is_building{false};
// True only from a successful set-up until run() leaves its serving loop.
std::atomic<bool> context_is_ok{false};
std::atomic<std::thread::id> context_thread_id{};
// Written by Initialize before the server thread starts; read by that thread only.
GLFWwindow* s_window = nullptr;

std::mutex s_serverMutex;
std::shared_ptr<ZQOpenglServer> s_server;

// Set on the rendering thread alone, so a non-null value tells a caller that it already runs
// there. A plain pointer is enough, as run() holds the shared one for as long as this is set.
thread_local ZQOpenglServer* tls_server = nullptr;

// Six attempts with a pause before each but the first: a set-up that keeps failing sleeps 5 x 200
// ms = 1 s in all.
constexpr int kSetUpAttempts = 6;
constexpr std::chrono::milliseconds kSetUpRetryDelay{200};
constexpr std::chrono::milliseconds kPollInterval{10};

// The full-screen quad, drawn as a triangle fan.
constexpr float vertex_fan[8] = {-1.0f, -1.0f, 1.0f, -1.0f, 1.0f, 1.0f, -1.0f, 1.0f};

void setServer(std::shared_ptr<ZQOpenglServer> server) {
    std::lock_guard<std::mutex> lock(s_serverMutex);
    s_server = std::move(server);
}

// Empties the GL error queue (bounded: a lost context keeps answering an error).
void clearGlErrors() {
    for (int i = 0; i < 32 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

}  // namespace

// The copy is made under the lock and shares ownership, so the server stays alive for the caller
// even if its thread ends meanwhile.
std::shared_ptr<ZQOpenglServer> ZQOpenglServer::current() {
    std::lock_guard<std::mutex> lock(s_serverMutex);
    return s_server;
}

bool ZQOpenglServer::isStopped() { return is_stopped.load(); }

bool ZQOpenglServer::onRenderingThread() { return tls_server != nullptr; }

ZQOpenglServer* ZQOpenglServer::renderingServer() { return tls_server; }

bool ZQOpenglServer::waitUntilRunning(bool logWaiting) {
    // A steady clock, so that setting the system time cannot stretch or cut the wait.
    const auto deadline = std::chrono::steady_clock::now() + kStartWaitLimit;
    for (;;) {
        if (is_stopped.load()) return false;
        if (context_is_ok.load()) return true;
        // The server thread sets "ok" before it clears "building", so "ok" read again after seeing
        // "building" clear is the outcome of a start that just ended, or false when none was asked for.
        if (!context_is_building.load()) return context_is_ok.load() && !is_stopped.load();
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(kPollInterval);
        if (logWaiting) WriteLogNew("wait server initing");
    }
}

bool ZQOpenglServer::Initialize() {
    if (is_stopped.load()) return false;
    // exchange() sets the flag and tells its former value in one step, so of several threads
    // calling at once just one goes on to start the engine.
    if (context_is_building.exchange(true)) {
        // Another thread is starting the engine: report its outcome.
        while (context_is_building.load()) std::this_thread::sleep_for(kPollInterval);
        return context_is_ok.load();
    }
    if (context_is_ok.load()) {
        // The engine already runs: the claim taken above must be given back, or later callers
        // would wait for it forever.
        context_is_building.store(false);
        return true;
    }
    // A failed start is final. "Stopped" is set before "building" clears, so that no other caller
    // can claim a new start in between.
    auto fail = [] {
        is_stopped.store(true);
        context_is_building.store(false);
        return false;
    };
    if (glfwInit() != GLFW_TRUE) {
        WriteLogNew("glfw init failed");
        return fail();
    }
    // When the calling thread has a GLFW context current, the new one shares its objects, such as
    // textures; otherwise this is null and nothing is shared.
    GLFWwindow* share = glfwGetCurrentContext();
    // Window hints persist in GLFW, so those set earlier in the process are reset before our own.
    glfwDefaultWindowHints();
    // The window is never shown; it exists for its context, a forward-compatible core profile of
    // at least 3.2.
    glfwWindowHint(GLFW_VISIBLE, 0);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, 1);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 2);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    s_window = glfwCreateWindow(1, 1, "Zentavo::ImageProcess", nullptr, share);
    if (s_window == nullptr) {
        WriteLogNew("create window failed");
        return fail();
    }
    try {
        // Nobody joins the detached thread: its start is followed through context_is_building, its
        // end through is_stopped.
        std::thread(&ZQOpenglServer::run).detach();
    } catch (const std::system_error&) {
        WriteLogNew("server thread failed");
        return fail();
    }
    // Report the outcome of the context set-up, not merely that it began.
    while (context_is_building.load()) std::this_thread::sleep_for(kPollInterval);
    return context_is_ok.load();
}

void ZQOpenglServer::Deinitialize() {
    // Holding a share keeps the queue valid while run() winds down on its own thread.
    const std::shared_ptr<ZQOpenglServer> server = current();
    if (!server) return;
    // Only the queue is stopped here. That wakes the server thread, which sets the flags and does
    // the rest of the shutdown itself.
    server->queue_.stop();
    WriteLogNew("imageprocess deinit");
    if (onRenderingThread()) return;  // a task cannot wait for its own thread to end
    // The wait is bounded, because a task already running is left to finish and may outlast it.
    const auto deadline = std::chrono::steady_clock::now() + kStopWaitLimit;
    while (!is_stopped.load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void ZQOpenglServer::run() {
    auto server = std::make_shared<ZQOpenglServer>();
    // Published before "ok" is set, so that a caller who finds the engine running also finds its
    // server.
    setServer(server);
    bool ready = false;
    for (int attempt = 0; attempt < kSetUpAttempts && !ready; ++attempt) {
        if (attempt > 0) std::this_thread::sleep_for(kSetUpRetryDelay);
        ready = server->init_opengl_env();
    }
    if (!ready) WriteLogNew("imageprocess init failed");
    context_is_ok.store(ready);
    context_is_building.store(false);
    if (ready) {
        // Set before the first task runs, so that invoke() called from within a task sees that it
        // is on this thread.
        tls_server = server.get();
        server->serve();
    }
    // Stopped for good: new calls fail at once from here on; queued ones are released unrun.
    context_is_ok.store(false);
    is_stopped.store(true);
    // Stop comes before clear: once stopped, push() refuses, so nothing can enter the queue after
    // it has been emptied. The stop is repeated here for a failed set-up, where nobody called it
    // before.
    server->queue_.stop();
    server->queue_.clear();
    // GL objects can be deleted only while their context is current, hence ahead of
    // glfwMakeContextCurrent(nullptr). A failed set-up has already released its own.
    if (ready) server->releaseGL();
    tls_server = nullptr;
    context_thread_id.store(std::thread::id());
    glfwMakeContextCurrent(nullptr);
    setServer(nullptr);
}

void ZQOpenglServer::serve() {
    while (!queue_.stopped()) {
        Task task;
        // The stop is tested again after the pop: a task taken just as the stop arrives is
        // destroyed unrun at the end of this round, which releases its caller. Declaring the task
        // inside the loop also frees each one before the next wait.
        if (queue_.wait_and_pop(task) && !queue_.stopped()) task();
    }
}

bool ZQOpenglServer::init_opengl_env() {
    glfwMakeContextCurrent(s_window);
    // Makes GLEW load entry points that the driver does not announce in the old extension string,
    // which core contexts no longer offer.
    glewExperimental = GL_TRUE;
    const GLenum glewResult = glewInit();
    // GLEW 2.2 answers "no GLX display" on EGL-backed contexts although it loaded the core entry points.
    const bool loaded = glewResult == GLEW_OK ||
                        (glewResult == GLEW_ERROR_NO_GLX_DISPLAY && glCreateProgram != nullptr &&
                         glGenFramebuffers != nullptr);
    if (!loaded) {
        WriteLogNew("glewInit failed");
        return false;
    }
    clearGlErrors();  // GLEW's probing of extensions leaves an error behind on core contexts

    const GLubyte* versionText = glGetString(GL_VERSION);
    // Without a version text the numbers are put together instead, so version_ is filled either
    // way.
    if (versionText != nullptr && versionText[0] != 0) {
        version_ = reinterpret_cast<const char*>(versionText);
    } else {
        GLint major = 0, minor = 0;
        glGetIntegerv(GL_MAJOR_VERSION, &major);
        glGetIntegerv(GL_MINOR_VERSION, &minor);
        version_ = "OpenGL version int: " + std::to_string(major) + "." + std::to_string(minor);
    }
    std::cout << version_ << std::endl;

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    // Optional queries: a context without anisotropic filtering must not fail the set-up.
    maxAnisotropy_ = 0.0f;
    if (GLEW_EXT_texture_filter_anisotropic || GLEW_ARB_texture_filter_anisotropic) {
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maxAnisotropy_);
        // An error from the query counts as "no anisotropy", since the value may then not have
        // been written.
        if (glGetError() != GL_NO_ERROR) maxAnisotropy_ = 0.0f;
    }
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize_);
    clearGlErrors();

    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof(vertex_fan), vertex_fan, GL_STATIC_DRAW);
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    // One check covers the buffer and the vertex array, and it speaks for these calls alone
    // because the error queue was emptied just before. The vertex array stays bound: a core
    // context cannot draw without one.
    const bool failed = glGetError() != GL_NO_ERROR;
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (failed) {
        // Frees what this attempt made, since run() may call the set-up again and would overwrite
        // the ids.
        releaseGL();
        WriteLogNew("server init error");
        return false;
    }
    context_thread_id.store(std::this_thread::get_id());
    WriteLogNew("imageprocess init finish");
    return true;
}

// Ids are zeroed once deleted, so a second call skips them. The context must be current.
void ZQOpenglServer::releaseGL() {
    renderTargets_.clear();
    columnSums_.clear();
    if (vao_ != 0) {
        glBindVertexArray(0);
        glDeleteVertexArrays(1, &vao_);
        vao_ = 0;
    }
    if (vbo_ != 0) {
        glDeleteBuffers(1, &vbo_);
        vbo_ = 0;
    }
}

// Runs `fn` on the rendering thread and waits for its result. An empty any means that it did not
// run, or that `fn` itself returned an empty one.
boost::any ZQOpenglServer::invoke(const std::function<boost::any()>& fn) {
    if (is_stopped.load()) return {};
    if (!waitUntilRunning()) return {};
    // Queued from here, the task would wait for the very thread that is to run it and never end.
    if (tls_server != nullptr) return fn();  // a task that itself needs GL work runs inline
    // Capturing `fn` by reference holds because this call does not return before the task has run
    // or been destroyed.
    Task task([&fn] { return fn(); });
    std::future<boost::any> result = task.get_future();
    if (!queue_.push(std::move(task))) return {};
    try {
        // get() rethrows on the calling thread whatever `fn` threw; only a future_error is turned
        // into an empty result.
        return result.get();
    } catch (const std::future_error&) {
        return {};  // dropped unrun at the stop
    }
}

// Codes other than 4 and 0 fall through to RGB, here and in bytes_per_pixel(), so callers check
// is_valid_channel_code() first.
GLenum get_pix_format(int32_t channels) {
    if (channels == 4) return GL_RGBA;
    if (channels == 0) return GL_RED;
    return GL_RGB;
}

int32_t bytes_per_pixel(int32_t channels) {
    if (channels == 4) return 4;
    if (channels == 0) return 1;
    return 3;
}

bool is_valid_channel_code(int32_t channels) { return channels >= 0 && channels <= 4; }

size_t buffer_size(int32_t width, int32_t height, int32_t channels) {
    if (width <= 0 || height <= 0 || !is_valid_channel_code(channels)) return 0;
    // Rows are padded to 4 bytes: 5 RGB pixels take 15 bytes, (15 + 3) / 4 * 4 = 16, so 5 x 3
    // pixels need 48. In 64 bits even the largest int32_t sides cannot overflow; 0 stands for a
    // refused size.
    const uint64_t row = (uint64_t(width) * uint64_t(bytes_per_pixel(channels)) + 3u) / 4u * 4u;
    const uint64_t total = row * uint64_t(height);
    if (total > uint64_t(INT32_MAX)) return 0;  // beyond what GL takes in one transfer
    return size_t(total);
}

bool gen_texture(GLuint& texture, int32_t width, int32_t height, int32_t channels, const void* pixels) {
    texture = 0;
    glGenTextures(1, &texture);
    if (texture == 0) return false;
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // No anisotropic filtering: these textures have one level and are sampled at their own size or
    // magnified, where it adds nothing - and Mesa's llvmpipe blurs even a 1:1 copy with it.
    const GLenum format = get_pix_format(channels);
    // Null `pixels` reserve the storage without filling it.
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), width, height, 0, format, GL_UNSIGNED_BYTE, pixels);
    // glGetError() also reports errors left by earlier calls, so the queue should be empty on
    // entry.
    const bool ok = glGetError() == GL_NO_ERROR;
    glBindTexture(GL_TEXTURE_2D, 0);
    if (!ok) {
        glDeleteTextures(1, &texture);
        texture = 0;
    }
    return ok;
}

namespace {

// A new complete framebuffer with `texture` as colour attachment 0; on failure the texture is deleted too.
bool attachToFramebuffer(GLuint& framebuffer, GLuint& texture, GLuint made) {
    // Takes over `made`: it ends up in `texture` or is deleted. The two outputs are written on
    // success only.
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, made, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        glDeleteFramebuffers(1, &fbo);
        glDeleteTextures(1, &made);
        return false;
    }
    framebuffer = fbo;
    texture = made;
    return true;
}

// A new texture of `target`, bound, read texel by texel (nearest, clamped to the edge); 0 when none is made.
GLuint newTexelTexture(GLenum target) {
    GLuint tex = 0;
    glGenTextures(1, &tex);
    if (tex == 0) return 0;
    glBindTexture(target, tex);
    // GL's default minifying filter expects mipmaps; with it a texture of one level would count as
    // incomplete and not be read properly.
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return tex;
}

bool framebuffersSupported() {
    if (GLEW_VERSION_3_0 || GLEW_ARB_framebuffer_object) return true;
    WriteLogNew("framebuf not support");
    return false;
}

}  // namespace

bool gen_fbo_with_texture(GLuint& framebuffer, GLuint& texture, int32_t width, int32_t height,
                          int32_t channels, const void* pixels) {
    framebuffer = 0;
    texture = 0;
    if (!framebuffersSupported()) return false;
    GLuint tex = 0;
    // gen_texture() deletes its own texture on failure, so there is nothing to free here.
    if (!gen_texture(tex, width, height, channels, pixels)) return false;
    return attachToFramebuffer(framebuffer, texture, tex);
}

bool gen_float_fbo_with_texture(GLuint& framebuffer, GLuint& texture, int32_t width, int32_t height) {
    framebuffer = 0;
    texture = 0;
    if (!framebuffersSupported()) return false;
    const GLuint tex = newTexelTexture(GL_TEXTURE_2D);
    if (tex == 0) return false;
    // 32-bit float texels are not clamped to 0..1, so they can hold sums far above 1. The contents
    // are undefined until a pass has drawn them.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width, height, 0, GL_RGBA, GL_FLOAT, nullptr);
    const bool ok = glGetError() == GL_NO_ERROR;
    glBindTexture(GL_TEXTURE_2D, 0);
    if (!ok) {
        glDeleteTextures(1, &tex);
        return false;
    }
    return attachToFramebuffer(framebuffer, texture, tex);
}

bool gen_four_layer_fbo(GLuint& framebuffer, GLuint& texture, int32_t width, int32_t height) {
    framebuffer = 0;
    texture = 0;
    if (!framebuffersSupported()) return false;
    const GLuint tex = newTexelTexture(GL_TEXTURE_2D_ARRAY);
    if (tex == 0) return false;
    glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, width, height, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    const bool made = glGetError() == GL_NO_ERROR;
    glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
    GLuint fbo = 0;
    // After a failed allocation fbo stays 0 and `complete` false, so each failure ends in the one
    // clean-up below.
    if (made) glGenFramebuffers(1, &fbo);
    bool complete = false;
    if (fbo != 0) {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        for (GLint layer = 0; layer < 4; ++layer)
            glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + GLenum(layer), tex, 0, layer);
        const GLenum drawn[4] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1, GL_COLOR_ATTACHMENT2,
                                 GL_COLOR_ATTACHMENT3};
        // A new framebuffer draws to attachment 0 only; this lets one pass write all four layers.
        // The setting belongs to the framebuffer and is kept with it.
        glDrawBuffers(4, drawn);
        complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    if (!complete) {
        if (fbo != 0) glDeleteFramebuffers(1, &fbo);
        glDeleteTextures(1, &tex);
        return false;
    }
    framebuffer = fbo;
    texture = tex;
    return true;
}

std::array<float, 4> get_datetime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The month counts from 0 (January), the day from 1, and the last value is the seconds since
    // local midnight: 14:30:05 gives 50400 + 1800 + 5 = 52205.
    return {float(local.tm_year + 1900), float(local.tm_mon), float(local.tm_mday),
            float(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec)};
}
