// Helpers of the resource tests: the manifests of keys and image names that the application's windows
// use (app/resources/manifest), the string literals the application's code hands to GetAppLang and
// imageNamed, the language tables and the template property lists of the build's resource folder.
#pragma once

#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace resourcetest {

// The 19 language codes the application ships.
const QStringList& languageCodes();

// Lines of app/resources/manifest/<name>, without blank lines and comments (lines beginning "# ").
QStringList manifest(const QString& name);

// Literals passed to `function` ("GetAppLang", "imageNamed") in the text: f("x"), f(QStringLiteral("x")),
// f(QString("x")), f(QLatin1String("x")) and f(u"x"_s).
QSet<QString> literalsPassedTo(const QString& function, const QString& sourceText);
// The same over every .cpp and .h below app/ and ZQToolsKit/ of the source tree (none yet is fine).
QSet<QString> literalsInApplicationCode(const QString& function);

// <resources>/Lan/<code>.txt parsed; an empty object when missing or not JSON.
QJsonObject languageFile(const QString& code);

// A template property list of the resource folder as a list of records; empty when unreadable.
QVariantList catalogue(const QString& fileName);

}  // namespace resourcetest
