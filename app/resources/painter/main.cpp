// vt_resource_painter — makes the application's generated resources in a build tree:
//   --catalogue FILE   the catalogue source (catalogue/catalogue.json)
//   --bundle DIR       the engine bundle holding fromImage.jpeg and toImage.jpeg
//   --images DIR       where every image is written, one PNG/JPEG per name
//   --plists DIR       where the six template property lists are written
//   --rendered DIR     optional: effect thumbnails rendered by the real effects, preferred to stand-ins
//                      (the build log gets which thumbnails are stand-ins)
//   --contact-sheet F  optional: a review sheet of every image
// Runs on the offscreen platform; needs no display. Exits 1 with a message on the first failure.
#include "ArtBook.h"
#include "CatalogueWriter.h"
#include "ContactSheet.h"
#include "IconPainter.h"
#include "TemplatePainter.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>

#include <cstdio>

namespace {

int fail(const QString& message) {
    std::fprintf(stderr, "vt_resource_painter: %s\n", qPrintable(message));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption catalogueOption("catalogue", "catalogue source", "file");
    const QCommandLineOption bundleOption("bundle", "engine bundle", "dir");
    const QCommandLineOption imagesOption("images", "image folder", "dir");
    const QCommandLineOption plistsOption("plists", "property-list folder", "dir");
    const QCommandLineOption renderedOption("rendered", "rendered effect thumbnails", "dir");
    const QCommandLineOption sheetOption("contact-sheet", "review sheet", "file");
    parser.addOptions(
        {catalogueOption, bundleOption, imagesOption, plistsOption, renderedOption, sheetOption});
    parser.process(app);
    for (const auto& option : {catalogueOption, bundleOption, imagesOption, plistsOption})
        if (!parser.isSet(option)) return fail("missing --" + option.names().first());

    QFile source(parser.value(catalogueOption));
    if (!source.open(QIODevice::ReadOnly)) return fail("cannot read " + source.fileName());
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(source.readAll(), &parseError);
    if (!document.isObject()) return fail(source.fileName() + ": " + parseError.errorString());

    const QString imagesDir = parser.value(imagesOption);
    const QString plistsDir = parser.value(plistsOption);
    if (!QDir().mkpath(imagesDir) || !QDir().mkpath(plistsDir)) return fail("cannot make the output folders");

    QString error;
    if (!CatalogueWriter(document.object()).writeAll(plistsDir, &error)) return fail(error);

    ArtBook book(imagesDir);
    if (!iconpainter::paintAll(book)) return fail(book.lastError());
    const QDir bundle(parser.value(bundleOption));
    const templatepainter::SamplePictures samples{QImage(bundle.filePath("fromImage.jpeg")),
                                                  QImage(bundle.filePath("toImage.jpeg")),
                                                  parser.value(renderedOption)};
    QStringList standIns;
    if (!templatepainter::paintAll(book, document.object(), samples, &error, &standIns)) return fail(error);
    const int effects = int(document.object().value("filter").toArray().size() +
                            document.object().value("transition").toArray().size());
    std::printf("vt_resource_painter: effect thumbnails: %d of %d rendered by the effects%s\n",
                int(effects - standIns.size()), effects,
                standIns.isEmpty() ? "" : qPrintable("; stand-ins: " + standIns.join(' ')));

    if (parser.isSet(sheetOption) && !contactsheet::write(book, parser.value(sheetOption)))
        return fail("cannot write the contact sheet");
    return 0;
}
