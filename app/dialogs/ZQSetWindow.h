// ZQSetWindow — the settings dialog: the auto-save interval, what closing the main window does, and the
// default frame ratio of new projects (-1: ask at each new project). It shows what the settings hold when
// it opens and writes each choice at once; there is no OK or Cancel.
//
// Shown with `present` over the main window's content view (630 x 375 from the menu bar, 650 x 375 from
// the More menu) above a white veil at 0.6; owned by the parent window and deleted once closed. Main
// thread only.
#pragma once

#include "app/controls/ZQBaseWindow.h"
#include "app/dialogs/LanguageObserver.h"

#include <QLabel>
#include <QList>

class ZQColorView;
class ZQComboBox;
class ZQCheckHoverButton;

class ZQSetWindow : public ZQBaseWindow {
    Q_OBJECT
  public:
    static constexpr double kWidth = 630;
    static constexpr double kWideWidth = 650;
    static constexpr double kHeight = 375;

    explicit ZQSetWindow(QWidget* parent = nullptr);
    ~ZQSetWindow() override;
    static QList<QObject*> instantiateNib() { return {new ZQSetWindow}; }
    static ZQSetWindow* present(QWidget* view, double width = kWidth);

    ZQComboBox* minuteBOx() const { return minuteBOx_; }
    ZQCheckHoverButton* hideTaskbarNotification() const { return hideTaskbarNotification_; }
    ZQCheckHoverButton* extitBtn() const { return extitBtn_; }
    // In the order none, 16 : 9, 4 : 3, 9 : 16, 3 : 4, 1 : 1.
    const QList<ZQCheckHoverButton*>& ratioButtons() const { return ratioButtons_; }
    QLabel* minuteLabel() const { return minuteLabel_; }

    // Turns on the ratio buttons of that tag and off all others.
    void setRatioButtonOnWithTag(int tag);
    void actionForHideTaskbarNotifacation();
    void actionForExitProgram();
    void actionForRatioSelect(ZQCheckHoverButton* button);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    // Places the rows for the window's size and the texts of the current language.
    void layoutContent();

  private:
    void setupUI();
    void setTexts();
    ZQCheckHoverButton* makeCheckButton(const QString& name);
    void configButton(ZQCheckHoverButton* button, const QString& title, int tag);

    ZQColorView* backgroundView_ = nullptr;
    QLabel* minuteLabel_ = nullptr;
    QLabel* saveLabel_ = nullptr;
    QLabel* tnterfaceLabel_ = nullptr;
    QLabel* closeInterfaceLabel_ = nullptr;
    QLabel* automoatcallLabel_ = nullptr;
    QLabel* ratioLabel_ = nullptr;
    ZQComboBox* minuteBOx_ = nullptr;
    ZQCheckHoverButton* hideTaskbarNotification_ = nullptr;
    ZQCheckHoverButton* extitBtn_ = nullptr;
    QList<ZQCheckHoverButton*> ratioButtons_;
    LanguageObserver languageObserver_;
};
