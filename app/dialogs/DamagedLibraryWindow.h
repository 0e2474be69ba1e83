// DamagedLibraryWindow — tells the user that the media library's file was found damaged: it names the file
// and where the untouched copy was kept, and says that a new, empty library has started (the files are to
// be imported again); or, when the file could not be moved, that imports cannot be kept until it is moved
// away. OK (or Enter) and Escape close it. Shown with `present` over the main window's content view, 580
// wide and as tall as its text needs, above a white veil at 0.6; owned by the parent window and deleted
// once closed. Main thread only.
//
//   DamagedLibraryWindow::present(ShellProject::dialogParentView(), path, keptPath);
#pragma once

#include "app/controls/ZQBaseWindow.h"
#include "app/dialogs/LanguageObserver.h"

#include <QLabel>

class ZQColorView;
class ZQHoverButton;

class DamagedLibraryWindow : public ZQBaseWindow {
    Q_OBJECT
  public:
    static constexpr double kWidth = 580;
    static constexpr double kMinimumHeight = 220;

    explicit DamagedLibraryWindow(QWidget* parent = nullptr);
    ~DamagedLibraryWindow() override;
    static QList<QObject*> instantiateNib() { return {new DamagedLibraryWindow}; }
    // The notice for the damaged file at `path`, kept at `keptPath` (empty: it could not be moved).
    static DamagedLibraryWindow* present(QWidget* view, const QString& path, const QString& keptPath);
    // The notice's text, in the current language.
    static QString message(const QString& path, const QString& keptPath);

    // Stores the paths, shows their text and makes the dialog as tall as the text needs.
    void setPaths(const QString& path, const QString& keptPath);
    QString path() const { return path_; }
    QString keptPath() const { return keptPath_; }
    QLabel* messageLabel() const { return messageLabel_; }
    ZQHoverButton* sureBtn() const { return sureBtn_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;
    // No Cancel button: Escape closes it as OK does.
    QAbstractButton* defaultButton() const override;

  private:
    void setTexts();
    // The height the text needs at the dialog's width.
    int neededHeight() const;

    QString path_;
    QString keptPath_;
    ZQColorView* bgView_ = nullptr;
    QLabel* messageLabel_ = nullptr;
    ZQHoverButton* sureBtn_ = nullptr;
    LanguageObserver languageObserver_;
};
