// The exported plain functions: argument and state checks, then the effect pipeline. No exception
// leaves a function; failures answer 0 or NULL with the reason in the engine log.
#include "ImageProcess/ZQImageProcess.h"

#include "ImageProcess/ZQOpenglImpl.h"
#include "ImageProcess/ZQShaderSources.h"
#include "ImageProcess/writelog.h"

#include <memory>

namespace {

using TextKind = ZQShaderProgram::TextKind;

// Undoes the conversion to void* made in handOut(). Nothing checks the pointer, so it must come
// from one of the create functions and not have been destroyed yet.
ZQOpenglImpl* impl(ZQOpenglHandle handle) { return static_cast<ZQOpenglImpl*>(handle); }

// Runs `body`, turning any escaping exception into `failure`.
template <typename Body, typename Result>
Result guarded(Body&& body, Result failure) {
    // The callers are plain C functions, and an exception must not unwind into C code. Result is
    // deduced from `failure` alone, which is why the callers pass a typed ZQOpenglHandle(nullptr)
    // and why bodies without a result return 0.
    try {
        return body();
    } catch (const std::exception& error) {
        WriteErrorLogNew(std::string("imageprocess call failed: ") + error.what());
    } catch (...) {
        WriteErrorLogNew("imageprocess call failed.");
    }
    return failure;
}

// Hands out a built pipeline, or destroys it and answers NULL (logging `failureLine` when given).
ZQOpenglHandle handOut(std::unique_ptr<ZQOpenglImpl> pipeline, bool built, const char* failureLine = nullptr) {
    // release() passes ownership to the caller as a raw handle. On the other path the unique_ptr
    // parameter still owns the pipeline and deletes it on return.
    if (built) return pipeline.release();
    if (failureLine != nullptr) WriteLogNew(failureLine);
    return nullptr;
}

ZQOpenglImpl::Inputs twoInputs(const uint8_t* first, const uint8_t* second, int32_t width, int32_t height,
                               int32_t channels) {
    // The braces zero the whole set first, so any slot not filled below stays empty.
    ZQOpenglImpl::Inputs inputs{};
    inputs[0] = {first, width, height, channels};
    inputs[1] = {second, width, height, channels};
    return inputs;
}

// The one way out for each kind of handle. A null handle needs no test, since deleting a null
// pointer does nothing, and the engine's state is not asked, so a pipeline can also be deleted
// after the engine has stopped.
void destroy(ZQOpenglHandle handle) {
    guarded(
        [&] {
            delete impl(handle);
            return 0;
        },
        0);
}

}  // namespace

