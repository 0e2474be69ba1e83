/*
 * Finds a HEIF file's first top-level meta box and turns its children into a table of items and a
 * list of references. Bytes is a cursor that shrinks as it is read, nextBox cuts boxes from it,
 * and HeifItemBoxesReader interprets their bodies. Item entries are read before properties,
 * because a property is applied only to an item already in the table. A false from any reader
 * makes the whole read give nullopt; the lookups then work on the finished tables alone.
 */
#include "platform/graphics/HeifItemBoxes.h"

#include <cstring>

namespace graphics {

namespace {

// A bounded view of bytes; every read checks what is left and fails rather than run past the end.
class Bytes {
  public:
    Bytes() = default;
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::size_t left() const { return size_; }
    const std::uint8_t* data() const { return data_; }

    // Comparing with what is left, rather than adding to the pointer, cannot overflow on a huge
    // count. A refused skip leaves the view where it was.
    bool skip(std::size_t count) {
        if (count > size_) return false;
        data_ += count, size_ -= count;
        return true;
    }
    bool take(std::size_t count, Bytes* out) {
        if (count > size_) return false;
        *out = Bytes(data_, count);
        return skip(count);
    }
    template <typename T>
    bool bigEndian(std::size_t bytes, T* out) {
        // The value is built in 64 bits, hence the limit of eight bytes. It is then narrowed to T,
        // so callers must not ask for more bytes than T holds. Bytes 01 02 give 1 << 8 | 2 = 258.
        if (bytes > size_ || bytes > sizeof(std::uint64_t)) return false;
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < bytes; ++i) value = value << 8 | data_[i];
        skip(bytes);
        *out = T(value);
        return true;
    }
    bool fourCc(QByteArray* out) {
        if (size_ < 4) return false;
        *out = QByteArray(reinterpret_cast<const char*>(data_), 4);
        return skip(4);
    }

  private:
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

// The type is a copy, but the body only points into the file's bytes, so a Box must not outlive
// the QByteArray being read.
struct Box {
    QByteArray type;
    Bytes body;
};

// The next box of `in`: its type and its body, within what is left of `in`.
bool nextBox(Bytes& in, Box* box) {
    std::uint64_t size = 0;
    if (!in.bigEndian(4, &size) || !in.fourCc(&box->type)) return false;
    std::uint64_t header = 8;
    // A 32-bit size of 1 means that the real size follows in 8 more bytes, which makes the header
    // 16 bytes long.
    if (size == 1) {
        if (!in.bigEndian(8, &size)) return false;
        header = 16;
    } else if (size == 0) {
        size = in.left() + header;  // to the end of its container
    }
    // The size counts the header too: 20 with a header of 8 leaves a body of 12. Testing size <
    // header first keeps the unsigned subtraction from wrapping round.
    if (size < header || size - header > in.left()) return false;
    return in.take(std::size_t(size - header), &box->body);
}

// A full box's version (its flags after it are returned too).
bool fullBoxHeader(Bytes& body, std::uint32_t* version, std::uint32_t* flags = nullptr) {
    // Version and flags share one word: 0x02000001 is version 2 with flags 1.
    std::uint32_t word = 0;
    if (!body.bigEndian(4, &word)) return false;
    *version = word >> 24;
    if (flags) *flags = word & 0xffffff;
    return true;
}

// The first SPS in an hvcC box's arrays of parameter sets.
bool readHevcConfiguration(Bytes body, HeifItem* item) {
    // Set before anything is parsed, so applyProperty passes over a later hvcC even if this one
    // holds no usable SPS.
    item->hasHevcConfiguration = true;
    std::uint32_t arrays = 0;
    if (!body.skip(22) || !body.bigEndian(1, &arrays)) return false;
    for (std::uint32_t a = 0; a < arrays; ++a) {
        std::uint32_t count = 0;
        // Each array: its NAL unit type (the units carry it too), then its units.
        if (!body.skip(1) || !body.bigEndian(2, &count)) return false;
        for (std::uint32_t n = 0; n < count; ++n) {
            std::uint32_t length = 0;
            Bytes nal;
            if (!body.bigEndian(2, &length) || !body.take(length, &nal)) return false;
            // An SPS that gives no size leaves `coded` empty, so the next one is tried; once it is
            // set, later ones are only stepped over.
            if (!item->coded && HevcPictureSize::isSequenceParameterSet(nal.data(), nal.left()))
                item->coded = HevcPictureSize::fromSequenceParameterSet(nal.data(), nal.left());
        }
    }
    return true;
}

}  // namespace

// A friend of HeifItemBoxes, so that it can fill the private tables. Its readers take their Bytes
// by value, which leaves the caller's own view unmoved.
class HeifItemBoxesReader {
  public:
    static bool readItemInfo(Bytes body, HeifItemBoxes* out) {
        std::uint32_t version = 0, count = 0;
        if (!fullBoxHeader(body, &version) || !body.bigEndian(version == 0 ? 2 : 4, &count)) return false;
        Box entry;
        // Ends at the stated count or when no further box can be read, whichever comes first; the
        // latter is not a failure here.
        for (std::uint32_t i = 0; i < count && nextBox(body, &entry); ++i) {
            if (entry.type != "infe") continue;
            std::uint32_t entryVersion = 0;
            HeifItem item;
            // Versions before 2 name no item type: no picture is described by them.
            if (!fullBoxHeader(entry.body, &entryVersion) || entryVersion < 2) continue;
            // Ids take 2 bytes in version 2 and 4 in later ones. The 2 bytes skipped are the
            // item's protection index.
            if (!entry.body.bigEndian(entryVersion == 2 ? 2 : 4, &item.id) || !entry.body.skip(2) ||
                !entry.body.fourCc(&item.type))
                return false;
            // emplace keeps the entry already there, so the first of two items with the same id
            // wins.
            out->items_.emplace(item.id, item);
        }
        return true;
    }

