// ZQMainWindow — the one editor window: its own title bar (with the More button) over the menu bar, the
// library area at the left (side bar and the six library panels, covered by the open edit panel), the
// preview at the right and the timeline below, in two split views. It turns the timeline's edit
// notifications into edit panels (one at a time; a replaced panel is released with deleteLater, after the
// event that replaced it), owns the close button's behaviour, offers the recovery of the last run's
// auto-saved project and starts the engine's logs and OpenGL service (initOpenGL, once, after it shows).
// Panels come from ShellPanels. One instance for the process, made with loadForNib; main thread only.
//
//   ZQMainWindow* window = ZQMainWindow::loadForNib<ZQMainWindow>();
//   window->show();
//   core::MainQueue::after(0.2, [window] { window->initOpenGL(); });
#pragma once

#include "app/controls/ZQSideBarDelegate.h"
#include "app/shell/ShellPanels.h"
#include "frameworks/ZQCustomUI/ZQWindow.h"
#include "platform/core/NotificationCenter.h"

#include <QList>
#include <QPointer>

#include <array>
#include <memory>

class QScrollArea;
class QVBoxLayout;
class ZQAVBaseItem;
class ZQColorView;
class ZQHoverButton;
class ZQMainMenu;
class ZQMenu;
class ZQMenuItem;
class ZQSideBar;
class ZQSideBarContentView;
class ZQSplitView;

class ZQMainWindow : public ZQWindow, public ZQSideBarDelegate {
    Q_OBJECT
  public:
    // The recovery offer's delays (a test driving the program may hold the offer longer, RecoveryOfferHold),
    // the size of a new window, and the smallest size, at which every pane still gets its own minimum (the
    // library tabs scroll, the timeline keeps its toolbar and a row).
    static constexpr double kRecoveryOfferDelay = 0.25;
    static constexpr double kRecoveryOpenDelay = 0.5;
    static constexpr int kDefaultWidth = 1280;
    static constexpr int kDefaultHeight = 800;
    static constexpr int kMinimumWidth = 1024;
    static constexpr int kMinimumHeight = 700;

    explicit ZQMainWindow(QWidget* parent = nullptr);
    ~ZQMainWindow() override;
    static QList<QObject*> instantiateNib() { return {new ZQMainWindow}; }

    // Makes the main window, hands it to the outside utilities framework, centres it on the screen and
    // shows it in front. The caller schedules initOpenGL.
    static ZQMainWindow* loadAndPresent();

    // Engine logs next to the outside framework's log, the language tables, the OpenGL service.
    void initOpenGL();
    bool openGLStarted() const { return openGLStarted_; }

    // Views.
    ZQMainMenu* mainMenu() const { return mainMenu_; }
    ZQHoverButton* moreButton() const { return moreButton_; }
    ZQSplitView* horSplitView() const { return horSplitView_; }
    ZQSplitView* verSplitView() const { return verSplitView_; }
    ZQSideBar* sideBar() const { return sideBar_; }
    ZQSideBarContentView* sideContentBgView() const { return sideContentBgView_; }
    ZQColorView* leftBackgoundview() const { return leftBackgoundview_; }
    ZQColorView* preBgView() const { return preBgView_; }
    QWidget* trackBackgoundView() const { return trackBackgoundView_; }
    QWidget* preView() const { return preView_; }
    QWidget* trackView() const { return trackView_; }
    const QList<QWidget*>& libraryViews() const { return libraryViews_; }
    // The open edit panel of that kind; null when none.
    QWidget* editPanel(ShellPanels::EditKind kind) const { return editPanels_[kind]; }
    std::shared_ptr<ZQAVBaseItem> editItem() const { return editItem_; }

    // Notification handlers.
    void editTrack(const core::Notification& notification);
    void cutEditTrack();
    void guassFileEdit(const core::Notification& notification);
    void clearSubView();
    void trackItemCancelSelected(const core::Notification& notification);
    void langrageChange();

    void sideBar(ZQSideBar* sideBar, int row) override;
    void setActiveityLibraryAtIndex(int index);
    // The title bar's text.
    QString title() const;

    // The More menu, popped up under the More button; it deletes itself once closed.
    ZQMenu* actionForMore();
    // The menu's entries, built anew at each click (tests read them without popping the menu up).
    ZQMenu* buildMoreMenu();
    void onSetting();
    void onLeanVideo();
    void menuLuanguageClick(int tag);
    void onTutorial();
    void onForum();
    void onHelp();
    void onFeedBack();
    void onRefresh();
    void onAboutUs();

    // The close button: hides, asks to save, or saves and quits.
    void winButtonActionForClose() override;

    // The scrolling area an edit panel lies in; null when none.
    static QScrollArea* editAreaOf(QWidget* panel);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void setupUI();
    void loadLibraryUI();
    void loadPreView();
    void loadTrackView();
    void addNotifacation();
    void offerRecovery();
    void layoutTitleBarButtons();
    // Gives the library and preview panes at least the width their controls need (longer texts of a
    // language included), the side bar the width of its longest title, and the window room for both.
    void fitPanesToTheirControls();
    // The edit panel of that kind, made in the left area when there is none, pinned to its edges.
    QWidget* loadEditPanel(ShellPanels::EditKind kind);
    void openEditPanel(ShellPanels::EditKind kind, const std::shared_ptr<ZQAVBaseItem>& item);
    ZQMenuItem* createMenuItem(const QString& title, const QString& imageName, std::function<void()> action);

    ZQMainMenu* mainMenu_ = nullptr;
    ZQHoverButton* moreButton_ = nullptr;
    ZQSplitView* horSplitView_ = nullptr;
    ZQSplitView* verSplitView_ = nullptr;
    ZQColorView* leftBackgoundview_ = nullptr;
    ZQSideBar* sideBar_ = nullptr;
    ZQSideBarContentView* sideContentBgView_ = nullptr;
    ZQColorView* preBgView_ = nullptr;
    QWidget* trackBackgoundView_ = nullptr;
    QPointer<QWidget> preView_;
    QPointer<QWidget> trackView_;
    QList<QWidget*> libraryViews_;
    std::array<QPointer<QWidget>, ShellPanels::kEditKindCount> editPanels_;
    std::shared_ptr<ZQAVBaseItem> editItem_;
    QList<core::NotificationCenter::ObserverToken> tokens_;
    bool openGLStarted_ = false;
};
