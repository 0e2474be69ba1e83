/*
 * Lays out attributed text with QTextLayout, measures it, and paints it as glyph outlines. Both
 * size() and draw() go through layOut(), which is what keeps a measured box and the painted text
 * in step; nothing is cached, so each call lays the text out again. Run positions are character
 * indexes into text_, and the editing methods keep the runs sorted and free of gaps and overlaps,
 * which layout, drawing and comparison rely on.
 */
#include "platform/graphics/AttributedText.h"

#include "platform/graphics/FontCatalog.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <memory>

namespace graphics {

namespace {

// Layouts are made for a 72-dpi device, so a font of n points is n pixels high wherever it is drawn.
QPaintDevice* referenceDevice() {
    // One device per thread, so layouts on different threads share no paint device. It is static
    // because the layout returned by layOut() goes on using it. 2835 dots per metre × 0.0254 is
    // about 72 dpi.
    thread_local QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        image.setDotsPerMeterX(2835);  // 72 dpi
        image.setDotsPerMeterY(2835);
        return image;
    }();
    return &device;
}

Font effectiveFont(const TextAttributes& attributes) {
    return attributes.font.isNull() ? FontCatalog::systemFont(12) : attributes.font;
}

struct Layout {
    std::unique_ptr<QTextLayout> layout;
    QSizeF size;
};

Layout layOut(const QString& source, const QList<AttributedText::Run>& runs) {
    QString text = source;
    // QTextLayout breaks lines at LineSeparator, not at a line feed. The swap is one character for
    // one, so the run indexes still fit.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    const Font base = effectiveFont(runs.isEmpty() ? TextAttributes{} : runs.first().attributes);
    Layout result;
    result.layout = std::make_unique<QTextLayout>(text, base.qfont(), referenceDevice());
    QList<QTextLayout::FormatRange> formats;
    for (const auto& run : runs) {
        QTextCharFormat format;
        format.setFont(effectiveFont(run.attributes).qfont(), QTextCharFormat::FontPropertiesAll);
        formats.append({run.start, run.length, format});
    }
    result.layout->setFormats(formats);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    result.layout->setTextOption(option);
    result.layout->setCacheEnabled(true);

    result.layout->beginLayout();
    double y = 0, width = 0;
    for (QTextLine line = result.layout->createLine(); line.isValid(); line = result.layout->createLine()) {
        line.setLeadingIncluded(true);
        // Far wider than real text, so the line is not cut short; the true width comes from
        // naturalTextWidth() below.
        line.setLineWidth(1e7);
        line.setPosition(QPointF(0, y));
        y += line.height();
        width = std::max(width, double(line.naturalTextWidth()));
    }
    result.layout->endLayout();
    // An empty text measures 0 by 0, whatever height the layout gave its line.
    result.size = source.isEmpty() ? QSizeF(0, 0) : QSizeF(width, y);
    return result;
}

}  // namespace

AttributedText::AttributedText(QString text, TextAttributes attributes) : text_(std::move(text)) {
    // An empty text has no runs at all, so code reading runs_.first() must check first.
    if (!text_.isEmpty()) runs_.append({0, int(text_.size()), std::move(attributes)});
}

void AttributedText::setAttributes(int start, int length, const TextAttributes& attributes) {
    const int begin = std::clamp(start, 0, int(text_.size()));
    // The sum is taken in 64 bits so that a huge length cannot overflow int. A negative length
    // ends up with end equal to begin, an empty range.
    const int end = std::clamp(qint64(start) + length, qint64(begin), qint64(text_.size()));
    if (begin >= end) return;
    QList<Run> updated;
    for (const Run& run : runs_) {
        const int runEnd = run.start + run.length;
        // Keeps what sticks out on either side of the new range. With one run [0, 10) and new
        // attributes for [3, 6), this leaves [0, 3) and [6, 10); the new run is appended and
        // sorted in between. A run wholly inside the range vanishes.
        if (run.start < begin)
            updated.append({run.start, std::min(runEnd, begin) - run.start, run.attributes});
        if (runEnd > end) {
            const int from = std::max(run.start, end);
            updated.append({from, runEnd - from, run.attributes});
        }
    }
    updated.append({begin, end - begin, attributes});
    std::sort(updated.begin(), updated.end(), [](const Run& a, const Run& b) { return a.start < b.start; });
    runs_ = updated;
}

TextAttributes AttributedText::attributesAt(int index) const {
    for (const Run& run : runs_)
        if (index >= run.start && index < run.start + run.length) return run.attributes;
    return runs_.isEmpty() ? TextAttributes{} : runs_.first().attributes;
}

