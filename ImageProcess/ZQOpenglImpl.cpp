/*
 * Builds and keeps one effect pipeline: an ordered list of shader programs plus uniform values
 * filed by program index and name. Setting a uniform only writes to the store on the calling
 * thread, while each build goes through runTask, which hands a closure to the rendering thread and
 * blocks until it has an answer. Builds append to the list, so calling several in a row extends
 * the pass order rather than replacing it.
 */
#include "ImageProcess/ZQOpenglImpl.h"

#include "ImageProcess/ZQShaderSources.h"
#include "ImageProcess/writelog.h"

ZQOpenglImpl::ZQOpenglImpl() {
    SetUniform(-1, "iDuration", 1, {1.0f});
    SetUniform(-1, "iTime", 1, {0.0f});
    SetUniform(-1, "strength", 1, {1.0f});
}

ZQOpenglImpl::~ZQOpenglImpl() {
    // With no programs there is nothing to delete on the rendering thread, so destruction queues
    // no task.
    if (programs_.empty()) return;
    if (Server::onRenderingThread()) {
        programs_.clear();
        return;
    }
    // The GL programs are deleted on the rendering thread, where the context is current. When the engine
    // has stopped the list is simply dropped below: no context is left to delete them in.
    if (const std::shared_ptr<Server> server = Server::current(); server && !Server::isStopped()) {
        // An exception leaving a destructor would end the process, so whatever invoke passes on is
        // swallowed here.
        try {
            server->invoke([this] {
                while (!programs_.empty()) programs_.pop_back();
                return boost::any(true);
            });
        } catch (...) {
        }
    }
}

void ZQOpenglImpl::SetUniform(int32_t program, const std::string& name, int32_t components,
                              std::vector<float> values) {
    // Index -1 is a key of its own: setting "strength" for -1 and then for 0 keeps both entries,
    // while a repeated index and name overwrites the earlier value.
    UniformValue& value = uniforms_[program][name];
    value.components = components;
    value.values = std::move(values);
}

void ZQOpenglImpl::SetUniform(const std::string& name, int32_t components, std::vector<float> values) {
    SetUniform(-1, name, components, std::move(values));
}

std::string ZQOpenglImpl::GetOpenGLVersion() const {
    const std::shared_ptr<Server> server = Server::current();
    return server ? server->Version() : std::string();
}

std::vector<uint32_t> ZQOpenglImpl::programIds() const {
    std::vector<uint32_t> ids;
    for (const auto& program : programs_) ids.push_back(program->id());
    return ids;
}

bool ZQOpenglImpl::runTask(const std::function<bool()>& body) const {
    const std::shared_ptr<Server> server = Server::current();
    if (!server) return false;
    try {
        // Capturing body by reference relies on invoke returning only once the task has finished
        // or been dropped.
        const boost::any result = server->invoke([&body] { return boost::any(body()); });
        // The empty value means the task never ran; testing it first avoids the exception any_cast
        // throws on a type mismatch.
        return !result.empty() && boost::any_cast<bool>(result);
    } catch (const std::exception& error) {
        WriteErrorLogNew(std::string("render_filter failed: ") + error.what());
    } catch (...) {
        WriteErrorLogNew("render_filter failed.");
    }
    return false;
}

bool ZQOpenglImpl::appendOwnProgram(const ShaderSpec& spec, ZQShaderProgram::TextKind kind,
                                    bool keepOnFailure) {
    auto program = std::make_shared<ZQShaderProgram>(spec.callback);
    const bool built = program->build_from_file(spec.vertex, spec.fragment, kind);
    // A kept failure still takes up a place in the list, so programs appended later get the next
    // index.
    if (built || keepOnFailure) programs_.push_back(std::move(program));
    return built;
}

bool ZQOpenglImpl::BuildFilter(const std::string& fragment, ZQShaderProgram::TextKind kind) {
    return runTask([&] { return appendOwnProgram({std::string(), fragment, {}}, kind, true); });
}

bool ZQOpenglImpl::BuildFilter(const std::string& vertex, const std::string& fragment) {
    return runTask(
        [&] { return appendOwnProgram({vertex, fragment, {}}, ZQShaderProgram::TextKind::SourceOrFile, true); });
}

bool ZQOpenglImpl::BuildFilter(const std::vector<ShaderSpec>& list) {
    return runTask([&] {
        if (list.empty()) return false;
        // Programs built before a failure stay in the list: if the second of three specs fails,
        // the list has grown by one.
        for (const ShaderSpec& spec : list)
            if (!appendOwnProgram(spec, ZQShaderProgram::TextKind::SourceOrFile, false)) return false;
        return true;
    });
}

bool ZQOpenglImpl::BuildFilter(ZQGLEffectEntry* const* entries, uint32_t count) {
    if (entries == nullptr) return false;
    return runTask([&] {
        if (count == 0) return false;
        const char* source = nullptr;
        bool built = false;
        for (uint32_t i = 0; i < count; ++i) {
            const ZQGLEffectEntry* entry = entries[i];
            // A null entry takes no program index: entries A, null, B append two programs, B
            // directly after A.
            if (entry == nullptr) continue;
            if (entry->kind == ZQGL_EFFECT_FILTER) source = get_filter_source(entry->id);
            if (entry->kind == ZQGL_EFFECT_TRANSITION) source = get_transition_source(entry->id);
            if (source == nullptr) {
                WriteLogNew("effect source is null.");
                return false;
            }
            auto program = std::make_shared<ZQShaderProgram>();
            if (!program->build_shader(entry->kind, entry->id, std::string(), source)) return false;
            programs_.push_back(std::move(program));
            built = true;
        }
        // Still false when every entry was null, since no program was appended.
        return built;
    });
}

bool zq_fits_texture(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return false;
    const std::shared_ptr<ZQOpenglServer> server = ZQOpenglServer::current();
    const GLint limit = server ? server->maxTextureSize() : 0;
    // A limit of 0, as without a server, lets every positive size pass.
    return limit <= 0 || (width <= limit && height <= limit);
}
