// Python's plistlib as an outside party: it reads what core::KeyedArchiver writes, and writes a keyed
// archive by hand that core::KeyedUnarchiver reads. Skipped where python3 is not installed.
#include "ArchiveTestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace archivetest;

namespace {

// One run of the interpreter. Its two members are read together: the code tells whether the script
// succeeded, and the output says why it did not.
struct PythonRun {
    // Stays -1 for a run that was killed, crashed or never started, so a comparison with 0 covers
    // those cases as well as a failed assertion.
    int exitCode = -1;
    QString output;
};

// Hands the script to the interpreter with -c, so the first entry of `arguments` reaches it as
// sys.argv[1]. The call blocks until the process ends or the time limit passes.
PythonRun runPython(const char* script, const QStringList& arguments) {
    QProcess process;
    // A failed Python assertion prints its traceback to stderr. Merging the channels puts that
    // text into `output`, which the tests print on failure.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStandardPaths::findExecutable(QStringLiteral("python3")),
                  QStringList{QStringLiteral("-c"), QString::fromUtf8(script)} + arguments);
    // Waits at most 60 seconds. The call also returns false when the process could not be started,
    // so that case ends with the same message.
    if (!process.waitForFinished(60000)) {
        process.kill();
        // kill() only asks for the end of the process. This second wait lets it finish before the
        // QProcess is destroyed.
        process.waitForFinished();
        return {-1, QStringLiteral("python3 did not finish")};
    }
    // The exit code means something only after a normal exit, so a crashed interpreter is mapped
    // to -1.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAll())};
}

// Checks the archive's container and resolves a few values; prints what it finds, fails on assertion.
const char* kReaderScript = R"PY(
import plistlib, sys
with open(sys.argv[1], 'rb') as f:
    data = f.read()
assert data.startswith(b'bplist00'), 'not binary'
d = plistlib.loads(data)
assert d['$archiver'] == 'NSKeyedArchiver', d['$archiver']
assert d['$version'] == 100000, d['$version']
objs = d['$objects']
assert objs[0] == '$null', objs[0]
root = d['$top']['root']
assert isinstance(root, plistlib.UID), type(root)

def cls(o):
    return objs[o['$class'].data]

def value(uid):
    o = objs[uid.data]
    if isinstance(o, dict) and cls(o)['$classname'] in ('NSDictionary', 'NSMutableDictionary'):
        return {value(k): value(v) for k, v in zip(o['NS.keys'], o['NS.objects'])}
    if isinstance(o, dict) and cls(o)['$classname'] in ('NSArray', 'NSMutableArray'):
        return [value(v) for v in o['NS.objects']]
    return o

top = value(root)
assert cls(objs[root.data]) == {'$classname': 'NSDictionary', '$classes': ['NSDictionary', 'NSObject']}
assert top['negative'] == -5, top['negative']
assert top['largest'] == 2**63 - 1, top['largest']
assert top['real'] == 0.1, top['real']
assert top['flag'] is True
assert top['name'] == 'h\u00e9llo', top['name']
assert top['data'] == b'\x00\x01\xff'
rect = top['rect']
assert cls(rect)['$classname'] == 'NSValue' and rect['NS.special'] == 3, rect
assert objs[rect['NS.rectval'].data] == '{{1.5, -2}, {30, 40}}', rect['NS.rectval']
url = top['url']
assert cls(url)['$classname'] == 'NSURL'
assert objs[url['NS.base'].data] == '$null'
assert objs[url['NS.relative'].data] == 'file:///tmp/a%20b.mp4', objs[url['NS.relative'].data]
clip = top['clip']
assert cls(clip) == {'$classname': 'TestClip', '$classes': ['TestClip', 'TestBase', 'NSObject']}, cls(clip)
assert objs[clip['cropFrame'].data] == '{{10.5, -4}, {640, 360.25}}', clip['cropFrame']
font = objs[clip['font'].data]
assert cls(font)['$classname'] == 'NSFont', cls(font)
assert objs[font['NSName'].data] == 'Helvetica' and font['NSSize'] == 24.5 and font['NSfFlags'] == 16, font
color = objs[clip['color'].data]
assert color['NSColorSpace'] == 1 and color['NSRGB'] == b'1 0.5 0.25 0.75\x00', color
assert clip['muted'] is True
start = value(clip['start'])
assert start == {'value': 1200, 'timescale': 600, 'flags': 1, 'epoch': 0}, start
rng = value(clip['timeRange'])
assert rng['duration'] == {'value': 44100, 'timescale': 44100, 'flags': 3, 'epoch': 2}, rng
nested = plistlib.loads(objs[clip['gaussAreas'].data])
assert nested['$archiver'] == 'NSKeyedArchiver'
print('ok')
)PY";

