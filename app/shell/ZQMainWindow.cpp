/*
 * Builds the editor's main window and drives it afterwards. The constructor registers the
 * notification handlers, loads the project data, then lays out library area, preview and timeline
 * with panels made by ShellPanels. An edit notification passes through clearSubView, which retires
 * the open panel, and openEditPanel, which puts a new one over the library area and hands it the
 * item. For ordinary edits editItem_ remembers the item, so a repeated notification changes
 * nothing. The close button and the window manager's close meet in winButtonActionForClose.
 * Delayed work that needs the window holds it by QPointer, because the window may be gone by then.
 */
#include "app/shell/ZQMainWindow.h"

#include "ZQToolsKit/Tools/ShownName.h"
#include "app/controls/PlainToolTip.h"
#include "app/controls/ZQSideBar.h"
#include "app/controls/ZQSideBarContentView.h"
#include "app/controls/ZQSplitView.h"
#include "app/dialogs/ZQAboutWindow.h"
#include "app/dialogs/ZQSetWindow.h"
#include "app/dialogs/ZQWorkChangeSaveWindow.h"
#include "app/project/AppSettings.h"
#include "app/project/ZQNotificationNames.h"
#include "app/project/ZQTrackManager.h"
#include "app/project/ZQTrackModel.h"
#include "app/services/ShellServices.h"
#include "app/shell/MainWindowFocus.h"
#include "app/shell/ModalKeyboardHandOff.h"
#include "app/shell/RecoveryOffer.h"
#include "app/shell/RecoveryOfferHold.h"
#include "app/shell/ShellAddresses.h"
#include "app/shell/ShellHooks.h"
#include "app/shell/ShellProject.h"
#include "app/shell/ZQMainMenu.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/TimeLine/ZQAVBaseItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVMainItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVPhotoItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVPhotoLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVRichTextItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoStackItem.h"
#include "Veltrane/Edit/TimeLine/audio/ZQAVAudioItem.h"
#include "Veltrane/Utils/ZQAVEditLog.h"
#include "ZQToolsKit/Tools/StringExtension.h"
#include "ZQToolsKit/Tools/ToolFile.h"
#include "frameworks/ZQCommonUtils/CommLog.h"
#include "frameworks/ZQCommonUtils/ZQColorView.h"
#include "frameworks/ZQCommonUtils/ZQCommonUtils.h"
#include "frameworks/ZQCommonUtils/ZQImageLibrary.h"
#include "frameworks/ZQCustomUI/ZQHoverButton.h"
#include "frameworks/ZQCustomUI/ZQMenu.h"
#include "frameworks/ZQCustomUI/ZQMenuItem.h"
#include "frameworks/ZQCustomUI/ZQWindowContextView.h"
#include "frameworks/ZQCustomUI/ZQWindowTitleBarView.h"
#include "platform/core/MainQueue.h"
#include "platform/core/SystemLog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QColor kContentColor(24, 24, 25);
const QColor kAreaColor(15, 15, 15);
const QColor kTitleBarColor(46, 46, 47);
const QColor kTitleTextColor(170, 170, 170);
const QColor kMenuTitleColor(51, 51, 51);
const QColor kMenuHoverBackground(92, 159, 228);
// Only the starting width of the side bar: fitPanesToTheirControls passes it to widthForTitles and
// sets the width that comes back.
constexpr int kSideBarWidth = 84;
// The narrowest library and preview panes, whatever their controls need.
constexpr int kLibraryMinimumWidth = 300;
// With both panes at these minimums, 300 + 400 and the divider stay below kMinimumWidth (1024), so
// the window's own minimum grows only when the controls need much more.
constexpr int kPreviewMinimumWidth = 400;
constexpr int kMoreButtonSize = 24;

// The side bar: title key, selected picture, unselected picture.
struct LibraryButton {
    // A language key, not a text: it is looked up when the button is made and again in
    // langrageChange, which is how the titles follow the language.
    const char* titleKey;
    const char* image;
    const char* alternateImage;
};
// The position in this table is the side bar row, and the row is used as the index into
// libraryViews_. The order must therefore match that of ShellPanels::current().libraries; row 1,
// for example, shows the second panel made there.
constexpr LibraryButton kLibraryButtons[] = {
    {"medias", "mediasHover", "medias"},
    {"text", "textHover", "text"},
    {"filters", "filtersHover", "filters"},
    {"overlays", "overlayHover", "overlay"},
    {"transitions", "transitionsHover", "transitions"},
    {"dlc", "animationHover", "animation"},
};

// Gives the container a layout holding just the child, which becomes the container's child widget.
// The container must not have a layout yet, since Qt refuses a second one. fitPanesToTheirControls
// later reads the layout made here for the preview.
void fill(QWidget* container, QWidget* child, const QMargins& margins = {}) {
    auto* layout = new QVBoxLayout(container);
    layout->setContentsMargins(margins);
    layout->setSpacing(0);
    layout->addWidget(child);
}

// Returns null both when the notification carries no item and when it carries a null one, so
// callers need a single test.
std::shared_ptr<ZQAVBaseItem> itemOf(const core::Notification& notification) {
    if (!notification.object.canConvert<std::shared_ptr<ZQAVBaseItem>>()) return nullptr;
    return notification.object.value<std::shared_ptr<ZQAVBaseItem>>();
}

