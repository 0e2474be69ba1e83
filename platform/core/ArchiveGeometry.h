// The text forms under which keyed archives store points, sizes and rectangles: "{x, y}", "{w, h}" and
// "{{x, y}, {w, h}}", each number in its shortest form that reads back exactly. Reading is strict about
// the shape (braces, commas, numbers) and lenient about blanks; anything else answers std::nullopt.
// Pure functions: call them from any thread.
#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

namespace core::archive {

QString stringFromPoint(const QPointF& point);
QString stringFromSize(const QSizeF& size);
QString stringFromRect(const QRectF& rect);

std::optional<QPointF> pointFromString(const QString& text);
std::optional<QSizeF> sizeFromString(const QString& text);
std::optional<QRectF> rectFromString(const QString& text);

}  // namespace core::archive
