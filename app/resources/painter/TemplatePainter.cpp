#include "TemplatePainter.h"

#include "EffectThumbnails.h"
#include "Glyphs.h"
#include "Palette.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QJsonArray>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace templatepainter {
namespace {

// Font sizes and text offsets from the records are used unscaled at this size, so changing it
// would alter how large the text looks against the picture and where it sits.
constexpr int kRenderW = 640;
constexpr int kRenderH = 360;

// The fill matters even for an empty canvas: a new QImage holds uninitialised memory, and shapes
// would be blended over whatever was there.
QImage canvas(int w, int h, const QColor& fill = Qt::transparent) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(fill);
    return image;
}

QImage thumbnail(const QImage& picture) {
    return picture.scaled(effectthumbs::kWidth, effectthumbs::kHeight, Qt::IgnoreAspectRatio,
                          Qt::SmoothTransformation);
}

// Reads RRGGBB with or without a 0x prefix: "0xFF8000" becomes FF8000 and then (255, 128, 0). Text
// that is empty or not hexadecimal gives black, and digits above the low 24 bits are dropped, so a
// leading alpha byte has no effect.
QColor hexColour(const QString& text) {
    QString digits = text.trimmed();
    if (digits.startsWith("0x", Qt::CaseInsensitive)) digits = digits.mid(2);
    bool ok = false;
    const uint value = digits.toUInt(&ok, 16);
    return ok ? QColor((value >> 16) & 0xff, (value >> 8) & 0xff, value & 0xff) : QColor(Qt::black);
}

// ---- text templates ----------------------------------------------------------------------------

QImage textBackground(const QString& look, int w, int h) {
    // An unknown look falls through the whole chain and returns the transparent canvas. The
    // designs mix fractions of the height with fixed pixel measures, so corner radii, margins and
    // the chapter disc keep their size when a record asks for another canvas.
    QImage image = canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF all(0, 0, w, h);
    if (look == "banner") {
        QLinearGradient g(0, 0, w, 0);
        g.setColorAt(0, palette::kAccentDeep);
        // The same red, green and blue as kAccentDeep at a low alpha, so the band fades out
        // without shifting hue. A change to that palette colour has to be repeated here.
        g.setColorAt(1, QColor(22, 108, 221, 40));
        p.setBrush(g);
        p.drawRect(QRectF(12, h * 0.12, w - 12, h * 0.76));
        p.setBrush(palette::kGold);
        p.drawRect(QRectF(0, h * 0.12, 8, h * 0.76));
    } else if (look == "box") {
        p.setBrush(QColor(15, 15, 15, 190));
        p.drawRoundedRect(all.adjusted(4, 4, -4, -4), 18, 18);
        p.setBrush(palette::kAccent);
        p.drawRoundedRect(QRectF(26, h - 26, 90, 6), 3, 3);
    } else if (look == "bubble") {
        QPainterPath bubble;
        bubble.addRoundedRect(QRectF(6, 6, w - 12, h * 0.74), 40, 40);
        QPainterPath tail;
        // The tail's root lies inside the body, so the union is one outline with no gap. At a
        // height of 200 the body ends at 6 + 148 = 154 and the tail starts at 140.
        tail.moveTo(w * 0.22, h * 0.7);
        tail.lineTo(w * 0.16, h - 8);
        tail.lineTo(w * 0.36, h * 0.7);
        p.setBrush(palette::kWhite);
        p.drawPath(bubble.united(tail));
    } else if (look == "chapter") {
        p.setBrush(QColor(15, 15, 15, 170));
        p.drawRoundedRect(QRectF(110, h * 0.18, w - 116, h * 0.64), 12, 12);
        p.setBrush(palette::kAccentDeep);
        p.drawEllipse(QRectF(6, (h - 180) / 2.0, 180, 180));
    } else if (look == "film") {
        p.setBrush(QColor(15, 15, 15, 230));
        p.drawRect(QRectF(0, h * 0.1, w, h * 0.8));
        p.setBrush(QColor(255, 255, 255, 200));
        // Perforations repeat every 36 pixels and stop 10 short of the right edge: a width of 600
        // gives sixteen, at 14, 50 and so on to 554. The lower row subtracts its own height of 12,
        // which mirrors the upper row about the middle.
        for (int x = 14; x < w - 10; x += 36) {
            p.drawRoundedRect(QRectF(x, h * 0.14, 18, 12), 3, 3);
            p.drawRoundedRect(QRectF(x, h * 0.86 - 12, 18, 12), 3, 3);
        }
    } else if (look == "pin") {
        p.setBrush(QColor(15, 15, 15, 170));
        p.drawRoundedRect(QRectF(0, h * 0.15, w, h * 0.7), h * 0.35, h * 0.35);
        // Moves the origin so that the 80 by 80 pin is centred vertically. Both the pin and its
        // white dot are in these local coordinates, so anything drawn after this line shifts too.
        p.translate(22, h * 0.5 - 40);
        QPainterPath pin;
        pin.moveTo(40, 80);
        pin.cubicTo(0, 36, 8, 0, 40, 0);
        pin.cubicTo(72, 0, 80, 36, 40, 80);
        p.setBrush(palette::kRed);
        p.drawPath(pin);
        p.setBrush(palette::kWhite);
        p.drawEllipse(QPointF(40, 30), 12, 12);
    } else if (look == "card") {
        QLinearGradient g(0, 0, w, h);
        g.setColorAt(0, palette::kPink);
        g.setColorAt(1, palette::kPurple);
        p.setBrush(g);
        p.drawRoundedRect(all.adjusted(4, 4, -4, -4), 24, 24);
        p.setBrush(QColor(255, 255, 255, 60));
        // Multiplying and taking remainders scatters the dots identically on every run. For i = 4
        // and a height of 200, the centre is 40 + 212 % 150 = 102 from the right edge and 30 + 284
        // % 140 = 34 down, with radius 9.
        for (int i = 0; i < 7; ++i)
            p.drawEllipse(QPointF(w - 40 - (i * 53) % 150, 30 + (i * 71) % (h - 60)), 6 + i % 3 * 3,
                          6 + i % 3 * 3);
    }
    return image;
}

