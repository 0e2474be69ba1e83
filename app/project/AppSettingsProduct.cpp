// AppSettings: the product identity handed to the utilities framework.
#include "app/project/AppSettings.h"

#include "ZQToolsKit/Tools/ToolString.h"
#include "ZQToolsKit/Tools/ZQUserDefaultKit.h"
#include "app/project/AppSettingsState.h"
#include "frameworks/ZQCommonUtils/CommLang.h"
#include "frameworks/ZQCommonUtils/CommProductInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QUrl>
#include <QVariantMap>

#ifndef MORVELLA_VERSION
// Used only when the build defines no version and the application has not set one either.
#define MORVELLA_VERSION "0.1"
#endif

namespace {

// The type files lie in a folder the user can write: read little, accept only a short plain tag.
constexpr qint64 kMaxTypeFileBytes = 64 * 1024;

// Gives an empty text for a file that cannot be opened, is over the limit or holds only blanks.
// The read is capped as well, in case the file grows after the size check.
QString readSmallText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    if (file.size() > kMaxTypeFileBytes) return {};
    return QString::fromUtf8(file.read(kMaxTypeFileBytes)).trimmed();
}

bool isPlainTag(const QString& text) {
    // In this pattern "$" also matches just before a final newline, so the texts must be trimmed
    // first, as readProductType() does through readSmallText() and trimmed().
    static const QRegularExpression tag(QStringLiteral("^[A-Za-z0-9_.-]{1,64}$"));
    return tag.match(text).hasMatch();
}

struct TypeAndGaid {
    QString type;
    QString gaid;
};

// ".APP_TRACK" (JSON with "status" 200 and "data" {"apptype", "gaid"}), else ".APP_Type" (text), else
// "saas". A type from the track file wins over the type file.
TypeAndGaid readProductType() {
    TypeAndGaid result;
    const QDir folder(AppSettings::ApplicationDirectory());
    const QString track = readSmallText(folder.filePath(QStringLiteral(".APP_TRACK")));
    if (!track.isEmpty()) {
        const QVariantMap root = ToolString::dictionaryWithJsonString(track).toMap();
        bool ok = false;
        // Going through text accepts both the number 200 and the string "200". A missing or
        // non-numeric status leaves ok false, and the data is ignored.
        const int status = root.value(QStringLiteral("status")).toString().toInt(&ok);
        const QVariantMap data = root.value(QStringLiteral("data")).toMap();
        if (ok && status == 200) {
            const QString type = data.value(QStringLiteral("apptype")).toString().trimmed();
            const QString gaid = data.value(QStringLiteral("gaid")).toString().trimmed();
            // The two tags are judged separately: a bad type still lets a good gaid through, and
            // the type is then taken from the text file.
            if (isPlainTag(type)) result.type = type;
            if (isPlainTag(gaid)) result.gaid = gaid;
        }
    }
    if (result.type.isEmpty()) {
        const QString type = readSmallText(folder.filePath(QStringLiteral(".APP_Type")));
        if (isPlainTag(type)) result.type = type;
    }
    if (result.type.isEmpty()) result.type = QStringLiteral("saas");
    return result;
}

}  // namespace

int AppSettings::AppID() {
    return CommProductInfo::kEditorProductID;
}

QString AppSettings::AppIdentify() {
    return CommProductInfo::getAppIdentifyByID(AppID());
}

QString AppSettings::AppIdentifyName() {
    QString name = AppIdentify();
    name.remove(' ');
    return name + QStringLiteral(".zentavo.example");
}

QString AppSettings::AppVersion() {
    QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty()) version = QStringLiteral(MORVELLA_VERSION);
    return QStringLiteral("v%1 (Build 26/10/2020)").arg(version);
}

// The files are read once per process, and later changes to them are not seen. Reading happens
// outside the lock, so two first callers may both read; the second check lets the first to store
// win, which keeps the type and gaid from the same read.
QString AppSettings::AppType() {
    auto& s = appsettings::state();
    {
        QMutexLocker lock(&s.mutex);
        if (s.appType) return *s.appType;
    }
    const TypeAndGaid read = readProductType();
    QMutexLocker lock(&s.mutex);
    if (!s.appType) {
        s.appType = read.type;
        s.trackGaid = read.gaid;
    }
    return *s.appType;
}

CommAppInfo AppSettings::getCommAppInfo() {
    // Must come before trackGaid is read below: AppType() fills that value on its first call, and
    // it would be empty otherwise. AppType() and appLang() lock the mutex themselves, so neither
    // may be called while it is held.
    const QString type = AppType();
    const QString langName = CommLang::GetLangName(appLang());
    const CommProductInfo product = CommProductInfo::getInfoWithProductID(AppID(), langName, type);
    CommAppInfo info;
    {
        auto& s = appsettings::state();
        QMutexLocker lock(&s.mutex);
        info.gaid = s.trackGaid;
    }
    info.ID = AppID();
    info.identify = product.identify;
    info.localizedName = product.localizedName;
    info.version = AppVersion();
    info.appType = type;
    info.langName = langName;
    // The framework's record carries placeholder addresses that lead nowhere: only configured ones count.
    info.urlHome = helpAddress(kKeyProductUrl);
    info.urlSupport = helpAddress(kKeySupportUrl);
    info.urlFAQ = helpAddress(kKeyTutorialUrl);
    info.urlForum = helpAddress(kKeyForumUrl);
    info.urlProduct = helpAddress(kKeyProductUrl);
    info.imageName = QStringLiteral("aboutUsLogo");
    return info;
}

// Gives the stored address only if it parses strictly, names a host and uses http or https. A bare
// "help/page" parses as a relative URL but has no host, so it comes back empty, just like a key
// that was never set.
QString AppSettings::helpAddress(const QString& key) {
    const QString stored = ZQUserDefaultKit::getFromUserDefaults_NSStringWithDefaultValue(key, QString());
    const QUrl url(stored.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return {};
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return {};
    return url.toString();
}
