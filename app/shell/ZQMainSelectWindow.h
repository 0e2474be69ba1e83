// ZQMainSelectWindow — the start window, shown while the setting "KFrameRatio" holds no aspect ratio: the
// product's logo and name, three buttons for a new project in 16:9, 4:3 or 9:16, and a button that opens a
// ".ve" project. Either choice replaces it with the main window (changeToEditWindow); its close button ends
// the application without writing a project. The choice is not stored, so it comes again at the next
// launch. Its file chooser is modal to it: while that is up the window takes no input, and the keyboard
// it is given goes on to the chooser; the chooser goes when the main window replaces it. Deletes itself
// once replaced; main thread only.
#pragma once

#include "frameworks/ZQCustomUI/ZQWindow.h"

#include <QLabel>
#include <QPointer>

class ZQCustomImageView;
class ZQFrameOptionButton;
class ZQHoverButton;
class ZQMainWindow;

class ZQMainSelectWindow : public ZQWindow {
    Q_OBJECT
  public:
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 500;
    // After the switch: the main window is made key again, the engine starts and this window closes.
    static constexpr double kSwitchFollowUpDelay = 0.2;

    explicit ZQMainSelectWindow(QWidget* parent = nullptr);
    static QList<QObject*> instantiateNib() { return {new ZQMainSelectWindow}; }

    QLabel* logoImageView() const { return logoImageView_; }
    QLabel* titleTextField() const { return titleTextField_; }
    QLabel* tipsTextField() const { return tipsTextField_; }
    ZQCustomImageView* bgImageView() const { return bgImageView_; }
    ZQFrameOptionButton* ratio169Button() const { return ratio169Button_; }
    ZQFrameOptionButton* ratio43Button() const { return ratio43Button_; }
    ZQFrameOptionButton* ratio916Button() const { return ratio916Button_; }
    ZQHoverButton* openButton() const { return openButton_; }
    // The main window once this window has made it.
    ZQMainWindow* window() const { return window_; }

    // The ratio buttons (by tag) and the open button.
    void onSelectedAction(int tag);
    void onOpenRecentAction();
    void changeToEditWindow();
    void winButtonActionForClose() override;

  signals:
    // The main window this window has just made and shown.
    void mainWindowLoaded(ZQMainWindow* window);

  protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void setupUI();
    void configButton(ZQFrameOptionButton* button, int tag, const QString& image, const QString& hoverImage,
                      const QString& titleKey);
    void layoutViews();

    QLabel* logoImageView_ = nullptr;
    QLabel* titleTextField_ = nullptr;
    QLabel* tipsTextField_ = nullptr;
    ZQCustomImageView* bgImageView_ = nullptr;
    ZQFrameOptionButton* ratio169Button_ = nullptr;
    ZQFrameOptionButton* ratio43Button_ = nullptr;
    ZQFrameOptionButton* ratio916Button_ = nullptr;
    QList<QLabel*> buttonBackgrounds_;
    ZQHoverButton* openButton_ = nullptr;
    QPointer<ZQMainWindow> window_;
    // Set once the main window has replaced this one: closing then ends nothing.
    bool switched_ = false;
};