template <class T>
bool isKind(const std::shared_ptr<ZQAVBaseItem>& item) {
    // A dynamic cast also accepts subclasses of T, and a null item is of no kind.
    return std::dynamic_pointer_cast<T>(item) != nullptr;
}

// The edit panel of an item's class; false for a class without one.
bool editKindOf(const std::shared_ptr<ZQAVBaseItem>& item, ShellPanels::EditKind* kind) {
    // The first matching branch wins, so a class deriving from two of these kinds would get the
    // earlier panel.
    if (isKind<ZQAVVideoItem>(item) || isKind<ZQAVVideoStackItem>(item)) {
        *kind = ShellPanels::kVideo;
    } else if (isKind<ZQAVPhotoItem>(item) || isKind<ZQAVPhotoLayerItem>(item)) {
        *kind = ShellPanels::kImage;
    } else if (isKind<ZQAVAudioItem>(item)) {
        *kind = ShellPanels::kAudio;
    } else if (isKind<ZQAVRichTextItem>(item)) {
        *kind = ShellPanels::kWord;
    } else {
        // *kind stays unset here, so the caller may read it only after a true result.
        return false;
    }
    return true;
}

// Only web addresses are opened; an item without one is disabled.
void openAddress(const QString& address) {
    const QString web = ShellAddresses::webAddress(address);
    if (!web.isEmpty()) ToolFile::openFileAtURL(QUrl(web));
}

// Applies the same test as openAddress, so a menu entry enabled by it has something to open.
bool hasAddress(const QString& address) {
    return !ShellAddresses::webAddress(address).isEmpty();
}

}  // namespace

// The order matters: observers first, then the project data, then the views built on it, and the
// title last because it needs the loaded file name.
ZQMainWindow::ZQMainWindow(QWidget* parent) : ZQWindow(parent) {
    setObjectName(QStringLiteral("ZQMainWindow"));
    setMainWindowEnable(true);
    setKeyWindowEnable(true);
    setMovableByWindowBackground(true);
    setAttribute(Qt::WA_QuitOnClose, false);  // the quit decision ends the application, not Qt
    resize(kDefaultWidth, kDefaultHeight);
    // The width given here is a floor: fitPanesToTheirControls may raise it once the panels exist,
    // but never goes below it.
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    addNotifacation();
    new MainWindowFocus(this);  // the keyboard comes back when a dialog of this window goes
    // A click on this window while a chooser or sheet of it is up gives the keyboard back to that one.
    ModalKeyboardHandOff::install();
    ZQTrackManager::trackManager().reloadData();
    setupUI();
    auto& project = ZQTrackManager::trackManager();
    // A project without a file name yet is shown under the translated "untitled"; langrageChange
    // repeats this choice for a new language.
    setTitle(project.currentFileName().isEmpty() ? AppSettings::GetAppLang("untitled")
                                                 : kit::ShownName::ofProject(project.currentFileName()));
    if (RecoveryOffer::hasEarlierRunsWork()) {
        // The offer waits twice, first for the delay and then for the release of
        // RecoveryOfferHold. The window can be destroyed during either wait, so the pointer is
        // tested after each.
        core::MainQueue::after(kRecoveryOfferDelay, [self = QPointer<ZQMainWindow>(this)] {
            if (!self) return;
            RecoveryOfferHold::whenReleased(self, [self] {
                if (self) self->offerRecovery();
            });
        });
    }
}

ZQMainWindow::~ZQMainWindow() {
    // The handlers also test their QPointer, but without this the notification centre would keep
    // their entries after the window is gone.
    for (auto token : tokens_) core::NotificationCenter::defaultCenter().removeObserver(token);
    // The side bar is a child widget and is destroyed by Qt's base destructor, after this class's
    // part of the object has ended. Clearing the delegate keeps it from calling back into that
    // ended part.
    if (sideBar_) sideBar_->setSidebarDelegate(nullptr);
}

// Returns null when the window cannot be made; otherwise the window is already placed and shown.
ZQMainWindow* ZQMainWindow::loadAndPresent() {
    auto* window = ZQWindow::loadForNib<ZQMainWindow>();
    if (!window) return nullptr;
    ZQCommonUtils::initWithCommAppInfo(AppSettings::getCommAppInfo(), window);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        // Shrinks a new window that is larger than the usable screen: 1280x800 on an available
        // 1366x728 becomes 1280x728. Qt still holds the result at the minimum size, so on a very
        // small screen the window stays larger than the screen.
        window->resize(window->size().boundedTo(available.size()));
        // Needs the final size, so it follows the resize. In the same example the centres are
        // (682, 363) and (639, 363), which puts the window at (43, 0).
        window->move(available.center() - window->rect().center());
    }
    window->makeKeyAndOrderFront();
    core::MainQueue::async(
        [] { core::SystemLog::info(QStringLiteral("main window shown with its panels")); });
    return window;
}

// ---- Set-up ----