    static bool readReferences(Bytes body, HeifItemBoxes* out) {
        std::uint32_t version = 0;
        if (!fullBoxHeader(body, &version)) return false;
        // The width holds for both the referring id and its targets, while the count between them
        // is 2 bytes in either version.
        const std::size_t idBytes = version == 0 ? 2 : 4;
        Box box;
        while (body.left() > 0) {
            if (!nextBox(body, &box)) return false;
            HeifItemBoxes::Reference reference;
            reference.type = box.type;
            std::uint32_t count = 0;
            if (!box.body.bigEndian(idBytes, &reference.from) || !box.body.bigEndian(2, &count)) return false;
            for (std::uint32_t i = 0; i < count; ++i) {
                std::uint32_t to = 0;
                if (!box.body.bigEndian(idBytes, &to)) return false;
                reference.to.push_back(to);
            }
            out->references_.push_back(std::move(reference));
        }
        return true;
    }

    // ipco lists the properties (numbered from 1), ipma ties them to items.
    static bool readProperties(Bytes body, HeifItemBoxes* out) {
        std::vector<Box> properties;
        Bytes associations;
        bool haveAssociations = false;
        Box box;
        // Boxes are gathered first and associations resolved afterwards, so ipma may come before
        // ipco. Properties of several ipco boxes continue one numbering, and only the first ipma
        // is used.
        while (body.left() > 0) {
            if (!nextBox(body, &box)) return false;
            if (box.type == "ipco") {
                Box property;
                while (box.body.left() > 0) {
                    if (!nextBox(box.body, &property)) return false;
                    properties.push_back(property);
                }
            } else if (box.type == "ipma" && !haveAssociations) {
                associations = box.body;
                haveAssociations = true;
            }
        }
        if (!haveAssociations) return true;

        std::uint32_t version = 0, flags = 0, entries = 0;
        if (!fullBoxHeader(associations, &version, &flags) || !associations.bigEndian(4, &entries))
            return false;
        for (std::uint32_t e = 0; e < entries; ++e) {
            std::uint32_t id = 0, count = 0;
            if (!associations.bigEndian(version < 1 ? 2 : 4, &id) || !associations.bigEndian(1, &count))
                return false;
            const auto found = out->items_.find(id);
            // An unknown id gives a null item rather than an early exit: its associations must
            // still be read to reach the next entry.
            HeifItem* item = found == out->items_.end() ? nullptr : &found->second;
            for (std::uint32_t a = 0; a < count; ++a) {
                std::uint32_t index = 0;
                const bool wide = flags & 1;
                if (!associations.bigEndian(wide ? 2 : 1, &index)) return false;
                // The top bit is a flag, not part of the number: a one-byte 0x83 becomes 3 and
                // picks properties[2].
                index &= wide ? 0x7fff : 0x7f;  // without the "essential" bit
                // Index 0 means no property, and one past the list is ignored rather than failing
                // the file.
                if (!item || index == 0 || index > properties.size()) continue;
                if (!applyProperty(properties[index - 1], item)) return false;
            }
        }
        return true;
    }

