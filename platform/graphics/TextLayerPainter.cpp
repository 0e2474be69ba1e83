/*
 * Turns a text layer's content into glyph outlines and draws them with fills and strokes. The
 * content is first resolved to one look, then laid out by QTextLayout into lines whose outlines
 * are relative to their own top left. Aligning, slanting and moving to the bounds happen only
 * while painting, so one layout serves bounds at any position and, without wrapping, of any width.
 * Measuring and painting get their layouts from the same per-thread cache, which therefore needs
 * no lock.
 */
#include "platform/graphics/TextLayerPainter.h"

#include <QFont>
#include <QGlyphRun>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>

#include <cmath>
#include <deque>
#include <vector>

namespace graphics::TextLayerPainter {

namespace {

// The look of the text after the attributed string's attributes and the layer's own were resolved.
struct ResolvedText {
    QString text;
    QFont font;
    QColor color;
    bool underline = false;
    double strokeWidth = 0.0;  // percent of the font size, signed as in the attributes
    QColor strokeColor;
    double shear = 0.0;
    Qt::Alignment alignment = Qt::AlignLeft;
    bool justify = false;
};

// Sizes given in points become pixels one to one: the layout is made against a device of 72 dots per inch.
QImage& layoutDevice() {
    thread_local QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        // 72 / 0.0254 is 2834.6, rounded to 2835 dots per metre.
        const int dotsPerMeter = int(std::lround(72.0 / 0.0254));
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return device;
}

// Settles each attribute to a definite value, so that layout and painting need not know which kind
// of string it came from. A plain string keeps the defaults of ResolvedText: no underline, stroke
// or slant.
ResolvedText resolve(const TextLayerContent& content) {
    ResolvedText r;
    QString family;
    double size;
    if (content.attributedString) {
        // An attributed string brings its own look; what it lacks is the plain default, not the layer's.
        const TextLayerAttributes& a = content.attributedString->attributes;
        r.text = content.attributedString->text;
        family = a.fontFamily.value_or(QStringLiteral("Helvetica"));
        size = a.fontSize.value_or(12.0);
        r.color = a.foregroundColor.value_or(QColor(Qt::black));
        r.underline = a.underlineStyle != 0;
        r.strokeWidth = a.strokeWidth;
        r.strokeColor = a.strokeColor.value_or(r.color);
        r.shear = a.shear;
        r.font.setBold(a.bold);
        r.font.setItalic(a.italic);
    } else {
        r.text = content.plainText;
        family = content.fontFamily;
        size = content.fontSize;
        r.color = content.foregroundColor;
    }
    r.font.setFamily(family);
    // A zero, negative, infinite or NaN size is replaced by 12 points.
    r.font.setPointSizeF(size > 0.0 && std::isfinite(size) ? size : 12.0);
    r.font.setStyleHint(QFont::SansSerif);
    r.font.setHintingPreference(QFont::PreferNoHinting);
    // Pairs go first, so that "\r\n" makes one break and not two. QTextLayout breaks lines at the
    // line separator character, not at a line feed.
    r.text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    r.text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    r.text.replace(QLatin1Char('\n'), QChar::LineSeparator);

    const QString& mode = content.alignmentMode;
    // The mode applies to plain and attributed strings alike; "natural", "left" and unknown names
    // keep the left default.
    if (mode == QLatin1String(kAlignmentRight))
        r.alignment = Qt::AlignRight;
    else if (mode == QLatin1String(kAlignmentCenter))
        r.alignment = Qt::AlignHCenter;
    r.justify = mode == QLatin1String(kAlignmentJustified);
    return r;
}

// One line as laid out: its glyph outlines with the line's left end at x = 0 and its top at y = 0.
struct Line {
    QPainterPath glyphs;
    double top = 0.0;
    double ascent = 0.0;
    double height = 0.0;
    double width = 0.0;
};

// A finished layout together with the content and wrap width it was made for, which laidOut
// compares to find it again.
struct LaidOut {
    TextLayerContent content;  // the key
    double wrapWidth = 0.0;    // the key
    ResolvedText look;
    std::vector<Line> lines;
    QSizeF size;
    double underlinePosition = 0.0;
    double underlineThickness = 1.0;
};

LaidOut layOut(const TextLayerContent& content, double wrapWidth) {
    LaidOut out;
    out.content = content;
    out.wrapWidth = wrapWidth;
    out.look = resolve(content);
    const ResolvedText& text = out.look;

    QTextLayout layout(text.text, text.font, &layoutDevice());
    QTextOption option;
    const bool wraps = wrapWidth > 0.0;
    // Wrapping prefers word boundaries but breaks inside a word that is wider than the line.
    option.setWrapMode(wraps ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    // Only justification is left to Qt, since it changes the gaps within a line and needs a line
    // width. Right and centre are laid out as left and shifted later by alignedX.
    option.setAlignment(text.justify && wraps ? Qt::AlignJustify : Qt::AlignLeft);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0.0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        if (wraps) line.setLineWidth(wrapWidth);
        line.setLeadingIncluded(true);  // line heights as AttributedText measures them
        line.setPosition(QPointF(0.0, y));
        y += line.height();
    }
    layout.endLayout();

    bool metricsTaken = false;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        Line laid;
        laid.top = line.y();
        laid.ascent = line.ascent();
        laid.height = line.height();
        laid.width = line.naturalTextWidth();
        for (const QGlyphRun& run : line.glyphRuns()) {
            const QRawFont font = run.rawFont();
            // The underline's metrics come from the first glyph run and serve every line, even if
            // later runs use a fallback font; the thickness is at least 1.
            if (!metricsTaken) {
                out.underlinePosition = font.underlinePosition();
                out.underlineThickness = std::max(font.lineThickness(), 1.0);
                metricsTaken = true;
            }
            const auto indexes = run.glyphIndexes();
            const auto positions = run.positions();
            for (qsizetype g = 0; g < indexes.size(); ++g) {
                // Glyph positions are relative to the whole layout, so the line's top is taken off
                // here; paint adds it back through the origin.
                laid.glyphs.addPath(font.pathForGlyph(indexes[g]).translated(positions[g] - QPointF(0, laid.top)));
            }
        }
        out.size.setWidth(std::max(out.size.width(), laid.width));
        out.size.setHeight(out.size.height() + laid.height);
        out.lines.push_back(std::move(laid));
    }
    return out;
}

// Laying out and taking glyph outlines costs far more than filling them, and the same texts are drawn
// frame after frame: each thread keeps its most recent layouts.
const LaidOut& laidOut(const TextLayerContent& content, double wrapWidth) {
    constexpr std::size_t kKept = 32;
    // The most recently used layout is at the front. The returned reference points into this
    // deque, so use it before the next call on the same thread, which may move or drop the entry.
    thread_local std::deque<LaidOut> recent;
    for (auto it = recent.begin(); it != recent.end(); ++it) {
        // The whole content is compared, so a change of colour or alignment alone also makes a new
        // layout.
        if (it->wrapWidth == wrapWidth && it->content == content) {
            if (it != recent.begin()) {
                // The entry is moved out before erase, which destroys the element and invalidates
                // the iterator.
                LaidOut found = std::move(*it);
                recent.erase(it);
                recent.push_front(std::move(found));
            }
            return recent.front();
        }
    }
    recent.push_front(layOut(content, wrapWidth));
    if (recent.size() > kKept) recent.pop_back();
    return recent.front();
}

double alignedX(const ResolvedText& text, double lineWidth, double width) {
    if (text.justify) return 0.0;
    const double free = width - lineWidth;
    if (text.alignment == Qt::AlignRight) return free;
    if (text.alignment == Qt::AlignHCenter) return free / 2.0;
    return 0.0;
}

}  // namespace

