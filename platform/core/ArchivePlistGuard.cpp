#include "platform/core/ArchivePlistGuard.h"

#include "platform/core/ArchiveFormat.h"

#include <algorithm>
#include <vector>

namespace core::archive {

namespace {

constexpr qsizetype kHeaderSize = 8;
constexpr qsizetype kTrailerSize = 32;

quint64 readBigEndian(const uchar* p, int size) {
    quint64 v = 0;
    for (int i = 0; i < size; ++i) v = (v << 8) | p[i];
    return v;
}

// The references of one container object (array, set or dictionary) of the file.
struct Container {
    qsizetype refsAt = 0;
    quint64 refCount = 0;
};

class Walker {
  public:
    explicit Walker(const QByteArray& data)
        : bytes_(reinterpret_cast<const uchar*>(data.constData())), size_(data.size()) {}

    QString problem() {
        if (size_ < kHeaderSize + kTrailerSize ||
            !QByteArray::fromRawData(reinterpret_cast<const char*>(bytes_), 7).startsWith("bplist0"))
            return QStringLiteral("not a binary property list");
        const uchar* trailer = bytes_ + size_ - kTrailerSize;
        offsetSize_ = trailer[6];
        refSize_ = trailer[7];
        objectCount_ = readBigEndian(trailer + 8, 8);
        const quint64 top = readBigEndian(trailer + 16, 8);
        offsetTable_ = readBigEndian(trailer + 24, 8);
        const quint64 tableEnd = quint64(size_ - kTrailerSize);
        if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8) return damaged("bad trailer");
        if (objectCount_ == 0 || top >= objectCount_) return damaged("bad top object");
        if (offsetTable_ < quint64(kHeaderSize) || offsetTable_ > tableEnd ||
            objectCount_ > (tableEnd - offsetTable_) / offsetSize_)
            return damaged("offset table outside the data");
        return walk(top);
    }

  private:
    enum State : uchar { kUnvisited, kInProgress, kDone };

    static QString damaged(const char* what) {
        return QStringLiteral("damaged property list: %1").arg(QLatin1String(what));
    }

    // Where object `index` starts, or 0 when its offset is impossible.
    quint64 objectOffset(quint64 index) const {
        const quint64 offset = readBigEndian(bytes_ + offsetTable_ + index * offsetSize_, offsetSize_);
        return offset >= quint64(kHeaderSize) && offset < offsetTable_ ? offset : 0;
    }

    // Reads the container header at `offset`; false when it is not a container; `bad` when it is broken.
    bool container(quint64 offset, Container& out, bool& bad) const {
        const uchar marker = bytes_[offset];
        const int type = marker >> 4;
        if (type != 0xA && type != 0xB && type != 0xC && type != 0xD) return false;
        quint64 count = marker & 0x0F;
        quint64 pos = offset + 1;
        if (count == 0x0F) {
            if (pos >= offsetTable_ || (bytes_[pos] >> 4) != 0x1 || (bytes_[pos] & 0x0F) > 3)
                return bad = true;
            const int n = 1 << (bytes_[pos] & 0x0F);
            if (pos + 1 + n > offsetTable_) return bad = true;
            count = readBigEndian(bytes_ + pos + 1, n);
            pos += 1 + n;
        }
        const quint64 perEntry = type == 0xD ? 2 : 1;
        if (count > (offsetTable_ - pos) / refSize_ / perEntry) return bad = true;
        out.refsAt = qsizetype(pos);
        out.refCount = count * perEntry;
        return true;
    }

    quint64 reference(const Container& c, quint64 i) const {
        return readBigEndian(bytes_ + c.refsAt + i * refSize_, refSize_);
    }

    // Depth-first over the containers reachable from the top object, each visited once; a finished
    // object's height (container levels, itself included) and expanded node count feed its parent. A tree
    // that shares no container has one node per object and reference it holds; one far larger comes from
    // sharing, and is refused.
    QString walk(quint64 top) {
        quint64 objects = 0, references = 0;
        std::vector<uchar> state(objectCount_, kUnvisited);
        std::vector<uchar> height(objectCount_, 0);  // at most kMaxPlistDepth
        std::vector<quint64> nodes(objectCount_, 0);
        struct Frame {
            quint64 index;
            Container c;
            quint64 next;
        };
        std::vector<Frame> stack;

        // Enters `index`: a leaf is done at once, a container is pushed. Answers a problem or empty.
        auto enter = [&](quint64 index) -> QString {
            const quint64 offset = objectOffset(index);
            if (offset == 0) return damaged("object outside the data");
            Container c;
            bool bad = false;
            ++objects;
            if (!container(offset, c, bad)) {
                if (bad) return damaged("broken container");
                state[index] = kDone;
                nodes[index] = 1;
                return {};
            }
            if (int(stack.size()) >= kMaxPlistDepth) return tooDeep();
            references += c.refCount;
            state[index] = kInProgress;
            height[index] = 1;
            nodes[index] = 1;
            stack.push_back({index, c, 0});
            return {};
        };
        // Adds a finished child's totals to the container on top of the stack.
        auto absorb = [&](quint64 child) -> QString {
            const quint64 parent = stack.back().index;
            if (int(stack.size()) + height[child] > kMaxPlistDepth) return tooDeep();
            height[parent] = std::max(height[parent], uchar(height[child] + 1));
            nodes[parent] += nodes[child];
            if (nodes[parent] > kMaxPlistNodes)
                return QStringLiteral("property list expands beyond its size limit");
            return {};
        };

        if (QString p = enter(top); !p.isEmpty()) return p;
        while (!stack.empty()) {
            Frame& f = stack.back();
            if (f.next == f.c.refCount) {
                const quint64 finished = f.index;
                state[finished] = kDone;
                stack.pop_back();
                if (!stack.empty()) {
                    if (QString p = absorb(finished); !p.isEmpty()) return p;
                }
                continue;
            }
            const quint64 child = reference(f.c, f.next++);
            if (child >= objectCount_) return damaged("reference outside the object table");
            if (state[child] == kInProgress) return damaged("an object contains itself");
            if (state[child] == kUnvisited) {
                if (QString p = enter(child); !p.isEmpty()) return p;
                if (state[child] == kInProgress) continue;  // absorbed once it is finished
            }
            if (QString p = absorb(child); !p.isEmpty()) return p;
        }
        if (nodes[top] > kPlistExpansionFactor * (objects + references))
            return QStringLiteral("property list expands to %1 nodes from %2 objects and references")
                .arg(nodes[top])
                .arg(objects + references);
        return {};
    }

    static QString tooDeep() { return QStringLiteral("property list nested too deeply"); }

    const uchar* bytes_;
    qsizetype size_;
    int offsetSize_ = 0;
    int refSize_ = 0;
    quint64 objectCount_ = 0;
    quint64 offsetTable_ = 0;
};

}  // namespace

QString binaryPlistProblem(const QByteArray& data) {
    return Walker(data).problem();
}

}  // namespace core::archive
