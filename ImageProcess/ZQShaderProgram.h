// ZQShaderProgram: one linked OpenGL program of an effect pipeline. It compiles and links a vertex and a
// fragment shader from source texts (or files, where the caller names one), binds the program, feeds it
// the quad attribute, uniforms and textures, and runs an optional per-draw callback. The class also keeps
// the process-wide caches of the built-in effects, so that a chain of built-in filters and transitions
// compiles each effect once per process (build_shader), and the two default shaders.
//
// Row pass: a fragment source that names ZQ_ROW_PASS (in an `#ifdef ZQ_ROW_PASS` section) is built twice,
// once with that macro defined. That second program, the row pass, draws first: each input of the draw goes
// through it into a picture with the output's width and the input's height, and the main program reads those
// pictures in place of the inputs. A separable blur thus runs as one pass along rows and one along columns.
// A source that also names ZQ_ROW_PASS_BESIDE_INPUTS keeps its inputs: the row pass draws input 0 only, and
// its picture is bound beside the inputs, on the last texture unit (kBesideUnit), for effects that read
// both the input and a summary of it. A source that names ZQ_ROW_PASS_JOINT draws its row pass once over
// all the inputs into one picture (input 0's height), which takes input 0's place, for effects whose
// inputs can be combined before the column pass.
//
// Pre-pass: a fragment source that names ZQ_PRE_PASS is also built with that macro defined. That program
// draws first, over all the inputs at once, into one picture of input 0's size; the rest of the draw (row
// pass and program) then has that picture as its only input, for effects that can combine their inputs
// before they filter them.
//
// Same-size form: a fragment source that names ZQ_SAME_SIZE is also built a second time, as a program of
// its own (sameSizeForm) for draws whose input 0 has the output's size and whose output is read straight
// back. All its programs have ZQ_SAME_SIZE defined. Its pre-pass and row pass also have ZQ_COLUMNS_OUTPUT
// defined: each fragment writes four neighbouring columns of its picture (`mainColumns`, into
// `zqColumns[4]`) into a picture split by column (ZQRenderTargetPool::Format::FourColumns), which the next
// draw reads on kColumnsUnit ("iColumns", a sampler2DArray) in place of input 0. Its main program has
// ZQ_ROWS_OUTPUT defined: each fragment writes four rows (`mainRows`, into `zqRows[4]`) into a picture
// split by row (Format::FourRows), which the render reads back layer by layer into every fourth row. A fragment's coordinate then
// counts groups of four; "iResolution" keeps the whole picture's size. On a software renderer a
// fragment's fixed cost, and the texel reads that neighbouring pixels share, make this markedly cheaper
// than a fragment a pixel. A source whose four rows are simply its mainImage at each row writes
// ZQ_MAIN_ROWS_BY_MAIN_IMAGE (the common preamble's) in an `#if defined(ZQ_SAME_SIZE)` section.
//
// Column sums: a fragment source that names ZQ_COLUMN_SUMS_BESIDE_INPUTS is drawn with the running sums
// down the columns of input 0 at the end of each block of 8 rows (ZQColumnSums, at the output's width)
// bound beside its inputs on kBesideUnit, for effects that sum long runs of rows.
//
// Ownership: pipelines hold programs as shared objects; the last owner deletes the GL program unless it
// is cached - and only on the rendering thread, where the context is current (elsewhere the engine has
// stopped and the context is gone with it). Every member that calls OpenGL, and the caches, are used on
// the rendering thread only, one task at a time.
#pragma once