// The template as the player shows it over a darkened sample picture, following the item's layout:
// the background two thirds of the render width, centred; texts placed from the origin of the
// background (or of the render's first sixth) in points of a 640-point render, y growing upwards.
QImage textPreview(const QJsonObject& record, const QImage& background, const QImage& backdrop) {
    // Scaling and converting yield a separate picture, so the shared backdrop is left unpainted
    // for the next record.
    QImage image = backdrop.scaled(kRenderW, kRenderH, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                       .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.fillRect(image.rect(), QColor(0, 0, 0, 110));
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPointF origin(kRenderW / 6.0, kRenderH / 6.0);
    if (!background.isNull()) {
        // Makes the background two thirds of 640 wide whatever its pixel width. A 600 by 200
        // picture gets s = 1280 / 1800, about 0.711, and becomes 426.7 by 142.2 with its origin at
        // (106.7, 108.9).
        const double s = 2.0 * kRenderW / (3.0 * background.width());
        const QSizeF size(s * background.width(), s * background.height());
        origin = QPointF((kRenderW - size.width()) / 2, (kRenderH - size.height()) / 2);
        p.drawImage(QRectF(QPointF(origin.x(), kRenderH - origin.y() - size.height()), size), background);
    }
    for (const QJsonValue& value : record.value("textArray").toArray()) {
        const QJsonObject entry = value.toObject();
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(entry.value("fontSize").toInt());
        p.setFont(font);
        p.setPen(hexColour(entry.value("textHexColor").toString()));
        // Line breaks in defaultText are written as a slash and an n, not as a backslash escape,
        // and become real newlines before the text is measured.
        const QString text = entry.value("defaultText").toString().replace("/n", "\n");
        const QRectF box = QFontMetricsF(font).boundingRect(QRectF(0, 0, 1000, 1000), Qt::AlignLeft, text);
        const double left = origin.x() + entry.value("x").toInt();
        // Flips the upward y of the record into the painter's downward y. With an origin of 108.9
        // and y = 20 the text's lower edge lands at 360 - 128.9 = 231.1, and further lines extend
        // the box upwards from there. The 2 extra pixels of width below leave room for rounding in
        // the measured box.
        const double bottom = kRenderH - (origin.y() + entry.value("y").toInt());
        p.drawText(QRectF(left, bottom - box.height(), box.width() + 2, box.height()), Qt::AlignLeft, text);
    }
    return image;
}

bool paintTextTemplates(ArtBook& book, const QJsonArray& records, const QImage& backdrop) {
    for (const QJsonValue& value : records) {
        const QJsonObject record = value.toObject();
        // Stays null when the record names no background image, which is how textPreview knows to
        // place the texts from the render's first sixth.
        QImage background;
        const QString bgName = record.value("textBgImageName").toString();
        if (!bgName.isEmpty()) {
            // A missing or short bgSize is not an error: at() then yields an undefined value and
            // toInt falls back to 600 or 200.
            const QJsonArray size = record.value("bgSize").toArray();
            background =
                textBackground(record.value("look").toString(), size.at(0).toInt(600), size.at(1).toInt(200));
            if (!book.put("text templates", bgName, background)) return false;
        }
        const QImage preview = textPreview(record, background, backdrop);
        if (!book.put("text templates", record.value("previewPath").toString(), preview, true) ||
            !book.put("text templates", record.value("imageName").toString(), thumbnail(preview)))
            return false;
    }
    return true;
}

// ---- overlays -----------------------------------------------------------------------------------

void heart(QPainter& p, const QPointF& c, double s) {
    // Two mirrored curves run from the lower tip, 0.9 s below c, to the notch, 0.45 s above it,
    // and back. The fill comes from the brush the caller has set.
    QPainterPath path;
    path.moveTo(c + QPointF(0, s * 0.9));
    path.cubicTo(c + QPointF(-s * 1.4, -s * 0.1), c + QPointF(-s * 0.6, -s * 1.1), c + QPointF(0, -s * 0.45));
    path.cubicTo(c + QPointF(s * 0.6, -s * 1.1), c + QPointF(s * 1.4, -s * 0.1), c + QPointF(0, s * 0.9));
    p.drawPath(path);
}

// A full-frame overlay picture of w x h, transparent where the video shows through. Scattered shapes
// are placed in fractions of the frame, so both ratio forms hold the same design.
QImage overlay(const QString& look, int w, int h) {
    QImage image = canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Stroke widths and shape sizes scale with the height alone. The 1280 by 720 and 960 by 720
    // forms both get u = 1, so shapes stay equally large and undistorted while their horizontal
    // places move closer together.
    const double u = h / 720.0;  // design unit
    // scattered places: the shaders' hash of (i, salt), the same on every machine
    auto frac = [](int i, int salt, double span) {
        const double v = std::sin(i * 12.9898 + salt * 78.233) * 43758.5453;
        // Subtracting the floor keeps the result from 0 up to span even when the sine is negative;
        // a plain remainder would give negative places. Equal i and salt give the same fraction,
        // so x and y need different salts or the shapes would line up on a diagonal.
        return (v - std::floor(v)) * span;
    };
    if (look == "film") {
        p.setBrush(QColor(12, 12, 12, 235));
        p.drawRect(QRectF(0, 0, w, 70 * u));
        p.drawRect(QRectF(0, h - 70 * u, w, 70 * u));
        p.setBrush(QColor(235, 235, 225, 230));
        // The count follows the width: 20 holes across 1280 and 15 across 960. A hole 26 high
        // starting at 22 leaves 22 on either side within the 70 high strip.
        for (double x = 20 * u; x < w; x += 64 * u) {
            p.drawRoundedRect(QRectF(x, 22 * u, 34 * u, 26 * u), 6 * u, 6 * u);
            p.drawRoundedRect(QRectF(x, h - 48 * u, 34 * u, 26 * u), 6 * u, 6 * u);
        }
    } else if (look == "vignette") {
        // The radius is half the diagonal, so the darkest stop falls exactly on the corners. For
        // 1280 by 720 that is about 734, and the picture stays clear out to 45 percent of it,
        // about 330 from the centre.
        QRadialGradient g(QPointF(w / 2.0, h / 2.0), std::hypot(w, h) / 2.0);
        g.setColorAt(0.45, QColor(0, 0, 0, 0));
        g.setColorAt(1.0, QColor(0, 0, 0, 220));
        p.setBrush(g);
        p.drawRect(image.rect());
    } else if (look == "leak") {
        QRadialGradient g(QPointF(w * 0.92, h * 0.1), w * 0.6);
        g.setColorAt(0, QColor(255, 190, 90, 200));
        g.setColorAt(0.5, QColor(255, 110, 60, 90));
        g.setColorAt(1, QColor(255, 80, 40, 0));
        p.setBrush(g);
        p.drawRect(image.rect());
        QRadialGradient g2(QPointF(w * 0.05, h * 0.95), w * 0.35);
        g2.setColorAt(0, QColor(255, 220, 150, 120));
        g2.setColorAt(1, QColor(255, 220, 150, 0));
        p.setBrush(g2);
        p.drawRect(image.rect());
    } else if (look == "viewfinder") {
        p.setPen(QPen(QColor(255, 255, 255, 230), 6 * u, Qt::SolidLine, Qt::SquareCap));
        const double m = 60 * u, l = 90 * u;
        for (const QPointF& c :
             {QPointF(m, m), QPointF(w - m, m), QPointF(w - m, h - m), QPointF(m, h - m)}) {
            // The signs point both strokes of a corner mark towards the inside of the frame. At
            // (60, 60) both are 1 and the strokes end at (150, 60) and (60, 150); the square caps
            // fill the outer corner where they meet.
            const double sx = c.x() < w / 2 ? 1 : -1, sy = c.y() < h / 2 ? 1 : -1;
            p.drawLine(c, c + QPointF(sx * l, 0));
            p.drawLine(c, c + QPointF(0, sy * l));
        }
        p.setPen(QPen(QColor(255, 255, 255, 200), 3 * u));
        p.drawLine(QPointF(w / 2.0 - 30 * u, h / 2.0), QPointF(w / 2.0 + 30 * u, h / 2.0));
        p.drawLine(QPointF(w / 2.0, h / 2.0 - 30 * u), QPointF(w / 2.0, h / 2.0 + 30 * u));
        p.setPen(Qt::NoPen);
        p.setBrush(palette::kRed);
        p.drawEllipse(QPointF(m + 40 * u, m + 60 * u), 14 * u, 14 * u);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(int(36 * u));
        font.setBold(true);
        p.setFont(font);
        p.setPen(QColor(255, 255, 255, 230));
        p.drawText(QPointF(m + 66 * u, m + 73 * u), QStringLiteral("REC"));
    } else if (look == "letterbox") {
        p.setBrush(Qt::black);
        // Leaves a picture of ratio 2.39 between the bars. A frame of 1280 by 720 gets bars of
        // about 92 and one of 960 by 720 about 159; a frame already wider than that gets zero
        // instead of a negative height.
        const double bar = std::max(0.0, (h - w / 2.39) / 2.0);
        p.drawRect(QRectF(0, 0, w, bar));
        p.drawRect(QRectF(0, h - bar, w, bar));
    } else if (look == "border") {
        QPainterPath frame;
        frame.addRect(image.rect());
        QPainterPath hole;
        hole.addRoundedRect(QRectF(36 * u, 36 * u, w - 72 * u, h - 72 * u), 40 * u, 40 * u);
        p.setBrush(QColor(250, 250, 248));
        // The opening has to be cut out of the path, because painting a transparent colour over
        // the border would leave it unchanged.
        p.drawPath(frame.subtracted(hole));
    } else if (look == "hearts") {
        for (int i = 0; i < 26; ++i) {
            const double x = frac(i, 3, w), y = frac(i, 7, h);
            // Skips hearts whose centre falls in the middle 56 percent of the width and 60 percent
            // of the height, which keeps the subject uncovered. Fewer than 26 may therefore
            // appear.
            if (std::fabs(x - w / 2.0) < w * 0.28 && std::fabs(y - h / 2.0) < h * 0.3) continue;
            p.setBrush(i % 3 ? QColor(229, 104, 157, 210) : QColor(255, 255, 255, 200));
            heart(p, QPointF(x, y), (18 + (i % 4) * 10) * u);
        }
    } else if (look == "confetti") {
        const QColor colours[] = {palette::kGold, palette::kAccent, palette::kPink, palette::kGreen,
                                  palette::kPurple};
        for (int i = 0; i < 70; ++i) {
            const double x = frac(i, 3, w), y = frac(i, 11, h);
            p.save();
            // Translating before rotating turns the piece about its own centre. Without the save
            // and restore around it, the moves and angles would add up from piece to piece.
            p.translate(x, y);
            p.rotate(i * 37);
            p.setBrush(colours[i % 5]);
            p.drawRect(QRectF(-16 * u, -7 * u, 32 * u, 14 * u));
            p.restore();
        }
    } else if (look == "bokeh") {
        for (int i = 0; i < 22; ++i) {
            const double r = (30 + (i % 5) * 18) * u;
            QRadialGradient g(QPointF(frac(i, 5, w), frac(i, 9, h)), r);
            const QColor c = i % 2 ? QColor(255, 214, 140) : QColor(140, 190, 255);
            g.setColorAt(0, QColor(c.red(), c.green(), c.blue(), 110));
            g.setColorAt(0.85, QColor(c.red(), c.green(), c.blue(), 70));
            g.setColorAt(1, QColor(c.red(), c.green(), c.blue(), 0));
            p.setBrush(g);
            // Repeats the gradient's centre and radius exactly. The colour stays nearly even up to
            // 85 percent and then drops to clear at the rim, giving a soft-edged disc.
            p.drawEllipse(QPointF(frac(i, 5, w), frac(i, 9, h)), r, r);
        }
    } else if (look == "snow") {
        for (int i = 0; i < 160; ++i) {
            const double r = (2 + (i % 4) * 2.2) * u;
            p.setBrush(QColor(255, 255, 255, 150 + (i % 4) * 25));
            p.drawEllipse(QPointF(frac(i, 3, w), frac(i, 13, h)), r, r);
        }
    }
    return image;
}

bool paintOverlays(ArtBook& book, const QJsonArray& records, const QImage& sample) {
    for (const QJsonValue& value : records) {
        const QJsonObject record = value.toObject();
        const QString look = record.value("look").toString();
        const QString source = record.value("sourceName").toString();
        const QString name = record.value("imageName").toString();
        // The wide form is drawn once and used for the "169" file, the thumbnail and the optional
        // extra preview; the 4:3 form is drawn afresh, not squeezed from it.
        const QImage wide = overlay(look, 1280, 720);
        QImage thumb = thumbnail(sample).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        {
            // The inner block ends this painter before the thumbnail goes to the book, so no
            // painter is still active on the image when it is handed over.
            QPainter p(&thumb);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(thumb.rect(), wide);
        }
        if (!book.put("overlays", "169" + source, wide) ||
            !book.put("overlays", "43" + source, overlay(look, 960, 720)) ||
            !book.put("overlays", name, thumb))
            return false;
        // the library's double-click preview shows "169" followed by the image name
        if (name != source && !book.put("overlays", "169" + name, wide)) return false;
    }
    return true;
}

// ---- masks and motions --------------------------------------------------------------------------

QPainterPath maskShape(const QString& shape, double s) {
    // Coordinates are fractions of the side s, so the 256 pixel mask and the 44 pixel icon show
    // the same shape. An unknown name gives an empty path and thus a blank picture.
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);  // overlapping lobes of the cloud and the flower add up
    const QPointF c(s / 2, s / 2);
    auto star = [&](int points, double outer, double inner) {
        for (int i = 0; i < points * 2; ++i) {
            const double r = i % 2 ? inner : outer;
            // Starts at -90 degrees, which points up because y grows downwards, and alternates
            // outer and inner radius. Five points make ten corners 36 degrees apart.
            const double a = -M_PI / 2 + i * M_PI / points;
            const QPointF pt = c + QPointF(r * std::cos(a), r * std::sin(a));
            if (i == 0)
                path.moveTo(pt);
            else
                path.lineTo(pt);
        }
        path.closeSubpath();
    };
    if (shape == "circle")
        path.addEllipse(c, s * 0.46, s * 0.46);
    else if (shape == "ellipse")
        path.addEllipse(c, s * 0.48, s * 0.32);
    else if (shape == "rounded")
        path.addRoundedRect(QRectF(s * 0.05, s * 0.05, s * 0.9, s * 0.9), s * 0.18, s * 0.18);
    else if (shape == "heart") {
        path.moveTo(s * 0.5, s * 0.92);
        // The control points lie outside the square at -0.12 s and 1.12 s, but the curve itself
        // comes no nearer to the sides than about 0.12 s.
        path.cubicTo(s * -0.12, s * 0.5, s * 0.12, s * 0.02, s * 0.5, s * 0.26);
        path.cubicTo(s * 0.88, s * 0.02, s * 1.12, s * 0.5, s * 0.5, s * 0.92);
    } else if (shape == "star")
        star(5, s * 0.48, s * 0.2);
    else if (shape == "hexagon") {
        for (int i = 0; i < 6; ++i) {
            const double a = i * M_PI / 3;
            const QPointF pt = c + QPointF(s * 0.47 * std::cos(a), s * 0.47 * std::sin(a));
            if (i == 0)
                path.moveTo(pt);
            else
                path.lineTo(pt);
        }
        path.closeSubpath();
    } else if (shape == "diamond") {
        path.moveTo(s * 0.5, s * 0.03);
        path.lineTo(s * 0.97, s * 0.5);
        path.lineTo(s * 0.5, s * 0.97);
        path.lineTo(s * 0.03, s * 0.5);
        path.closeSubpath();
    } else if (shape == "triangle") {
        path.moveTo(s * 0.5, s * 0.06);
        path.lineTo(s * 0.96, s * 0.9);
        path.lineTo(s * 0.04, s * 0.9);
        path.closeSubpath();
    } else if (shape == "cloud") {
        path.addEllipse(QPointF(s * 0.32, s * 0.58), s * 0.2, s * 0.2);
        path.addEllipse(QPointF(s * 0.52, s * 0.42), s * 0.26, s * 0.26);
        path.addEllipse(QPointF(s * 0.74, s * 0.58), s * 0.2, s * 0.2);
        // The bar's lower edge, 0.55 + 0.23 = 0.78, matches the bottom of the two side lobes at
        // 0.58 + 0.2, giving the cloud a flat base.
        path.addRoundedRect(QRectF(s * 0.12, s * 0.55, s * 0.76, s * 0.23), s * 0.11, s * 0.11);
        path = path.simplified();
    } else if (shape == "flower") {
        for (int i = 0; i < 6; ++i) {
            const double a = i * M_PI / 3;
            path.addEllipse(c + QPointF(s * 0.24 * std::cos(a), s * 0.24 * std::sin(a)), s * 0.2, s * 0.2);
        }
        // The petals end 0.04 s short of the centre, so without this core a small hole would
        // remain there.
        path.addEllipse(c, s * 0.22, s * 0.22);
        path = path.simplified();
    }
    return path;
}