// Writes a keyed archive by hand: a dictionary holding numbers, a string, an array with a registered object
// (referred to twice) and a rectangle value.
const char* kWriterScript = R"PY(
import plistlib, sys
U = plistlib.UID
objs = [
    '$null',
    {'$class': U(2), 'NS.keys': [U(3), U(4), U(5), U(6), U(7)],
     'NS.objects': [U(8), U(9), U(10), U(11), U(15)]},
    {'$classname': 'NSMutableDictionary', '$classes': ['NSMutableDictionary', 'NSDictionary', 'NSObject']},
    'name', 'count', 'items', 'frame', 'ratio',
    'from python',
    -7,
    {'$class': U(12), 'NS.objects': [U(13), U(13), U(17)]},
    {'$class': U(16), 'NS.special': 3, 'NS.rectval': '{{0, 0}, {1280, 720}}'},
    {'$classname': 'NSMutableArray', '$classes': ['NSMutableArray', 'NSArray', 'NSObject']},
    {'$class': U(14), 'title': U(8), 'trackID': 9, 'speed': U(15), 'muted': True,
     'cropFrame': '{{1, 2}, {3, 4}}', 'next': U(0)},
    {'$classname': 'TestClip', '$classes': ['TestClip', 'TestBase', 'NSObject']},
    0.5,
    {'$classname': 'NSValue', '$classes': ['NSValue', 'NSObject']},
    True,
]
archive = {'$version': 100000, '$archiver': 'NSKeyedArchiver', '$top': {'root': U(1)}, '$objects': objs}
with open(sys.argv[1], 'wb') as f:
    plistlib.dump(archive, f, fmt=plistlib.FMT_BINARY)
)PY";

// Each test gets its own fixture object and therefore its own directory, so the two archive files
// cannot meet.
class KeyedArchivePython : public ::testing::Test {
  protected:
    void SetUp() override {
        // A skip raised in SetUp also keeps the test body from running, so runPython is not
        // reached with an empty program path.
        if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty()) GTEST_SKIP() << "no python3";
        ASSERT_TRUE(dir.isValid());
    }
    // Deletes the directory and the archive in it when the fixture is destroyed.
    QTemporaryDir dir;
};

}  // namespace

