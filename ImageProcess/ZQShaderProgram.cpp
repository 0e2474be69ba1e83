/*
 * Turns shader texts into linked OpenGL programs, together with the extra programs a fragment
 * source asks for by naming certain macros: a row pass, a pre-pass and a same-size form.
 * build_from_file makes programs that belong to one object, while build_shader fills process-wide
 * slots found by kind and id and shares their programs between objects. Both search the fragment
 * text for the macro names and compile its variants through passSource and compileAndLink. The
 * uniform setters need the program in use first, because glUniform calls act on the current
 * program.
 */
#include "ImageProcess/ZQShaderProgram.h"

#include "ImageProcess/ZQOpenGLServer.h"
#include "ImageProcess/ZQShaderSources.h"
#include "ImageProcess/writelog.h"

#include <boost/filesystem.hpp>

#include <array>
#include <exception>
#include <fstream>
#include <initializer_list>
#include <sstream>

namespace {

// Process-wide caches of the built-in effects, indexed by id; they live until the process ends.
struct ShaderPair {
    GLuint vertex = 0;
    GLuint fragment = 0;
};
// Ids start at 1, so element 0 stays unused and 29 elements serve ids 1 to 28. A value of 0 marks
// a stage or program that is not built.
std::array<ShaderPair, 29> _compiled_filter{};
std::array<GLuint, 29> _program_filter{};
std::array<ShaderPair, 60> _compiled_transition{};
std::array<GLuint, 60> _program_transition{};
// The row passes and pre-passes of the cached built-in effects that have them (cached themselves).
std::array<std::shared_ptr<ZQShaderProgram>, 29> _row_pass_filter{};
std::array<std::shared_ptr<ZQShaderProgram>, 60> _row_pass_transition{};
std::array<std::shared_ptr<ZQShaderProgram>, 29> _pre_pass_filter{};
std::array<std::shared_ptr<ZQShaderProgram>, 60> _pre_pass_transition{};
// The same-size forms of the cached built-in effects that have one (every program in them cached).
std::array<std::shared_ptr<ZQShaderProgram>, 29> _same_size_filter{};
std::array<std::shared_ptr<ZQShaderProgram>, 60> _same_size_transition{};
// The default shaders are shared by the slots whose text for that stage is empty, so a slot must
// not delete them.
GLuint _v_shader_default = 0;
GLuint _f_shader_default = 0;

// A plain text search, so a name in a GLSL comment counts too. kRowPassMacro is also the beginning
// of kRowPassBesideMacro and kRowPassJointMacro, so a source naming just one of those gets a row
// pass as well.
bool namesRowPass(const std::string& fragment) {
    return fragment.find(ZQShaderProgram::kRowPassMacro) != std::string::npos;
}

// Beside is tested first and wins when a source names both. InPlace is also the answer for a
// source without a row pass, so callers check for one separately.
ZQShaderProgram::RowPassUse rowPassUseOf(const std::string& fragment) {
    if (fragment.find(ZQShaderProgram::kRowPassBesideMacro) != std::string::npos)
        return ZQShaderProgram::RowPassUse::Beside;
    if (fragment.find(ZQShaderProgram::kRowPassJointMacro) != std::string::npos)
        return ZQShaderProgram::RowPassUse::Joint;
    return ZQShaderProgram::RowPassUse::InPlace;
}

bool namesPrePass(const std::string& fragment) {
    return fragment.find(ZQShaderProgram::kPrePassMacro) != std::string::npos;
}

// The word is found in comments and longer identifiers too. Such a match costs at most an unneeded
// clear, whereas a missed one would leave old pixels in a target that was not cleared.
bool namesDiscard(const std::string& fragment) {
    return fragment.find("discard") != std::string::npos;
}

bool namesColumnSums(const std::string& fragment) {
    return fragment.find(ZQShaderProgram::kColumnSumsMacro) != std::string::npos;
}

bool namesSameSize(const std::string& fragment) {
    return fragment.find(ZQShaderProgram::kSameSizeMacro) != std::string::npos;
}

// `fragment` with each of `macros` defined.
std::string withMacros(std::string fragment, std::initializer_list<const char*> macros) {
    for (const char* macro : macros) fragment = ZQShaderProgram::passSource(fragment, macro);
    return fragment;
}

bool looksLikePath(const std::string& text) {
    return text.find('\n') == std::string::npos && text.find('\r') == std::string::npos;
}

// The text itself, or the contents of the file it names when the caller may mean a file.
std::string resolveText(const std::string& text, ZQShaderProgram::TextKind kind) {
    // A text with a line break is taken as source without touching the file system. One line that
    // names no regular file is returned as it stands, so a mistyped path reaches the compiler as
    // source and fails there.
    if (kind != ZQShaderProgram::TextKind::SourceOrFile || text.empty() || !looksLikePath(text)) return text;
    if (!ZQShaderProgram::is_file_exists(text)) return text;
    boost::system::error_code error;
    if (!boost::filesystem::is_regular_file(text, error) || error) return text;
    std::ifstream file(text, std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    // A file that cannot be opened gives back the text itself; an empty file gives an empty text,
    // for which build_from_file picks the default shader.
    return file ? contents.str() : text;
}

}  // namespace

ZQShaderProgram::ZQShaderProgram(Callback callback) : callback_(std::move(callback)) {}

ZQShaderProgram::~ZQShaderProgram() {
    // Without the rendering thread there is no current context to delete the program in.
    if (id_ != 0 && !cached_ && ZQOpenglServer::onRenderingThread()) glDeleteProgram(id_);
}

const char* ZQShaderProgram::defaultVertexSource() { return zqshaders::kDefaultVertexSource; }
const char* ZQShaderProgram::defaultFragmentSource() { return zqshaders::kDefaultFragmentSource; }

void ZQShaderProgram::operator()() const {
    if (!callback_) return;
    try {
        callback_(id_);
    } catch (const std::exception& error) {
        std::string message = "Shader custom action failed: ";
        message += error.what();
        WriteErrorLogNew(message);
    } catch (...) {
        WriteErrorLogNew("Shader custom action failed.");
    }
}

void ZQShaderProgram::use(bool on) const { glUseProgram(on ? id_ : 0); }

// The answer -1 covers both a missing program and a name without an active uniform, such as one
// the GLSL compiler dropped as unused; the setters then return without setting anything.
GLint ZQShaderProgram::uniformLocation(const char* name) const {
    return id_ == 0 ? -1 : glGetUniformLocation(id_, name);
}

void ZQShaderProgram::attribute_VBO_f(const char* name, GLuint vertexArray, GLuint buffer,
                                      GLint components) const {
    if (id_ == 0) return;
    const GLint location = glGetAttribLocation(id_, name);
    if (location < 0) return;
    // The vertex array is bound first because it records the enabled attribute and its pointer,
    // and the buffer before glVertexAttribPointer, which takes the buffer bound at that moment.
    // Both stay bound on return.
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glEnableVertexAttribArray(GLuint(location));
    glVertexAttribPointer(GLuint(location), components, GL_FLOAT, GL_FALSE, 0, nullptr);
}

void ZQShaderProgram::uniform_fv(int32_t components, const char* name, const std::vector<float>& values) const {
    uniform_fv(components, name, values.size(), values.data());
}

void ZQShaderProgram::uniform_fv(int32_t components, const char* name, size_t count, const float* values) const {
    const GLint location = uniformLocation(name);
    if (location < 0 || components < 1 || components > 4 || count == 0) return;
    // The count is in single numbers while OpenGL wants vectors: 8 values of 4 components give (8
    // + 3) / 4 = 2 elements.
    const GLsizei elements = GLsizei((count + size_t(components) - 1) / size_t(components));
    switch (components) {
        case 1: glUniform1fv(location, elements, values); break;
        case 2: glUniform2fv(location, elements, values); break;
        case 3: glUniform3fv(location, elements, values); break;
        case 4: glUniform4fv(location, elements, values); break;
    }
}

void ZQShaderProgram::uniform_iv(int32_t components, const char* name, const std::vector<int32_t>& values) const {
    uniform_iv(components, name, values.size(), values.data());
}

void ZQShaderProgram::uniform_iv(int32_t components, const char* name, size_t count,
                                 const int32_t* values) const {
    const GLint location = uniformLocation(name);
    if (location < 0 || components < 1 || components > 4 || count == 0) return;
    const GLsizei elements = GLsizei((count + size_t(components) - 1) / size_t(components));
    switch (components) {
        case 1: glUniform1iv(location, elements, values); break;
        case 2: glUniform2iv(location, elements, values); break;
        case 3: glUniform3iv(location, elements, values); break;
        case 4: glUniform4iv(location, elements, values); break;
    }
}

void ZQShaderProgram::uniform_iv_tex(const char* name, size_t count, const GLuint* textures) const {
    const GLint location = uniformLocation(name);
    if (location < 0) return;
    std::vector<GLint> units(count);
    for (size_t i = 0; i < count; ++i) {
        glActiveTexture(GL_TEXTURE0 + GLenum(i));
        glBindTexture(GL_TEXTURE_2D, textures[i]);
        units[i] = GLint(i);
    }
    // Unit 0 is made active again so that a later glBindTexture that chooses no unit does not
    // replace the last texture bound here.
    glActiveTexture(GL_TEXTURE0);
    if (count > 0) glUniform1iv(location, GLsizei(count), units.data());
}

bool ZQShaderProgram::is_file_exists(const std::string& path) {
    try {
        boost::system::error_code error;
        const bool exists = boost::filesystem::exists(path, error);
        return exists && !error;
    } catch (...) {
        return false;
    }
}

GLuint ZQShaderProgram::compile(GLenum type, const char* const* sources, GLsizei count) {
    const GLuint shader = glCreateShader(type);
    if (shader == 0) return 0;
    glShaderSource(shader, count, sources, nullptr);
    glCompileShader(shader);
    GLint status = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status == GL_TRUE) return shader;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::string log(size_t(std::max(length, 1)), '\0');
    glGetShaderInfoLog(shader, GLsizei(log.size()), nullptr, log.data());
    std::string message = "glCompileShader: ";
    message += log.c_str();
    WriteErrorLogNew(message);
    glDeleteShader(shader);
    return 0;
}