void ZQMainWindow::addNotifacation() {
    // Each handler is wrapped in a closure that tests the window first, and its token is kept in
    // tokens_ for the destructor. A new observer should go through observe to get both.
    auto& center = core::NotificationCenter::defaultCenter();
    const QPointer<ZQMainWindow> self(this);
    auto observe = [&](const QString& name,
                       std::function<void(ZQMainWindow*, const core::Notification&)> handler) {
        // The closure outlives this method, so it copies self and handler instead of referring to
        // the locals.
        tokens_ << center.addObserver(name, [self, handler](const core::Notification& notification) {
            if (self) handler(self, notification);
        });
    };
    observe(AppNotification::KNotificationEditFile, [](ZQMainWindow* w, const auto& n) { w->editTrack(n); });
    observe(AppNotification::KNtificationCutItemSelected,
            [](ZQMainWindow* w, const auto&) { w->cutEditTrack(); });
    observe(AppNotification::KNotificationEditGuassFile,
            [](ZQMainWindow* w, const auto& n) { w->guassFileEdit(n); });
    observe(AppNotification::KNotificationEndEdit, [](ZQMainWindow* w, const auto&) { w->clearSubView(); });
    // Another project replaces the items under edit: the open panel goes with them.
    observe(AppNotification::OpenFileRelaodTrackView, [](ZQMainWindow* w, const auto&) {
        // The panel is closed before the message about missing files appears, so no panel still
        // shows an item of the previous project behind it.
        w->clearSubView();
        // A project whose media were moved opens with empty clips: say which files are missing.
        ShellProject::showMissingMedia(ZQTrackManager::trackManager().missingMedia());
    });
    observe(AppNotification::NotificationLangrageChange,
            [](ZQMainWindow* w, const auto&) { w->langrageChange(); });
    observe(AppNotification::NtificationCancelItemSelected,
            [](ZQMainWindow* w, const auto& n) { w->trackItemCancelSelected(n); });
}

// Works from the outside in: title bar, split views, the empty panes, then the panels inside them.
// The last two calls measure what the earlier ones made and must stay at the end.
void ZQMainWindow::setupUI() {
    contextView()->setBgColor(kContentColor);
    contextView()->setBorderRadius(6);
    titleBar()->setBgColor(kTitleBarColor);
    titleBar()->setTitleColor(kTitleTextColor);

    // The button is in no layout of this class; layoutTitleBarButtons places it by hand, here and
    // after each resize.
    moreButton_ = new ZQHoverButton(titleBar());
    moreButton_->setObjectName(QStringLiteral("moreButton"));
    moreButton_->setTitle(QStringLiteral("\u2022\u2022\u2022"));
    moreButton_->setTitleColor(kTitleTextColor);
    moreButton_->setTitleHoverColor(Qt::white);
    moreButton_->setTitleDownColor(Qt::white);
    moreButton_->resize(kMoreButtonSize + 8, kMoreButtonSize);
    connect(moreButton_, &QAbstractButton::clicked, this, [this] { actionForMore(); });

    mainMenu_ = new ZQMainMenu(contextView());
    mainMenu_->setStyleSheet(
        QStringLiteral("QMenuBar { background: rgb(31, 31, 32); color: rgb(200, 200, 200); }"
                       "QMenuBar::item:selected { background: rgb(60, 60, 62); }"));

    // Mind the names: horSplitView_ has a horizontal divider and stacks its panes, Qt::Vertical,
    // while verSplitView_ sets its panes side by side. The second is nested as the upper pane of
    // the first.
    horSplitView_ = new ZQSplitView(Qt::Vertical);
    horSplitView_->setObjectName(QStringLiteral("horSplitView"));
    verSplitView_ = new ZQSplitView(Qt::Horizontal);
    verSplitView_->setObjectName(QStringLiteral("verSplitView"));

    leftBackgoundview_ = new ZQColorView;
    leftBackgoundview_->setObjectName(QStringLiteral("leftBackgoundview"));
    leftBackgoundview_->installEventFilter(this);  // the open edit panel follows its size
    leftBackgoundview_->setColor(kAreaColor);
    preBgView_ = new ZQColorView;
    preBgView_->setObjectName(QStringLiteral("preBgView"));
    trackBackgoundView_ = new ZQColorView;
    trackBackgoundView_->setObjectName(QStringLiteral("trackBackgoundView"));
    // The member is declared as a plain QWidget, so the cast is needed to reach setColor; the
    // object was made as a ZQColorView just above.
    static_cast<ZQColorView*>(trackBackgoundView_)->setColor(kContentColor);

    verSplitView_->addWidget(leftBackgoundview_);
    verSplitView_->addWidget(preBgView_);
    horSplitView_->addWidget(verSplitView_);
    horSplitView_->addWidget(trackBackgoundView_);
    for (ZQSplitView* split : {horSplitView_, verSplitView_}) split->setDeviderColor(kAreaColor);
    // The panes' minimums limit the dividers' drags and, as the views' own minimums, the window's size.
    horSplitView_->setMinSize(420, 0);
    // The second argument is the pane's index: 420 for the upper pane, 200 for the timeline.
    // Together they take 620 of the 700 minimum height, leaving 80 for the divider and everything
    // above the split view.
    horSplitView_->setMinSize(200, 1);
    verSplitView_->setMinimumHeight(420);
    trackBackgoundView_->setMinimumHeight(200);
    // First division of a new window (scaled to the window): libraries and preview above, tall enough for
    // the six side-bar buttons, the timeline below.
    verSplitView_->setSizes({kDefaultWidth * 2 / 5, kDefaultWidth * 3 / 5});
    // For the default size the divisions come to 512 and 768 across, and 560 and 240 down.
    horSplitView_->setSizes({kDefaultHeight * 7 / 10, kDefaultHeight * 3 / 10});
    // Extra width goes to the preview, while the library pane keeps the width the user gave it.
    verSplitView_->setStretchFactor(0, 0);
    verSplitView_->setStretchFactor(1, 1);
    // A larger window grows the timeline too, in the first division's proportion, so that more rows show.
    horSplitView_->setStretchFactor(0, 7);
    horSplitView_->setStretchFactor(1, 3);

    auto* layout = new QVBoxLayout(contextView());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(mainMenu_);
    // The stretch of 1 gives the split view all the height the menu bar does not need.
    layout->addWidget(horSplitView_, 1);

    loadLibraryUI();
    loadPreView();
    loadTrackView();
    // Reads sideBar_ and the layouts of both upper panes, so it may run only after loadLibraryUI
    // and loadPreView have made them.
    fitPanesToTheirControls();
    layoutTitleBarButtons();
}

