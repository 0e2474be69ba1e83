/*
 * Shows plain text in one rich-text label, with parts of it turned into links. The setters and
 * replaceURLForString only store their value and call rebuild, which makes the label's whole
 * markup anew. Each link's href is its index in links_, not its address; a click brings that index
 * back to openLink, which looks the URL up. The list is only appended to, so an index in the
 * markup keeps its meaning.
 */
#include "frameworks/ZQCustomUI/ZQUrlTextView.h"

#include "platform/core/DesktopServices.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {

QString span(const QString& text, const QColor& colour, const QFont& font) {
    // The text is filled in last and escaped, so a "%1" or a "<" in it shows as typed instead of
    // being taken for a placeholder or a tag.
    return QStringLiteral("<span style=\"color:%1; font-family:'%2'; font-size:%3pt;\">%4</span>")
        .arg(colour.name(), font.family().toHtmlEscaped())
        .arg(font.pointSizeF())
        .arg(text.toHtmlEscaped());
}

}  // namespace

ZQUrlTextView::ZQUrlTextView(QWidget* parent) : QWidget(parent), label_(new QLabel(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label_);
    label_->setTextFormat(Qt::RichText);
    // With external links on, the label would open the href itself and not emit linkActivated; the
    // href here is just a number.
    label_->setOpenExternalLinks(false);
    label_->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    label_->setWordWrap(true);
    titleFont_ = font();
    textFont_ = font();
    connect(label_, &QLabel::linkActivated, this, &ZQUrlTextView::openLink);
}

void ZQUrlTextView::setText(const QString& text) {
    text_ = text;
    rebuild();
}

void ZQUrlTextView::setNormalColor(const QColor& c) {
    normalColor_ = c;
    rebuild();
}

void ZQUrlTextView::setClickColor(const QColor& c) {
    clickColor_ = c;
    rebuild();
}

void ZQUrlTextView::setTitleFont(const QFont& font) {
    titleFont_ = font;
    rebuild();
}

void ZQUrlTextView::setTextFont(const QFont& font) {
    textFont_ = font;
    rebuild();
}

void ZQUrlTextView::replaceURLForString(const QUrl& url, const QString& string) {
    const QString scheme = url.scheme().toLower();
    // An empty string would be found at position 0 and make a link of no length. Refused requests
    // are dropped silently.
    if (string.isEmpty() || !url.isValid() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("mailto")))
        return;
    links_.append({url, string});
    rebuild();
}

QString ZQUrlTextView::html() const { return label_->text(); }

void ZQUrlTextView::openLink(const QString& link) {
    bool ok = false;
    const int index = link.toInt(&ok);
    // An href that is not a number, or is outside the list, opens nothing.
    if (ok && index >= 0 && index < links_.size()) core::DesktopServices::instance().openUrl(links_[index].url);
}

void ZQUrlTextView::rebuild() {
    // Lay the links over the text from left to right; a link whose text is not found (or overlaps an
    // earlier one) is not shown as a link.
    struct Placed {
        qsizetype at;
        qsizetype length;
        int index;
    };
    QList<Placed> placed;
    for (int i = 0; i < links_.size(); ++i) {
        // Only the first occurrence counts: if it overlaps a link already placed, later ones are
        // not tried.
        const qsizetype at = text_.indexOf(links_[i].string);
        if (at < 0) continue;
        bool overlaps = false;
        // Links named earlier win. In "abcdef", "cd" takes 2 to 4, so a later "bcd" at 1 is
        // dropped (1 < 4 and 2 < 4), while "ab" at 0 only touches it and stays.
        for (const Placed& p : placed)
            if (at < p.at + p.length && p.at < at + links_[i].string.size()) overlaps = true;
        if (!overlaps) placed.append({at, links_[i].string.size(), i});
    }
    // The loop below moves its cursor forward only, so the links must come in text order, not in
    // the order they were named.
    std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.at < b.at; });
    QString html;
    qsizetype cursor = 0;
    for (const Placed& p : placed) {
        html += span(text_.mid(cursor, p.at - cursor), normalColor_, textFont_);
        html += QStringLiteral("<a href=\"%1\" style=\"text-decoration:none;\">%2</a>")
                    .arg(p.index)
                    .arg(span(text_.mid(p.at, p.length), clickColor_, titleFont_));
        cursor = p.at + p.length;
    }
    // The rest after the last link, or the whole text when no link was placed.
    html += span(text_.mid(cursor), normalColor_, textFont_);
    label_->setText(html);
}
