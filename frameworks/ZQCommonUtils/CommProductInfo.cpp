/*
 * Builds a product record from a numeric ID, with the name lookup deciding how much of it is
 * filled. The addresses are all formed from one site root, and the localized name equals the
 * identify text whatever appLang is.
 */
#include "frameworks/ZQCommonUtils/CommProductInfo.h"

CommProductInfo CommProductInfo::getInfoWithProductID(int productID, const QString& appLang,
                                                       const QString& appType) {
    CommProductInfo info;
    info.productID = productID;
    info.appLang = appLang;
    info.appType = appType;
    info.identify = getAppIdentifyByID(productID);
    // An unknown ID returns with only productID, appLang and appType set, so callers can recognise
    // it by the empty identify.
    if (info.identify.isEmpty()) return info;
    info.localizedName = info.identify;
    const QString site = QStringLiteral("https://www.zentavo.example");
    info.urlHome = site + QStringLiteral("/");
    info.urlSupport = site + QStringLiteral("/support/");
    info.urlFAQ = site + QStringLiteral("/faq/");
    info.urlForum = site + QStringLiteral("/forum/");
    info.urlProduct = site + QStringLiteral("/morvella/");
    return info;
}

QString CommProductInfo::getAppIdentifyByID(int productID) {
    return productID == kEditorProductID ? QStringLiteral("Morvella Video Editor") : QString();
}