void ZQMainWindow::fitPanesToTheirControls() {
    // The side bar is sized first because its fixed width is part of the library pane's layout
    // minimum read next.
    sideBar_->setFixedWidth(sideBar_->widthForTitles(kSideBarWidth));
    // The layout's minimum comes from the controls inside, not from the minimum set on the pane
    // below. A later call with shorter texts can therefore lower the pane's minimum again.
    const int left = std::max(kLibraryMinimumWidth, leftBackgoundview_->layout()->minimumSize().width());
    const int preview = std::max(kPreviewMinimumWidth, preBgView_->layout()->minimumSize().width());
    leftBackgoundview_->setMinimumWidth(left);
    preBgView_->setMinimumWidth(preview);
    // The minimums are given to the split view as well as to the panes, so that dragging the
    // divider obeys them too.
    verSplitView_->setMinSize(left, 0);
    verSplitView_->setMinSize(preview, 1);
    // For example, panes needing 520 and 560 raise the window's minimum to 1080 plus the divider;
    // at 300 and 400 it stays at 1024.
    setMinimumWidth(std::max(kMinimumWidth, left + verSplitView_->handleWidth() + preview));
}

void ZQMainWindow::loadLibraryUI() {
    sideBar_ = new ZQSideBar(leftBackgoundview_);
    sideBar_->setObjectName(QStringLiteral("sideBar"));
    sideBar_->setFixedWidth(kSideBarWidth);
    sideBar_->setSidebarDelegate(this);
    for (const LibraryButton& button : kLibraryButtons) {
        sideBar_->addButtonWithTitle(AppSettings::GetAppLang(button.titleKey),
                                     ZQImageLibrary::imageNamed(QString::fromLatin1(button.image)),
                                     ZQImageLibrary::imageNamed(QString::fromLatin1(button.alternateImage)));
    }
    // libraryViews_ is still empty here, so this can only mark the button. The matching panel is
    // shown by the last call of this method.
    sideBar_->selectButtonAtRow(0);

    sideContentBgView_ = new ZQSideBarContentView(leftBackgoundview_);
    sideContentBgView_->setObjectName(QStringLiteral("sideContentBgView"));
    sideContentBgView_->setColor(kContentColor);
    auto* row = new QHBoxLayout(leftBackgoundview_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(sideBar_);
    row->addWidget(sideContentBgView_, 1);

    auto* stack = new QVBoxLayout(sideContentBgView_);
    stack->setContentsMargins(0, 0, 0, 0);
    // All library panels are made at once and kept for the window's life. Appending them in this
    // order is what makes the side bar row a valid index.
    for (const ShellPanels::Make& make : ShellPanels::current().libraries) {
        QWidget* panel = make();
        stack->addWidget(panel);
        libraryViews_ << panel;
    }
    // Hides all panels but the first; until then they would share the height of the stack.
    setActiveityLibraryAtIndex(0);
}

void ZQMainWindow::loadPreView() {
    preBgView_->setColor(kAreaColor);
    preView_ = ShellPanels::current().preview();
    // The margins leave a thin edge of the pane's own colour around the preview at the left, top
    // and bottom.
    fill(preBgView_, preView_, QMargins(1, 5, 0, 4));
}

void ZQMainWindow::loadTrackView() {
    trackView_ = ShellPanels::current().timeline();
    fill(trackBackgoundView_, trackView_);
}

void ZQMainWindow::layoutTitleBarButtons() {
    // The More button sits left of the title bar's own buttons.
    int left = titleBar()->width();
    // Finds the leftmost visible button, whatever order the title bar puts them in. Buttons that
    // are missing or hidden are skipped.
    for (QWidget* button :
         {static_cast<QWidget*>(titleBar()->minButton()), static_cast<QWidget*>(titleBar()->zoomButton()),
          static_cast<QWidget*>(titleBar()->closeButton())}) {
        if (button && button->isVisible()) left = std::min(left, button->x());
    }
    // With no button visible, as before the window is first shown, 90 pixels are reserved for
    // them. At a width of 1280 that gives 1190, and the 32 pixel wide More button lands at 1190 -
    // 32 - 12 = 1146.
    if (left >= titleBar()->width()) left = titleBar()->width() - 90;
    moreButton_->move(left - moreButton_->width() - 12, (titleBar()->height() - moreButton_->height()) / 2);
}

void ZQMainWindow::resizeEvent(QResizeEvent* event) {
    ZQWindow::resizeEvent(event);
    // A resize may arrive before setupUI has made the button, hence the test.
    if (moreButton_) layoutTitleBarButtons();
}

// ---- Engine start ----

void ZQMainWindow::initOpenGL() {
    // The engine's two logs go into the folder of the application's log. Their paths are set
    // before OpenGL starts, so that its first messages already have a place.
    const QString folder = QFileInfo(CommLog::LogFile()).absolutePath();
    ZQAVEditLog::setEditLogPath(QDir(folder).filePath(QStringLiteral("editLog.log")));
    ZQAVEditLog::setOpenGLLogPath(QDir(folder).filePath(QStringLiteral("openGlLog.log")));
    AppSettings::AppLanguage();
    ShellHooks::current().startOpenGL();
    // Records that the start call was made; it does not stop a second one, so calling initOpenGL
    // once is up to the caller.
    openGLStarted_ = true;
}

// ---- Edit routing ----

QScrollArea* ZQMainWindow::editAreaOf(QWidget* panel) {
    // A scroll area puts its widget inside a viewport, so the area is not the panel's direct
    // parent and the search has to climb. A null panel gives null.
    for (QWidget* up = panel ? panel->parentWidget() : nullptr; up; up = up->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(up)) return area;
    }
    return nullptr;
}

