// The XML half of ArchivePlistGuard.h: a pass over the markup that counts element depth and elements.
#include "platform/core/ArchivePlistGuard.h"

#include "platform/core/ArchiveFormat.h"

#include <QByteArrayView>

namespace core::archive {

namespace {

// Besides the containers of the binary form, the XML form nests the plist element, the dictionary that
// holds a reference ({"CF$UID": n}) and the element of a leaf.
constexpr int kMaxXmlDepth = kMaxPlistDepth + 3;

class XmlScanner {
  public:
    explicit XmlScanner(const QByteArray& data) : text_(data) {}

    QString problem() {
        for (qsizetype at = text_.indexOf('<'); at >= 0; at = text_.indexOf('<', pos_)) {
            pos_ = at;
            if (QString p = markup(); !p.isEmpty()) return p;
        }
        return depth_ == 0 ? QString() : damaged("an element is never closed");
    }

  private:
    static QString damaged(const char* what) {
        return QStringLiteral("damaged property list: %1").arg(QLatin1String(what));
    }

    bool startsWith(const char* prefix) const { return text_.sliced(pos_).startsWith(prefix); }

    // Moves past the next `terminator`; false when there is none.
    bool skipPast(const char* terminator) {
        const qsizetype end = text_.indexOf(terminator, pos_);
        if (end < 0) return false;
        pos_ = end + qsizetype(qstrlen(terminator));
        return true;
    }

    // The markup at pos_ ('<'): a comment, a processing instruction, a document type, a closing or an
    // opening tag.
    QString markup() {
        if (startsWith("<!--")) return skipPast("-->") ? QString() : damaged("a comment is never closed");
        if (startsWith("<![CDATA[")) return skipPast("]]>") ? QString() : damaged("a text is never closed");
        if (startsWith("<?")) return skipPast("?>") ? QString() : damaged("an instruction is never closed");
        if (startsWith("<!")) {
            const qsizetype end = text_.indexOf('>', pos_);
            if (end < 0) return damaged("a declaration is never closed");
            if (text_.sliced(pos_, end - pos_).contains('['))
                return QStringLiteral("property list declares a document type of its own");
            pos_ = end + 1;
            return {};
        }
        if (startsWith("</")) {
            if (--depth_ < 0) return damaged("an element is closed that was never opened");
            return skipPast(">") ? QString() : damaged("a tag is never closed");
        }
        return openingTag();
    }

    // An element's opening tag; quoted attribute values may hold '>'.
    QString openingTag() {
        char quote = 0;
        for (qsizetype i = pos_ + 1; i < text_.size(); ++i) {
            const char c = text_[i];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                pos_ = i + 1;
                if (++elements_ > kMaxPlistNodes)
                    return QStringLiteral("property list has too many elements");
                if (text_[i - 1] != '/' && ++depth_ > kMaxXmlDepth)
                    return QStringLiteral("property list nested too deeply");
                return {};
            }
        }
        return damaged("a tag is never closed");
    }

    QByteArrayView text_;
    qsizetype pos_ = 0;
    int depth_ = 0;
    quint64 elements_ = 0;
};

}  // namespace

QString xmlPlistProblem(const QByteArray& data) {
    return XmlScanner(data).problem();
}

}  // namespace core::archive