QImage maskImage(const QString& shape) {
    QImage image = canvas(256, 256);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(palette::kWhite);
    p.drawPath(maskShape(shape, 256));
    return image;
}

QImage pickerTile() {
    QImage image = canvas(64, 64);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(palette::kSurfaceLine, 1));
    p.setBrush(palette::kSurface);
    // The half pixel inset puts the 1 pixel outline squarely on the outermost pixels instead of
    // spreading it over two rows.
    p.drawRoundedRect(QRectF(0.5, 0.5, 63, 63), 8, 8);
    return image;
}

QImage maskIcon(const QString& shape) {
    QImage image = pickerTile();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    if (shape == "none") {
        p.setPen(QPen(palette::kIconOnDark, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawEllipse(QPointF(32, 32), 18, 18);
        p.drawLine(QPointF(19, 45), QPointF(45, 19));
        return image;
    }
    QLinearGradient g(0, 0, 64, 64);
    g.setColorAt(0, palette::kAccentSoft);
    g.setColorAt(1, palette::kAccentDeep);
    // Centres the shape: 10 + 44 + 10 makes the 64 of the tile.
    p.translate(10, 10);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawPath(maskShape(shape, 44));
    return image;
}

// Expects a code from 1 to 12, which paintPickers checks first, since the slide codes index a
// table of eight. Codes 11 and 12 draw a tilted square under a curved arrow, 9 and 10 four
// diagonal arrows, and the others one arrow.
QImage motionIcon(int code) {
    QImage image = pickerTile();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF frame(22, 22, 20, 20);
    QPen arrowPen(palette::kAccent, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    auto arrow = [&](QPointF from, QPointF to) {
        p.setPen(arrowPen);
        p.drawLine(from, to);
        // A unit vector along the arrow, so the two points must differ. From (59, 32) to (45, 32)
        // it is (-1, 0), and the head's strokes run back from the tip to (51, 27) and (51, 37).
        const QPointF d = (to - from) / std::hypot(to.x() - from.x(), to.y() - from.y());
        const QPointF n(-d.y(), d.x());
        p.drawLine(to, to - d * 6 + n * 5);
        p.drawLine(to, to - d * 6 - n * 5);
    };
    p.setPen(Qt::NoPen);
    p.setBrush(palette::kIconOnDarkBright);
    if (code >= 11) {
        p.save();
        p.translate(32, 32);
        p.rotate(code == 11 ? -20 : 20);
        p.drawRoundedRect(QRectF(-10, -10, 20, 20), 3, 3);
        p.restore();
        p.setPen(arrowPen);
        p.setBrush(Qt::NoBrush);
        QPainterPath arc;
        // Qt measures arc angles counter-clockwise, while a positive rotate turns clockwise on
        // screen. Code 11 therefore runs from 150 to 40 degrees, clockwise over the top, and code
        // 12 from 30 to 140, the other way.
        const double start = code == 11 ? 150 : 30, sweep = code == 11 ? -110 : 110;
        // Without this move the path would begin at (0, 0) and arcTo would add a line from there
        // to the arc.
        arc.arcMoveTo(QRectF(10, 10, 44, 44), start);
        arc.arcTo(QRectF(10, 10, 44, 44), start, sweep);
        p.drawPath(arc);
        const double t = (start + sweep) * M_PI / 180;
        // The sine is subtracted because arc angles count upwards and pixels downwards. For code
        // 11 the end at 40 degrees is about (48.9, 17.9), and the tangent there, (0.64, 0.77),
        // points on along the sweep.
        const QPointF end(32 + 22 * std::cos(t), 32 - 22 * std::sin(t));
        const double dir = sweep > 0 ? 1 : -1;
        const QPointF tangent(-std::sin(t) * dir, -std::cos(t) * dir);
        const QPointF normal(-tangent.y(), tangent.x());
        p.drawLine(end, end - tangent * 6 + normal * 5);
        p.drawLine(end, end - tangent * 6 - normal * 5);
        return image;
    }
    p.drawRoundedRect(frame, 3, 3);
    if (code == 9 || code == 10) {
        // shrink in from 120 %, grow in from 80 %
        const double in = code == 9 ? 1 : -1;
        for (const QPointF& corner : {QPointF(-1, -1), QPointF(1, -1), QPointF(1, 1), QPointF(-1, 1)}) {
            const QPointF outer = QPointF(32, 32) + corner * 24, inner = QPointF(32, 32) + corner * 14;
            if (in > 0)
                arrow(outer, inner);
            else
                arrow(inner + (outer - inner) * 0.1, outer);
        }
        return image;
    }
    // codes 1 to 8 slide in from an edge or a corner (y grows upwards in the layer's coordinates)
    const QPointF from[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    const QPointF d = from[code - 1];
    const QPointF centre(32, 32);
    // Shortens the start of a diagonal arrow so that it matches the straight ones. Code 1 runs
    // from (59, 32) to (45, 32), a length of 14; code 5 from (54.5, 54.5) to (45, 45), about 13.4.
    const QPointF start = centre + QPointF(d.x() * 27, d.y() * 27) / (d.x() && d.y() ? 1.2 : 1.0);
    const QPointF end = centre + QPointF(d.x() * 13, d.y() * 13);
    arrow(start, end);
    return image;
}

bool paintPickers(ArtBook& book, const QJsonArray& masks, const QJsonArray& motions) {
    for (const QJsonValue& value : masks) {
        const QJsonObject record = value.toObject();
        const QString shape = record.value("shape").toString();
        if (!book.put("masks", record.value("imageName").toString(), maskIcon(shape))) return false;
        const QString source = record.value("sourceName").toString();
        // A mask record without a sourceName gets its picker icon and no mask picture.
        if (!source.isEmpty() && !book.put("masks", source, maskImage(shape))) return false;
    }
    for (const QJsonValue& value : motions) {
        const QJsonObject record = value.toObject();
        const int code = record.value("motionType").toInt();
        // A missing motionType reads as 0 and fails here too. This failure does not come from the
        // book, which is why paintAll keeps a message of its own.
        if (code < 1 || code > 12 ||
            !book.put("motions", record.value("imageName").toString(), motionIcon(code)))
            return false;
    }
    return true;
}

// ---- filters and transitions --------------------------------------------------------------------

QImage rendered(const QString& folder, const QString& name) {
    if (folder.isEmpty()) return {};
    const QString path = QDir(folder).filePath(name + ".png");
    return QFileInfo::exists(path) ? QImage(path) : QImage();
}

bool paintEffects(ArtBook& book, const QJsonObject& catalogue, const SamplePictures& samples,
                  QStringList* standIns) {
    for (const QJsonValue& value : catalogue.value("filter").toArray()) {
        const QJsonObject record = value.toObject();
        const QString name = record.value("imageName").toString();
        QImage thumb = rendered(samples.renderedDir, name);
        // A ready-made picture is passed on at its own size, without scaling. standIns must point
        // to a list, as it is used without a check.
        if (thumb.isNull()) {
            thumb = effectthumbs::filterLook(samples.from, record.value("look").toString());
            standIns->append(name);
        }
        if (!book.put("filters", name, thumb)) return false;
    }
    for (const QJsonValue& value : catalogue.value("transition").toArray()) {
        const QJsonObject record = value.toObject();
        const QString name = record.value("imageName").toString();
        QImage thumb = rendered(samples.renderedDir, name);
        if (thumb.isNull()) {
            thumb = effectthumbs::transitionLook(samples.from, samples.to, record.value("look").toString());
            standIns->append(name);
        }
        if (!book.put("transitions", name, thumb)) return false;
    }
    return true;
}

}  // namespace

// Both sample pictures are required even if the catalogue is empty. error is written on failure
// and left untouched on success, so callers should go by the return value.
bool paintAll(ArtBook& book, const QJsonObject& catalogue, const SamplePictures& samples, QString* error,
              QStringList* standIns) {
    if (samples.from.isNull() || samples.to.isNull()) {
        *error = QStringLiteral("the engine's sample pictures cannot be read");
        return false;
    }
    // The chain stops at the first stage that fails, so later stages do not run and standIns stays
    // unchanged unless paintEffects is reached.
    const bool ok =
        paintTextTemplates(book, catalogue.value("text").toArray(), samples.from) &&
        paintOverlays(book, catalogue.value("overlay").toArray(), samples.to) &&
        paintPickers(book, catalogue.value("mask").toArray(), catalogue.value("motion").toArray()) &&
        paintEffects(book, catalogue, samples, standIns);
    if (!ok)
        *error = book.lastError().isEmpty() ? QStringLiteral("a catalogue record names no picture")
                                            : book.lastError();
    return ok;
}

}  // namespace templatepainter
