/*
 * Draws the preview pictures for filters and transitions, choosing the drawing by a look name.
 * Both entry points first bring their input to kWidth x kHeight in one pixel format, and the
 * helpers rely on that when they index pixels or lay two pictures over each other. The looks are
 * tested one after another and the first match returns. A name that matches nothing still gives a
 * picture: the fitted input for a filter, an even mix of both pictures for a transition. The
 * helpers draw into new images, so the inputs stay as they were.
 */
#include "EffectThumbnails.h"

#include "Palette.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <functional>

namespace effectthumbs {
namespace {

// Stretches without keeping the proportions, so the result has exactly the thumbnail size. The
// ARGB32 format is needed by perPixel, which reads scan lines as QRgb values.
QImage fit(const QImage& picture) {
    return picture.scaled(kWidth, kHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32);
}

// Rounds first and limits afterwards: 254.6 gives 255, 300 gives 255 and -5 gives 0.
int clamp255(double v) {
    return std::clamp(int(std::lround(v)), 0, 255);
}

// Applies f to every pixel (r, g, b in 0..255) and returns the new colour.
QImage perPixel(const QImage& in, const std::function<QRgb(int, int, int, int x, int y)>& f) {
    // Works in place on a copy, so f gets the old colour of its own pixel but must look up
    // neighbours in another image. An f that returns qRgb also makes the pixel opaque.
    QImage out = in.copy();
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) row[x] = f(qRed(row[x]), qGreen(row[x]), qBlue(row[x]), x, y);
    }
    return out;
}

// The weights add up to 1, so a grey keeps its value: (100, 100, 100) gives 100.
double luma(int r, int g, int b) {
    return 0.299 * r + 0.587 * g + 0.114 * b;
}

