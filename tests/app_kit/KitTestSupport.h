// Shared set-up of the app-kit tests: a throw-away home for the settings store, the user folders and the
// resource folder, and a catcher of system-log lines.
#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace appkit {

// Points core::UserDefaults, core::Folders and core::ResourceLocator into a temporary folder for the
// life of the fixture, and forgets AppSettings' process state before and after.
class KitFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    QString root() const { return dir_.path(); }
    QString resources() const;
    // Writes a file (making its folders) and answers its path.
    QString writeFile(const QString& path, const QByteArray& contents = {});
    // A language file "Lan/<code>.txt" holding {code: texts}.
    void writeLanguage(const QString& code, const QVariantMap& texts);

  private:
    QTemporaryDir dir_;
};

// Collects the messages of the system log (and every other Qt message) while it lives.
class LogCatcher {
  public:
    LogCatcher();
    ~LogCatcher();
    QStringList lines() const;
    int count(const QString& text) const;
};

}  // namespace appkit
