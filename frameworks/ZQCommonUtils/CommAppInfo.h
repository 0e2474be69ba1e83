// CommAppInfo — the product information record that the application hands to the utilities framework
// (`ZQCommonUtils::initWithCommAppInfo`, `setAppInfo`). A plain value; any thread.
#pragma once

#include <QString>

struct CommAppInfo {
    QString gaid;           // the track file's value, empty when none
    int ID = 0;             // the product's numeric identifier
    QString identify;       // the product's name
    QString localizedName;
    QString version;
    QString appType;
    QString langName;
    QString urlHome;
    QString urlSupport;
    QString urlFAQ;
    QString urlForum;
    QString urlProduct;
    QString imageName;      // name of the product's logo image
};