// Shrinking averages neighbouring pixels and enlarging smooths between the averages, so a larger
// factor blurs more. The factor must not exceed the width or height, or the small image would be
// empty.
QImage blur(const QImage& in, int factor) {
    return in
        .scaled(in.width() / factor, in.height() / factor, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .scaled(in.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage tint(const QImage& in, double rf, double gf, double bf) {
    return perPixel(in, [=](int r, int g, int b, int, int) {
        return qRgb(clamp255(r * rf), clamp255(g * gf), clamp255(b * bf));
    });
}

// Takes the brightness step to the right and lower neighbours as edge strength. With a step of 20
// in one direction m is 120, which gives grey 139 on the light form and (72, 102, 120) on the dark
// one; a flat area gives 235 or black.
QImage gradientEdges(const QImage& in, bool dark) {
    QImage grey = perPixel(in, [](int r, int g, int b, int, int) {
        const int l = clamp255(luma(r, g, b));
        return qRgb(l, l, l);
    });
    return perPixel(grey, [&](int, int, int, int x, int y) {
        // The last column and row compare a pixel with itself, so they show no edge in that
        // direction instead of reading outside the image.
        const int x1 = std::min(x + 1, grey.width() - 1), y1 = std::min(y + 1, grey.height() - 1);
        const double gx = qRed(grey.pixel(x1, y)) - qRed(grey.pixel(x, y));
        const double gy = qRed(grey.pixel(x, y1)) - qRed(grey.pixel(x, y));
        const double m = std::min(255.0, 6 * std::hypot(gx, gy));
        const int v = dark ? clamp255(m) : clamp255(255 - m * 0.8 - 20);
        return dark ? qRgb(clamp255(v * 0.6), clamp255(v * 0.85), v) : qRgb(v, v, v);
    });
}

QImage tunnel(const QImage& in) {
    QImage out(in.size(), QImage::Format_ARGB32);
    out.fill(Qt::black);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int i = 0; i < 6; ++i) {
        // The copies shrink from full size to 0.2 while the opacity climbs from 0.55 to 0.95.
        // Large ones must come first, since each smaller one covers the middle and leaves a ring
        // of the one before.
        const double s = 1.0 - i * 0.16;
        const QRectF r((1 - s) * kWidth / 2, (1 - s) * kHeight / 2, s * kWidth, s * kHeight);
        p.setOpacity(0.55 + i * 0.08);
        p.drawImage(r, in);
    }
    return out;
}

QImage shifted(const QImage& in, bool channels) {
    QImage out = in.copy();
    for (int y = 0; y < in.height(); ++y) {
        // With channels set, red comes from 4 pixels to the left and blue from 4 to the right.
        // Otherwise the whole row moves by a sine wave of its height: row 4 gives int(5.9) = 5.
        const int dx = channels ? 4 : int(6 * std::sin(y * 0.35));
        for (int x = 0; x < in.width(); ++x) {
            // Positions beyond the border repeat the edge pixel. The limit is kWidth, so the input
            // must already be fitted.
            const QRgb left = in.pixel(std::clamp(x - dx, 0, kWidth - 1), y);
            const QRgb right = in.pixel(std::clamp(x + dx, 0, kWidth - 1), y);
            const QRgb here = in.pixel(x, y);
            out.setPixel(x, y, channels ? qRgb(qRed(left), qGreen(here), qBlue(right)) : left);
        }
    }
    return out;
}

QImage dots(const QImage& in, const QImage& under) {
    QImage out = under.isNull() ? QImage(in.size(), QImage::Format_ARGB32) : under.copy();
    if (under.isNull()) out.fill(Qt::black);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (int y = 5; y < kHeight; y += 10)
        for (int x = 5; x < kWidth; x += 10) {
            p.setBrush(QColor(in.pixel(x, y)));
            p.drawEllipse(QPointF(x, y), 4.2, 4.2);
        }
    return out;
}

// Draws `top` over `base` through the path.
QImage through(const QImage& base, const QImage& top, const QPainterPath& path) {
    QImage out = base.copy();
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    // Only the inside of the path receives `top`; parts of the path beyond the picture have no
    // effect, so callers may overshoot the edges.
    p.setClipPath(path);
    p.drawImage(0, 0, top);
    return out;
}

// Two mirrored curves join the lower tip, 0.9 s below c, with the notch 0.45 s above it.
QPainterPath heartPath(const QPointF& c, double s) {
    QPainterPath path;
    path.moveTo(c + QPointF(0, s * 0.9));
    path.cubicTo(c + QPointF(-s * 1.4, -s * 0.1), c + QPointF(-s * 0.6, -s * 1.1), c + QPointF(0, -s * 0.45));
    path.cubicTo(c + QPointF(s * 0.6, -s * 1.1), c + QPointF(s * 1.4, -s * 0.1), c + QPointF(0, s * 0.9));
    return path;
}

QPainterPath rectPath(const QRectF& r) {
    QPainterPath path;
    path.addRect(r);
    return path;
}

}  // namespace

QImage filterLook(const QImage& picture, const QString& look) {
    const QImage in = fit(picture);
    // Raises contrast around 128 and gives each channel its own new middle, so grey 128 turns into
    // the cool (120, 135, 140).
    if (look == "process")
        return perPixel(in, [](int r, int g, int b, int, int) {
            return qRgb(clamp255((r - 128) * 1.2 + 120), clamp255((g - 128) * 1.2 + 135),
                        clamp255((b - 128) * 1.2 + 140));
        });
    // Squeezes the range 0..255 into 80..233, which lifts the blacks and dulls the whites.
    if (look == "fade")
        return perPixel(in, [](int r, int g, int b, int, int) {
            return qRgb(clamp255(r * 0.6 + 80), clamp255(g * 0.6 + 80), clamp255(b * 0.6 + 80));
        });
    if (look == "mono")
        return perPixel(in, [](int r, int g, int b, int, int) {
            const int l = clamp255(luma(r, g, b));
            return qRgb(l, l, l);
        });
    if (look == "sepia")
        return perPixel(in, [](int r, int g, int b, int x, int y) {
            // The remainder runs from 0 to 4, so the brightness factor varies between 0.85 and 1.0
            // in a fixed grain that is the same on each run.
            const double l = luma(r, g, b) * (0.85 + 0.15 * ((x * 7 + y * 13) % 5) / 4.0);
            return qRgb(clamp255(l * 1.07 + 20), clamp255(l * 0.9 + 10), clamp255(l * 0.7));
        });
    if (look == "blur") return blur(in, 8);
    // An exponent below 1 lifts the middle tones and keeps both ends: 64 becomes 111, while 0 and
    // 255 stay. The "dark" look uses 1.8 the same way and turns 64 into 21.
    if (look == "bright")
        return perPixel(in, [](int r, int g, int b, int, int) {
            return qRgb(clamp255(255 * std::pow(r / 255.0, 0.6)), clamp255(255 * std::pow(g / 255.0, 0.6)),
                        clamp255(255 * std::pow(b / 255.0, 0.6)));
        });
    if (look == "dark")
        return perPixel(in, [](int r, int g, int b, int, int) {
            return qRgb(clamp255(255 * std::pow(r / 255.0, 1.8)), clamp255(255 * std::pow(g / 255.0, 1.8)),
                        clamp255(255 * std::pow(b / 255.0, 1.8)));
        });
    if (look == "invert")
        return perPixel(in, [](int r, int g, int b, int, int) { return qRgb(255 - r, 255 - g, 255 - b); });
    if (look == "dots") return dots(in, QImage());
    // Both steps use the fast transformation, since smoothing would blur the hard edges of the 20
    // x 11 blocks.
    if (look == "pixel")
        return in.scaled(20, 11, Qt::IgnoreAspectRatio, Qt::FastTransformation)
            .scaled(in.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (look == "warm") return tint(in, 1.15, 1.0, 0.78);
    if (look == "cyan") return tint(in, 0.55, 1.1, 1.15);
    if (look == "yellow") return tint(in, 1.15, 1.1, 0.55);
    if (look == "magenta") return tint(in, 1.12, 0.6, 1.12);
    // Pushes each channel 1.7 times as far from the pixel's brightness; greys have no distance and
    // stay unchanged.
    if (look == "vivid")
        return perPixel(in, [](int r, int g, int b, int, int) {
            const double l = luma(r, g, b);
            return qRgb(clamp255(l + (r - l) * 1.7), clamp255(l + (g - l) * 1.7),
                        clamp255(l + (b - l) * 1.7));
        });
    if (look == "tiles") {
        QImage out(in.size(), QImage::Format_ARGB32);
        QPainter p(&out);
        const QImage half =
            in.scaled(kWidth / 2, kHeight / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // The mirrored quarters meet with matching edges, so no seam shows along the middle lines.
        p.drawImage(0, 0, half);
        p.drawImage(kWidth / 2, 0, half.mirrored(true, false));
        p.drawImage(0, kHeight / 2, half.mirrored(false, true));
        p.drawImage(kWidth / 2, kHeight / 2, half.mirrored(true, true));
        return out;
    }
    if (look == "tunnel") return tunnel(in);
    if (look == "shift") return shifted(in, false);
    if (look == "rgbsplit") return shifted(in, true);
    if (look == "sketch") return gradientEdges(in, false);
    if (look == "edges") return gradientEdges(in, true);
    // "mirrorl" keeps the left half and reflects it to the right, "mirrorr" does the opposite.
    // Column 0 pairs with column kWidth - 1.
    if (look == "mirrorl" || look == "mirrorr") {
        QImage out = in.copy();
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth / 2; ++x) {
                if (look == "mirrorl")
                    out.setPixel(kWidth - 1 - x, y, in.pixel(x, y));
                else
                    out.setPixel(x, y, in.pixel(kWidth - 1 - x, y));
            }
        return out;
    }
    if (look == "rainbow")
        return perPixel(in, [](int r, int g, int b, int, int y) {
            // The hue follows the row, reaching 180 halfway down, and the strongest channel
            // becomes the brightness, so black areas stay black.
            const QColor hsv = QColor::fromHsv(int(360.0 * y / kHeight) % 360, 200, std::max({r, g, b}));
            return hsv.rgb();
        });
    if (look == "snowfx") {
        QImage out = in.copy();
        QPainter p(&out);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 220));
        // Multiplying by 37 and 53 and wrapping at the borders scatters the flakes without a
        // random source, so the picture is repeatable. The radii cycle through 0.8, 1.4 and 2.0.
        for (int i = 0; i < 60; ++i)
            p.drawEllipse(QPointF((i * 37) % kWidth, (i * 53) % kHeight), 0.8 + (i % 3) * 0.6,
                          0.8 + (i % 3) * 0.6);
        return out;
    }
    if (look == "shrink") {
        QImage out(in.size(), QImage::Format_ARGB32);
        out.fill(Qt::black);
        QPainter p(&out);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(kWidth * 0.2, kHeight * 0.2, kWidth * 0.6, kHeight * 0.6), in);
        return out;
    }
    // Reached by a name that no test above matched.
    return in;
}

