// The images, sounds and desktop files: every image the windows and the catalogues name resolves
// through the resource locator and decodes, hover forms differ from their normal forms, overlays come
// in both ratio forms and mask shapes carry their shape in alpha.
#include "ResourceManifest.h"
#include "tests/support/TestSupport.h"

#include "platform/core/ResourceLocator.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QMap>
#include <QSet>
#include <QSettings>

using namespace resourcetest;

namespace {

QImage imageNamed(const QString& name) {
    return QImage(core::ResourceLocator::imagePath(name));
}

void expectResolves(const QString& name, const char* where) {
    const QString path = core::ResourceLocator::imagePath(name);
    EXPECT_FALSE(path.isEmpty()) << where << ": no image \"" << name.toStdString() << "\"";
    if (!path.isEmpty()) {
        EXPECT_FALSE(QImage(path).isNull()) << path.toStdString() << " does not decode";
    }
}

[[maybe_unused]] int distinctColours(const QImage& image) {
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y));
    return int(colours.size());
}

QString sourceFile(const QString& relative) {
    return testsupport::sourceDir() + "/" + relative;
}

[[maybe_unused]] QString effectThumbnailsDir() {
    return testsupport::buildDir() + "/app/resources/effect-thumbnails";
}

// Mean difference of two pictures of one size, in levels of 255 per channel.
[[maybe_unused]] double meanDifference(const QImage& a, const QImage& b) {
    const QImage p = a.convertToFormat(QImage::Format_RGB32), q = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int y = 0; y < p.height(); ++y) {
        const auto* r = reinterpret_cast<const QRgb*>(p.constScanLine(y));
        const auto* t = reinterpret_cast<const QRgb*>(q.constScanLine(y));
        for (int x = 0; x < p.width(); ++x)
            sum += std::abs(qRed(r[x]) - qRed(t[x])) + std::abs(qGreen(r[x]) - qGreen(t[x])) +
                   std::abs(qBlue(r[x]) - qBlue(t[x]));
    }
    return sum / (3.0 * p.width() * p.height());
}

}  // namespace

TEST(Images, EveryImageTheWindowsNameResolves) {
    const QStringList names = manifest("images.txt");
    ASSERT_GT(names.size(), 100);
    for (const QString& name : names) expectResolves(name, "manifest");
    for (const QString& name : literalsInApplicationCode("imageNamed")) expectResolves(name, "code");
}

TEST(Images, EveryImageTheCataloguesNameResolves) {
    for (const char* file :
         {"TextTemplate.plist", "OverlayerTemplate.plist", "FilterTemplate.plist", "TransitionTemplate.plist",
          "PhotoMaskTemplate.plist", "MotionEditTemplate.plist"}) {
        const QVariantList records = catalogue(file);
        ASSERT_FALSE(records.isEmpty()) << file;
        for (const QVariant& record : records)
            expectResolves(record.toMap().value("imageName").toString(), file);
    }
    for (const QVariant& value : catalogue("TextTemplate.plist")) {
        const QVariantMap record = value.toMap();
        expectResolves(record.value("previewPath").toString(), "text template preview");
        if (!record.value("textBgImageName").toString().isEmpty())
            expectResolves(record.value("textBgImageName").toString(), "text template background");
    }
    for (const QVariant& value : catalogue("PhotoMaskTemplate.plist")) {
        const QString mask = value.toMap().value("sourceName").toString();
        if (!mask.isEmpty()) expectResolves(mask, "mask shape");  // an empty name takes the mask away
    }
}

TEST(Images, OverlaysComeInBothRatioFormsAndTheLibraryPreviewForm) {
    const QVariantList records = catalogue("OverlayerTemplate.plist");
    ASSERT_FALSE(records.isEmpty());
    for (const QVariant& value : records) {
        const QVariantMap record = value.toMap();
        const QImage wide = imageNamed("169" + record.value("sourceName").toString());
        const QImage standard = imageNamed("43" + record.value("sourceName").toString());
        ASSERT_FALSE(wide.isNull() || standard.isNull())
            << record.value("sourceName").toString().toStdString();
        EXPECT_EQ(wide.width() * 9, wide.height() * 16);
        EXPECT_EQ(standard.width() * 3, standard.height() * 4);
        EXPECT_TRUE(wide.hasAlphaChannel()) << "an overlay lets the video show through";
        expectResolves("169" + record.value("imageName").toString(), "overlay double-click preview");
    }
}

