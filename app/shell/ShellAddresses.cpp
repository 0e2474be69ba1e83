/*
 * Turns a stored setting into an address fit to open: the language picks the key, and the value
 * must pass one filter.
 */
#include "app/shell/ShellAddresses.h"

#include "ZQToolsKit/Tools/ZQUserDefaultKit.h"

#include <QUrl>

namespace ShellAddresses {

QString webAddress(const QString& address) {
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    // A bare host name without a scheme parses as a path, so its host is empty.
    if (!url.isValid() || url.host().isEmpty()) return {};
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return {};
    return url.toString();
}

QString tutorialVideo(const QString& languageCode) {
    const QString& key = languageCode == QLatin1String("zh") ? kTutorialVideoZhKey : kTutorialVideoKey;
    return webAddress(ZQUserDefaultKit::getFromUserDefaults_NSStringWithDefaultValue(key, QString()));
}

}  // namespace ShellAddresses
