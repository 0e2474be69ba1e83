/*
 * Paints the interface's icons into an ArtBook, each as an image on a transparent canvas stored
 * under a group and a name. paintAll walks through the groups in turn and hands glyphs from
 * Glyphs.h to small builders: glyphImage for a bare glyph, disc and badge for a white glyph on a
 * shape, and knob, radio, checkBox and the like for drawings of their own. pair stores a normal
 * and a hover form together. The result of each put is carried along in one flag, so the first
 * failure stops further painting and is what the caller gets back.
 */
#include "IconPainter.h"

#include "Glyphs.h"
#include "Palette.h"

#include <QLinearGradient>
#include <QPainterPath>

namespace iconpainter {
namespace {

using glyphs::Glyph;

// A new QImage holds uninitialised memory, so the clearing is needed before painting; without it,
// pixels that no shape covers would show noise. The premultiplied format is the one QPainter
// blends into fastest.
QImage canvas(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Relies on the new painter's origin being the top left corner, so the glyph's grid covers the
// square image exactly.
QImage glyphImage(const Glyph& glyph, const QColor& c, int size) {
    QImage image = canvas(size, size);
    QPainter p(&image);
    glyphs::drawScaled(p, glyph, c, size);
    return image;
}

// A glyph in its normal colour under `name` and in its hover colour under `name` + "Hover".
bool pair(ArtBook& book, const QString& group, const QString& name, const Glyph& glyph, int size,
          const QColor& normal, const QColor& hover) {
    // If the normal form cannot be stored, the hover form is neither painted nor stored. The glyph
    // is drawn afresh in each colour rather than recoloured.
    return book.put(group, name, glyphImage(glyph, normal, size)) &&
           book.put(group, name + "Hover", glyphImage(glyph, hover, size));
}

// Menu icons share one group, one size and one colour pair, so a new entry needs just a name and a
// glyph.
bool menuIcon(ArtBook& book, const QString& name, const Glyph& glyph) {
    return pair(book, "menus", name, glyph, 16, palette::kIconOnLight, palette::kIconOnHoverRow);
}

// For dark surfaces: the hover form uses the accent colour. Group and size stay open because the
// side bar takes 28 pixels and the interface buttons 20.
bool darkIcon(ArtBook& book, const QString& group, const QString& name, const Glyph& glyph, int size) {
    return pair(book, group, name, glyph, size, palette::kIconOnDark, palette::kAccent);
}

// A filled disc of `size` pixels with a glyph in white on it.
QImage disc(int size, const QColor& fill, const Glyph& glyph, double glyphScale = 0.62) {
    QImage image = canvas(size, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    // The half pixel inset keeps the antialiased rim inside the image instead of cutting it flat
    // at the edges.
    p.drawEllipse(QRectF(0.5, 0.5, size - 1, size - 1));
    // For size 48 and the default scale the glyph is 29.76 pixels wide and starts 9.12 pixels from
    // each edge.
    const double g = size * glyphScale;
    // Must come before drawScaled, which scales about the current origin. The pen and brush left
    // from the disc do no harm, as drawScaled sets its own.
    p.translate((size - g) / 2, (size - g) / 2);
    glyphs::drawScaled(p, glyph, palette::kWhite, g);
    return image;
}

// A rounded badge of w x h with a white glyph, for the track cards and the grid's kind badges.
QImage badge(int w, int h, const QColor& fill, const Glyph& glyph, double radius = 4) {
    QImage image = canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), radius, radius);
    // The shorter side sets the glyph's size, so it fits whatever the badge's proportions are. A
    // badge of 21 x 24 gives 15.12, placed 2.94 from the left and 4.44 from the top.
    const double g = std::min(w, h) * 0.72;
    p.translate((w - g) / 2, (h - g) / 2);
    glyphs::drawScaled(p, glyph, palette::kWhite, g);
    return image;
}

QImage knob(int size, const QColor& ring) {
    QImage image = canvas(size, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ring, 1.5));
    p.setBrush(palette::kWhite);
    // The ring's pen is centred on this edge and reaches 0.75 pixels outwards, so the inset of 1
    // keeps it within the image.
    p.drawEllipse(QRectF(1, 1, size - 2, size - 2));
    return image;
}

QImage radio(bool on) {
    QImage image = canvas(16, 16);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(on ? palette::kAccent : QColor(138, 138, 138), 1.4));
    p.setBrush(palette::kWhite);
    // The outer circle has the same geometry in both states, so the control does not shift when it
    // is switched; only the colour and the inner dot differ.
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    if (on) {
        p.setPen(Qt::NoPen);
        p.setBrush(palette::kAccent);
        // Centred on (8, 8) like the ring, leaving a white band between dot and ring.
        p.drawEllipse(QRectF(4.5, 4.5, 7, 7));
    }
    return image;
}

