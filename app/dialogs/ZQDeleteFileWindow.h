// ZQDeleteFileWindow — tells the user that a media file is missing; OK closes it and then posts
// "NotificationDeleteLibary" with the path, so the media library drops the file. Shown with `present` over
// the main window's content view, 580 x 250 above a white veil at 0.6; owned by the parent window and
// deleted once closed. Main thread only.
#pragma once

#include "app/controls/ZQBaseWindow.h"
#include "app/dialogs/LanguageObserver.h"

#include <QLabel>

class ZQColorView;
class ZQHoverButton;

class ZQDeleteFileWindow : public ZQBaseWindow {
    Q_OBJECT
  public:
    static constexpr double kWidth = 580;
    static constexpr double kHeight = 250;

    explicit ZQDeleteFileWindow(QWidget* parent = nullptr);
    ~ZQDeleteFileWindow() override;
    static QList<QObject*> instantiateNib() { return {new ZQDeleteFileWindow}; }
    static ZQDeleteFileWindow* present(QWidget* view);

    QString pathString() const { return pathString_; }
    // Stores the path and shows it.
    void setPathString(const QString& path);
    QLabel* titleLabel() const { return titleLabel_; }
    QLabel* pathLabel() const { return pathLabel_; }
    ZQHoverButton* sureBtn() const { return sureBtn_; }

    void clickForSure();

  protected:
    void resizeEvent(QResizeEvent* event) override;
    // No Cancel button: Escape closes it without asking the library to drop the file.
    QAbstractButton* defaultButton() const override;

  private:
    void setTexts();

    QString pathString_;
    ZQColorView* bgView_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    QLabel* pathLabel_ = nullptr;
    ZQHoverButton* sureBtn_ = nullptr;
    LanguageObserver languageObserver_;
};
