/*
 * Draws the pictures of an ArtBook, read back from their saved files, into one image with twelve
 * cells to a row. A first pass over the groups adds up the height, and a second pass draws with
 * the same row arithmetic, so the two must change together. Small pictures are treated as icons
 * and shown on two backgrounds, larger ones on a checker.
 */
#include "ContactSheet.h"

#include "Palette.h"

#include <QFont>
#include <QPainter>

#include <algorithm>

namespace contactsheet {
namespace {

constexpr int kColumns = 12;
constexpr int kCell = 128;
constexpr int kPicture = 112;
constexpr int kLabel = 16;
constexpr int kBandTitle = 26;

// Paints 8-pixel squares, cut at the edge of r, so that a size that is no multiple of 8 does not
// spill over.
void checker(QPainter& p, const QRect& r) {
    for (int y = r.top(); y < r.bottom(); y += 8)
        for (int x = r.left(); x < r.right(); x += 8)
            p.fillRect(QRect(x, y, 8, 8).intersected(r), ((x - r.left()) / 8 + (y - r.top()) / 8) % 2
                                                             ? QColor(92, 92, 92)
                                                             : QColor(120, 120, 120));
}

}  // namespace

bool write(const ArtBook& book, const QString& path) {
    int height = 0;
    // The division rounds up: 13 names need (13 + 11) / 12 = 2 rows, so their band is 26 + 2 * 144
    // = 314 pixels high.
    for (const auto& [group, names] : book.groups())
        height += kBandTitle + ((names.size() + kColumns - 1) / kColumns) * (kCell + kLabel);
    QImage sheet(kColumns * kCell, height, QImage::Format_RGB32);
    sheet.fill(palette::kChrome);
    QPainter p(&sheet);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QFont title(QStringLiteral("DejaVu Sans"));
    title.setPixelSize(15);
    title.setBold(true);
    QFont label(QStringLiteral("DejaVu Sans"));
    label.setPixelSize(10);
    int y = 0;
    for (const auto& [group, names] : book.groups()) {
        p.setFont(title);
        p.setPen(palette::kAccent);
        p.drawText(QRect(8, y, sheet.width() - 16, kBandTitle), Qt::AlignVCenter, group);
        y += kBandTitle;
        for (int i = 0; i < names.size(); ++i) {
            // Picture 13 of a band lands in column 1 of row 1, at x = 128 and 144 pixels below the
            // first row.
            const QRect cell((i % kColumns) * kCell, y + (i / kColumns) * (kCell + kLabel), kCell,
                             kCell + kLabel);
            const QRect frame(cell.left() + (kCell - kPicture) / 2, cell.top() + (kCell - kPicture) / 2,
                              kPicture, kPicture);
            const QImage image(book.pathOf(names[i]));
            // A file that cannot be read gives a null image; its cell then shows only the name.
            if (!image.isNull() && std::max(image.width(), image.height()) <= 48) {
                // an icon: enlarged, once on the dark chrome and once on a white menu
                const double scale = std::min(2.0, 50.0 / std::max(image.width(), image.height()));
                const QSizeF size(image.width() * scale, image.height() * scale);
                // The offset of 28 centres the 56-pixel halves in the 112-pixel frame.
                const QRect dark(frame.left(), frame.top() + 28, kPicture / 2, kPicture / 2);
                const QRect light(frame.left() + kPicture / 2, frame.top() + 28, kPicture / 2, kPicture / 2);
                p.fillRect(dark, palette::kChromeDeep);
                // a menu icon's hover form sits on the menu's blue hover row
                p.fillRect(light, names[i].endsWith("Hover") && group == "menus" ? QColor(92, 159, 228)
                                                                                 : palette::kWhite);
                // QRect::center() rounds down, for example to 27 in a 56-pixel span starting at 0,
                // so 1 is added to hit the middle.
                for (const QRect& half : {dark, light})
                    p.drawImage(
                        QRectF(half.center().x() + 1 - size.width() / 2,
                               half.center().y() + 1 - size.height() / 2, size.width(), size.height()),
                        image);
            } else if (!image.isNull()) {
                checker(p, frame);
                QSize size = image.size();
                // Only shrinks: 200 x 100 becomes 112 x 56, while a picture that fits keeps its
                // own size.
                if (size.width() > kPicture || size.height() > kPicture)
                    size.scale(kPicture, kPicture, Qt::KeepAspectRatio);
                p.drawImage(QRect(frame.center().x() - size.width() / 2 + 1,
                                  frame.center().y() - size.height() / 2 + 1, size.width(), size.height()),
                            image);
            }
            // Set again for each cell, since the next group's title changes the painter's font and
            // pen.
            p.setFont(label);
            p.setPen(palette::kIconOnDarkBright);
            p.drawText(QRect(cell.left() + 2, cell.top() + kCell - 4, kCell - 4, kLabel + 2),
                       Qt::AlignHCenter | Qt::AlignTop,
                       p.fontMetrics().elidedText(names[i], Qt::ElideMiddle, kCell - 4));
        }
        y += ((names.size() + kColumns - 1) / kColumns) * (kCell + kLabel);
    }
    // Painting has to be finished before the image is saved.
    p.end();
    return sheet.save(path, "PNG");
}

}  // namespace contactsheet
