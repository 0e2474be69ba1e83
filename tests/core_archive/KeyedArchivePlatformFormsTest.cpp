// The platform's own forms of colours, fonts, ranges and geometry texts: core::KeyedUnarchiver reads them
// (and the first forms this program wrote), core::KeyedArchiver writes them, a value of a kind the reader
// does not know loses only its field, and a class the program registers wins over a built-in form.
#include "ArchiveTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace archivetest;
using core::ArchivedColor;
using core::ArchivedFont;
using core::ArchiveErrorCode;

namespace {

// The length is handed over explicitly, so "0.5" becomes 4 bytes. Cases that want data without the
// NUL call dataNode with their own count.
plist_t text(const char* bytes) {
    return dataNode(bytes, qsizetype(qstrlen(bytes)) + 1);  // with the closing NUL the platform writes
}

struct BuiltCase {
    const char* name;
    std::function<uint64_t(HandArchive&)> root;  // builds the objects and answers the root's UID
    // Left invalid in the table of damaged forms, where only the error is looked at.
    QVariant expected;
};

// The components go in as one text and are not checked here, so the damaged cases can pass too
// few, too many or no numbers through the same helper.
uint64_t rgbColor(HandArchive& a, int space, const char* components) {
    return a.addObject("NSColor", {{"NSColorSpace", plist_new_uint(space)}, {"NSRGB", text(components)}});
}

// The builder has to run before archive() is called, since it fills the table and only its answer
// tells which entry is the root. Each case gets its own HandArchive, so no entries carry over.
core::UnarchivingResult readBuilt(const BuiltCase& c, const core::ArchiveClassRegistry& registry) {
    HandArchive archive;
    const uint64_t root = c.root(archive);
    return core::KeyedUnarchiver::unarchive(archive.archive(root), registry);
}

// Wraps the colour the way the reader returns it, so that it can be compared with a root directly.
QVariant color(double r, double g, double b, double a) {
    return QVariant::fromValue(ArchivedColor{r, g, b, a});
}

QVariant font(const char* name, double size, quint32 traits) {
    return QVariant::fromValue(ArchivedFont{QString::fromUtf8(name), size, traits});
}

}  // namespace