// The shaders stay the caller's to delete: compileAndLink drops them at once, while build_shader
// keeps them in their slot. The output locations are bound before glLinkProgram because they take
// effect only at a link.
GLuint ZQShaderProgram::link(GLuint vertexShader, GLuint fragmentShader) {
    const GLuint program = glCreateProgram();
    if (program == 0) return 0;
    glAttachShader(program, vertexShader);
    glAttachShader(program, fragmentShader);
    // A pass writing four columns or rows a fragment writes them to draw buffers 0 to 3 (a name the
    // program does not declare binds nothing).
    glBindFragDataLocation(program, 0, "zqColumns");
    glBindFragDataLocation(program, 0, "zqRows");
    glLinkProgram(program);
    GLint status = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (status == GL_TRUE) return program;
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string log(size_t(std::max(length, 1)), '\0');
    glGetProgramInfoLog(program, GLsizei(log.size()), nullptr, log.data());
    std::string message = "glLinkProgram: ";
    message += log.c_str();
    WriteErrorLogNew(message);
    glDeleteProgram(program);
    return 0;
}

bool ZQShaderProgram::build_from_file(const std::string& vertex, const std::string& fragment, TextKind kind) {
    // Results of an earlier build are dropped first, so a failure below cannot leave old passes
    // beside a new program.
    cached_ = false;
    rowPass_.reset();
    prePass_.reset();
    sameSizeForm_.reset();
    rowPassUse_ = RowPassUse::InPlace;
    columnSums_ = false;
    std::string vertexSource = resolveText(vertex, kind);
    std::string fragmentSource = resolveText(fragment, kind);
    if (vertexSource.empty()) vertexSource = defaultVertexSource();
    if (fragmentSource.empty()) fragmentSource = defaultFragmentSource();
    if (!compileAndLink(vertexSource, fragmentSource)) return false;
    columnSums_ = namesColumnSums(fragmentSource);
    auto pass = [&](std::shared_ptr<ZQShaderProgram>& slot, const char* macro) {
        slot = std::make_shared<ZQShaderProgram>();
        // The pass comes from compileAndLink and not from a full build, because its text still
        // names the pass macros and would ask for passes of its own again.
        if (slot->compileAndLink(vertexSource, passSource(fragmentSource, macro))) return true;
        slot.reset();
        return false;
    };
    bool built = (!namesRowPass(fragmentSource) || pass(rowPass_, kRowPassMacro)) &&
                 (!namesPrePass(fragmentSource) || pass(prePass_, kPrePassMacro));
    if (built && namesSameSize(fragmentSource)) {
        sameSizeForm_ = std::make_shared<ZQShaderProgram>();
        built = sameSizeForm_->buildSameSizeForm(vertexSource, fragmentSource, false);
    }
    // All or nothing: the main program expects the pictures of its passes, so it is deleted too
    // when one of them cannot be built.
    if (!built) {
        rowPass_.reset();
        prePass_.reset();
        sameSizeForm_.reset();
        glDeleteProgram(id_);
        id_ = 0;
        return false;
    }
    if (rowPass_) rowPassUse_ = rowPassUseOf(fragmentSource);
    return true;
}

