// CommProductInfo — the framework's record of a product: its name and its web pages. The framework knows
// one product (the editor); any other identifier gives a record with an empty name and no pages. The page
// addresses are placeholders on the reserved ".example" domain: nothing here reaches the network.
// Any thread.
#pragma once

#include <QString>

struct CommProductInfo {
    int productID = 0;
    QString identify;
    QString localizedName;
    QString appLang;
    QString appType;
    QString urlHome;
    QString urlSupport;
    QString urlFAQ;
    QString urlForum;
    QString urlProduct;

    static constexpr int kEditorProductID = 6201;

    static CommProductInfo getInfoWithProductID(int productID, const QString& appLang, const QString& appType);
    // The product's name by identifier; empty for an unknown one.
    static QString getAppIdentifyByID(int productID);
};