TEST(Images, HoverFormsDifferFromTheirNormalForms) {
    const QStringList names = manifest("images.txt");
    int pairs = 0;
    for (const QString& hover : names) {
        if (!hover.endsWith("Hover")) continue;
        const QString normal = hover.chopped(5);
        const QImage a = imageNamed(normal), b = imageNamed(hover);
        if (a.isNull() || b.isNull()) continue;  // a form the windows do not name, or reported above
        ++pairs;
        EXPECT_NE(a.convertToFormat(QImage::Format_ARGB32), b.convertToFormat(QImage::Format_ARGB32))
            << hover.toStdString();
    }
    EXPECT_GT(pairs, 40);
}

TEST(Images, MaskShapesAreOpaqueInsideAndClearOutside) {
    for (const QVariant& value : catalogue("PhotoMaskTemplate.plist")) {
        const QString mask = value.toMap().value("sourceName").toString();
        if (mask.isEmpty()) continue;
        const QImage image = imageNamed(mask).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(image.isNull()) << mask.toStdString();
        EXPECT_EQ(qAlpha(image.pixel(image.width() / 2, image.height() / 2)), 255) << mask.toStdString();
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << mask.toStdString();
    }
}

// The pictures the effects are shown on carry what the effects change: sharp edges (a blur or a
// pixellation shows), fine texture (a screen or a sharpening shows) and strong colours of many hues (a
// colour change shows). A smooth gradient has none of the three.
TEST(Images, TheEffectSamplePicturesHaveEdgesTextureAndColour) {
    for (const char* name : {"Veltrane.bundle/fromImage.jpeg", "Veltrane.bundle/toImage.jpeg"}) {
        SCOPED_TRACE(name);
        const QImage picture =
            QImage(core::ResourceLocator::resource(name)).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.size(), QSize(640, 360));
        const auto luma = [&](int x, int y) { return qGray(picture.pixel(x, y)); };
        int edges = 0;
        QSet<int> hues;
        for (int y = 0; y + 1 < picture.height(); ++y)
            for (int x = 0; x + 1 < picture.width(); ++x) {
                if (std::abs(luma(x + 1, y) - luma(x, y)) + std::abs(luma(x, y + 1) - luma(x, y)) > 40)
                    ++edges;
                const QColor colour(picture.pixel(x, y));
                if (colour.hsvSaturation() > 100 && colour.value() > 80) hues.insert(colour.hsvHue() / 30);
            }
        // More than 3 % of the pixels sit on a sharp edge.
        EXPECT_GT(edges, picture.width() * picture.height() * 3 / 100);
        // A 4 x 4 mean (the picture scaled down and up again) changes it by more than 6 levels on average.
        const QImage coarse =
            picture.scaled(picture.size() / 4, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .scaled(picture.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
        EXPECT_GT(meanDifference(picture, coarse), 6.0);
        // Strong colours in at least 4 of the 12 hue sectors of 30 degrees.
        EXPECT_GE(hues.size(), 4);
    }
}

#if defined(VT_EFFECT_THUMBNAILS_RENDERED)
// Builds that run the thumbnail renderer (not the sanitizer builds) show the effects themselves: the CPU
// ones rendered by the CPU effects, the GPU ones by the OpenGL engine under xvfb-run, and the library's
// images are those renders, not the painter's stand-ins.
TEST(Images, EffectThumbnailsAreRenderedByTheEffectsThemselves) {
    QFile manifest(effectThumbnailsDir() + "/rendered.txt");
    ASSERT_TRUE(manifest.open(QIODevice::ReadOnly));
    QMap<QString, QString> how;
    for (const QByteArray& line : manifest.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() == 3) how.insert(QString::fromUtf8(fields[0]), QString::fromUtf8(fields[1]));
    }
    const std::pair<const char*, const char*> lists[] = {{"FilterTemplate.plist", "filterType"},
                                                         {"TransitionTemplate.plist", "transitionType"}};
    for (const auto& [file, key] : lists) {
        const QVariantList records = catalogue(file);
        ASSERT_FALSE(records.isEmpty()) << file;
        for (const QVariant& value : records) {
            const QString name = value.toMap().value("imageName").toString();
            const bool gpu = value.toMap().value(key).toLongLong() > 100;
            EXPECT_EQ(how.value(name), gpu ? "opengl" : "cpu") << name.toStdString();
            const QImage library = imageNamed(name).convertToFormat(QImage::Format_RGB32);
            const QImage rendered =
                QImage(effectThumbnailsDir() + "/" + name + ".png").convertToFormat(QImage::Format_RGB32);
            ASSERT_FALSE(rendered.isNull()) << name.toStdString();
            EXPECT_EQ(library, rendered) << name.toStdString() << ": the library shows a stand-in";
            EXPECT_EQ(rendered.size(), QSize(160, 90)) << name.toStdString();
            // A transition through black or a flash is shown at a moment with a picture in it. (A filter
            // may be flat: some show only a smooth part of the sample picture.)
            if (QByteArray(key) == "transitionType") {
                EXPECT_GT(distinctColours(rendered), 16) << name.toStdString() << " is one flat colour";
            }
        }
    }
}