TEST(KeyedArchivePlatformForms, PlatformAndFirstFormsAreRead) {
    const QList<BuiltCase> cases = {
        {"calibrated RGB, alpha left out", [](HandArchive& a) { return rgbColor(a, 1, "1 0.5 0.25"); },
         color(1, 0.5, 0.25, 1)},
        {"device RGB with alpha, no NUL",
         [](HandArchive& a) {
             // The 11 bytes are exactly the characters of the text, leaving out the literal's
             // closing NUL. The reader must therefore take the end of the data as the end of the
             // last number.
             return a.addObject(
                 "NSColor", {{"NSColorSpace", plist_new_uint(2)}, {"NSRGB", dataNode("0 0.2 1 0.5", 11)}});
         },
         color(0, 0.2, 1, 0.5)},
        {"components beside a colour space object",
         [](HandArchive& a) {
             // The space object is added first because the colour needs its UID. There is no NSRGB
             // in this colour, so the expected values can only come from NSComponents.
             const uint64_t space = a.addObject("NSColorSpace", {{"NSID", plist_new_uint(7)}});
             return a.addObject("NSColor", {{"NSColorSpace", plist_new_uint(1)},
                                            {"NSComponents", dataNode("0.1 0.2 0.3 1", 13)},
                                            {"NSCustomColorSpace", uidNode(space)}});
         },
         color(0.1, 0.2, 0.3, 1)},
        {"calibrated white",
         [](HandArchive& a) {
             // One number is a grey level that goes to red, green and blue alike. Alpha is 1 when
             // it is left out.
             return a.addObject("NSColor", {{"NSColorSpace", plist_new_uint(3)}, {"NSWhite", text("0.5")}});
         },
         color(0.5, 0.5, 0.5, 1)},
        {"device white with alpha",
         [](HandArchive& a) {
             // With two numbers the second is alpha: 0.25 fills the three channels and 0.75 is the
             // opacity.
             return a.addObject("NSColor",
                                {{"NSColorSpace", plist_new_uint(4)}, {"NSWhite", text("0.25 0.75")}});
         },
         color(0.25, 0.25, 0.25, 0.75)},
        {"CMYK",
         [](HandArchive& a) {
             // The numbers are cyan, magenta, yellow, black and alpha. No cyan and no black leaves
             // red at 1, while full magenta and full yellow take green and blue to 0.
             return a.addObject("NSColor",
                                {{"NSColorSpace", plist_new_uint(5)}, {"NSCMYK", text("0 1 1 0 1")}});
         },
         color(1, 0, 0, 1)},
        {"named colour, read as its fallback",
         [](HandArchive& a) {
             // The result is the colour under the NSColor key, here black with alpha 1. The
             // catalogue and colour names are present but do not decide the value.
             const uint64_t fallback = rgbColor(a, 1, "0 0 0");
             return a.addObject("NSColor", {{"NSColorSpace", plist_new_uint(6)},
                                            {"NSCatalogName", uidNode(a.addString("System"))},
                                            {"NSColorName", uidNode(a.addString("textColor"))},
                                            {"NSColor", uidNode(fallback)}});
         },
         color(0, 0, 0, 1)},
        {"our first colour form",
         [](HandArchive& a) {
             // Here the components are four separate real numbers in the object itself. No
             // NSColorSpace is present, so the reader has to know this form by its own keys.
             return a.addObject("NSColor", {{"NS.red", plist_new_real(1)},
                                            {"NS.green", plist_new_real(0.5)},
                                            {"NS.blue", plist_new_real(0.25)},
                                            {"NS.alpha", plist_new_real(0.75)}});
         },
         color(1, 0.5, 0.25, 0.75)},
        {"font",
         [](HandArchive& a) {
             // The flags are 16 and the expected traits are 0, so the flags must not be passed on
             // as traits.
             return a.addObject("NSFont", {{"NSName", uidNode(a.addString("Helvetica"))},
                                           {"NSSize", plist_new_real(13)},
                                           {"NSfFlags", plist_new_uint(16)}});
         },
         font("Helvetica", 13, 0)},
        {"bold oblique font by its name",
         [](HandArchive& a) {
             // The flags are the same 16 as in the plain font above, so bold and italic can only
             // come from the name. The name itself stays whole, suffix included.
             return a.addObject("NSFont", {{"NSName", uidNode(a.addString("Helvetica-BoldOblique"))},
                                           {"NSSize", plist_new_real(24)},
                                           {"NSfFlags", plist_new_uint(16)}});
         },
         font("Helvetica-BoldOblique", 24, ArchivedFont::kBoldTrait | ArchivedFont::kItalicTrait)},
        {"our first font form",
         [](HandArchive& a) {
             // In this form the traits are stored as a number and taken from there. The family
             // name carries no style, and 1 is read as italic.
             return a.addObject("NSFont", {{"NS.family", uidNode(a.addString("DejaVu Sans"))},
                                           {"NS.size", plist_new_real(12.5)},
                                           {"NS.traits", plist_new_uint(1)}});
         },
         font("DejaVu Sans", 12.5, ArchivedFont::kItalicTrait)},
        {"range",
         [](HandArchive& a) {
             // Location and length are plain numbers in the value object, unlike the geometry
             // kinds, which hold one text.
             return a.addObject("NSValue", {{"NS.special", plist_new_uint(4)},
                                            {"NS.rangeval.location", plist_new_uint(3)},
                                            {"NS.rangeval.length", plist_new_uint(7)}});
         },
         QVariant::fromValue(core::ArchivedRange{3, 7})},
        {"rectangle as a string object",
         [](HandArchive& a) {
             // The text is an entry of its own in the table, reached through a UID. The next case
             // holds the same text inside the value object, and both must give the same rectangle.
             return a.addObject("NSValue", {{"NS.special", plist_new_uint(3)},
                                            {"NS.rectval", uidNode(a.addString("{{1, 2}, {3, 4}}"))}});
         },
         QRectF(1, 2, 3, 4)},
        {"rectangle in place, as files written before hold it",
         [](HandArchive& a) {
             return a.addObject("NSValue", {{"NS.special", plist_new_uint(3)},
                                            {"NS.rectval", plist_new_string("{{1, 2}, {3, 4}}")}});
         },
         QRectF(1, 2, 3, 4)},
        {"point as a string object",
         [](HandArchive& a) {
             // A point and a size have texts of the same shape, two numbers in braces. The kind
             // number and the key, 1 with NS.pointval or 2 with NS.sizeval, tell which type to
             // build.
             return a.addObject("NSValue", {{"NS.special", plist_new_uint(1)},
                                            {"NS.pointval", uidNode(a.addString("{-1.5, 8}"))}});
         },
         QPointF(-1.5, 8)},
        {"size as a string object",
         [](HandArchive& a) {
             return a.addObject("NSValue", {{"NS.special", plist_new_uint(2)},
                                            {"NS.sizeval", uidNode(a.addString("{1920, 1080}"))}});
         },
         QSizeF(1920, 1080)},
    };
    // It stays empty, so these forms have to be read without the program registering anything.
    core::ArchiveClassRegistry registry;
    for (const BuiltCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = readBuilt(c, registry);
        ASSERT_TRUE(r.ok()) << r.error.toString().toStdString();
        // The type is compared on its own as well, because QVariant can find values of different
        // numeric types equal. A mismatch also prints the type that was read.
        EXPECT_EQ(r.root.metaType(), c.expected.metaType()) << r.root.metaType().name();
        EXPECT_EQ(r.root, c.expected);
    }
}

