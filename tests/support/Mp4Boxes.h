// Damaged and unusual MPEG-4 files made in memory from the fixtures, for the tests of media reading: boxes
// found by their path ("moov/trak/mdia/mdhd", the n-th of a name), a box's bytes replaced (the boxes
// around it grow or shrink along), a 32-bit number written. Only files whose index follows their media
// data (moov after mdat, as the fixtures are written) keep their chunk offsets right when a box in the
// index changes size.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtEndian>

#include <optional>

namespace testsupport::mp4 {

struct Box {
    qsizetype at = 0;      // where its size field starts
    qsizetype size = 0;    // header included
    qsizetype header = 8;  // 16 with a 64-bit size
};

// The boxes that hold other boxes, as far as these tests go into a file.
inline bool isContainer(const QByteArray& type) {
    return type == "moov" || type == "trak" || type == "mdia" || type == "minf" || type == "stbl" ||
           type == "edts" || type == "moof" || type == "traf";
}

// The box at `path` ("moov/trak/edts/elst"); `nth` counts the boxes of the path's last name in file order
// (the second track's media header is nth 1 of "moov/trak/mdia/mdhd"). The boxes holding it in `parents`.
inline std::optional<Box> find(const QByteArray& file, const QString& path, int nth = 0,
                               QList<Box>* parents = nullptr) {
    const QStringList names = path.split('/');
    int seen = 0;
    // Depth-first over the containers on the path.
    struct Walk {
        const QByteArray& file;
        const QStringList& names;
        int nth;
        int& seen;
        QList<Box> stack;
        std::optional<Box> found;
        QList<Box> foundParents;
        void in(qsizetype from, qsizetype to, int depth) {
            for (qsizetype at = from; at + 8 <= to && !found;) {
                Box box{at, qFromBigEndian<quint32>(file.constData() + at), 8};
                const QByteArray type = file.mid(at + 4, 4);
                if (box.size == 1) {
                    box.size = qsizetype(qFromBigEndian<quint64>(file.constData() + at + 8));
                    box.header = 16;
                } else if (box.size == 0) {
                    box.size = to - at;
                }
                if (box.size < box.header) return;
                if (type == names[depth].toLatin1()) {
                    if (depth + 1 == names.size()) {
                        if (seen++ == nth) {
                            found = box;
                            foundParents = stack;
                        }
                    } else if (isContainer(type)) {
                        stack.append(box);
                        in(at + box.header, std::min(to, at + box.size), depth + 1);
                        stack.removeLast();
                    }
                }
                at += box.size;
            }
        }
    } walk{file, names, nth, seen, {}, {}, {}};
    walk.in(0, file.size(), 0);
    if (parents) *parents = walk.foundParents;
    return walk.found;
}

inline void put32(QByteArray& file, qsizetype at, quint32 value) {
    qToBigEndian<quint32>(value, file.data() + at);
}

inline quint32 get32(const QByteArray& file, qsizetype at) {
    return qFromBigEndian<quint32>(file.constData() + at);
}

// Replaces the box at `path` by `box` (header included); the boxes around it take the new size. False when
// there is no such box.
inline bool replace(QByteArray& file, const QString& path, const QByteArray& box, int nth = 0) {
    QList<Box> parents;
    const std::optional<Box> old = find(file, path, nth, &parents);
    if (!old) return false;
    const qsizetype delta = box.size() - old->size;
    for (const Box& parent : parents) put32(file, parent.at, quint32(parent.size + delta));
    file.replace(old->at, old->size, box);
    return true;
}

// Gives `box` another name (its size stays, so nothing moves): "free" hides it from a reader.
inline void rename(QByteArray& file, const Box& box, const char* type) {
    file.replace(box.at + 4, 4, type, 4);
}

// The ID of the first track of the movie in `file` whose handler is of `kind` ("vide", "soun"); 0 for none.
inline quint32 trackIdOf(const QByteArray& file, const char* kind) {
    for (int n = 0;; ++n) {
        const std::optional<Box> handler = find(file, "moov/trak/mdia/hdlr", n);
        const std::optional<Box> header = find(file, "moov/trak/tkhd", n);
        if (!handler || !header || header->at + 24 > file.size()) return 0;
        // The handler's type follows its version, flags and 4 bytes kept at 0; a version 0 track header
        // gives the ID after its version, flags and two times.
        if (file.mid(handler->at + 16, 4) == kind) return get32(file, header->at + 20);
    }
}

// A fragment of a movie in fragments: its movie fragment box and the media data box right after it.
struct Fragment {
    Box moof;
    Box mdat;
};

// The fragments at the top of `file` that hold a track fragment of the track with this ID, in file order.
inline QList<Fragment> fragmentsOf(const QByteArray& file, quint32 trackId) {
    QList<Fragment> found;
    QList<Box> parents;
    for (int n = 0; const std::optional<Box> header = find(file, "moof/traf/tfhd", n, &parents); ++n) {
        const Box moof = parents.first();
        const qsizetype after = moof.at + moof.size;
        // The track's ID follows the header's version and flags.
        if (header->at + 16 > file.size() || get32(file, header->at + 12) != trackId) continue;
        if (after + 8 > file.size() || file.mid(after + 4, 4) != "mdat") continue;
        if (!found.isEmpty() && found.last().moof.at == moof.at) continue;
        found.append({moof, Box{after, qsizetype(get32(file, after)), 8}});
    }
    return found;
}

// The boxes at the top of `file` with their names, in file order, up to the first that does not fit.
inline QList<std::pair<Box, QByteArray>> topLevelBoxes(const QByteArray& file) {
    QList<std::pair<Box, QByteArray>> boxes;
    for (qsizetype at = 0; at + 8 <= file.size();) {
        const qsizetype size = get32(file, at);
        if (size < 8 || size > file.size() - at) break;
        boxes.append({Box{at, size, 8}, file.mid(at + 4, 4)});
        at += size;
    }
    return boxes;
}

// A segment index ("sidx" box) at the top of a file: the track it indexes and, for each fragment it
// indexes, where it ends in the file and its length in seconds.
struct SegmentIndex {
    Box box;
    quint32 trackId = 0;
    QList<qsizetype> ends;
    QList<double> seconds;
};

// The segment indexes at the top of `file` (version 0 or 1, references to fragments only).
inline QList<SegmentIndex> segmentIndexesOf(const QByteArray& file) {
    QList<SegmentIndex> found;
    for (const auto& [box, type] : topLevelBoxes(file)) {
        if (type != "sidx") continue;
        SegmentIndex index{box, get32(file, box.at + 12), {}, {}};
        const bool wide = file[box.at + 8] != 0;
        const double scale = get32(file, box.at + 16);
        const qsizetype offsetAt = box.at + (wide ? 28 : 24);
        qsizetype end =
            box.at + box.size +
            qsizetype(wide ? qFromBigEndian<quint64>(file.constData() + offsetAt) : get32(file, offsetAt));
        const qsizetype countAt = offsetAt + (wide ? 10 : 6);
        const int count = qFromBigEndian<quint16>(file.constData() + countAt);
        for (int i = 0; i < count; ++i) {
            const qsizetype reference = countAt + 2 + 12 * i;
            end += get32(file, reference) & 0x7FFFFFFF;
            index.ends.append(end);
            index.seconds.append(get32(file, reference + 4) / scale);
        }
        found.append(index);
    }
    return found;
}

// An edit list box of (duration in the movie's time scale, start in the media's time scale; -1 for an
// empty edit) entries, each at normal speed.
inline QByteArray editList(const QList<std::pair<quint32, qint32>>& edits) {
    QByteArray box(16 + 12 * edits.size(), '\0');
    put32(box, 0, quint32(box.size()));
    box.replace(4, 4, "elst");
    put32(box, 12, quint32(edits.size()));
    for (int i = 0; i < edits.size(); ++i) {
        put32(box, 16 + 12 * i, edits[i].first);
        put32(box, 20 + 12 * i, quint32(edits[i].second));
        put32(box, 24 + 12 * i, 0x10000);
    }
    return box;
}

}  // namespace testsupport::mp4