QWidget* ZQMainWindow::loadEditPanel(ShellPanels::EditKind kind) {
    // An entry is empty at first, after clearSubView and, being a QPointer, also when the panel
    // was deleted by other means. In each case a new panel is made.
    if (!editPanels_[kind]) {
        QWidget* panel = ShellPanels::current().editPanels[kind].make();
        // The panel fills the library area and scrolls in it when the area is shorter than the panel's
        // own minimum height.
        auto* area = new QScrollArea(leftBackgoundview_);
        area->setObjectName(panel->objectName() + QStringLiteral("Area"));
        area->setFrameShape(QFrame::NoFrame);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The custom scroll bar is optional; without a factory the area keeps Qt's own.
        if (const auto& scroller = ShellPanels::current().editScroller) area->setVerticalScrollBar(scroller());
        area->setWidgetResizable(true);
        area->setWidget(panel);
        // The area is not part of the row layout but lies over the side bar and library. That is
        // why it is raised below and why eventFilter must resize it with the pane.
        area->setGeometry(leftBackgoundview_->rect());
        area->show();
        area->raise();
        // A panel that closes itself (the crop and blur panels hide on OK and Cancel) takes its area along,
        // so that the library under it shows again.
        panel->installEventFilter(this);
        editPanels_[kind] = panel;
    }
    return editPanels_[kind];
}

bool ZQMainWindow::eventFilter(QObject* watched, QEvent* event) {
    // Qt has already stored the new size when it sends the event, so rect() is the size to follow.
    if (watched == leftBackgoundview_ && event->type() == QEvent::Resize) {
        for (const QPointer<QWidget>& panel : editPanels_) {
            if (QScrollArea* area = editAreaOf(panel)) area->setGeometry(leftBackgoundview_->rect());
        }
    }
    // Qt sends HideToParent when the panel itself is hidden, whereas a plain Hide also comes when
    // the whole window disappears. Reacting to Hide would leave the area closed after the
    // application is shown again.
    if (event->type() == QEvent::HideToParent) {
        for (const QPointer<QWidget>& panel : editPanels_) {
            if (panel != watched) continue;
            if (QScrollArea* area = editAreaOf(panel)) area->hide();
        }
    }
    // The event is only observed: the panel and the pane still handle it themselves.
    return ZQWindow::eventFilter(watched, event);
}

// Does not close other panels, and for cutting and blurring the engine must already be in its
// edit. The callers do both beforehand.
void ZQMainWindow::openEditPanel(ShellPanels::EditKind kind, const std::shared_ptr<ZQAVBaseItem>& item) {
    QWidget* panel = loadEditPanel(kind);
    ShellPanels::current().editPanels[kind].setBaseItem(panel, item);
}

void ZQMainWindow::editTrack(const core::Notification& notification) {
    const std::shared_ptr<ZQAVBaseItem> item = itemOf(notification);
    // A repeated notification for the item under edit must not rebuild the panel, which would drop
    // what the user has not confirmed. A null item does not count as a repeat and closes the
    // panel.
    if (item && item == editItem_) return;
    clearSubView();
    ShellPanels::EditKind kind;
    // An item whose class has no panel still closes the previous one, leaving the library visible.
    if (!item || !editKindOf(item, &kind)) return;
    openEditPanel(kind, item);
    // Must come after clearSubView, which resets it.
    editItem_ = item;
}

