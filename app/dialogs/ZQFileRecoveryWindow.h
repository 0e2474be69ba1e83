// ZQFileRecoveryWindow — asks at start-up whether to recover the project auto-saved by the last run. Every
// way of closing it (OK, Cancel, the close box) reports through okAction exactly once: YES after OK, NO
// otherwise. Shown with `present` over the main window's content view, 580 x 180 above a white veil at
// 0.6; owned by the parent window and deleted once closed. Main thread only.
#pragma once

#include "app/controls/ZQBaseWindow.h"
#include "app/dialogs/LanguageObserver.h"

#include <QLabel>

class ZQColorView;
class ZQHoverButton;

class ZQFileRecoveryWindow : public ZQBaseWindow {
    Q_OBJECT
  public:
    static constexpr double kWidth = 580;
    static constexpr double kHeight = 180;

    explicit ZQFileRecoveryWindow(QWidget* parent = nullptr);
    ~ZQFileRecoveryWindow() override;
    static QList<QObject*> instantiateNib() { return {new ZQFileRecoveryWindow}; }
    static ZQFileRecoveryWindow* present(QWidget* view);

    bool save() const { return save_; }
    QLabel* titleLabel() const { return titleLabel_; }
    ZQHoverButton* saveBtn() const { return saveBtn_; }
    ZQHoverButton* cancelBtn() const { return cancelBtn_; }

    void actionForSave();
    void actionForCancel();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    QAbstractButton* escapeButton() const override;
    QAbstractButton* defaultButton() const override;

  private:
    void setTexts();

    bool save_ = false;
    bool reported_ = false;
    ZQColorView* backgroundView_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    ZQHoverButton* saveBtn_ = nullptr;
    ZQHoverButton* cancelBtn_ = nullptr;
    LanguageObserver languageObserver_;
};
