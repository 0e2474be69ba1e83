// ZQUrlTextView — a line of text in which parts are links: the text is shown in its normal colour and
// font, and each part named with replaceURLForString is shown in the click colour and title font and opens
// its address through core::DesktopServices when clicked. Owned by its parent widget; main thread only.
#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QUrl>
#include <QWidget>

class QLabel;

class ZQUrlTextView : public QWidget {
    Q_OBJECT
public:
    explicit ZQUrlTextView(QWidget* parent = nullptr);
    static QList<QObject*> instantiateNib() { return {new ZQUrlTextView}; }

    QString text() const { return text_; }
    // Sets the text; links named before stay where their text still occurs.
    void setText(const QString& text);
    QColor normalColor() const { return normalColor_; }
    void setNormalColor(const QColor& c);
    QColor clickColor() const { return clickColor_; }
    void setClickColor(const QColor& c);
    QFont titleFont() const { return titleFont_; }
    void setTitleFont(const QFont& font);
    QFont textFont() const { return textFont_; }
    void setTextFont(const QFont& font);
    // Makes the first occurrence of `string` in the text a link to `url` (http, https or mailto only).
    void replaceURLForString(const QUrl& url, const QString& string);

    // The rich text shown, for inspection.
    QString html() const;
    // Opens a link as a click on it does.
    void openLink(const QString& link);

private:
    struct Link {
        QUrl url;
        QString string;
    };
    void rebuild();

    QLabel* label_ = nullptr;
    QString text_;
    QColor normalColor_{51, 51, 51};
    QColor clickColor_{27, 141, 247};
    QFont titleFont_;
    QFont textFont_;
    QList<Link> links_;
};