QImage checkBox(bool on) {
    QImage image = canvas(16, 16);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    if (on) {
        p.setPen(Qt::NoPen);
        p.setBrush(palette::kAccent);
        // Drawn without a pen, the box is inset by 1. The empty box uses 1.5 because its 1.4
        // stroke reaches 0.7 further out, so both states look nearly the same size.
        p.drawRoundedRect(QRectF(1, 1, 14, 14), 3, 3);
        // glyphs::check takes a third argument, so a lambda adapts it to the two that Glyph
        // allows. A width of 3.0 on the 24 unit grid is 2 pixels at size 16.
        glyphs::drawScaled(
            p, [](QPainter& q, const QColor& c) { glyphs::check(q, c, 3.0); }, palette::kWhite, 16);
    } else {
        p.setPen(QPen(QColor(138, 138, 138), 1.4));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 3, 3);
    }
    return image;
}

// The program's mark: a rounded square in the accent gradient with a play triangle over three
// timeline bars. Used for the about box and the program icon.
QImage logo(int size) {
    QImage image = canvas(size, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Everything below is laid out on a 128 unit square, so size 256 simply doubles it. The
    // gradient's end points are in the same units and scale with the shape.
    p.scale(size / 128.0, size / 128.0);
    QLinearGradient fill(0, 0, 128, 128);
    fill.setColorAt(0, palette::kAccentSoft);
    fill.setColorAt(0.55, palette::kAccentDeep);
    fill.setColorAt(1, palette::kPurple);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(6, 6, 116, 116), 26, 26);
    QPainterPath tri;
    tri.moveTo(48, 26);
    tri.lineTo(48, 72);
    tri.lineTo(88, 49);
    tri.closeSubpath();
    p.setBrush(palette::kWhite);
    p.drawPath(tri);
    p.setBrush(QColor(255, 255, 255, 220));
    // The bars form two rows that both run from x = 26 to 102 with a gap of 4 between the bars: 26
    // to 70 and 74 to 102 above, 26 to 56 and 60 to 102 below. Changing one bar's width means
    // moving its neighbour.
    p.drawRoundedRect(QRectF(26, 84, 44, 8), 4, 4);
    p.setBrush(QColor(255, 255, 255, 160));
    p.drawRoundedRect(QRectF(74, 84, 28, 8), 4, 4);
    p.setBrush(QColor(255, 255, 255, 110));
    p.drawRoundedRect(QRectF(26, 98, 30, 8), 4, 4);
    p.setBrush(palette::kGold);
    p.drawRoundedRect(QRectF(60, 98, 42, 8), 4, 4);
    return image;
}

QImage musicCover() {
    QImage image = canvas(120, 120);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 120, 120);
    fill.setColorAt(0, palette::kPurple);
    fill.setColorAt(1, palette::kAccentDeep);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(0, 0, 120, 120), 14, 14);
    // Puts the 60 pixel glyph in the middle of the width and 2 pixels above the middle of the
    // height (28 + 30 = 58 against 60).
    p.translate(30, 28);
    glyphs::drawScaled(p, glyphs::note, palette::kWhite, 60);
    return image;
}

// Start window: background of a ratio button in its three states, and the ratio pictures.
QImage buttonBackground(const QColor& fill, const QColor& border) {
    QImage image = canvas(160, 120);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(border, 1.5));
    p.setBrush(fill);
    // The inset of 1 leaves room for the outer half of the 1.5 border.
    p.drawRoundedRect(QRectF(1, 1, 158, 118), 10, 10);
    return image;
}