bool ZQShaderProgram::compileAndLink(const std::string& vertexSource, const std::string& fragmentSource) {
    // Set to 0 before anything can fail, so that id_ names a program only after a successful link.
    // Both stages are compiled even if the first fails, so one attempt logs the errors of both.
    id_ = 0;
    writesEveryPixel_ = !namesDiscard(fragmentSource);
    const char* vertexText = vertexSource.c_str();
    const char* fragmentText = fragmentSource.c_str();
    const GLuint vertexShader = compile(GL_VERTEX_SHADER, &vertexText, 1);
    const GLuint fragmentShader = compile(GL_FRAGMENT_SHADER, &fragmentText, 1);
    if (vertexShader != 0 && fragmentShader != 0) id_ = link(vertexShader, fragmentShader);
    // The program keeps what it needs; the shader objects are not used again.
    if (vertexShader != 0) glDeleteShader(vertexShader);
    if (fragmentShader != 0) glDeleteShader(fragmentShader);
    return id_ != 0;
}

// The main program here writes rows while its passes write columns, so each is compiled with a
// different set of macros. The cached flag goes to each pass as well, since a destructor looks
// only at its own object's flag.
bool ZQShaderProgram::buildSameSizeForm(const std::string& vertex, const std::string& fragment, bool cached) {
    cached_ = cached;
    fourColumns_ = true;
    columnSums_ = namesColumnSums(fragment);
    rowPassUse_ = RowPassUse::InPlace;
    if (!compileAndLink(vertex, withMacros(fragment, {kSameSizeMacro, kRowsOutputMacro}))) return false;
    auto pass = [&](std::shared_ptr<ZQShaderProgram>& slot, const char* macro) {
        slot = std::make_shared<ZQShaderProgram>();
        slot->cached_ = cached;
        if (slot->compileAndLink(vertex, withMacros(fragment, {macro, kSameSizeMacro, kColumnsOutputMacro})))
            return true;
        slot.reset();
        return false;
    };
    const bool built = (!namesRowPass(fragment) || pass(rowPass_, kRowPassMacro)) &&
                       (!namesPrePass(fragment) || pass(prePass_, kPrePassMacro));
    if (rowPass_) rowPassUse_ = rowPassUseOf(fragment);
    if (built) return true;
    rowPass_.reset();
    prePass_.reset();
    if (!cached_) glDeleteProgram(id_);
    id_ = 0;
    return false;
}

