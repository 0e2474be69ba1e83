// The utilities framework: language codes, folders and files, the shut-down request, the log, settings,
// product information, the view extension and loadForNib.
#include "frameworks/ZQCommonUtils/CommLang.h"
#include "frameworks/ZQCommonUtils/CommLog.h"
#include "frameworks/ZQCommonUtils/CommPowerService.h"
#include "frameworks/ZQCommonUtils/CommProductInfo.h"
#include "frameworks/ZQCommonUtils/CommSettings.h"
#include "frameworks/ZQCommonUtils/CommUtils.h"
#include "frameworks/ZQCommonUtils/ViewExtension.h"
#include "frameworks/ZQCommonUtils/ZQColorView.h"
#include "platform/core/Folders.h"
#include "platform/core/UserDefaults.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

TEST(CommLangTest, LocaleNamesBecomeTheFrameworksCodes) {
    // Chinese is split by region or script: HK gives hk, TW gives tw, CN and Hans give zh. ja and
    // nb are renamed to jp and no. Other names keep their language part in lower case, so PT_br
    // gives pt and C gives c, and an empty name falls back to en.
    const std::pair<const char*, const char*> cases[] = {
        {"zh_HK", "hk"}, {"zh-Hant-TW", "tw"}, {"zh_TW", "tw"}, {"zh_CN", "zh"}, {"zh-Hans", "zh"},
        {"ja_JP", "jp"}, {"de_DE", "de"},      {"en_US.UTF-8", "en"}, {"nb_NO", "no"}, {"PT_br", "pt"},
        {"", "en"},      {"C", "c"},
    };
    for (const auto& [locale, code] : cases)
        EXPECT_EQ(CommLang::GetLangCode(QString::fromLatin1(locale)), QString::fromLatin1(code)) << locale;
}

TEST(CommLangTest, NamesAndNoticeLine) {
    EXPECT_EQ(CommLang::GetLangName("en"), "English");
    // The two traditional Chinese codes stay distinct as codes but share one display name. An
    // unknown code gives an empty name, not a default language.
    EXPECT_EQ(CommLang::GetLangName("tw"), CommLang::GetLangName("hk"));
    EXPECT_TRUE(CommLang::GetLangName("xx").isEmpty());
    EXPECT_TRUE(CommLang::GetCopyright("English").contains("Copyright"));
    EXPECT_FALSE(CommLang::GetSystemLanguage().isEmpty());
}

TEST(CommUtilsTest, CreatesNestedFoldersAndTellsWhatExists) {
    QTemporaryDir dir;
    const QString nested = dir.filePath("a/b/c");
    EXPECT_FALSE(CommUtils::FileExist(nested));
    EXPECT_TRUE(CommUtils::CreateDirectoryAtPath(nested));
    EXPECT_TRUE(QFileInfo(nested).isDir());
    EXPECT_TRUE(CommUtils::CreateDirectoryAtPath(nested)) << "an existing folder is fine";
    EXPECT_TRUE(CommUtils::FileExist(nested));
    // An empty path is refused by both calls, so a caller that failed to build a path gets false
    // and not a success.
    EXPECT_FALSE(CommUtils::CreateDirectoryAtPath(QString()));
    EXPECT_FALSE(CommUtils::FileExist(QString()));

    // A file in the way is not a folder.
    QFile blocker(dir.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // FileExist answers true for plain files as well as folders, so it cannot tell whether a path
    // is usable as a folder. CreateDirectoryAtPath does: it accepts an existing folder but fails
    // on a file of that name.
    EXPECT_TRUE(CommUtils::FileExist(blocker.fileName()));
    EXPECT_FALSE(CommUtils::CreateDirectoryAtPath(dir.filePath("file")));
}

// Stands in for the power service so that a shut-down request only raises a counter and returns a
// preset error; the default error is null, meaning success. The service is handed over as a
// unique_ptr, so the count lives in the test and is reached by pointer. That variable must outlive
// the installed fake.
class FakePowerService : public CommPowerService {
public:
    explicit FakePowerService(int* calls, core::Error answer = {}) : calls_(calls), answer_(std::move(answer)) {}
    core::Error powerOff() override {
        ++*calls_;
        return answer_;
    }

private:
    int* calls_;
    core::Error answer_;
};

TEST(CommUtilsTest, ShutDownGoesThroughThePowerServiceAndOtherEventsAreRefused) {
    int calls = 0;
    CommPowerService::install(std::make_unique<FakePowerService>(&calls));
    EXPECT_EQ(CommUtils::kEventShutDown, 1936225652u);
    EXPECT_TRUE(CommUtils::SendAppleEventToSystemProcess(CommUtils::kEventShutDown).isNull());
    EXPECT_EQ(calls, 1);
    const core::Error refused = CommUtils::SendAppleEventToSystemProcess(0x72657374u /* 'rest' */);
    EXPECT_FALSE(refused.isNull());
    // Still 1: the unsupported event was turned down before it reached the service, not passed on
    // and rejected there.
    EXPECT_EQ(calls, 1);

    CommPowerService::install(
        std::make_unique<FakePowerService>(&calls, core::Error("CommUtils", 4, "not authorised")));
    // The service's own error comes back to the caller with its code intact, here 4.
    EXPECT_EQ(CommUtils::SendAppleEventToSystemProcess(CommUtils::kEventShutDown).code, 4);

    // Without an installed service nothing is powered off: the recording one only counts.
    CommPowerService::install(nullptr);
    // The cast gives null if the fallback is of another type, and the assertion then stops the
    // test before a request is sent to it.
    auto* recording = dynamic_cast<RecordingPowerService*>(&CommPowerService::instance());
    ASSERT_NE(recording, nullptr);
    EXPECT_TRUE(CommUtils::SendAppleEventToSystemProcess(CommUtils::kEventShutDown).isNull());
    EXPECT_EQ(recording->powerOffRequests, 1);
}

// Points the application folders and the standard defaults file into a temporary directory, so
// these tests leave the user's own log and settings alone. GoogleTest builds a new fixture for
// each test, so each one gets an empty directory.
class FoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        core::Folders::setOverrideRoot(root.path());
        core::UserDefaults::setStandardFilePath(root.filePath("defaults.conf"));
    }
    // Runs before the root member is destroyed, so the overrides are gone by the time the
    // directory is deleted.
    void TearDown() override {
        core::Folders::setOverrideRoot(QString());
        core::UserDefaults::setStandardFilePath(QString());
    }
    QTemporaryDir root;
};