// Wrapping depends on `wrapWidth` alone here, not on the content's wrapped flag. Zero, negative
// and NaN widths all become 0, so they share one cache entry; NaN would never equal itself.
QSizeF measure(const TextLayerContent& content, double wrapWidth) {
    return laidOut(content, wrapWidth > 0.0 ? wrapWidth : 0.0).size;
}

void paint(QPainter& painter, const TextLayerContent& content, const QRectF& bounds) {
    const bool wrapped = content.wrapped && bounds.width() > 0.0;
    // Without wrapping the key is 0, so resizing the bounds reuses the layout.
    const LaidOut& laid = laidOut(content, wrapped ? bounds.width() : 0.0);
    const ResolvedText& text = laid.look;
    if (text.text.isEmpty()) return;

    // Zero and negative widths fill the glyphs, positive ones only outline them. At 40 points, -3
    // gives a fill with an outline 1.2 wide, and 3 gives the outline alone.
    const bool fills = text.strokeWidth <= 0.0;
    const double strokeWidth = std::abs(text.strokeWidth) / 100.0 * text.font.pointSizeF();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (const Line& line : laid.lines) {
        const QPointF origin(bounds.x() + alignedX(text, line.width, bounds.width()), bounds.y() + line.top);
        const double baseline = origin.y() + line.ascent;
        QTransform place = QTransform::fromTranslate(origin.x(), origin.y());
        // The slant is applied after the move, so its baseline is in painter coordinates. With
        // shear 0.2 and baseline 50, a point at y = 40 moves by -8 + 10 = 2.
        if (text.shear != 0.0) {
            // Slant about the baseline: a point h above it moves h × shear to the right.
            place *= QTransform(1, 0, -text.shear, 1, text.shear * baseline, 0);
        }
        if (!line.glyphs.isEmpty()) {
            const QPainterPath path = place.map(line.glyphs);
            if (fills) painter.fillPath(path, text.color);
            // Stroked after the fill, so the inner half of the outline covers the glyph's edge.
            if (strokeWidth > 0.0) {
                QPen pen(text.strokeColor, strokeWidth);
                pen.setJoinStyle(Qt::RoundJoin);
                painter.strokePath(path, pen);
            }
        }
        // The bar is placed from the unslanted origin and takes the text colour, not the stroke
        // colour, even when the glyphs are only outlined.
        if (text.underline && line.width > 0.0) {
            painter.fillRect(QRectF(origin.x(), baseline + laid.underlinePosition, line.width, laid.underlineThickness),
                             text.color);
        }
    }
    painter.restore();
}

}  // namespace graphics::TextLayerPainter