// These objects are of kinds the reader knows, but their contents cannot be used. That fails the
// whole read, whereas a value of an unknown kind costs only its own field.
TEST(KeyedArchivePlatformForms, DamagedPlatformFormsFailTheRead) {
    const QList<BuiltCase> cases = {
        {"RGB without components",
         [](HandArchive& a) {
             // Space 1 calls for RGB components. Without them the object is damaged and does not
             // fall back to some default colour.
             return a.addObject("NSColor", {{"NSColorSpace", plist_new_uint(1)}});
         },
         {}},
        {"RGB components that are no numbers",
         [](HandArchive& a) { return rgbColor(a, 1, "red green blue"); },
         {}},
        {"too many components", [](HandArchive& a) { return rgbColor(a, 2, "1 1 1 1 1 1"); }, {}},
        {"too few components", [](HandArchive& a) { return rgbColor(a, 2, "1 1"); }, {}},
        {"colour space that is no number",
         [](HandArchive& a) {
             // The components are good, so the space given as text is the only thing that can
             // cause the failure.
             return a.addObject("NSColor",
                                {{"NSColorSpace", plist_new_string("RGB")}, {"NSRGB", text("1 1 1")}});
         },
         {}},
        {"named colour whose fallback is no colour",
         [](HandArchive& a) {
             // The UID is valid and leads to a string, so the failure concerns what the object is
             // and not the reference, which would have another code.
             return a.addObject(
                 "NSColor", {{"NSColorSpace", plist_new_uint(6)}, {"NSColor", uidNode(a.addString("red"))}});
         },
         {}},
        {"font without a size",
         [](HandArchive& a) {
             return a.addObject("NSFont", {{"NSName", uidNode(a.addString("Helvetica"))}});
         },
         {}},
        {"font whose name is a number",
         [](HandArchive& a) {
             // The 3 is a plain integer in the field, not a UID, so it must not be followed to
             // entry 3 of the table.
             return a.addObject("NSFont", {{"NSName", plist_new_uint(3)}, {"NSSize", plist_new_real(12)}});
         },
         {}},
        {"range without a length",
         [](HandArchive& a) {
             // A length that is left out is not taken as 0.
             return a.addObject(
                 "NSValue", {{"NS.special", plist_new_uint(4)}, {"NS.rangeval.location", plist_new_uint(3)}});
         },
         {}},
        {"rectangle with a point's text",
         [](HandArchive& a) {
             // Kind 3 promises four numbers in nested braces, and the text holds only a point's
             // two.
             return a.addObject("NSValue", {{"NS.special", plist_new_uint(3)},
                                            {"NS.rectval", uidNode(a.addString("{1, 2}"))}});
         },
         {}},
    };
    core::ArchiveClassRegistry registry;
    for (const BuiltCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = readBuilt(c, registry);
        // EXPECT keeps the loop going, so one run reports every damaged form that is wrongly
        // accepted.
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.error.code, int(ArchiveErrorCode::BadObject)) << r.error.toString().toStdString();
    }
}

