// ZQOpenglServer: the effects engine's one rendering thread and its hidden OpenGL 3.2 core context.
// Initialize (once per process, on the thread that starts the engine) makes the hidden 1x1 GLFW window
// there and starts the server thread, which makes the context current, loads GLEW and then runs every
// GL request of the engine as a task from its queue while the caller waits (invoke). Deinitialize stops
// the thread for good: the engine cannot be started again in the same process.
//
// Ownership: the server thread owns the server object and deletes its GL objects itself, with the context
// current; current() lends it out. Any thread may call the static functions and invoke(); the texture and
// framebuffer routines below run on the rendering thread only.
//
// Waiting: a call made while the engine is starting waits for the start at most kStartWaitLimit; a call
// made when no start was ever asked for, or after the engine stopped, fails at once.
#pragma once

#include "ImageProcess/ZQBlockingQueue.h"
#include "ImageProcess/ZQColumnSums.h"
#include "ImageProcess/ZQRenderTargetPool.h"

#include <GL/glew.h>
#include <boost/any.hpp>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>

class ZQOpenglServer {
public:
    using Task = std::packaged_task<boost::any()>;

    static constexpr std::chrono::milliseconds kStartWaitLimit{3000};
    static constexpr std::chrono::milliseconds kStopWaitLimit{10000};

    // Starts the engine once per process. True when it runs now (started by this call or earlier); false
    // when GLFW, the window, the thread or the context set-up failed, or the engine has stopped for good.
    static bool Initialize();
    // Stops the server thread: a running task finishes, queued tasks are dropped (their callers get the
    // empty result). Returns once the thread has left (bounded by kStopWaitLimit). Does nothing without a
    // server.
    static void Deinitialize();

    // The live server, or null before the start and after the stop.
    static std::shared_ptr<ZQOpenglServer> current();
    static bool isStopped();
    // True once the engine serves tasks; waits while a start is under way (bounded), false at once when
    // the engine was never started or has stopped. Logs "wait server initing" on each 10 ms wait when asked.
    static bool waitUntilRunning(bool logWaiting = false);
    // True on the rendering thread, where the context is current.
    static bool onRenderingThread();
    // The server of the calling thread when it is the rendering thread, else null.
    static ZQOpenglServer* renderingServer();

    // Runs fn on the rendering thread and returns its result; the empty value when the engine is not
    // running or the task was dropped at the stop. An exception thrown by fn reaches the caller.
    boost::any invoke(const std::function<boost::any()>& fn);

    GLuint VBO() const { return vbo_; }
    GLuint VAO() const { return vao_; }
    std::string Version() const { return version_; }
    // The context's anisotropy limit (0 without the extension); recorded, not applied to the engine's
    // single-level textures.
    float maxAnisotropy() const { return maxAnisotropy_; }
    GLint maxTextureSize() const { return maxTextureSize_; }
    // The intermediate pictures of multi-pass draws. Rendering thread only.
    ZQRenderTargetPool& renderTargets() { return renderTargets_; }
    // The passes that sum pictures down their columns. Rendering thread only.
    ZQColumnSums& columnSums() { return columnSums_; }

    ZQOpenglServer() = default;
    ZQOpenglServer(const ZQOpenglServer&) = delete;
    ZQOpenglServer& operator=(const ZQOpenglServer&) = delete;

private:
    static void run();
    bool init_opengl_env();
    void serve();
    void releaseGL();

    GLuint vbo_ = 0;
    GLuint vao_ = 0;
    float maxAnisotropy_ = 0.0f;  // 0: the context has no anisotropic filtering
    GLint maxTextureSize_ = 0;
    std::string version_;
    ZQRenderTargetPool renderTargets_;
    ZQColumnSums columnSums_;
    ZQBlockingQueue<Task> queue_;
};

// GL pixel format of a channel code: 4 GL_RGBA, 0 GL_RED, 1 to 3 GL_RGB.
GLenum get_pix_format(int32_t channels);
// Bytes a pixel of a channel code takes.
int32_t bytes_per_pixel(int32_t channels);
// Whether the engine takes this channel code (0 to 4).
bool is_valid_channel_code(int32_t channels);
// Bytes a buffer of width x height pixels takes, rows padded to 4 bytes as OpenGL packs them; 0 when
// the sizes or the code are not acceptable.
size_t buffer_size(int32_t width, int32_t height, int32_t channels);

// On the rendering thread: a linear, edge-clamped 2D texture from the pixels (null: storage only).
// Rows are read padded to 4 bytes (OpenGL's default unpack alignment).
bool gen_texture(GLuint& texture, int32_t width, int32_t height, int32_t channels, const void* pixels);
// On the rendering thread: such a texture as colour attachment 0 of a new complete framebuffer. On
// failure both names are 0 and nothing is left behind.
bool gen_fbo_with_texture(GLuint& framebuffer, GLuint& texture, int32_t width, int32_t height,
                          int32_t channels, const void* pixels);
// On the rendering thread: the same with an RGBA texture of 32-bit floats, storage only, read by texel.
bool gen_float_fbo_with_texture(GLuint& framebuffer, GLuint& texture, int32_t width, int32_t height);
// On the rendering thread: a framebuffer drawing into the four layers of an RGBA byte array texture at once
// (colour attachments 0 to 3, all drawn), each layer `width` by `height`: a picture split by column or by
// row, for passes that write four neighbouring pixels a fragment (layer m holding the columns or rows
// 4j + m).
bool gen_four_layer_fbo(GLuint& framebuffer, GLuint& texture, int32_t width, int32_t height);

// Four floats for "iDate": year, month (0-based), day of the month, seconds since local midnight.
std::array<float, 4> get_datetime();