QImage ratioPicture(double w, double h, const QColor& c) {
    QImage image = canvas(64, 64);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The longer side becomes 52 pixels, leaving 6 at each end of the 64 pixel image. For 16 by 9
    // the factor is 3.25 and the frame 52 x 29.25, starting at (6, 17.375); 9 by 16 gives the same
    // frame upright. At least one side must be above zero.
    const double s = 52.0 / std::max(w, h);
    const QRectF frame((64 - w * s) / 2, (64 - h * s) / 2, w * s, h * s);
    p.setPen(QPen(c, 2.5));
    QColor fill = c;
    // Sets the opacity outright to 40 of 255, a faint tint of the outline's colour whatever
    // opacity that colour had.
    fill.setAlpha(40);
    p.setBrush(fill);
    p.drawRoundedRect(frame, 4, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    QPainterPath tri;
    const QPointF m = frame.center();
    // The triangle has a fixed size, not one scaled with the frame. It reaches 5 left and 7 right
    // of the centre, because a triangle centred by its bounds looks shifted to the left.
    tri.moveTo(m + QPointF(-5, -7));
    tri.lineTo(m + QPointF(-5, 7));
    tri.lineTo(m + QPointF(7, 0));
    tri.closeSubpath();
    p.drawPath(tri);
    return image;
}

// Binds the letter and its style so that the result fits Glyph. The capture is by value because
// the function is called after these parameters are gone.
Glyph letterGlyph(QChar ch, bool bold, bool italic, bool underline) {
    return [=](QPainter& p, const QColor& c) { glyphs::letter(p, c, ch, bold, italic, underline); };
}

}  // namespace