TEST_F(FoldersTest, LogLinesAreAppendedWithTimeAndLevel) {
    const QString path = CommLog::LogFile();
    EXPECT_TRUE(path.startsWith(root.path()));
    ASSERT_TRUE(CommLog::I("first line"));
    ASSERT_TRUE(CommLog::E("second line"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // At least two, not exactly two, because splitting at line feeds leaves an empty last element
    // after a final line feed.
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith(" : INFO : first line")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith(" : ERRO : second line")) << lines[1].toStdString();
    // The date takes 10 characters, the space 1 and the time 8, so the first separator starts at
    // index 19. The colons inside the time have no spaces around them and do not match.
    EXPECT_EQ(lines[0].indexOf(" : "), 19) << "yyyy/MM/dd HH:mm:ss first";
}

TEST_F(FoldersTest, ServiceAddressIsEmptyUntilConfigured) {
    EXPECT_TRUE(CommSettings::apiUrl().isEmpty());
    CommSettings::setApiUrl("http://127.0.0.1:9/api");
    EXPECT_EQ(CommSettings::apiUrl(), "http://127.0.0.1:9/api");
}

TEST(CommProductInfoTest, KnownProductHasPagesAndUnknownHasNone) {
    const CommProductInfo info =
        CommProductInfo::getInfoWithProductID(CommProductInfo::kEditorProductID, "English", "saas");
    EXPECT_FALSE(info.identify.isEmpty());
    EXPECT_EQ(info.appType, "saas");
    // The .example ending is reserved and belongs to no real site, so these product pages cannot
    // lead anywhere live.
    for (const QString& url : {info.urlHome, info.urlSupport, info.urlFAQ, info.urlForum, info.urlProduct})
        EXPECT_TRUE(QUrl(url).host().endsWith(".example")) << url.toStdString();
    // An unknown product is reported by empty fields, so callers must test identify before using
    // the rest.
    const CommProductInfo unknown = CommProductInfo::getInfoWithProductID(1, "English", "saas");
    EXPECT_TRUE(unknown.identify.isEmpty());
    EXPECT_TRUE(unknown.urlSupport.isEmpty());
}

TEST(ViewExtensionTest, EachSetterChangesOnePartOfTheFrame) {
    QWidget view;
    view.setGeometry(10, 20, 30, 40);
    // From (10, 20, 30, 40), setX moves the view to 11 and must leave the width at 30, unlike
    // QRect::setX, which keeps the right edge and changes the width. setWidth then gives (11, 20,
    // 50, 40).
    ViewExtension::setX(&view, 11);
    ViewExtension::setWidth(&view, 50);
    EXPECT_EQ(view.geometry(), QRect(11, 20, 50, 40));
    ViewExtension::setY(&view, 5);
    ViewExtension::setHeight(&view, 7);
    EXPECT_EQ(view.geometry(), QRect(11, 5, 50, 7));
    EXPECT_EQ(ViewExtension::x(&view), 11);
    EXPECT_EQ(ViewExtension::height(&view), 7);
    // A null view is allowed when reading and counts as 0 wide.
    EXPECT_EQ(ViewExtension::width(nullptr), 0);
}

// Interfaces for loadForNib: one whose objects hold no view of its class, one that has one.
class ForeignNibView : public QWidget {
    Q_OBJECT
public:
    // A QPointer turns null when its object is destroyed, which lets the test see what became of
    // an object that loadForNib never hands out. The object has no parent, so nothing but the
    // loader can delete it.
    static inline QPointer<QObject> lastStray;
    static QList<QObject*> instantiateNib() {
        auto* stray = new QObject;
        lastStray = stray;
        return {stray};
    }
};

// Inherits what ZQColorView offers for loading, so the objects made are of the base class and must
// not be returned as a NoNibView.
class NoNibView : public ZQColorView {
    Q_OBJECT
};

TEST(ViewExtensionTest, LoadForNibAnswersTheFirstObjectOfTheClassOrNothing) {
    // The returned view belongs to the caller, hence the unique_ptr.
    std::unique_ptr<ZQColorView> view(ViewExtension::loadForNib<ZQColorView>());
    EXPECT_NE(view, nullptr);
    EXPECT_EQ(ViewExtension::loadForNib<QWidget>(), nullptr) << "no interface";
    // A subclass without an interface of its own finds only its base's objects.
    EXPECT_EQ(ViewExtension::loadForNib<NoNibView>(), nullptr);
    EXPECT_EQ(ViewExtension::loadForNib<ForeignNibView>(), nullptr);
    // No event loop runs between the call and this check, so the stray object must be deleted at
    // once; a deleteLater would leave the pointer set here.
    EXPECT_TRUE(ForeignNibView::lastStray.isNull()) << "objects not answered are deleted";
}

}  // namespace

#include "CommonUtilsTest.moc"
