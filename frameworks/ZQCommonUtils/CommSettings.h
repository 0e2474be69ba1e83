// CommSettings — the framework's settings. `apiUrl` is the base address of the maker's web service, read
// from the user defaults key "ZQCommonUtils.apiUrl"; empty by default, so nothing is fetched until the
// address is configured. Any thread.
#pragma once

#include <QString>

class CommSettings {
public:
    static QString apiUrl();
    static void setApiUrl(const QString& url);
};