    static bool applyProperty(const Box& property, HeifItem* item) {
        // Works on a copy because several items may share a property, and each must read it from
        // its start. The first ispe and the first hvcC of an item count, whereas a later irot
        // replaces an earlier one.
        Bytes body = property.body;
        if (property.type == "ispe" && !item->statedWidth) {
            std::uint32_t version = 0, width = 0, height = 0;
            if (!fullBoxHeader(body, &version) || !body.bigEndian(4, &width) || !body.bigEndian(4, &height))
                return false;
            item->statedWidth = width, item->statedHeight = height;
        } else if (property.type == "irot") {
            std::uint32_t angle = 0;
            if (!body.bigEndian(1, &angle)) return false;
            // Two bits count quarter turns, so 3 stands for 270 degrees.
            item->quarterTurns = int(angle & 3);
        } else if (property.type == "hvcC" && !item->hasHevcConfiguration) {
            return readHevcConfiguration(body, item);
        }
        return true;
    }
};

std::optional<HeifItemBoxes> HeifItemBoxes::read(const QByteArray& file) {
    Bytes in(reinterpret_cast<const std::uint8_t*>(file.constData()), std::size_t(file.size()));
    Box box;
    // Boxes before meta must be well formed, since each one's size leads to the next. What follows
    // meta is not looked at, and a file without one gives nullopt.
    while (in.left() > 0) {
        if (!nextBox(in, &box)) return std::nullopt;
        if (box.type != "meta") continue;
        std::uint32_t version = 0;
        if (!fullBoxHeader(box.body, &version)) return std::nullopt;
        HeifItemBoxes result;
        // Items first: properties and references name them.
        Bytes children = box.body;
        Box child;
        // Held back until all children are walked, because iprp may come before iinf.
        std::vector<Box> properties, references;
        while (children.left() > 0) {
            if (!nextBox(children, &child)) return std::nullopt;
            if (child.type == "iinf") {
                if (!HeifItemBoxesReader::readItemInfo(child.body, &result)) return std::nullopt;
            } else if (child.type == "iprp") {
                properties.push_back(child);
            } else if (child.type == "iref") {
                references.push_back(child);
            }
        }
        for (const Box& found : properties)
            if (!HeifItemBoxesReader::readProperties(found.body, &result)) return std::nullopt;
        for (const Box& found : references)
            if (!HeifItemBoxesReader::readReferences(found.body, &result)) return std::nullopt;
        return result;
    }
    return std::nullopt;
}

// The pointer leads into this object's own map, so it must not be kept beyond the object's life.
// An unknown id gives nullptr.
const HeifItem* HeifItemBoxes::item(std::uint32_t id) const {
    const auto found = items_.find(id);
    return found == items_.end() ? nullptr : &found->second;
}

// Joins the targets of all matching references in file order, keeping duplicates; the result is
// empty when none match.
std::vector<std::uint32_t> HeifItemBoxes::referencedBy(std::uint32_t from, const char* type) const {
    std::vector<std::uint32_t> result;
    for (const Reference& reference : references_)
        if (reference.from == from && reference.type == type)
            result.insert(result.end(), reference.to.begin(), reference.to.end());
    return result;
}

// Searches the targets backwards to their source. A reference that lists `to` twice yields its
// source twice.
std::vector<std::uint32_t> HeifItemBoxes::referring(std::uint32_t to, const char* type) const {
    std::vector<std::uint32_t> result;
    for (const Reference& reference : references_)
        if (reference.type == type)
            for (std::uint32_t target : reference.to)
                if (target == to) result.push_back(reference.from);
    return result;
}

}  // namespace graphics