// Sends one dictionary through the archiver, a file and plistlib. The keys and values here and the
// assertions in kReaderScript are a pair: changing one side means changing the other.
TEST_F(KeyedArchivePython, PlistlibReadsTheArchiveStructure) {
    auto clip = makeFullClip(QStringLiteral("clip"));
    // The values sit on edges of the format: a negative integer, the largest 64-bit one (2**63 -
    // 1), a non-ASCII string, bytes that begin with zero and so need the explicit length 3, and a
    // path whose blank must come out as %20.
    const QVariantMap root{
        {QStringLiteral("negative"), qint64(-5)},
        {QStringLiteral("largest"), std::numeric_limits<qint64>::max()},
        {QStringLiteral("real"), 0.1},
        {QStringLiteral("flag"), true},
        {QStringLiteral("name"), QStringLiteral("héllo")},
        {QStringLiteral("data"), QByteArray("\x00\x01\xff", 3)},
        {QStringLiteral("rect"), QRectF(1.5, -2, 30, 40)},
        {QStringLiteral("url"), QUrl::fromLocalFile(QStringLiteral("/tmp/a b.mp4"))},
        {QStringLiteral("clip"), core::variantFromObject(clip)},
    };
    const auto archived = core::KeyedArchiver::archivedDataWithRootObject(root);
    ASSERT_TRUE(archived.ok());
    const QString path = dir.filePath(QStringLiteral("project.ve"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(archived.data);
    // Closing flushes the buffered bytes; Python would otherwise open a file that is still
    // incomplete.
    file.close();

    const PythonRun run = runPython(kReaderScript, {path});
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    // The script prints "ok" after its last assertion, so this text shows that it ran to the end
    // and printed nothing else, not even a warning.
    EXPECT_EQ(run.output.trimmed(), QStringLiteral("ok"));
}

// The reverse direction. The numbers in U(...) in kWriterScript are positions in its `objs` list,
// so inserting an entry there shifts every reference behind it.
TEST_F(KeyedArchivePython, ArchiveWrittenByPlistlibIsRead) {
    const QString path = dir.filePath(QStringLiteral("from_python.ve"));
    const PythonRun run = runPython(kWriterScript, {path});
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();

    core::ArchiveClassRegistry registry;
    // The archive holds a TestClip, and a class name that is not registered makes the read fail.
    registerTestClip(registry);
    const auto r = core::KeyedUnarchiver::unarchive(data, registry);
    ASSERT_TRUE(r.ok()) << r.error.toString().toStdString();
    const QVariantMap root = r.root.toMap();
    EXPECT_EQ(root.value(QStringLiteral("name")), QVariant(QStringLiteral("from python")));
    EXPECT_EQ(root.value(QStringLiteral("count")), QVariant(qint64(-7)));
    // Here NS.rectval holds the text in place, while the archiver stores it as a reference, as
    // kReaderScript shows. The reader has to accept both forms.
    EXPECT_EQ(root.value(QStringLiteral("frame")), QVariant(QRectF(0, 0, 1280, 720)));
    EXPECT_EQ(root.value(QStringLiteral("ratio")), QVariant(0.5));
    const QVariantList items = root.value(QStringLiteral("items")).toList();
    // Fatal, because the entries are indexed below.
    ASSERT_EQ(items.size(), 3);
    const auto clip = core::objectFromVariant<TestClip>(items[0]);
    ASSERT_NE(clip, nullptr);
    // Both entries are U(13). Comparing the pointers shows that the object was decoded once and
    // shared, not built twice with equal fields.
    EXPECT_EQ(clip, core::objectFromVariant<TestClip>(items[1]));
    EXPECT_EQ(items[2], QVariant(true));
    // The list holds clip, clip and true. The typed conversion leaves out the entry that is no
    // TestClip, so three entries become two.
    EXPECT_EQ(core::objectsFromVariantList<TestClip>(items), (QList<std::shared_ptr<TestClip>>{clip, clip}));
    // The title is U(8), the same string entry that the dictionary's "name" refers to.
    EXPECT_EQ(clip->title, QStringLiteral("from python"));
    EXPECT_EQ(clip->trackID, 9);
    // `speed` is the reference U(15) to 0.5, whereas `trackID` above is a number stored in place;
    // both forms must read as numbers.
    EXPECT_EQ(clip->speed, 0.5);
    EXPECT_TRUE(clip->muted);
    EXPECT_EQ(clip->cropFrame, QRectF(1, 2, 3, 4));
    // The field is present but refers to entry 0, "$null", which reads as a null pointer.
    EXPECT_EQ(clip->next, nullptr);
    EXPECT_EQ(clip->start, core::ArchivedTime{});  // absent: the invalid time
}