// Shows a moment partway through the change, with a as the picture that leaves and b as the one
// that arrives. Most shapes are built as a path through which b appears over a.
QImage transitionLook(const QImage& fromPicture, const QImage& toPicture, const QString& look) {
    const QImage a = fit(fromPicture), b = fit(toPicture);
    const double w = kWidth, h = kHeight;
    if (look == "wipe-r") return through(a, b, rectPath({0, 0, w / 2, h}));
    if (look == "wipe-l") return through(a, b, rectPath({w / 2, 0, w / 2, h}));
    if (look == "wipe-d") return through(a, b, rectPath({0, 0, w, h / 2}));
    if (look == "wipe-u") return through(a, b, rectPath({0, h / 2, w, h / 2}));
    // The layers are swapped here: b is the background and a is squashed into the middle half of
    // the height.
    if (look == "wipe-v") {
        QImage out = b.copy();
        QPainter p(&out);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(0, h * 0.25, w, h * 0.5), a);
        return out;
    }
    if (look == "diag") {
        QPainterPath tri;
        // The slanted side runs from 1.1 w on the top edge to 1.9 h on the left edge, so b fills
        // three corners and a remains at the lower right.
        tri.moveTo(0, 0);
        tri.lineTo(w * 1.1, 0);
        tri.lineTo(0, h * 1.9);
        tri.closeSubpath();
        return through(a, b, tri);
    }
    if (look == "circle") {
        QPainterPath c;
        c.addEllipse(QPointF(w / 2, h / 2), h * 0.42, h * 0.42);
        return through(a, b, c);
    }
    if (look == "heart") return through(a, b, heartPath({w / 2, h * 0.5}, h * 0.38));
    if (look == "clock") {
        QPainterPath pie;
        pie.moveTo(w / 2, h / 2);
        // Qt counts angles counter-clockwise from three o'clock, so this starts at twelve and
        // sweeps over the left half. The radius is the full width, which puts the arc outside a
        // landscape picture.
        pie.arcTo(QRectF(w / 2 - w, h / 2 - w, 2 * w, 2 * w), 90, 180);
        pie.closeSubpath();
        return through(a, b, pie);
    }
    // Two triangles grow from opposite sides, and their tips stop at 0.38 and 0.62, leaving a gap
    // of 0.24 between them.
    if (look == "triangles" || look == "triangles-v") {
        QPainterPath t;
        if (look == "triangles") {
            t.moveTo(0, 0);
            t.lineTo(w * 0.38, h / 2);
            t.lineTo(0, h);
            t.closeSubpath();
            t.moveTo(w, 0);
            t.lineTo(w * 0.62, h / 2);
            t.lineTo(w, h);
            t.closeSubpath();
        } else {
            t.moveTo(0, 0);
            t.lineTo(w / 2, h * 0.38);
            t.lineTo(w, 0);
            t.closeSubpath();
            t.moveTo(0, h);
            t.lineTo(w / 2, h * 0.62);
            t.lineTo(w, h);
            t.closeSubpath();
        }
        return through(a, b, t);
    }
    if (look == "dots") return dots(b, a);
    if (look == "tiles") {
        // A 5 x 3 chessboard where the cells with an odd sum show b, which makes 7 of 15; the top
        // left cell stays a.
        QPainterPath cells;
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 5; ++k)
                if ((r + k) % 2) cells.addRect(QRectF(k * w / 5, r * h / 3, w / 5, h / 3));
        return through(a, b, cells);
    }
    if (look == "bars" || look == "blinds") {
        QPainterPath bars;
        for (int k = 0; k < 10; ++k) {
            // "bars" gives ten touching columns whose tops vary between 0.25 h and 0.75 h.
            // "blinds" starts at the top but takes half the column width, so strips of a remain
            // between them.
            const double top = look == "bars" ? h * (0.25 + 0.5 * std::fabs(std::sin(k * 1.3))) : 0;
            bars.addRect(QRectF(k * w / 10, top, look == "bars" ? w / 10 : w / 20, h));
        }
        return through(a, b, bars);
    }
    if (look == "doors") {
        QImage out = b.copy();
        QPainter p(&out);
        // The left half of a is pushed out until 0.2 w of it is left and the right half starts at
        // 0.8 w, so b shows between them.
        p.drawImage(QPointF(-w * 0.3, 0), a.copy(0, 0, kWidth / 2, kHeight));
        p.drawImage(QPointF(w * 0.8, 0), a.copy(kWidth / 2, 0, kWidth / 2, kHeight));
        return out;
    }
    if (look == "cube") {
        QImage out(a.size(), QImage::Format_ARGB32);
        out.fill(Qt::black);
        QPainter p(&out);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setRenderHint(QPainter::Antialiasing);
        QTransform left, right;
        QPolygonF src({QPointF(0, 0), QPointF(w, 0), QPointF(w, h), QPointF(0, h)});
        // Maps the picture's corners to a face whose outer edge is inset by 10 and whose inner
        // edge by only 4, so the fold at w / 2 looks nearest. The right face mirrors this.
        QTransform::quadToQuad(
            src, QPolygonF({QPointF(4, 10), QPointF(w / 2, 4), QPointF(w / 2, h - 4), QPointF(4, h - 10)}),
            left);
        QTransform::quadToQuad(
            src,
            QPolygonF({QPointF(w / 2, 4), QPointF(w - 4, 10), QPointF(w - 4, h - 10), QPointF(w / 2, h - 4)}),
            right);
        p.setTransform(left);
        p.drawImage(0, 0, a);
        p.setTransform(right);
        p.drawImage(0, 0, b);
        return out;
    }
    // Looks not handled above, "flash" among them, start from an even mix of a and b.
    QImage out = a.copy();
    QPainter p(&out);
    p.setOpacity(0.5);
    p.drawImage(0, 0, b);
    if (look == "flash") {
        // Lays 45 percent white over the mix, so a channel value of 100 rises to about 170.
        p.setOpacity(0.45);
        p.fillRect(out.rect(), palette::kWhite);
    }
    return out;
}

}  // namespace effectthumbs
