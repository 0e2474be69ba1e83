// vt_effect_thumbnails — renders the filter and transition thumbnails of the template catalogue with the
// engine's real effects, for the resource painter to take instead of its stand-ins:
//   --catalogue FILE   the catalogue source (catalogue/catalogue.json): its "filter" and "transition" lists
//   --bundle DIR       the engine bundle holding fromImage.jpeg and toImage.jpeg
//   --out DIR          where <imageName>.png is written for every thumbnail rendered, and rendered.txt
// GPU effects need the OpenGL engine, which needs a display (run under xvfb-run -a); without one only the
// CPU effects are rendered, and the painter draws stand-ins for the rest. A file is rewritten only when
// its contents change and thumbnails not rendered this time are removed, so the folder always says what
// the last run made, and an unchanged result leaves the painter's step alone. Prints what it used.
// Exits 1 with a message when the inputs cannot be read or the outputs written.
#include "EffectRenderer.h"
#include "app/resources/painter/EffectThumbnails.h"

#include <QBuffer>
#include <QCommandLineParser>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <cstdio>

namespace {

// The size the library's previews draw the effects at (the bundle's 640 x 360 clip), so that effects sized
// in pixels (a blur's radius, a screen's dots, a Droste inset) look as they do there.
constexpr QSize kRenderSize(4 * effectthumbs::kWidth, 4 * effectthumbs::kHeight);

int fail(const QString& message) {
    std::fprintf(stderr, "vt_effect_thumbnails: %s\n", qPrintable(message));
    return 1;
}

// Writes the bytes unless the file already holds them.
bool writeIfChanged(const QString& path, const QByteArray& bytes) {
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes) return true;
    existing.close();
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

struct Tally {
    int gl = 0, cpu = 0;
    QStringList missing;  // names left to the stand-ins
};

class Run {
  public:
    Run(const EffectRenderer& renderer, const QDir& out) : renderer_(renderer), out_(out) {}

    // Renders every record of a list; false when a file cannot be written.
    bool list(const QJsonArray& records, const char* codeKey, bool transitions, Tally& tally) {
        for (const QJsonValue& value : records) {
            const QJsonObject record = value.toObject();
            const QString name = record.value("imageName").toString();
            const int64_t code = record.value(codeKey).toInteger();
            if (name.isEmpty()) continue;
            const EffectRenderer::Thumbnail thumb =
                transitions ? renderer_.transition(code) : renderer_.filter(code);
            const QString path = out_.filePath(name + ".png");
            if (thumb.source == EffectRenderer::Source::None) {
                tally.missing.append(name);
                QFile::remove(path);
                continue;
            }
            const QByteArray bytes = png(thumb.image);
            if (bytes.isEmpty() || !writeIfChanged(path, bytes)) return false;
            const bool gl = thumb.source == EffectRenderer::Source::Gl;
            ++(gl ? tally.gl : tally.cpu);
            manifest_ += name.toUtf8() + (gl ? " opengl " : " cpu ") +
                         QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex() + '\n';
        }
        return true;
    }
    const QByteArray& manifest() const { return manifest_; }

  private:
    const EffectRenderer& renderer_;
    QDir out_;
    QByteArray manifest_;
};

void report(const char* what, const Tally& tally, bool glRunning) {
    std::printf("vt_effect_thumbnails: %s: %d rendered by the OpenGL engine, %d by the CPU effects", what,
                tally.gl, tally.cpu);
    if (!tally.missing.isEmpty())
        std::printf("; %lld left to stand-ins%s: %s", qsizetype(tally.missing.size()),
                    glRunning ? "" : " (no OpenGL)", qPrintable(tally.missing.join(' ')));
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption catalogueOption("catalogue", "catalogue source", "file");
    const QCommandLineOption bundleOption("bundle", "engine bundle", "dir");
    const QCommandLineOption outOption("out", "thumbnail folder", "dir");
    parser.addOptions({catalogueOption, bundleOption, outOption});
    parser.process(app);
    for (const auto& option : {catalogueOption, bundleOption, outOption})
        if (!parser.isSet(option)) return fail("missing --" + option.names().first());

    QFile source(parser.value(catalogueOption));
    if (!source.open(QIODevice::ReadOnly)) return fail("cannot read " + source.fileName());
    const QJsonObject catalogue = QJsonDocument::fromJson(source.readAll()).object();
    if (!catalogue.value("filter").isArray() || !catalogue.value("transition").isArray())
        return fail(source.fileName() + " has no filter and transition lists");
    const QDir bundle(parser.value(bundleOption));
    const QImage from(bundle.filePath("fromImage.jpeg")), to(bundle.filePath("toImage.jpeg"));
    if (from.isNull() || to.isNull()) return fail("cannot read the sample pictures in " + bundle.path());
    const QDir out(parser.value(outOption));
    if (!QDir().mkpath(out.path())) return fail("cannot make " + out.path());

    EffectRenderer renderer(from, to, kRenderSize, QSize(effectthumbs::kWidth, effectthumbs::kHeight));
    const bool gl = renderer.startGl();
    std::printf("vt_effect_thumbnails: %s\n",
                gl ? "the OpenGL effects engine started"
                   : "the OpenGL effects engine cannot start here (no display or "
                     "no OpenGL); GPU effects keep their stand-ins");
    Run run(renderer, out);
    Tally filters, transitions;
    if (!run.list(catalogue.value("filter").toArray(), "filterType", false, filters) ||
        !run.list(catalogue.value("transition").toArray(), "transitionType", true, transitions))
        return fail("cannot write the thumbnails in " + out.path());
    report("filters", filters, gl);
    report("transitions", transitions, gl);
    if (!writeIfChanged(out.filePath("rendered.txt"), run.manifest()))
        return fail("cannot write " + out.filePath("rendered.txt"));
    return 0;
}