bool paintAll(ArtBook& book) {
    using namespace palette;
    // Each step below starts with this flag, so after one failed put nothing more is painted. Keep
    // that form when adding an icon, or a later success would hide an earlier failure.
    bool ok = true;
    // side bar: the selected button shows "<name>Hover", the others "<name>"
    const std::pair<const char*, Glyph> side[] = {
        {"medias", glyphs::media},   {"text", glyphs::text},          {"filters", glyphs::filters},
        {"overlay", glyphs::layers}, {"transitions", glyphs::bowTie}, {"animation", glyphs::sparkle}};
    // The names go to the book exactly as spelled, so editing one changes the name the image is
    // stored under.
    for (const auto& [name, glyph] : side) ok = ok && darkIcon(book, "side bar", name, glyph, 28);

    // menus on white: More menu, help sub-menu, library context menus, import menu, device list
    const std::pair<const char*, Glyph> menu[] = {{"topMenuSet", glyphs::gear},
                                                  {"videoTutorial", glyphs::playInFrame},
                                                  {"topLanguage", glyphs::globe},
                                                  {"topTutorial", glyphs::book},
                                                  {"topForum", glyphs::bubbles},
                                                  {"topHelp", glyphs::question},
                                                  {"surpport", glyphs::headset},
                                                  {"feedback", glyphs::pencilNote},
                                                  {"topReflesh", glyphs::refresh},
                                                  {"topAboutUs", glyphs::info},
                                                  {"rightAddToTrack", glyphs::plusSquare},
                                                  {"rightReview", glyphs::eye},
                                                  {"rightRename", glyphs::pencil},
                                                  {"rightDelete", glyphs::trash},
                                                  {"rightImportFolder", glyphs::folder},
                                                  {"rightInfomation", glyphs::info},
                                                  {"rightImportFiles", glyphs::filePlus},
                                                  {"slectiPhone", glyphs::phone},
                                                  {"slectAndroid", glyphs::robot}};
    // Entries may share a drawing: topAboutUs and rightInfomation both use the info glyph and are
    // stored as separate images.
    for (const auto& [name, glyph] : menu) ok = ok && menuIcon(book, name, glyph);

    // drop-down arrows (dialogs and edit panels), the library's own buttons
    ok = ok && pair(book, "controls", "arrowList", glyphs::chevronDown, 12, QColor(138, 138, 138), kAccent);
    // Not a darkIcon because its colours differ: a brighter normal form and a light blue on hover.
    ok = ok &&
         pair(book, "controls", "import", glyphs::importTray, 16, kIconOnDarkBright, QColor(92, 159, 228));
    // Stored with a single put, as this arrow and the menu icon after it have no hover form here.
    ok = ok && book.put("controls", "arrow-normal", glyphImage(glyphs::chevronDown, kIconOnDarkBright, 12));
    ok = ok && book.put("controls", "menu-normal", glyphImage(glyphs::sortLines, kIconOnDarkBright, 16));
    // For the radio button and the check box the name with "Hover" holds the switched-on state,
    // not a pointer-over look.
    ok = ok && book.put("controls", "radio", radio(false)) && book.put("controls", "radioHover", radio(true));
    ok = ok && book.put("controls", "boxCheck", checkBox(false)) &&
         book.put("controls", "boxCheckHover", checkBox(true));
    // Two knobs of the same shape and size, told apart by the ring: accent for the zoom slider,
    // light grey for playDot.
    ok = ok && book.put("controls", "trackZoomDot", knob(12, kAccent)) &&
         book.put("controls", "playDot", knob(12, QColor(200, 200, 200)));

    // dialogs
    ok = ok && book.put("dialogs", "iconOK",
                        disc(48, kGreen, [](QPainter& p, const QColor& c) { glyphs::check(p, c, 2.6); }));
    // The exclamation glyph takes just a painter and a colour, so it converts to Glyph directly,
    // unlike the check mark above.
    ok = ok && book.put("dialogs", "iconAlert2", disc(48, kOrange, glyphs::exclamation));
    // Both sizes come from the same drawing, painted anew at 256 rather than enlarged, so the
    // edges stay sharp.
    ok = ok && book.put("dialogs", "aboutUsLogo", logo(128)) && book.put("dialogs", "AppIcon", logo(256));
    // The three states differ in fill and border only, so a button keeps its shape as its state
    // changes.
    ok = ok && book.put("start window", "buttonNormal", buttonBackground(kSurface, kSurfaceLine));
    ok = ok && book.put("start window", "buttonHover", buttonBackground(QColor(34, 92, 160), kAccent));
    ok = ok && book.put("start window", "buttonDown", buttonBackground(QColor(22, 70, 128), kAccentDeep));
    const std::tuple<const char*, double, double> ratios[] = {{"169", 16, 9}, {"43", 4, 3}, {"916", 9, 16}};
    for (const auto& [name, w, h] : ratios) {
        // Makes two pictures per ratio, for example "169Normal" and "169Hover". Converting the
        // name to QString first lets + join the suffix; a plain character pointer could not be
        // joined that way.
        ok = ok && book.put("start window", QString(name) + "Normal", ratioPicture(w, h, kAccentSoft)) &&
             book.put("start window", QString(name) + "Hover", ratioPicture(w, h, kWhite));
    }

    // timeline
    ok = ok && pair(book, "timeline", "trackExport", glyphs::exportBox, 16, kWhite, QColor(98, 164, 224));
    ok = ok && pair(book, "timeline", "trackSoundlockopen", glyphs::speaker, 16, kIconOnDark, kAccent);
    // The muted state is always red and has a single form, whereas the open one above has a normal
    // and a hover form.
    ok = ok && book.put("timeline", "trackSoundlockclose", glyphImage(glyphs::speakerMuted, kRed, 16));
    // The four cards share one size, and the fill colour tells the track kinds apart along with
    // the glyph.
    ok = ok && book.put("timeline", "trackSoundCard", badge(21, 24, kGreen, glyphs::note));
    ok = ok && book.put("timeline", "trackTextCard", badge(21, 24, kPurple, glyphs::text));
    ok = ok && book.put("timeline", "trackOverlayCard", badge(21, 24, kPink, glyphs::layers));
    ok = ok && book.put("timeline", "trackFiltersCard", badge(21, 24, kOrange, glyphs::filters));
    const std::pair<const char*, Glyph> trackNames[] = {{"trackNameVideo", glyphs::film},
                                                        {"trackNameSound", glyphs::note},
                                                        {"trackNameText", glyphs::text},
                                                        {"trackNameFilters", glyphs::filters},
                                                        {"trackNameOverlay", glyphs::layers}};
    // These labels get no hover form, and their 20 pixel glyphs stand on no background.
    for (const auto& [name, glyph] : trackNames)
        ok = ok && book.put("timeline", name, glyphImage(glyph, kIconOnDark, 20));

    // preview panel
    const std::tuple<const char*, Glyph, int> player[] = {{"playPre", glyphs::previous, 24},
                                                          {"playPlay", glyphs::play, 24},
                                                          {"playPause", glyphs::pause, 24},
                                                          {"playNext", glyphs::next, 24},
                                                          {"playStop", glyphs::stop, 24},
                                                          {"playLoudspeak", glyphs::speaker, 20},
                                                          {"playLoudspeakSmall", glyphs::speakerSmall, 16},
                                                          {"playAllScreen", glyphs::expand, 20},
                                                          {"playMinScreen", glyphs::collapse, 20}};
    // The size is part of the table because it varies: 24 for the transport buttons, 20 or 16 for
    // the sound and screen ones.
    for (const auto& [name, glyph, size] : player)
        ok = ok && pair(book, "preview", name, glyph, size, kIconOnDarkBright, kAccent);

    // edit panels: text styles (the selected forms are the "Hover" ones)
    ok = ok &&
         pair(book, "edit panels", "bolder", letterGlyph('B', true, false, false), 20, kIconOnDark, kAccent);
    // Each style button turns on just the style it stands for, so the letter itself shows the
    // effect.
    ok = ok &&
         pair(book, "edit panels", "italic", letterGlyph('I', false, true, false), 20, kIconOnDark, kAccent);
    ok = ok && pair(book, "edit panels", "underline", letterGlyph('U', false, false, true), 20, kIconOnDark,
                    kAccent);

    // media library and grid items
    ok = ok && book.put("library", "musicImage", musicCover());
    // Black at 150 of 255, about 59 percent, lets the thumbnail underneath show through while the
    // white glyph stays readable.
    ok = ok && book.put("library", "videoTipIcon", badge(20, 20, QColor(0, 0, 0, 150), glyphs::film, 5));
    ok = ok && book.put("library", "soundTipIcon", badge(20, 20, QColor(0, 0, 0, 150), glyphs::note, 5));
    ok = ok && book.put("library", "addIcons",
                        disc(24, kAccentDeep, [](QPainter& p, const QColor& c) { glyphs::plus(p, c, 3.0); }));
    // The two download states use the same glyph; size and fill tell them apart, 28 pixels on
    // translucent black against 36 on the deep accent.
    ok = ok && book.put("library", "fillterDownLoad", disc(28, QColor(0, 0, 0, 150), glyphs::download));
    ok = ok && book.put("library", "fillterDownloading", disc(36, kAccentDeep, glyphs::download));

    // buttons the interface files place (their pictures are the project's choice)
    const std::pair<const char*, Glyph> tools[] = {{"trackEdit", glyphs::pencil},
                                                   {"trackCut", glyphs::cropFrame},
                                                   {"trackGauss", glyphs::mosaic},
                                                   {"trackTrim", glyphs::scissors},
                                                   {"trackDelete", glyphs::trash},
                                                   {"trackZoomIn", glyphs::zoomIn},
                                                   {"trackZoomOut", glyphs::zoomOut},
                                                   {"trackDrag", glyphs::hand},
                                                   {"trackCancel", glyphs::undo},
                                                   {"trackRecover", glyphs::redo},
                                                   {"editRotateLeft", glyphs::rotateLeft},
                                                   {"editRotateRight", glyphs::rotateRight},
                                                   {"editMirrorH", glyphs::mirrorHorizontal},
                                                   {"editMirrorV", glyphs::mirrorVertical}};
    // Fourteen tools with two forms each add 28 images to the group.
    for (const auto& [name, glyph] : tools) ok = ok && darkIcon(book, "interface buttons", name, glyph, 20);
    // True only if every image was stored. On false the book may already hold the images put
    // before the failure.
    return ok;
}

}  // namespace iconpainter
