#include "ZQToolsKit/Tools/ShownName.h"

#include "ZQToolsKit/Tools/StringExtension.h"

#include <QFileInfo>
#include <QList>

namespace kit::ShownName {

namespace {

constexpr char16_t kFirstStrongIsolate = u'\u2068';
constexpr char16_t kPopIsolate = u'\u2069';
constexpr char16_t kPopEmbedding = u'\u202C';

bool isBreak(char16_t c) {
    switch (c) {
        case u'\n':
        case u'\v':
        case u'\f':
        case u'\r':
        case u'\u001C':  // the separators of files, groups and records end a paragraph too
        case u'\u001D':
        case u'\u001E':
        case u'\u0085':
        case u'\u2028':
        case u'\u2029':
            return true;
        default:
            return false;
    }
}

bool opensEmbedding(char16_t c) {
    return c == u'\u202A' || c == u'\u202B' || c == u'\u202D' || c == u'\u202E';  // LRE RLE LRO RLO
}

bool opensIsolate(char16_t c) {
    return c == u'\u2066' || c == u'\u2067' || c == kFirstStrongIsolate;  // LRI RLI FSI
}

// The name with every closing mark that matches an opening one before it, none that does not, and a
// closing mark after it for each opening one it leaves open, innermost first. Isolates pair up as the
// bidi algorithm pairs them (a PDI closes the latest open isolate and whatever was opened inside it); a PDF
// closes an embedding or override only when no isolate was opened after it.
QString balanced(const QString& name) {
    enum class Open { Embedding, Isolate };
    QList<Open> open;
    QString text;
    text.reserve(name.size() + 4);
    for (const QChar ch : name) {
        const char16_t c = ch.unicode();
        if (opensEmbedding(c)) {
            open.append(Open::Embedding);
        } else if (opensIsolate(c)) {
            open.append(Open::Isolate);
        } else if (c == kPopEmbedding) {
            if (open.isEmpty() || open.last() != Open::Embedding) continue;
            open.removeLast();
        } else if (c == kPopIsolate) {
            if (!open.contains(Open::Isolate)) continue;
            while (open.takeLast() != Open::Isolate) {
            }
        }
        text.append(ch);
    }
    while (!open.isEmpty()) text.append(open.takeLast() == Open::Isolate ? kPopIsolate : kPopEmbedding);
    return text;
}

}  // namespace

QString oneLine(const QString& name) {
    QString line;
    line.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        if (!isBreak(c)) {
            line.append(name.at(i));
            continue;
        }
        if (c == u'\r' && i + 1 < name.size() && name.at(i + 1) == u'\n') ++i;
        line.append(QChar(kLineBreakSign));
    }
    return line;
}

QString isolated(const QString& name) {
    return QChar(kFirstStrongIsolate) + balanced(oneLine(name)) + QChar(kPopIsolate);
}

QString ofPath(const QString& path) {
    return isolated(QFileInfo(path).fileName());
}

QString ofProject(const QString& path) {
    return isolated(StringExtension::fileName(path));
}

}  // namespace kit::ShownName