#include <GL/glew.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class ZQShaderProgram {
public:
    using Callback = std::function<void(uint32_t)>;

    // Texts given to a build: the source itself, or possibly the path of a file holding it.
    enum class TextKind { Source, SourceOrFile };

    explicit ZQShaderProgram(Callback callback = {});
    ~ZQShaderProgram();
    ZQShaderProgram(const ZQShaderProgram&) = delete;
    ZQShaderProgram& operator=(const ZQShaderProgram&) = delete;

    operator uint32_t() const { return id_; }
    uint32_t id() const { return id_; }
    bool cached() const { return cached_; }
    // The row pass drawn before this program; null for a one-pass program.
    const ZQShaderProgram* rowPass() const { return rowPass_.get(); }
    // The pre-pass drawn before everything else; null without one.
    const ZQShaderProgram* prePass() const { return prePass_.get(); }
    // How the row pass's pictures reach the main program.
    enum class RowPassUse { InPlace, Beside, Joint };
    RowPassUse rowPassUse() const { return rowPassUse_; }
    // Whether the program is drawn with the column sums of input 0 on kBesideUnit.
    bool columnSums() const { return columnSums_; }
    // The same-size form; null without one.
    const ZQShaderProgram* sameSizeForm() const { return sameSizeForm_.get(); }
    // Whether the pre-pass and row pass write four columns a fragment (and the program four rows): the
    // same-size form's programs.
    bool fourColumns() const { return fourColumns_; }
    // Whether every pixel drawn is written: the fragment source never names `discard` (and no blending is
    // ever on), so a target the draw covers needs no clearing first.
    bool writesEveryPixel() const { return writesEveryPixel_; }

    // Runs the callback, if any, with the id; an exception it throws is logged and goes no further.
    void operator()() const;

    void use(bool on) const;
    // Points the attribute at tightly packed floats of `components` per vertex in `buffer`.
    void attribute_VBO_f(const char* name, GLuint vertexArray, GLuint buffer, GLint components) const;
    // Sets a float or int vector uniform (array) of 1 to 4 components; other counts set nothing. The
    // element count is values / components, rounded up.
    void uniform_fv(int32_t components, const char* name, const std::vector<float>& values) const;
    void uniform_fv(int32_t components, const char* name, size_t count, const float* values) const;
    void uniform_iv(int32_t components, const char* name, const std::vector<int32_t>& values) const;
    void uniform_iv(int32_t components, const char* name, size_t count, const int32_t* values) const;
    // Binds texture i to unit i and points sampler array element i at unit i, for i < count.
    void uniform_iv_tex(const char* name, size_t count, const GLuint* textures) const;

    // True when the path names an existing file-system entry; any error answers false.
    static bool is_file_exists(const std::string& path);

    // The build of a pipeline's own program: each non-empty text is source, or - for SourceOrFile texts
    // that are one line naming an existing regular file - read from that file; an empty text selects the
    // default shader of its stage. Clears cached.
    bool build_from_file(const std::string& vertex, const std::string& fragment,
                         TextKind kind = TextKind::SourceOrFile);
    // The same for texts that are always source.
    bool buildsource(const std::string& vertex, const std::string& fragment);
    // The cached build of a built-in effect of kind 1 (filter, ids 1 to 28) or 2 (transition, ids 1 to
    // 59); any other kind or id answers false and leaves the caches untouched. Sets cached.
    bool build_shader(uint32_t kind, uint32_t id, const std::string& vertex, const std::string& fragment);

    static GLuint compile(GLenum type, const char* const* sources, GLsizei count);
    static GLuint link(GLuint vertexShader, GLuint fragmentShader);

    static const char* defaultVertexSource();
    static const char* defaultFragmentSource();

    // The macro that selects the row pass of a fragment source.
    static constexpr const char* kRowPassMacro = "ZQ_ROW_PASS";
    // The name that keeps the inputs in place and binds the row pass's picture to kBesideUnit.
    static constexpr const char* kRowPassBesideMacro = "ZQ_ROW_PASS_BESIDE_INPUTS";
    static constexpr size_t kBesideUnit = 8;
    // The name that draws the row pass once over all the inputs.
    static constexpr const char* kRowPassJointMacro = "ZQ_ROW_PASS_JOINT";
    // The macro that selects the pre-pass.
    static constexpr const char* kPrePassMacro = "ZQ_PRE_PASS";
    // The name that binds the column sums of input 0 to kBesideUnit.
    static constexpr const char* kColumnSumsMacro = "ZQ_COLUMN_SUMS_BESIDE_INPUTS";
    // The name of a source with a same-size form, and the macros of its passes that write four columns or
    // rows a fragment (the common preamble's; it must not name the first), and the unit pictures split by
    // column are read on.
    static constexpr const char* kSameSizeMacro = "ZQ_SAME_SIZE";
    static constexpr const char* kColumnsOutputMacro = "ZQ_COLUMNS_OUTPUT";
    static constexpr const char* kRowsOutputMacro = "ZQ_ROWS_OUTPUT";
    static constexpr size_t kColumnsUnit = 9;
    // `fragment` with `macro` (kRowPassMacro, kPrePassMacro) defined after its first line (the version line).
    static std::string passSource(const std::string& fragment, const char* macro);

private:
    GLint uniformLocation(const char* name) const;
    // Compiles and links the two sources into id_ (0 on failure).
    bool compileAndLink(const std::string& vertexSource, const std::string& fragmentSource);
    // Builds this program as the same-size form of `fragment`, its passes too; `cached` marks them all.
    bool buildSameSizeForm(const std::string& vertex, const std::string& fragment, bool cached);

    uint32_t id_ = 0;
    Callback callback_;
    bool cached_ = false;
    std::shared_ptr<ZQShaderProgram> rowPass_;
    std::shared_ptr<ZQShaderProgram> prePass_;
    RowPassUse rowPassUse_ = RowPassUse::InPlace;
    bool columnSums_ = false;
    std::shared_ptr<ZQShaderProgram> sameSizeForm_;
    bool fourColumns_ = false;
    bool writesEveryPixel_ = false;
};
