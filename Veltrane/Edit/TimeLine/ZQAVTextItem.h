// ZQAVTextItem — one entry of a text template as the template catalogue describes it: its position in a
// 640-point-wide render (`x`, `y`), font size, colour as a hex string and default text ("/n" in the
// catalogue stands for a line break). A plain keyed-archivable record; main thread.
#pragma once

#include "platform/core/ArchiveTypes.h"

#include <QVariant>
#include <QVariantMap>

#include <memory>

namespace core {
class KeyedUnarchiver;
}

class ZQAVTextItem : public core::Codable {
  public:
    static std::shared_ptr<ZQAVTextItem> create();
    // Every key of the dictionary set as the field of the same name (through setValueForKey).
    static std::shared_ptr<ZQAVTextItem> createWithDictionary(const QVariantMap& dictionary);
    static std::shared_ptr<ZQAVTextItem> createWithCoder(core::KeyedUnarchiver& coder);

    // A null value changes nothing; "/n" in a "defaultText" value becomes a line feed. Unknown keys are
    // ignored.
    void setValueForKey(const QVariant& value, const QString& key);

    // Numbers (x, y, fontSize) and strings (textHexColor, defaultText), as the catalogue holds them.
    QVariant x() const { return x_; }
    void setX(const QVariant& value) { x_ = value; }
    QVariant y() const { return y_; }
    void setY(const QVariant& value) { y_ = value; }
    QVariant fontSize() const { return fontSize_; }
    void setFontSize(const QVariant& value) { fontSize_ = value; }
    QString textHexColor() const { return textHexColor_; }
    void setTextHexColor(const QString& value) { textHexColor_ = value; }
    QString defaultText() const { return defaultText_; }
    void setDefaultText(const QString& value) { defaultText_ = value; }

    QString archivedClassName() const override { return QStringLiteral("ZQAVTextItem"); }
    void encode(core::KeyedArchiver& coder) const override;

  private:
    ZQAVTextItem() = default;
    QVariant x_, y_, fontSize_;
    QString textHexColor_, defaultText_;
};