TEST(KeyedArchivePlatformForms, ValueOfAnUnknownKindFailsOnlyItsField) {
    // Each value object below is of a kind the reader has no form for: it reads as nil wherever it
    // stands, and the objects around it keep their fields.
    struct UnknownValue {
        const char* name;
        std::function<uint64_t(HandArchive&)> value;
    };
    const QList<UnknownValue> values = {
        {"edge insets (a kind number the reader does not know)",
         [](HandArchive& a) {
             // The text is well formed and reached in the usual way. Only the number 12 makes the
             // value unknown.
             return a.addObject("NSValue", {{"NS.special", plist_new_uint(12)},
                                            {"NS.edgeinsetsval", uidNode(a.addString("{1, 2, 3, 4}"))}});
         }},
        {"no kind at all beside a rectangle's text",
         [](HandArchive& a) {
             // The key and the text would be enough to guess a rectangle. Without NS.special the
             // reader must not guess.
             return a.addObject("NSValue", {{"NS.rectval", uidNode(a.addString("{{1, 2}, {3, 4}}"))}});
         }},
        {"a struct by its type code and bytes, no kind",
         [](HandArchive& a) {
             // The length is given as 16 because the bytes contain NULs, and counting up to the
             // first one would give 0.
             return a.addObject("NSValue", {{"NS.objctype", uidNode(a.addString("{?=dd}"))},
                                            {"NS.bytes", dataNode("\0\0\0\0\0\0\xf0?\0\0\0\0\0\0\0@", 16)}});
         }},
        {"a kind that is no number",
         [](HandArchive& a) {
             // NS.special leads to a string here, which counts as an unknown kind. A colour space
             // given as a string, by contrast, is damage, as the test above shows.
             return a.addObject("NSValue", {{"NS.special", uidNode(a.addString("rect"))},
                                            {"NS.rectval", uidNode(a.addString("{{1, 2}, {3, 4}}"))}});
         }},
    };
    core::ArchiveClassRegistry registry;
    registerTestClip(registry);
    for (const UnknownValue& v : values) {
        SCOPED_TRACE(v.name);
        HandArchive a;
        const uint64_t value = v.value(a);
        // Space 10 is one the reader has no form for, so having no components is no error here.
        // The same gap under space 1 fails the read.
        const uint64_t pattern = a.addObject("NSColor", {{"NSColorSpace", plist_new_uint(10)}});
        // The fallback is looked at and turns out to be unknown, and the named colour then becomes
        // nil too. A fallback that is no colour object at all fails the read instead.
        const uint64_t namedPattern =
            a.addObject("NSColor", {{"NSColorSpace", plist_new_uint(6)}, {"NSColor", uidNode(pattern)}});
        // The two unreadable fields stand between a good title and a good track number, so
        // decoding has to continue past them.
        const uint64_t clip = a.addObject("TestClip", {{"title", uidNode(a.addString("kept"))},
                                                       {"defaultSize", uidNode(value)},
                                                       {"color", uidNode(pattern)},
                                                       {"trackID", plist_new_uint(5)}});
        const uint64_t list =
            a.addObject("NSArray", {{"NS.objects", [&] {
                                         // The array node is built while the arguments are
                                         // evaluated. The string "next" is therefore added before
                                         // the list, and the UID answered for the list is still
                                         // the right root.
                                         plist_t refs = plist_new_array();
                                         for (uint64_t uid : {value, a.addString("next"), namedPattern, clip})
                                             plist_array_append_item(refs, uidNode(uid));
                                         return refs;
                                     }()}});
        const auto r = core::KeyedUnarchiver::unarchive(a.archive(list), registry);
        ASSERT_TRUE(r.ok()) << r.error.toString().toStdString();
        const QVariantList items = r.root.toList();
        // A nil item keeps its place. Were it dropped, the list would have two items and the later
        // ones would move forward.
        ASSERT_EQ(items.size(), 4);
        EXPECT_FALSE(items[0].isValid());
        EXPECT_EQ(items[1], QVariant(QStringLiteral("next")));
        EXPECT_FALSE(items[2].isValid());
        const auto decoded = core::objectFromVariant<TestClip>(items[3]);
        ASSERT_NE(decoded, nullptr);
        EXPECT_EQ(decoded->title, QStringLiteral("kept"));
        EXPECT_EQ(decoded->trackID, 5);
        EXPECT_FALSE(decoded->defaultSize.isValid());
        // This field is a plain ArchivedColor and has no way to hold nil, so it keeps the default.
        // `defaultSize` is a QVariant and can be invalid.
        EXPECT_EQ(decoded->color, ArchivedColor{});
    }
}

