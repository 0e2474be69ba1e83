// Helpers of the widget render tests: where renders are saved for review ($VT_ARTIFACT_DIR, else
// <temp>/morvella-test-renders), a picture of a widget, and a picture of several top-level windows
// composed at their screen positions in stacking order.
#pragma once

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

namespace renders {

inline QString artifactDir() {
    QString dir = qEnvironmentVariable("VT_ARTIFACT_DIR");
    if (dir.isEmpty()) dir = QDir::temp().filePath(QStringLiteral("morvella-test-renders"));
    QDir().mkpath(dir);
    return dir;
}

// Saves the picture as <artifact dir>/<name>.png; the test fails when it cannot be written.
inline void save(const QImage& image, const QString& name) {
    const QString path = artifactDir() + QLatin1Char('/') + name + QStringLiteral(".png");
    EXPECT_TRUE(image.save(path)) << "cannot save " << path.toStdString();
}

inline QImage grab(QWidget* widget) {
    return widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// The widget's own drawing and its children's, on a transparent picture (no window background).
inline QImage grabOwn(QWidget* widget) {
    QImage image(widget->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The windows drawn over `background` at their screen positions relative to `origin`, in list order.
inline QImage compose(const QSize& size, const QPoint& origin, const QList<QWidget*>& windows,
                      const QColor& background = Qt::black) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(background);
    QPainter painter(&image);
    for (QWidget* window : windows) painter.drawImage(window->geometry().topLeft() - origin, grab(window));
    painter.end();
    return image;
}

// Channel-wise comparison with a tolerance, for readable failures.
inline ::testing::AssertionResult near(const QColor& actual, const QColor& expected, int tolerance = 2) {
    const bool ok = std::abs(actual.red() - expected.red()) <= tolerance &&
                    std::abs(actual.green() - expected.green()) <= tolerance &&
                    std::abs(actual.blue() - expected.blue()) <= tolerance &&
                    std::abs(actual.alpha() - expected.alpha()) <= tolerance;
    if (ok) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "colour " << actual.name(QColor::HexArgb).toStdString() << " expected "
                                         << expected.name(QColor::HexArgb).toStdString();
}

inline QColor pixel(const QImage& image, int x, int y) { return image.pixelColor(x, y); }

}  // namespace renders