// The notification's content is not used, so the item is looked up: the first selected one on a
// track whose trackType is 1.
void ZQMainWindow::cutEditTrack() {
    std::shared_ptr<ZQAVBaseItem> selected;
    for (const auto& track : ZQTrackManager::trackManager().tracklists()) {
        if (track->trackType() != 1) continue;
        for (const auto& item : track->trackItems()) {
            if (item && item->selected()) {
                selected = item;
                break;
            }
        }
        // The inner break leaves only the item loop; this one ends the search over the tracks.
        if (selected) break;
    }
    // With nothing selected, an open panel is left as it is.
    if (!selected) return;
    // The panel that goes ends its own edit of the engine before the new one begins.
    clearSubView();
    if (auto main = std::dynamic_pointer_cast<ZQAVMainItem>(selected))
        ZQAVBuilder::sharedInstance().beginEditMainItem(main);
    // editItem_ stays empty for the cut panel, so a later edit notification for the same item is
    // not taken for a repeat and replaces this panel with the ordinary one.
    openEditPanel(ShellPanels::kCut, selected);
}

// Accepts main items only. For another item, or none, it returns before touching the open panel.
void ZQMainWindow::guassFileEdit(const core::Notification& notification) {
    auto main = std::dynamic_pointer_cast<ZQAVMainItem>(itemOf(notification));
    if (!main) return;
    // As with cutting, the old panel is closed before the engine's new edit begins; the other way
    // round, its closing could act on the new edit.
    clearSubView();
    ZQAVBuilder::sharedInstance().beginEditMainItem(main);
    openEditPanel(ShellPanels::kGauss, main);
}

// Closes whichever edit panel is open and forgets the item; with none open it does only the
// latter. Each panel goes through its remove hook, is hidden at once and is deleted later.
void ZQMainWindow::clearSubView() {
    editItem_.reset();
    for (int kind = 0; kind < ShellPanels::kEditKindCount; ++kind) {
        QPointer<QWidget>& panel = editPanels_[kind];
        if (!panel) continue;
        // Whatever closes the panel, it leaves its item as the user last confirmed it.
        if (const ShellPanels::Remove& remove = ShellPanels::current().editPanels[kind].remove) remove(panel);
        // The remove hook may itself have deleted the panel, which empties the QPointer, so it is
        // tested again before use.
        if (!panel) continue;
        // The panel may be the sender of the event being handled: it goes once that event is over.
        QScrollArea* area = editAreaOf(panel);
        // Hiding the panel also triggers eventFilter, which hides the area; the second hide below
        // then changes nothing.
        panel->hide();
        if (area) {
            area->hide();
            // The panel is inside the area and is deleted with it, so only one of the two gets
            // deleteLater.
            area->deleteLater();
        } else {
            panel->deleteLater();
        }
        // The old panel lives until the event loop comes round, but the slot must be free now: the
        // caller may ask loadEditPanel for a new panel of the same kind straight away.
        panel = nullptr;
    }
}

void ZQMainWindow::trackItemCancelSelected(const core::Notification& notification) {
    // A notification without an item means that nothing is selected any more. The panel stays
    // open, but with editItem_ empty, selecting the same item again is handled as a new edit. A
    // notification that names an item changes nothing here.
    if (!notification.object.isValid() || !itemOf(notification)) editItem_.reset();
}

void ZQMainWindow::langrageChange() {
    auto& project = ZQTrackManager::trackManager();
    setTitle(project.currentFileName().isEmpty() ? AppSettings::GetAppLang("untitled")
                                                 : kit::ShownName::ofProject(project.currentFileName()));
    QStringList titles;
    for (const LibraryButton& button : kLibraryButtons) titles << AppSettings::GetAppLang(button.titleKey);
    // The titles are matched to the buttons by position, so they are built from the same table in
    // the same order.
    sideBar_->updateUIWithTitleArray(titles);
    // After the other views have taken the new language's texts.
    core::MainQueue::async([self = QPointer<ZQMainWindow>(this)] {
        // New texts can need more or less room, so the panes' minimums are measured again.
        if (self) self->fitPanesToTheirControls();
    });
}

// Called by the side bar as its delegate; there is only one side bar, so the sender is ignored.
void ZQMainWindow::sideBar(ZQSideBar*, int row) {
    setActiveityLibraryAtIndex(row);
}

void ZQMainWindow::setActiveityLibraryAtIndex(int index) {
    // The panels are hidden rather than destroyed, so each keeps its state between visits. An
    // index outside the list would hide them all.
    for (int i = 0; i < libraryViews_.size(); ++i) libraryViews_[i]->setVisible(i == index);
}

QString ZQMainWindow::title() const {
    return ZQWindow::title();
}

// ---- Recovery ----

void ZQMainWindow::offerRecovery() {
    // One offer at a time: one already up (a document handed over at launch) asks the same question. A file
    // chooser opened before it was due (Ctrl+O at once) is answered first.
    RecoveryOffer::present(contextView(), kRecoveryOpenDelay);
}

