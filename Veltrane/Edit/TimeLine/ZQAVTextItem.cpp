/*
 * Fills and stores the plain record behind one text of a template. Catalogue values come in by key
 * through setValueForKey, while archived values go straight to the fields; on both routes the
 * numeric fields pass the same type filter.
 */
#include "Veltrane/Edit/TimeLine/ZQAVTextItem.h"

#include "Veltrane/Edit/TimeLine/ZQAVItemArchiveKeys.h"

using namespace ZQAVItemArchiveKeys;

namespace {

// Numbers only: an archive or catalogue value of another type reads as missing.
QVariant numberOrNull(const QVariant& value) {
    // The stored type decides, not whether the value could be converted: the string "12" becomes
    // null, while a Bool passes. Null later converts to 0 where the template reads it.
    switch (value.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Bool:
            return value;
        default:
            return {};
    }
}

}  // namespace

std::shared_ptr<ZQAVTextItem> ZQAVTextItem::create() {
    // The constructor is private, which rules out std::make_shared.
    return std::shared_ptr<ZQAVTextItem>(new ZQAVTextItem());
}

std::shared_ptr<ZQAVTextItem> ZQAVTextItem::createWithDictionary(const QVariantMap& dictionary) {
    auto item = create();
    for (auto it = dictionary.begin(); it != dictionary.end(); ++it)
        item->setValueForKey(it.value(), it.key());
    return item;
}

void ZQAVTextItem::setValueForKey(const QVariant& value, const QString& key) {
    // Null leaves the field as it was, whereas a non-null value of the wrong type for x, y or
    // fontSize clears that field.
    if (value.isNull()) return;
    if (key == QLatin1String("defaultText"))
        defaultText_ = value.toString().replace(QStringLiteral("/n"), QStringLiteral("\n"));
    else if (key == QLatin1String("textHexColor"))
        textHexColor_ = value.toString();
    else if (key == QLatin1String("x"))
        x_ = numberOrNull(value);
    else if (key == QLatin1String("y"))
        y_ = numberOrNull(value);
    else if (key == QLatin1String("fontSize"))
        fontSize_ = numberOrNull(value);
}

std::shared_ptr<ZQAVTextItem> ZQAVTextItem::createWithCoder(core::KeyedUnarchiver& coder) {
    auto item = create();
    item->x_ = numberOrNull(coder.decodeObjectForKey(key("x")));
    item->y_ = numberOrNull(coder.decodeObjectForKey(key("y")));
    item->fontSize_ = numberOrNull(coder.decodeObjectForKey(key("fontSize")));
    item->textHexColor_ = readString(coder, "textHexColor");
    // The text is taken as stored, without replacing "/n" again: the catalogue route has already
    // turned it into line feeds.
    item->defaultText_ = readString(coder, "defaultText");
    return item;
}

void ZQAVTextItem::encode(core::KeyedArchiver& coder) const {
    // The keys have to stay the same as in createWithCoder.
    coder.encodeObject(x_, key("x"));
    coder.encodeObject(y_, key("y"));
    coder.encodeObject(fontSize_, key("fontSize"));
    writeString(coder, textHexColor_, "textHexColor");
    writeString(coder, defaultText_, "defaultText");
}