// Effects whose thumbnails differ by less than this (the mean difference, in levels of 255 per channel)
// look the same in the library.
constexpr double kNearlyTheSame = 1.0;

// Builds that render the thumbnails with the effects: no two effects of a library look (nearly) the same,
// except effects that compute the same picture.
TEST(Images, EffectThumbnailsTellTheEffectsApart) {
    // Invert on the CPU and Negative on the GPU both take each colour from 1.
    const QSet<QSet<QString>> twins{{"filter9", "filter117"}};
    for (const char* file : {"FilterTemplate.plist", "TransitionTemplate.plist"}) {
        SCOPED_TRACE(file);
        QList<std::pair<QString, QImage>> thumbnails;
        for (const QVariant& value : catalogue(file)) {
            const QString name = value.toMap().value("imageName").toString();
            const QImage image = imageNamed(name).convertToFormat(QImage::Format_RGB32);
            ASSERT_FALSE(image.isNull()) << name.toStdString();
            thumbnails.append({name, image});
        }
        ASSERT_GT(thumbnails.size(), 20);
        for (int i = 0; i < thumbnails.size(); ++i)
            for (int j = i + 1; j < thumbnails.size(); ++j) {
                const auto& [a, imageA] = thumbnails[i];
                const auto& [b, imageB] = thumbnails[j];
                ASSERT_EQ(imageA.size(), imageB.size());
                const double difference = meanDifference(imageA, imageB);
                if (twins.contains(QSet<QString>{a, b})) {
                    EXPECT_LT(difference, kNearlyTheSame) << a.toStdString() << " and " << b.toStdString();
                } else {
                    EXPECT_GE(difference, kNearlyTheSame)
                        << a.toStdString() << " and " << b.toStdString() << " look the same";
                }
            }
    }
}
#endif

TEST(Sounds, TheExportChimeExistsAsAacAndWav) {
    QFile wav(core::ResourceLocator::resource("sounds/success.wav"));
    ASSERT_TRUE(wav.open(QIODevice::ReadOnly));
    const QByteArray header = wav.read(12);
    EXPECT_TRUE(header.startsWith("RIFF") && header.mid(8, 4) == "WAVE");
    EXPECT_GT(wav.size(), 20000);  // about 0.9 s of 16-bit stereo
    QFile m4a(core::ResourceLocator::resource("sounds/success.m4a"));
    ASSERT_TRUE(m4a.open(QIODevice::ReadOnly));
    EXPECT_EQ(m4a.read(8).mid(4, 4), QByteArray("ftyp"));
}

TEST(DesktopFiles, TheEntryOpensProjectsOfTheRegisteredMimeType) {
    QSettings entry(sourceFile("app/resources/desktop/morvella.desktop"), QSettings::IniFormat);
    entry.beginGroup("Desktop Entry");
    EXPECT_EQ(entry.value("Type").toString(), "Application");
    EXPECT_TRUE(entry.value("Exec").toString().startsWith("Morvella "));
    EXPECT_EQ(entry.value("Icon").toString(), "morvella");
    QFile mime(sourceFile("app/resources/desktop/morvella-project.xml"));
    ASSERT_TRUE(mime.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(mime.readAll());
    QString type = entry.value("MimeType").toString();
    if (type.endsWith(';')) type.chop(1);
    EXPECT_TRUE(xml.contains("<mime-type type=\"" + type + "\">")) << type.toStdString();
    EXPECT_TRUE(xml.contains("<glob pattern=\"*.ve\"/>"));
    expectResolves("AppIcon", "program icon");
}