extern "C" {

int32_t ZQImageProcessInitialize(const char* logPath) {
    if (logPath == nullptr) return 0;
    return guarded([] { return ZQOpenglImpl::Initialize() ? 1 : 0; }, 0);
}

void ZQImageProcessDeinitialize(void) {
    guarded(
        [] {
            // The engine stops before the log closes, so that lines written during the stop still
            // find the log open.
            ZQOpenglImpl::Deinitialize();
            UnInitLogNew();
            return 0;
        },
        0);
}

ZQOpenglHandle ZQOpenglCreateTransition(ZQGL_TRANSITION id) {
    // The lambda names its return type because it returns both nullptr and a handle; deduction
    // would fail on the two different types. The other creators do the same.
    return guarded(
        [&]() -> ZQOpenglHandle {
            if (!ZQOpenglImpl::ServerIsInit()) return nullptr;
            // A null source marks an id without a built-in transition; the caller then gets NULL
            // and no pipeline is made.
            const char* source = get_transition_source(id);
            if (source == nullptr) {
                WriteLogNew("transition is valid");
                return nullptr;
            }
            auto pipeline = std::make_unique<ZQOpenglImpl>();
            // Built-in texts go in as Source. Only the creators that take the caller's own text
            // let it name a file.
            const bool built = pipeline->BuildFilter(source, TextKind::Source);
            return handOut(std::move(pipeline), built);
        },
        ZQOpenglHandle(nullptr));
}

int32_t ZQOpenglTransitionFilter(ZQOpenglHandle handle, uint8_t* out, int32_t width, int32_t height,
                                 int32_t channels, const uint8_t* from, const uint8_t* to, float duration,
                                 float time) {
    if (handle == nullptr) return 0;
    return guarded(
        [&] {
            // The stop is tested before the handle is touched, so a late call answers 0 at once
            // instead of starting a render.
            if (ZQOpenglImpl::Is_Stoped()) {
                WriteLogNew("server is stopped");
                return 0;
            }
            if (from == nullptr || to == nullptr) return 0;
            // Time and duration are set ahead of Filter() so that this frame is drawn with them.
            // The three calls belong together, which is one reason why two threads must not share
            // a handle.
            impl(handle)->SetTime(time);
            impl(handle)->SetDuration(duration);
            return impl(handle)->Filter(out, width, height, channels,
                                        twoInputs(from, to, width, height, channels))
                       ? 1
                       : 0;
        },
        0);
}

void ZQOpenglDestroyTransition(ZQOpenglHandle handle) { destroy(handle); }

ZQOpenglHandle ZQOpenglCreateFilter(ZQGL_FILTER id) {
    // Same course as for transitions, with the filter table as the source and a log line when the
    // build fails.
    return guarded(
        [&]() -> ZQOpenglHandle {
            if (!ZQOpenglImpl::ServerIsInit()) return nullptr;
            const char* source = get_filter_source(id);
            if (source == nullptr) {
                WriteLogNew("filter is valid");
                return nullptr;
            }
            auto pipeline = std::make_unique<ZQOpenglImpl>();
            const bool built = pipeline->BuildFilter(source, TextKind::Source);
            return handOut(std::move(pipeline), built, "build failed");
        },
        ZQOpenglHandle(nullptr));
}

int32_t ZQOpenglFilter(ZQOpenglHandle handle, uint8_t* out, int32_t width, int32_t height, int32_t channels,
                       const uint8_t* in, float duration, float time) {
    if (handle == nullptr) return 0;
    return guarded(
        [&] {
            if (ZQOpenglImpl::Is_Stoped()) {
                WriteLogNew("server is stopped");
                return 0;
            }
            if (in == nullptr) return 0;
            impl(handle)->SetTime(time);
            impl(handle)->SetDuration(duration);
            // The output's size and channel code are given again for the input: this function does
            // no scaling. ZQOpenglFilterOneChannel() takes an input with a size of its own.
            return impl(handle)->Filter(out, width, height, channels, in, width, height, channels) ? 1 : 0;
        },
        0);
}

void ZQOpenglDestroyFilter(ZQOpenglHandle handle) { destroy(handle); }

int32_t ZQOpenglEffect(ZQGLEffectEntry* const* entries, uint32_t count, uint8_t* out, int32_t width,
                       int32_t height, const uint8_t* in1, const uint8_t* in2) {
    if (entries == nullptr || count == 0) return 0;
    return guarded(
        [&] {
            if (!ZQOpenglImpl::ServerIsInit()) return 0;
            // The pipeline lives on the stack and is built and destroyed within this one call. For
            // many frames with the same chain, ZQOpenglCreateEffect() with ZQOpenglRenderEffect()
            // builds it once. && keeps a failed build from being rendered.
            ZQOpenglImpl pipeline;
            return pipeline.BuildFilter(entries, count) &&
                           pipeline.Filter(entries, count, out, width, height, in1, in2)
                       ? 1
                       : 0;
        },
        0);
}

ZQOpenglHandle ZQOpenglCreateBlurBackground(int32_t kind) {
    return guarded(
        [&]() -> ZQOpenglHandle {
            if (!ZQOpenglImpl::ServerIsInit()) return nullptr;
            // Folds unknown kinds into 2 before the build, so BuildBlurBackFilter() sees only 0, 1
            // or 2; both 7 and -1 become 2.
            const int32_t usedKind = (kind == 0 || kind == 1) ? kind : 2;
            auto pipeline = std::make_unique<ZQOpenglImpl>();
            const bool built = pipeline->BuildBlurBackFilter(usedKind);
            return handOut(std::move(pipeline), built, "build blurback failed");
        },
        ZQOpenglHandle(nullptr));
}

int32_t ZQOpenglRenderBlurBackground(ZQOpenglHandle handle, uint8_t* out, int32_t outWidth, int32_t outHeight,
                                     int32_t channels, const uint8_t* in, int32_t inWidth, int32_t inHeight) {
    if (handle == nullptr) {
        WriteLogNew("ptr is null");
        return 0;
    }
    return guarded(
        [&] {
            if (ZQOpenglImpl::Is_Stoped()) {
                WriteLogNew("server is stopped");
                return 0;
            }
            // Input and output sizes may differ here, but the one channel code serves for both
            // pictures.
            return impl(handle)->RenderBlurBackFilter(out, outWidth, outHeight, channels, in, inWidth, inHeight,
                                                      channels)
                       ? 1
                       : 0;
        },
        0);
}

void ZQOpenglDestroyBlurBackground(ZQOpenglHandle handle) { destroy(handle); }

ZQOpenglHandle ZQOpenglCreateByShader(const char* vertex, const char* fragment) {
    return guarded(
        [&]() -> ZQOpenglHandle {
            // The null tests must come before the std::string conversions below, which are
            // undefined for a null pointer. An empty text is let through.
            if (!ZQOpenglImpl::ServerIsInit() || vertex == nullptr || fragment == nullptr) return nullptr;
            auto pipeline = std::make_unique<ZQOpenglImpl>();
            const bool built = pipeline->BuildFilter(std::string(vertex), std::string(fragment));
            return handOut(std::move(pipeline), built);
        },
        ZQOpenglHandle(nullptr));
}

ZQOpenglHandle ZQOpenglCreateByFragment(const char* fragment) {
    return guarded(
        [&]() -> ZQOpenglHandle {
            if (!ZQOpenglImpl::ServerIsInit() || fragment == nullptr) return nullptr;
            auto pipeline = std::make_unique<ZQOpenglImpl>();
            // SourceOrFile lets the text be either the shader itself or the name of a file that
            // holds it.
            const bool built = pipeline->BuildFilter(std::string(fragment), TextKind::SourceOrFile);
            return handOut(std::move(pipeline), built);
        },
        ZQOpenglHandle(nullptr));
}

ZQOpenglHandle ZQOpenglCreateByShaders(ZQGLShaderEntry* const* list, uint32_t count) {
    return guarded(
        [&]() -> ZQOpenglHandle {
            if (!ZQOpenglImpl::ServerIsInit() || list == nullptr || count == 0) return nullptr;
            std::vector<ZQOpenglImpl::ShaderSpec> specs;
            for (uint32_t i = 0; i < count; ++i) {
                const ZQGLShaderEntry* entry = list[i];
                // Null entries are skipped and the order of the rest is kept: of three entries
                // with the second null, the first and third become specs 0 and 1.
                if (entry == nullptr) continue;
                ZQShaderProgram::Callback callback;
                // The function pointer is copied into the lambda, so the callback does not depend
                // on the caller's entry staying alive after this call. Without a callback the
                // std::function stays empty.
                if (entry->callback != nullptr) callback = [fn = entry->callback](uint32_t program) { fn(program); };
                // A null text becomes an empty one, so that null and empty select the default
                // shader alike.
                specs.push_back({entry->vertex != nullptr ? entry->vertex : "",
                                 entry->fragment != nullptr ? entry->fragment : "", std::move(callback)});
            }
            auto pipeline = std::make_unique<ZQOpenglImpl>();
            const bool built = pipeline->BuildFilter(specs);
            return handOut(std::move(pipeline), built);
        },
        ZQOpenglHandle(nullptr));
}

ZQOpenglHandle ZQOpenglCreateEffect(ZQGLEffectEntry* const* entries, uint32_t count) {
    // An empty chain is refused before the engine is asked, as in ZQOpenglEffect() and
    // ZQOpenglRenderEffect().
    if (entries == nullptr || count == 0) return nullptr;
    return guarded(
        [&]() -> ZQOpenglHandle {
            if (!ZQOpenglImpl::ServerIsInit()) return nullptr;
            auto pipeline = std::make_unique<ZQOpenglImpl>();
            const bool built = pipeline->BuildFilter(entries, count);
            return handOut(std::move(pipeline), built);
        },
        ZQOpenglHandle(nullptr));
}

int32_t ZQOpenglRenderEffect(ZQOpenglHandle handle, ZQGLEffectEntry* const* entries, uint32_t count,
                             uint8_t* out, int32_t width, int32_t height, const uint8_t* in1, const uint8_t* in2) {
    // The entries come again with each render, because they carry the duration and time of their
    // passes; the setters are not called here.
    if (handle == nullptr || entries == nullptr || count == 0) return 0;
    // A failed render leaves the handle to its owner, who destroys it as usual.
    return guarded([&] { return impl(handle)->Filter(entries, count, out, width, height, in1, in2) ? 1 : 0; }, 0);
}

int32_t ZQOpenglFilterOneChannel(ZQOpenglHandle handle, uint8_t* out, int32_t width, int32_t height,
                                 int32_t channels, const uint8_t* in, int32_t inWidth, int32_t inHeight,
                                 int32_t inChannels) {
    if (handle == nullptr) return 0;
    return guarded(
        [&] {
            // Time and duration are not parameters here; a caller who needs them calls
            // ZQOpenglSetTime() and ZQOpenglSetDuration() on the handle first.
            return impl(handle)->Filter(out, width, height, channels, in, inWidth, inHeight, inChannels) ? 1 : 0;
        },
        0);
}

int32_t ZQOpenglFilterChannels(ZQOpenglHandle handle, uint8_t* out, int32_t width, int32_t height,
                               int32_t channels, const uint8_t* in0, int32_t width0, int32_t height0,
                               int32_t channels0, const uint8_t* in1, int32_t width1, int32_t height1,
                               int32_t channels1) {
    if (handle == nullptr) return 0;
    return guarded(
        [&] {
            // Each input brings its own size and channel code, unlike in a transition, where
            // twoInputs() gives both pictures those of the output.
            ZQOpenglImpl::Inputs inputs{};
            inputs[0] = {in0, width0, height0, channels0};
            inputs[1] = {in1, width1, height1, channels1};
            return impl(handle)->Filter(out, width, height, channels, inputs) ? 1 : 0;
        },
        0);
}

void ZQOpenglSetDuration(ZQOpenglHandle handle, float seconds) {
    // A null handle is ignored. The 0 only gives guarded() a result type; an exception is logged
    // and the caller learns nothing of it.
    if (handle != nullptr) guarded([&] { impl(handle)->SetDuration(seconds); return 0; }, 0);
}

void ZQOpenglSetTime(ZQOpenglHandle handle, float seconds) {
    if (handle != nullptr) guarded([&] { impl(handle)->SetTime(seconds); return 0; }, 0);
}

int32_t ZQOpenglEffect1(ZQGL_TRANSITION id, uint8_t* out, int32_t width, int32_t height, const uint8_t* from,
                        const uint8_t* to, float duration, float time) {
    // Id and pictures are checked before any pipeline exists, so a bad argument costs no shader
    // build.
    const char* source = get_transition_source(id);
    if (source == nullptr || from == nullptr || to == nullptr) return 0;
    return guarded(
        [&] {
            ZQOpenglImpl pipeline;
            if (!pipeline.BuildFilter(source, TextKind::Source)) return 0;
            pipeline.SetTime(time);
            pipeline.SetDuration(duration);
            // Channel code 4 is fixed: both inputs and the output are RGBA, 4 bytes a pixel.
            return pipeline.Filter(out, width, height, 4, twoInputs(from, to, width, height, 4)) ? 1 : 0;
        },
        0);
}

// The destroy functions share one helper, so a handle from any creator can be passed to any of
// them.
void ZQOpenglDestroy(ZQOpenglHandle handle) { destroy(handle); }

}  // extern "C"