// ---- Close ----

void ZQMainWindow::winButtonActionForClose() {
    // When closing is not set to end the program, the application is only hidden: nothing is
    // saved, asked or closed.
    if (!AppSettings::closeWindowExitProgram()) {
        ShellServices::instance().hideApplication();
        return;
    }
    // An open edit panel stays until the quit is decided: "Cancel" on the prompt returns to it as it was.
    // What any save writes meanwhile is what the user confirmed (the panel's saved form of its item).
    auto& project = ZQTrackManager::trackManager();
    // Unsaved changes hand the decision to the prompt, and nothing further happens here. Only a
    // project without changes goes on to the automatic save.
    if (project.projectChange()) {
        ZQWorkChangeSaveWindow::present(contextView());
        return;
    }
    if (core::Error error = project.autoSaveFile(); !error.isNull()) {
        // The project could not be written: the window stays and the prompt says why.
        if (ZQWorkChangeSaveWindow* prompt = ZQWorkChangeSaveWindow::present(contextView())) {
            // The label gets the wording meant for users; the error's own message goes into the
            // tooltip.
            prompt->errorLabel()->setText(ZQProjectFile::userMessage(error));
            prompt->errorLabel()->setToolTip(PlainToolTip::of(error.message));
            prompt->errorLabel()->show();
        }
        // Returns even if no prompt could be shown: after a failed save the application must not
        // quit.
        return;
    }
    // Set before termination is requested, so that the permission is in place when the quit is
    // decided.
    project.setCanQuit(true);
    ShellServices::instance().requestTermination();
}

void ZQMainWindow::closeEvent(QCloseEvent* event) {
    // The window manager's close is the close button; the application ends only through the quit decision.
    event->ignore();
    winButtonActionForClose();
}

// ---- More menu ----

ZQMenuItem* ZQMainWindow::createMenuItem(const QString& title, const QString& imageName,
                                         std::function<void()> action) {
    ZQMenuItem* item = ZQMenuItem::NewMenuItem();
    item->setTitle(title);
    item->setIconImage(ZQImageLibrary::imageNamed(imageName));
    // The hover picture is found by name: "topForum" goes with "topForumHover". Entries without a
    // picture, such as the languages, skip this.
    if (!imageName.isEmpty())
        item->setIconHoverImage(ZQImageLibrary::imageNamed(imageName + QStringLiteral("Hover")));
    item->setHoverBackgroundColor(kMenuHoverBackground);
    item->setTitleColor(kMenuTitleColor);
    item->setTitleHoverColor(Qt::white);
    item->setTitleDownColor(Qt::white);
    // With a null action none is set. This serves entries that only open a submenu, and the
    // language entries, which set their own because they need the chosen item's tag.
    if (action) item->setAction([action = std::move(action)](ZQMenuItem*) { action(); });
    return item;
}

