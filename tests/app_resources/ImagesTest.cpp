// The images, sounds and desktop files: every image the windows and the catalogues name resolves
// through the resource locator and decodes, hover forms differ from their normal forms, overlays come
// in both ratio forms and mask shapes carry their shape in alpha.
#include "ResourceManifest.h"

#include "platform/core/ResourceLocator.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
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

QString sourceFile(const QString& relative) {
    return QStringLiteral(VT_SOURCE_DIR "/") + relative;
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