// The written archive is examined node by node and not read back, because the reader also accepts
// the first forms and would not notice if the writer still used them.
TEST(KeyedArchivePlatformForms, WriterUsesThePlatformForms) {
    const auto archived = core::KeyedArchiver::archivedDataWithRootObject(
        core::variantFromObject(makeFullClip(QStringLiteral("clip"))));
    ASSERT_TRUE(archived.ok());
    plist_t p = parsePlist(archived.data);
    ASSERT_NE(p, nullptr);
    plist_t clip = objectAt(p, uint64_t(indexOfObjectOfClass(p, QStringLiteral("TestClip"))));
    auto stringAt = [&](qint64 uid) -> QString {
        // The test for a UID above 0 rules out both -1, for a field without a UID, and 0, which is
        // the $null entry. The marker text returned for these makes a failed comparison readable.
        plist_t node = uid > 0 ? objectAt(p, uint64_t(uid)) : nullptr;
        if (!node || plist_get_node_type(node) != PLIST_STRING) return QStringLiteral("<no string>");
        char* value = nullptr;
        // libplist hands out a copy of the text that the caller must release, so it is turned into
        // a QString before the free.
        plist_get_string_val(node, &value);
        const QString result = QString::fromUtf8(value);
        free(value);
        return result;
    };
    // Geometry texts of encodeRect/Size/Point and of value objects are string objects.
    EXPECT_EQ(stringAt(uidOf(clip, "cropFrame")), QStringLiteral("{{10.5, -4}, {640, 360.25}}"));
    EXPECT_EQ(stringAt(uidOf(clip, "scaleSize")), QStringLiteral("{1.5, 2}"));
    // A very small number is written with an exponent, so the reader has to accept that spelling
    // in geometry texts.
    EXPECT_EQ(stringAt(uidOf(clip, "anchor")), QStringLiteral("{-0.125, 3e-05}"));
    // This takes two steps: the clip refers to a value object, and that object refers to the text.
    plist_t size = objectAt(p, uint64_t(uidOf(clip, "defaultSize")));
    EXPECT_EQ(stringAt(uidOf(size, "NS.sizeval")), QStringLiteral("{1920, 1080}"));

    // From here on the local name hides the helper font() above, and `color` below does the same
    // to color().
    plist_t font = objectAt(p, uint64_t(uidOf(clip, "font")));
    EXPECT_EQ(stringAt(uidOf(font, "NSName")), QStringLiteral("Helvetica"));
    // The number starts at 0, which is not the expected size, so the check passes only if a value
    // was really read.
    double pointSize = 0;
    plist_get_real_val(plist_dict_get_item(font, "NSSize"), &pointSize);
    EXPECT_EQ(pointSize, 24.5);
    uint64_t flags = 0;
    plist_get_uint_val(plist_dict_get_item(font, "NSfFlags"), &flags);
    EXPECT_EQ(flags, 16u);
    // The platform's keys replace the first form and do not stand beside it. The same is checked
    // for the colour below.
    EXPECT_EQ(plist_dict_get_item(font, "NS.family"), nullptr);

    plist_t color = objectAt(p, uint64_t(uidOf(clip, "color")));
    uint64_t space = 0;
    plist_get_uint_val(plist_dict_get_item(color, "NSColorSpace"), &space);
    EXPECT_EQ(space, 1u);
    uint64_t length = 0;
    // The pointer leads into the node and is not a copy, so it is valid only until plist_free. The
    // QByteArray below is made before that.
    const char* rgb = plist_get_data_ptr(plist_dict_get_item(color, "NSRGB"), &length);
    // The text has 15 characters and the closing NUL makes 16. The length must be spelled out,
    // since a QByteArray made from the literal alone would stop before that NUL.
    EXPECT_EQ(QByteArray(rgb, qsizetype(length)), QByteArray("1 0.5 0.25 0.75\0", 16));
    EXPECT_EQ(plist_dict_get_item(color, "NS.red"), nullptr);
    plist_free(p);
}

