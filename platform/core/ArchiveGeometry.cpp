#include "platform/core/ArchiveGeometry.h"

#include <QLocale>
#include <QRegularExpression>

namespace core::archive {

namespace {

QString number(double v) {
    // Shortest round-trip form; "-0" would read back fine but looks odd in a file.
    if (v == 0) return QStringLiteral("0");
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

QString pair(double a, double b) {
    return QStringLiteral("{%1, %2}").arg(number(a), number(b));
}

// Matches the numbers of a pair or of a pair of pairs; C-locale numbers (and the "inf"/"nan" that
// non-finite values are written as), blanks allowed around the parts.
const QString kNumber = QStringLiteral(R"(\s*([-+]?(?:(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?|inf|nan))\s*)");

std::optional<QList<double>> numbers(const QString& text, const QRegularExpression& shape, int count) {
    const QRegularExpressionMatch match = shape.match(text);
    if (!match.hasMatch()) return std::nullopt;
    QList<double> values;
    for (int i = 1; i <= count; ++i) {
        bool ok = false;
        const double v = match.captured(i).toDouble(&ok);
        if (!ok) return std::nullopt;
        values.append(v);
    }
    return values;
}

const QRegularExpression& pairShape() {
    static const QRegularExpression shape(QStringLiteral(R"(^\s*\{%1,%1\}\s*$)").arg(kNumber));
    return shape;
}

}  // namespace

QString stringFromPoint(const QPointF& point) {
    return pair(point.x(), point.y());
}

QString stringFromSize(const QSizeF& size) {
    return pair(size.width(), size.height());
}

QString stringFromRect(const QRectF& rect) {
    return QStringLiteral("{%1, %2}").arg(pair(rect.x(), rect.y()), pair(rect.width(), rect.height()));
}

std::optional<QPointF> pointFromString(const QString& text) {
    const auto v = numbers(text, pairShape(), 2);
    if (!v) return std::nullopt;
    return QPointF((*v)[0], (*v)[1]);
}

std::optional<QSizeF> sizeFromString(const QString& text) {
    const auto v = numbers(text, pairShape(), 2);
    if (!v) return std::nullopt;
    return QSizeF((*v)[0], (*v)[1]);
}

std::optional<QRectF> rectFromString(const QString& text) {
    static const QRegularExpression shape(
        QStringLiteral(R"(^\s*\{\s*\{%1,%1\}\s*,\s*\{%1,%1\}\s*\}\s*$)").arg(kNumber));
    const auto v = numbers(text, shape, 4);
    if (!v) return std::nullopt;
    return QRectF((*v)[0], (*v)[1], (*v)[2], (*v)[3]);
}

}  // namespace core::archive
