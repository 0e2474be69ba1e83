// Rules every source file of the application keeps, checked on the sources themselves:
// - deferred work goes through core::MainQueue (a virtual clock drives it in tests), never a QTimer;
// - no menu or dialog runs a nested event loop (exec()); dialogs open with open() or show();
// - file choices go through FileChooserService, never the static QFileDialog::get… functions;
// - test-only hooks (…ForTesting, AppSettings::resetProcessState) are never called by the program.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace {

struct Finding {
    QString file;
    int line = 0;
    QString text;
};

QList<Finding> findInAppSources(const QRegularExpression& pattern,
                                const std::function<bool(const QString& line)>& allowed = {}) {
    QList<Finding> findings;
    const QDir root(testsupport::sourceDir());
    QDirIterator it(root.filePath(QStringLiteral("app")), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) continue;
        int number = 0;
        for (const QByteArray& raw : file.readAll().split('\n')) {
            ++number;
            const QString line = QString::fromUtf8(raw);
            const QString code = line.trimmed();
            if (code.startsWith(QStringLiteral("//"))) continue;  // comments may name what they avoid
            if (!pattern.match(line).hasMatch()) continue;
            if (allowed && allowed(line)) continue;
            findings.append({root.relativeFilePath(path), number, code});
        }
    }
    return findings;
}

std::string listFindings(const QList<Finding>& findings) {
    QStringList lines;
    for (const Finding& f : findings) lines.append(QStringLiteral("%1:%2: %3").arg(f.file).arg(f.line).arg(f.text));
    return lines.join(QLatin1Char('\n')).toStdString();
}

TEST(AppSourceRules, TheSourceFoldersAreThere) {
    // The rules below would pass on nothing at all; make sure they look at the application.
    EXPECT_TRUE(QFile::exists(testsupport::sourceDir() + "/app/project/AppSettings.cpp"));
    EXPECT_TRUE(QFile::exists(testsupport::sourceDir() + "/app/controls/ZQComboBox.cpp"));
}

TEST(AppSourceRules, NoTimerOutsideTheMainQueue) {
    const auto findings = findInAppSources(QRegularExpression(QStringLiteral("\\bQTimer\\b")));
    EXPECT_TRUE(findings.isEmpty()) << listFindings(findings);
}

TEST(AppSourceRules, NoMenuOrDialogRunsItsOwnEventLoop) {
    // The application object's own loop (in main) is one exec() allowed; a drag is the other, since Qt
    // starts drags only through QDrag::exec.
    const auto findings = findInAppSources(
        QRegularExpression(QStringLiteral("(\\.|->|::)exec\\s*\\(")), [](const QString& line) {
            static const QRegularExpression allowed(QStringLiteral(
                "(\\b(app|application|qApp)\\s*(\\.|->)|Application::)exec\\s*\\(\\s*\\)"
                "|\\bdrag\\s*(\\.|->)exec\\s*\\(\\s*Qt::"));
            return allowed.match(line).hasMatch();
        });
    EXPECT_TRUE(findings.isEmpty()) << listFindings(findings);
}

TEST(AppSourceRules, FileChoicesGoThroughTheChooserService) {
    const auto findings =
        findInAppSources(QRegularExpression(QStringLiteral("QFileDialog\\s*::\\s*get[A-Za-z]*\\s*\\(")));
    EXPECT_TRUE(findings.isEmpty()) << listFindings(findings);
}

TEST(AppSourceRules, TheProgramCallsNoTestOnlyHook) {
    // A declaration or definition names the hook; a call reaches it through an object or a class.
    const auto findings = findInAppSources(
        QRegularExpression(QStringLiteral("(\\.|->|::)\\s*(\\w+ForTesting|resetProcessState)\\s*\\(")),
        [](const QString& line) {
            static const QRegularExpression definition(
                QStringLiteral("^\\w[\\w:<>*&\\s]*\\s[\\w:]*::(\\w+ForTesting|resetProcessState)\\s*\\([^;]*$"));
            return definition.match(line).hasMatch();
        });
    EXPECT_TRUE(findings.isEmpty()) << listFindings(findings);
}

TEST(AppSourceRules, OnlyTheShellIncludesTheShell) {
    // Every room stands below the shell; the services they call live in app/services.
    QList<Finding> findings;
    for (const Finding& f : findInAppSources(QRegularExpression(QStringLiteral("#include\\s+\"app/shell/"))))
        if (!f.file.startsWith(QStringLiteral("app/shell/"))) findings.append(f);
    EXPECT_TRUE(findings.isEmpty()) << listFindings(findings);
}

TEST(AppSourceRules, TheRulesRecogniseWhatTheyForbid) {
    // Each pattern above against a line it must catch, so a broken expression cannot pass silently.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("(\\.|->|::)exec\\s*\\(")).match("menu->exec(pos);").hasMatch());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("QFileDialog\\s*::\\s*get[A-Za-z]*\\s*\\("))
                    .match("QFileDialog::getOpenFileName(this)").hasMatch());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("(\\.|->|::)\\s*(\\w+ForTesting|resetProcessState)\\s*\\("))
                    .match("ZQTrackManager::resetForTesting();").hasMatch());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("#include\\s+\"app/shell/"))
                    .match("#include \"app/shell/ShellProject.h\"")
                    .hasMatch());
}

}  // namespace