AttributedText AttributedText::substring(int start, int length) const {
    const int begin = std::clamp(start, 0, int(text_.size()));
    const int end = std::clamp(qint64(start) + length, qint64(begin), qint64(text_.size()));
    AttributedText part;
    part.text_ = text_.mid(begin, end - begin);
    for (const Run& run : runs_) {
        // Cuts the run to the range and rebases it to the new text: run [4, 9) in a substring from
        // 6 to 12 becomes [0, 3).
        const int from = std::max(run.start, begin), to = std::min(run.start + run.length, end);
        if (from < to) part.runs_.append({from - begin, to - from, run.attributes});
    }
    return part;
}

QSizeF AttributedText::size() const {
    return layOut(text_, runs_).size;
}

void AttributedText::draw(QPainter& painter, const QPointF& topLeft) const {
    if (text_.isEmpty()) return;
    const Layout layout = layOut(text_, runs_);
    const QTransform flip(1, 0, 0, -1, 0, 0);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (const Run& run : runs_) {
        const Font font = effectiveFont(run.attributes);
        const QColor fill = run.attributes.color.value_or(Qt::black);
        const QColor strokeColour = run.attributes.strokeColor.value_or(fill);
        const double strokeWidth = run.attributes.strokeWidth;
        // The font's matrix is written for y-up glyph space; glyph outlines here are y-down.
        const QTransform glyphMatrix = flip * font.matrix() * flip;
        const bool transformed = !glyphMatrix.isIdentity();
        const QFontMetricsF metrics(font.qfont(), referenceDevice());

        for (int i = 0; i < layout.layout->lineCount(); ++i) {
            const QTextLine line = layout.layout->lineAt(i);
            // A run may span several lines and a line several runs, so only their overlap is
            // painted in this pass.
            const int from = std::max(run.start, line.textStart());
            const int to = std::min(run.start + run.length, line.textStart() + line.textLength());
            if (from >= to) continue;
            QPainterPath outline;
            // Winding fill keeps overlapping glyphs solid; the default odd-even rule would punch
            // holes where they cross.
            outline.setFillRule(Qt::WindingFill);
            for (const QGlyphRun& glyphs : line.glyphRuns(from, to - from)) {
                const QRawFont rawFont = glyphs.rawFont();
                const QList<quint32> indexes = glyphs.glyphIndexes();
                const QList<QPointF> positions = glyphs.positions();
                for (qsizetype k = 0; k < indexes.size() && k < positions.size(); ++k) {
                    QPainterPath glyph = rawFont.pathForGlyph(indexes[k]);
                    // Applied before the translation, so the matrix turns or slants each glyph
                    // about its own origin and leaves its place on the line alone.
                    if (transformed) glyph = glyphMatrix.map(glyph);
                    glyph.translate(topLeft + positions[k]);
                    outline.addPath(glyph);
                }
            }
            if (strokeWidth <= 0) painter.fillPath(outline, fill);
            if (strokeWidth != 0) {
                // The width is a percentage of the point size: -3 at 20 points fills above and
                // then strokes with a pen 0.6 wide, while +3 strokes the same pen without the
                // fill.
                QPen pen(strokeColour, std::abs(strokeWidth) / 100.0 * font.pointSize(), Qt::SolidLine,
                         Qt::FlatCap, Qt::MiterJoin);
                painter.strokePath(outline, pen);
            }
            if (run.attributes.underline) {
                // In right-to-left text the later index can lie further left, hence the min and
                // abs below.
                const double x1 = line.cursorToX(from), x2 = line.cursorToX(to);
                const double y = line.y() + line.ascent() + metrics.underlinePos();
                painter.fillRect(QRectF(topLeft.x() + std::min(x1, x2), topLeft.y() + y, std::abs(x2 - x1),
                                        std::max(1.0, double(metrics.lineWidth()))),
                                 fill);
            }
        }
    }
    painter.restore();
}

// Compares how the text is split as well as how it looks: neighbouring runs with equal attributes
// are not merged by setAttributes(), so such a text differs from one holding a single run.
bool AttributedText::operator==(const AttributedText& other) const {
    if (text_ != other.text_ || runs_.size() != other.runs_.size()) return false;
    for (qsizetype i = 0; i < runs_.size(); ++i) {
        const Run &a = runs_[i], &b = other.runs_[i];
        if (a.start != b.start || a.length != b.length || !(a.attributes == b.attributes)) return false;
    }
    return true;
}

}  // namespace graphics