std::string ZQShaderProgram::passSource(const std::string& fragment, const char* macro) {
    // GLSL lets only comments and white space stand before #version, so the define goes under the
    // first line and not on top. With "#version 330" as first line, lineEnd is 12, the first 13
    // characters are kept with their line break, and "#define ZQ_ROW_PASS 1" becomes the second
    // line. A text of one line is given a line break first.
    const size_t lineEnd = fragment.find('\n');
    const std::string define = std::string("#define ") + macro + " 1\n";
    if (lineEnd == std::string::npos) return fragment + "\n" + define;
    return fragment.substr(0, lineEnd + 1) + define + fragment.substr(lineEnd + 1);
}

bool ZQShaderProgram::buildsource(const std::string& vertex, const std::string& fragment) {
    return build_from_file(vertex, fragment, TextKind::Source);
}

bool ZQShaderProgram::build_shader(uint32_t kind, uint32_t id, const std::string& vertex,
                                   const std::string& fragment) {
    cached_ = true;
    ShaderPair* pair = nullptr;
    GLuint* program = nullptr;
    std::shared_ptr<ZQShaderProgram>* rowPass = nullptr;
    std::shared_ptr<ZQShaderProgram>* prePass = nullptr;
    std::shared_ptr<ZQShaderProgram>* sameSize = nullptr;
    // The slot depends on kind and id alone, and the texts are not compared with those it was
    // built from, so an id must come with the same texts each time.
    if (kind == 1 && id >= 1 && id < _program_filter.size()) {
        pair = &_compiled_filter[id];
        program = &_program_filter[id];
        rowPass = &_row_pass_filter[id];
        prePass = &_pre_pass_filter[id];
        sameSize = &_same_size_filter[id];
    } else if (kind == 2 && id >= 1 && id < _program_transition.size()) {
        pair = &_compiled_transition[id];
        program = &_program_transition[id];
        rowPass = &_row_pass_transition[id];
        prePass = &_pre_pass_transition[id];
        sameSize = &_same_size_transition[id];
    } else {
        return false;
    }
    const bool needsRowPass = namesRowPass(fragment);
    const bool needsPrePass = namesPrePass(fragment);
    // These flags describe this object and are not cached, so they are read from the text again
    // even when the program comes from its slot.
    rowPassUse_ = needsRowPass ? rowPassUseOf(fragment) : RowPassUse::InPlace;
    columnSums_ = namesColumnSums(fragment);
    writesEveryPixel_ = !namesDiscard(fragment);
    // The passes drawn before the program, built once with their macro and cached with it.
    auto pass = [&](bool needed, std::shared_ptr<ZQShaderProgram>& slot, const char* macro) {
        // A filled slot is reused. It is filled only after a successful build, so a failed pass is
        // tried again by the next call for that id.
        if (!needed || slot) return true;
        auto built = std::make_shared<ZQShaderProgram>();
        built->cached_ = true;
        if (!built->compileAndLink(vertex.empty() ? std::string(defaultVertexSource()) : vertex,
                                   passSource(fragment, macro)))
            return false;
        slot = std::move(built);
        return true;
    };
    if (!pass(needsRowPass, *rowPass, kRowPassMacro) || !pass(needsPrePass, *prePass, kPrePassMacro)) return false;
    if (namesSameSize(fragment) && !*sameSize) {
        auto form = std::make_shared<ZQShaderProgram>();
        if (!form->buildSameSizeForm(vertex.empty() ? std::string(defaultVertexSource()) : vertex, fragment, true))
            return false;
        *sameSize = std::move(form);
    }
    rowPass_ = needsRowPass ? *rowPass : nullptr;
    prePass_ = needsPrePass ? *prePass : nullptr;
    sameSizeForm_ = namesSameSize(fragment) ? *sameSize : nullptr;
    // A hit needs all three. If the vertex shader compiled and the fragment shader did not, the
    // slot holds a vertex shader, 0 and program 0, so the next call goes on below and builds both
    // stages again.
    if (pair->vertex != 0 && pair->fragment != 0 && *program != 0) {
        id_ = *program;
        return true;
    }
    auto stage = [](GLenum type, const std::string& text, GLuint& reusable, const char* defaultSource) {
        // An empty text takes the shared default shader, compiled at first need; if that compile
        // fails, reusable stays 0 and the next empty text tries again.
        if (text.empty() && reusable != 0) return reusable;
        const char* source = text.empty() ? defaultSource : text.c_str();
        const GLuint shader = compile(type, &source, 1);
        if (text.empty()) reusable = shader;
        return shader;
    };
    // A failed slot is compiled again by the next build of that id: drop what the failed one left.
    if (pair->vertex != 0 && pair->vertex != _v_shader_default) glDeleteShader(pair->vertex);
    if (pair->fragment != 0 && pair->fragment != _f_shader_default) glDeleteShader(pair->fragment);
    pair->vertex = stage(GL_VERTEX_SHADER, vertex, _v_shader_default, defaultVertexSource());
    pair->fragment = stage(GL_FRAGMENT_SHADER, fragment, _f_shader_default, defaultFragmentSource());
    *program = (pair->vertex != 0 && pair->fragment != 0) ? link(pair->vertex, pair->fragment) : 0;
    if (*program == 0) return false;
    // Objects built for the same id hold the same program name, which is why cached_ keeps the
    // destructor from deleting it.
    id_ = *program;
    return true;
}