// Because the menu is built at each click, its texts and the enabled state of its entries follow
// the current language and addresses without any update code.
ZQMenu* ZQMainWindow::buildMoreMenu() {
    const QPointer<ZQMainWindow> self(this);
    // Turns a method of the window into an action that does nothing once the window is gone, since
    // the menu may outlive it.
    auto call = [self](void (ZQMainWindow::*method)()) {
        return [self, method] {
            if (self) (self.data()->*method)();
        };
    };
    ZQMenu* menu = ZQMenu::NewMenu();
    menu->setObjectName(QStringLiteral("moreMenu"));
    menu->setRowHeight(40);
    menu->setRadius(6);
    QFont font = menu->font();
    font.setPixelSize(12);
    menu->setItemFont(font);
    menu->setBackgroundColor(Qt::white);

    const CommAppInfo info = AppSettings::getCommAppInfo();
    ZQMenuItem* setting = createMenuItem(AppSettings::GetAppLang("settings"), QStringLiteral("topMenuSet"),
                                         call(&ZQMainWindow::onSetting));
    setting->setTag(0);
    menu->addItem(setting);
    ZQMenuItem* video = createMenuItem(AppSettings::GetAppLang("tutorial_video"),
                                       QStringLiteral("videoTutorial"), call(&ZQMainWindow::onLeanVideo));
    // The video's address depends on the language, so the entry can be enabled in one language and
    // disabled in another.
    video->setEnabled(!ShellAddresses::tutorialVideo(AppSettings::AppLanguage()).isEmpty());
    menu->addItem(video);

    ZQMenuItem* languages =
        createMenuItem(AppSettings::GetAppLang("languages"), QStringLiteral("topLanguage"), nullptr);
    languages->setIndicatorEnable(true);
    ZQMenu* languageMenu = ZQMenu::NewMenu();
    languageMenu->setRadius(4);
    languageMenu->setRowHeight(42);
    languageMenu->setBackgroundColor(Qt::white);
    QFont languageFont = languageMenu->font();
    languageFont.setPixelSize(13);
    languageMenu->setItemFont(languageFont);
    const QStringList files = AppSettings::getAppLangInfos();
    for (int i = 0; i < files.size(); ++i) {
        const QString code = kit::StringExtension::fileName(files.at(i));
        ZQMenuItem* item = createMenuItem(AppSettings::getLangrageName(code), QString(), nullptr);
        // The tag is the language's position in getAppLangInfos, and menuLuanguageClick uses it to
        // index the same list.
        item->setTag(i);
        item->setAction([self](ZQMenuItem* chosen) {
            if (self) self->menuLuanguageClick(chosen->tag());
        });
        languageMenu->addItem(item);
    }
    languages->setSubMenu(languageMenu);
    menu->addItem(languages);

    ZQMenuItem* tutorial = createMenuItem(AppSettings::GetAppLang("tutorial"), QStringLiteral("topTutorial"),
                                          call(&ZQMainWindow::onTutorial));
    tutorial->setTag(2);
    tutorial->setEnabled(hasAddress(info.urlFAQ));
    menu->addItem(tutorial);
    ZQMenuItem* forum = createMenuItem(AppSettings::GetAppLang("forum"), QStringLiteral("topForum"),
                                       call(&ZQMainWindow::onForum));
    forum->setTag(3);
    forum->setEnabled(hasAddress(info.urlForum));
    menu->addItem(forum);

    ZQMenuItem* help = createMenuItem(AppSettings::GetAppLang("help"), QStringLiteral("topHelp"), nullptr);
    help->setTag(4);
    help->setIndicatorEnable(true);
    ZQMenu* helpMenu = ZQMenu::NewMenu();
    helpMenu->setRowHeight(40);
    helpMenu->setRadius(6);
    helpMenu->setItemFont(font);
    helpMenu->setBackgroundColor(Qt::white);
    ZQMenuItem* support = createMenuItem(AppSettings::GetAppLang("tech_support"), QStringLiteral("surpport"),
                                         call(&ZQMainWindow::onHelp));
    support->setEnabled(hasAddress(info.urlSupport));
    helpMenu->addItem(support);
    ZQMenuItem* feedback = createMenuItem(AppSettings::GetAppLang("feedback"), QStringLiteral("feedback"),
                                          call(&ZQMainWindow::onFeedBack));
    feedback->setEnabled(hasAddress(AppSettings::helpAddress(AppSettings::kKeyFeedbackUrl)));
    helpMenu->addItem(feedback);
    help->setSubMenu(helpMenu);
    menu->addItem(help);

    ZQMenuItem* refresh = createMenuItem(AppSettings::GetAppLang("check_update"),
                                         QStringLiteral("topReflesh"), call(&ZQMainWindow::onRefresh));
    refresh->setTag(5);
    refresh->setEnabled(hasAddress(AppSettings::helpAddress(AppSettings::kKeyUpdateUrl)));
    menu->addItem(refresh);
    ZQMenuItem* about = createMenuItem(AppSettings::GetAppLang("about"), QStringLiteral("topAboutUs"),
                                       call(&ZQMainWindow::onAboutUs));
    about->setTag(6);
    menu->addItem(about);
    return menu;
}

ZQMenu* ZQMainWindow::actionForMore() {
    ZQMenu* menu = buildMoreMenu();
    menu->popMenuToView(moreButton_, QPointF(14, 10), 1);
    return menu;
}

void ZQMainWindow::onSetting() {
    // present may return null, in which case there is no window to adjust.
    if (ZQSetWindow* settings = ZQSetWindow::present(contextView(), 650)) {
        settings->minButton()->hide();
        settings->zoomButton()->hide();
        settings->setOkAction([](int) {});
    }
}

void ZQMainWindow::onAboutUs() {
    if (ZQAboutWindow* about = ZQAboutWindow::present(contextView())) {
        about->minButton()->hide();
        about->zoomButton()->hide();
    }
}

void ZQMainWindow::menuLuanguageClick(int tag) {
    const QStringList files = AppSettings::getAppLangInfos();
    // The list is read afresh here and could differ from the one the menu was built from, so the
    // tag is checked against its present size.
    if (tag < 0 || tag >= files.size()) return;
    // The language is stored before the notification goes out, because the observers fetch their
    // new texts while handling it. This window's own langrageChange is one of them.
    AppSettings::SetAppLanguage(kit::StringExtension::fileName(files.at(tag)));
    core::NotificationCenter::defaultCenter().post(AppNotification::NotificationLangrageChange);
}

// Like the handlers below, it reads the address at the time of the click, from the same source
// buildMoreMenu used to enable the entry. openAddress ignores it if it is not a web address.
void ZQMainWindow::onTutorial() {
    openAddress(AppSettings::getCommAppInfo().urlFAQ);
}

void ZQMainWindow::onForum() {
    openAddress(AppSettings::getCommAppInfo().urlForum);
}

void ZQMainWindow::onHelp() {
    openAddress(AppSettings::getCommAppInfo().urlSupport);
}

void ZQMainWindow::onLeanVideo() {
    openAddress(ShellAddresses::tutorialVideo(AppSettings::AppLanguage()));
}

void ZQMainWindow::onFeedBack() {
    openAddress(AppSettings::helpAddress(AppSettings::kKeyFeedbackUrl));
}

void ZQMainWindow::onRefresh() {
    openAddress(AppSettings::helpAddress(AppSettings::kKeyUpdateUrl));
}