TEST(KeyedArchivePlatformForms, RegisteredClassWinsOverTheBuiltInForm) {
    // A stand-alone class that claims the name NSColor and keeps the raw bytes, so its result
    // cannot be confused with an ArchivedColor. It is only ever read here, which is why encode
    // does nothing.
    class Swatch : public core::Codable {
      public:
        QByteArray rgb;
        QString archivedClassName() const override { return QStringLiteral("NSColor"); }
        void encode(core::KeyedArchiver&) const override {}
    };
    const auto archived = core::KeyedArchiver::archivedDataWithRootObject(color(0, 1, 0, 1));
    ASSERT_TRUE(archived.ok());

    core::ArchiveClassRegistry registry;
    // This first read shows that the bytes hold a good colour in the built-in form. The different
    // result further down can then come only from the registration.
    const auto builtIn = core::KeyedUnarchiver::unarchive(archived.data, registry);
    ASSERT_TRUE(builtIn.ok());
    EXPECT_EQ(builtIn.root, color(0, 1, 0, 1));

    // Registering after a read is enough, because the same registry and the same bytes are used
    // again below.
    registry.registerClass(QStringLiteral("NSColor"), [](core::KeyedUnarchiver& coder) -> core::CodablePtr {
        auto swatch = std::make_shared<Swatch>();
        // The data lies in the object itself and not behind a UID, and decodeObjectForKey has to
        // deliver it all the same.
        swatch->rgb = coder.decodeObjectForKey(QStringLiteral("NSRGB")).toByteArray();
        return swatch;
    });
    const auto registered = core::KeyedUnarchiver::unarchive(archived.data, registry);
    ASSERT_TRUE(registered.ok()) << registered.error.toString().toStdString();
    const auto swatch = core::objectFromVariant<Swatch>(registered.root);
    ASSERT_NE(swatch, nullptr);
    // The 8 bytes are seven characters and the closing NUL. Alpha is written out even though it is
    // 1, and the registered class receives the data just as it was stored.
    EXPECT_EQ(swatch->rgb, QByteArray("0 1 0 1\0", 8));
}
