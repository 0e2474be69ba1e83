// Where Qt lays out each character of a text on one unbounded line, for cases that check the order in
// which a reader meets the characters of a sentence with a name of any direction inside it. Main thread.
//
//   const laidout::LaidOut line(text);
//   EXPECT_LT(line.centreOf(0), line.centreOf(1));  // the first character left of the second
#pragma once

#include <QChar>
#include <QFont>
#include <QList>
#include <QString>
#include <QTextLayout>

#include <algorithm>

namespace laidout {

// The text on one unbounded line (a line or paragraph separator starts another), in a font of the system.
class LaidOut {
  public:
    explicit LaidOut(const QString& text, Qt::LayoutDirection direction = Qt::LeftToRight) : layout_(text) {
        QTextOption option;
        option.setTextDirection(direction);
        option.setWrapMode(QTextOption::NoWrap);
        layout_.setTextOption(option);
        layout_.setFont(QFont(QStringLiteral("DejaVu Sans"), 12));
        layout_.beginLayout();
        for (QTextLine line = layout_.createLine(); line.isValid(); line = layout_.createLine()) ++lines_;
        layout_.endLayout();
    }
    int lines() const { return lines_; }
    double centreOf(int index) const {
        const QTextLine line = layout_.lineForTextPosition(index);
        return (line.cursorToX(index, QTextLine::Leading) + line.cursorToX(index, QTextLine::Trailing)) / 2;
    }
    // The characters from `from` on, `length` of them, from left to right as drawn: their indexes less
    // `from`.
    QList<int> visualOrder(int from, int length) const {
        QList<int> order;
        for (int k = 0; k < length; ++k) order.append(k);
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return centreOf(from + a) < centreOf(from + b); });
        return order;
    }

  private:
    QTextLayout layout_;
    int lines_ = 0;
};

// The indexes of `order` whose characters are drawn: without direction marks and other format characters.
inline QList<int> visible(const QString& text, const QList<int>& order) {
    QList<int> kept;
    for (int index : order)
        if (text.at(index).category() != QChar::Other_Format) kept.append(index);
    return kept;
}

}  // namespace laidout
