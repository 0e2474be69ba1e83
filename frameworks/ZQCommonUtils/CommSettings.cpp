/*
 * Reads and writes one user defaults key, shared by getter and setter so that both see the same
 * entry.
 */
#include "frameworks/ZQCommonUtils/CommSettings.h"

#include "platform/core/UserDefaults.h"

namespace {
const QString kApiUrlKey = QStringLiteral("ZQCommonUtils.apiUrl");
}

QString CommSettings::apiUrl() { return core::UserDefaults::standard().stringForKey(kApiUrlKey); }

void CommSettings::setApiUrl(const QString& url) { core::UserDefaults::standard().setString(kApiUrlKey, url); }
