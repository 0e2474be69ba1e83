/*
 * Edits the layers of a rich-text title in place: font, size, style and colour for a text, and a
 * motion for a text or a picture. setBaseItem makes the first text the active layer and takes a
 * copy of the whole item; after that a notification can move the active layer, and the controls
 * are refilled or disabled to match. A style change is written straight into the active layer,
 * then the project is marked changed and a text-change notification goes out. Cancel therefore has
 * to write the copied values back, while OK has nothing left to store. The list and dialogs are
 * made on first use and look up the active layer at each choice.
 */
#include "app/editing/ZQWordEditView.h"

#include "app/controls/ZQComboBox.h"
#include "app/controls/ZQEnabledButton.h"
#include "app/controls/ZQMenuTableView.h"
#include "app/editing/EditPanelLook.h"
#include "app/editing/FloatingPanelCloser.h"
#include "app/editing/ZQMotionEditView.h"
#include "app/editing/ZQNotMouseEventView.h"
#include "app/library/ZQPlistHelper.h"
#include "app/project/ZQNotificationNames.h"
#include "frameworks/ZQCommonUtils/ViewExtension.h"
#include "frameworks/ZQCommonUtils/ZQImageLibrary.h"
#include "frameworks/ZQCustomUI/ZQHoverButton2.h"
#include "frameworks/ZQCustomUI/ZQWindow.h"
#include "platform/graphics/FontCatalog.h"
#include "ZQToolsKit/Tools/ToolFont.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/TimeLine/ZQAVRichTextItem.h"
#include "Veltrane/Play/ZQAVVideoPlayer.h"

#include <QColorDialog>
#include <QFontDialog>
#include <QLabel>
#include <QScreen>

#include <cmath>

using namespace EditPanelLook;

namespace {

// The colour list's width: its swatches under the colour button, a little wider than the button.
constexpr int kColorListWidth = 120;

// The fraction is cut off, not rounded: 14.9 gives "14". Only the shown title is affected; the
// layer keeps its exact size.
QString wholePoints(double size) {
    return QString::asprintf("%d", int(std::trunc(size)));
}

// Subtracting half the window's size turns the screen's centre into a top-left corner. On a 1920
// by 1080 area starting at 0,0 the centre is (959, 539); a 400 by 300 window has its own centre at
// (199, 149), so it moves to (760, 390). Without a screen the window stays where it is.
void centreOnScreen(QWidget* window) {
    if (QScreen* screen = window->screen())
        window->move(screen->availableGeometry().center() - window->rect().center());
}

}  // namespace

ZQWordEditView::ZQWordEditView(QWidget* parent) : ZQBasicEditView(parent) {
    fontCloser_ = new FloatingPanelCloser(this);
    colorCloser_ = new FloatingPanelCloser(this);
    // The controls must exist before the picker is asked for: making the picker runs
    // layoutControls, which dereferences nearly all of them without a check.
    loadUI();
    ZQMotionEditView* picker = motionEditView();
    picker->setEditList(ZQMotionEditView::records(ZQPlistHelper::instance().imageMotionArray()));
    // The callback is stored in the picker, so it holds the panel by QPointer: once the panel is
    // gone the pointer is null and a late choice does nothing.
    picker->setCheckBlcok([panel = QPointer<ZQWordEditView>(this)](const std::shared_ptr<ZQEditBasicEntity>& r) {
        if (panel) panel->chooseMotion(r);
    });
    observe(AppNotification::NotificationEidtText, [this](const core::Notification& n) { editChange(n); });
    observe(AppNotification::NotificationLangrageChange, [this](const core::Notification&) { luangrageChange(); });
    // Replaces the "#...#" placeholder titles from loadUI with the current language's words; the
    // same method runs again on each language notification.
    luangrageChange();
}

// Both dialogs are created without a parent, so Qt's parent ownership does not free them. Deleting
// a null pointer is harmless, which covers a dialog that was not opened.
ZQWordEditView::~ZQWordEditView() {
    // The floating panels are windows of their own: they go with the edit.
    delete fontPanel_.data();
    delete colorPanel_.data();
    if (colorList_) colorList_->close();
}

// Null until the list has been opened once; the same holds for the two dialog getters below.
ZQMenuTableView* ZQWordEditView::colorListView() const {
    return colorList_;
}

QFontDialog* ZQWordEditView::fontPanel() const {
    return fontPanel_;
}

QColorDialog* ZQWordEditView::colorPanel() const {
    return colorPanel_;
}

// The entries are both the list's text and its data: sizeSelected parses the chosen string with
// toFloat, so each one has to be a plain number. Text that does not parse would become a size of
// 0.
const QStringList& ZQWordEditView::fontSizes() {
    static const QStringList sizes = {"12", "14", "16", "18", "20", "22",  "24",  "26",  "28",
                                      "32", "36", "40", "44", "48", "56",  "62",  "64",  "68",
                                      "72", "80", "90", "100", "105", "125", "150"};
    return sizes;
}

// The number of colours also sets the list's height: actionForColor asks for the height of as many
// rows as there are entries here, 11 now.
QList<QColor> ZQWordEditView::listColors() {
    return {QColor(Qt::white), QColor(Qt::blue),    QColor(Qt::yellow),   QColor(Qt::red),
            QColor(Qt::black), QColor(Qt::gray),    QColor(Qt::green),    QColor(Qt::cyan),
            QColor(Qt::magenta), QColor(Qt::darkGray), QColor(Qt::lightGray)};
}

void ZQWordEditView::loadUI() {
    basicSettingsLabel_ = makeLabel(this, QStringLiteral("basicSettingsLabel"), QStringLiteral("#Basic Settings#"), 15);
    fontsLabel_ = makeLabel(this, QStringLiteral("fontsLabel"), QStringLiteral("#Fonts#"));
    sizeLabel_ = makeLabel(this, QStringLiteral("sizeLabel"), QStringLiteral("#Size#"));
    typeLabel_ = makeLabel(this, QStringLiteral("typeLabel"), QStringLiteral("#Type#"));
    alignLabel_ = makeLabel(this, QStringLiteral("alignLabel"), QStringLiteral("#Align#"));
    colorLabel_ = makeLabel(this, QStringLiteral("colorLabel"), QStringLiteral("#Color#"));

    auto styleBox = [this](ZQComboBox* box, const char* name) {
        box->setObjectName(QString::fromLatin1(name));
        // No super window of its own: the box hosts its list in the window it lies in when it opens (the
        // main window), which the panel has not joined yet.
        box->setSuperWindow(nullptr);
        box->setArrowImageName(QStringLiteral("arrowList"));
        box->setHoverArrowImageName(QStringLiteral("arrowListHover"));
        box->setNormalBorderColor(grey(101));
        box->setHoverBorderColor(blueColor());
        box->setTitleColor(grey(170));
        box->setColor(grey(15));
        box->setEnableColor(grey(15));
        QFont font = box->titleFont();
        font.setPixelSize(14);  // a point is a pixel on this platform
        box->setTitleFont(font);
        box->setEnable(true);
    };
    sizeBtn_ = new ZQComboBox(this);
    styleBox(sizeBtn_, "sizeBtn");
    // Only a starting title; showTextStyle replaces it with the active text's own size.
    sizeBtn_->setTitle(QStringLiteral("14"));
    sizeBtn_->setTextList(fontSizes());
    sizeBtn_->setSelectedBlock([this](const QString& text, const std::optional<QString>&) { sizeSelected(text); });
    fontsBtn_ = new ZQComboBox(this);
    styleBox(fontsBtn_, "fontsBtn");
    fontsBtn_->setTextList(ToolFont::avaliableFamilyFontNames());
    fontsBtn_->setSelectedBlock([this](const QString& text, const std::optional<QString>&) { fontSelected(text); });

    auto makeMoreButton = [this](const char* name) {
        auto* button = new ZQHoverButton(this);
        button->setObjectName(QString::fromLatin1(name));
        button->setTitle(QStringLiteral("#More#"));
        button->setTitleColor(grey(170));
        button->setTitleHoverColor(blueColor());
        button->setTitleDownColor(blueColor());
        button->setHasBorder(false);
        return button;
    };
    sizeMoreBtn_ = makeMoreButton("sizeMoreBtn");
    colorMoreBtn_ = makeMoreButton("colorMoreBtn");
    connect(sizeMoreBtn_, &QAbstractButton::clicked, this, [this] { actionForSizemore(); });
    connect(colorMoreBtn_, &QAbstractButton::clicked, this, [this] { acrtionForColorMore(); });

    auto makeToggle = [this](const char* name, const char* image) {
        auto* button = new ZQHoverButton2(this);
        button->setObjectName(QString::fromLatin1(name));
        styleImageButton(button, QString::fromLatin1(image));
        // The selected picture is found by name, the plain image's name plus "Hover": "bolder" is
        // paired with "bolderHover". A new toggle needs both images in the library.
        button->setSelectedImage(ZQImageLibrary::imageNamed(QString::fromLatin1(image) + QStringLiteral("Hover")));
        return button;
    };
    boldBtn_ = makeToggle("boldBtn", "bolder");
    italicBtn_ = makeToggle("italicBtn", "italic");
    underlineBtn_ = makeToggle("underlineBtn", "underline");
    connect(boldBtn_, &QAbstractButton::clicked, this, [this] { actionFountBold(); });
    connect(italicBtn_, &QAbstractButton::clicked, this, [this] { actionForFountItalics(); });
    connect(underlineBtn_, &QAbstractButton::clicked, this, [this] { actionForFountUnderline(); });

    colorBtn_ = new ZQHoverButton(this);
    colorBtn_->setObjectName(QStringLiteral("colorBtn"));
    colorBtn_->setBorderColor(grey(101));
    colorBtn_->setBorderLineWith(1.0);
    colorBtn_->setBorderHoverColor(blueColor());
    colorBtn_->setBorderDownColor(blueColor());
    colorBtn_->setHasBorder(true);
    colorBtn_->setImage(ZQImageLibrary::imageNamed(QStringLiteral("arrowList")));
    colorBtn_->setHoverImage(ZQImageLibrary::imageNamed(QStringLiteral("arrowListHover")));
    colorBtn_->setDownImage(ZQImageLibrary::imageNamed(QStringLiteral("arrowListHover")));
    colorBtn_->setBackgroundColor(grey(15));
    connect(colorBtn_, &QAbstractButton::clicked, this, [this] { actionForColor(); });
    subColorView_ = new ZQColorView(this);
    subColorView_->setObjectName(QStringLiteral("subColorView"));
    subColorView_->setColor(Qt::white);
    // The swatch lies on top of colorBtn_ and is its sibling, not its child. Without this flag it
    // would take the clicks on that part of the button and the colour list would not open.
    subColorView_->setAttribute(Qt::WA_TransparentForMouseEvents);

    imageEditBgView_ = new ZQNotMouseEventView(this);
    imageEditBgView_->setObjectName(QStringLiteral("imageEditBgView"));
    imageEditBgView_->setColor(panelColor());
    // Stays hidden until showActiveKind finds an active layer that is not a text.
    imageEditBgView_->hide();

    leftBgView_ = new QWidget(this);
    leftBgView_->setObjectName(QStringLiteral("leftBgView"));
    motionBtn_ = new ZQEnabledButton(leftBgView_);
    motionBtn_->setObjectName(QStringLiteral("motionBtn"));
    motionBtn_->setTitle(QStringLiteral("#image#"));
    styleTabButton(motionBtn_);
    // The only tab, always the current one.
    motionBtn_->setEnabled(false);
    motionBtn_->setIsHoverStateLock(true);

    footView_ = new ZQNotMouseEventView(this);
    const Foot foot = makeFoot(footView_, false);
    cancelBtn_ = foot.cancel;
    sureBtn_ = foot.sure;
    connect(cancelBtn_, &QAbstractButton::clicked, this, [this] { actionForCancel(); });
    connect(sureBtn_, &QAbstractButton::clicked, this, [this] { actionForSure(); });
    // Never shorter than the style section, a row of the motion picker and the foot: a shorter area scrolls the panel.
    setMinimumHeight(kMinimumHeight);
    // Kept last, because a resize leads to layoutControls, which needs the controls created above.
    resize(340, 640);
}

void ZQWordEditView::resizeEvent(QResizeEvent* event) {
    ZQBasicEditView::resizeEvent(event);
    layoutControls();
}

// Everything down to sectionBottom sits at fixed heights; the motion area takes what is left above
// the foot. The max(0, ...) guards keep sizes from going negative when the panel is narrower or
// shorter than its margins. It can be called repeatedly, as it only derives positions from the
// current size and titles.
void ZQWordEditView::layoutControls() {
    const int w = width(), inner = std::max(0, w - 2 * kMargin);
    basicSettingsLabel_->setGeometry(kMargin, 16, inner, 24);
    fontsLabel_->setGeometry(kMargin, 52, inner, 18);
    fontsBtn_->setGeometry(kMargin, 74, inner, 32);
    sizeLabel_->setGeometry(kMargin, 116, inner, 18);
    // "More" as wide as the language's word for it (72 points at least), the size list taking the rest.
    const int more = std::min(std::max(72, sizeMoreBtn_->fontMetrics().horizontalAdvance(sizeMoreBtn_->title()) + 12),
                              std::max(72, inner / 2));
    sizeBtn_->setGeometry(kMargin, 138, std::max(0, inner - more - 12), 32);
    sizeMoreBtn_->setGeometry(kMargin + inner - more, 138, more, 32);
    typeLabel_->setGeometry(kMargin, 180, inner / 2, 18);
    alignLabel_->setGeometry(kMargin + inner / 2, 180, inner / 2, 18);
    int x = kMargin;
    for (ZQHoverButton2* button : {boldBtn_, italicBtn_, underlineBtn_}) {
        button->setGeometry(x, 202, 32, 32);
        x += 44;
    }
    colorLabel_->setGeometry(kMargin, 246, inner, 18);
    colorBtn_->setGeometry(kMargin, 268, 72, 28);
    // Centred on the button's height: the button spans 268 to 296 and the swatch 274 to 290, so
    // both have their middle at 282.
    subColorView_->setGeometry(kMargin + 6, 274, 22, 16);  // beside the button's centred arrow
    colorMoreBtn_->setGeometry(kMargin + inner - more, 268, more, 28);
    const int sectionBottom = 310;
    // Covers the whole style section, whose lowest controls end at 296, so that a picture's
    // preview hides them when raised.
    imageEditBgView_->setGeometry(1, 1, std::max(0, w - 2), sectionBottom - 1);
    const Foot foot{footView_, nullptr, cancelBtn_, sureBtn_};
    // The foot has to be placed first, since the next line reads its y to find where the motion
    // area ends.
    placeFoot(foot, w, height());
    leftBgView_->setGeometry(0, sectionBottom, w, std::max(0, footView_->y() - sectionBottom));
    motionBtn_->setGeometry(kMargin, 0, 120, kTabHeight);
    if (motionEditView_) {
        // QRect's bottom() is y + height - 1, so adding 1 gives the true lower edge; the picker
        // starts 32 below the tab.
        const int top = motionBtn_->geometry().bottom() + 1 + 32;
        motionEditView_->setGeometry(27, top, std::max(0, w - 54), std::max(0, leftBgView_->height() - top));
    }
}

// Made on first request and kept. The pointer is set before layoutControls runs, because that
// method places the picker only when it is not null.
ZQMotionEditView* ZQWordEditView::motionEditView() {
    if (!motionEditView_) {
        motionEditView_ = ViewExtension::loadForNib<ZQMotionEditView>();
        motionEditView_->setObjectName(QStringLiteral("motionEditView"));
        motionEditView_->setParent(leftBgView_);
        // setParent hides a widget, so it has to be shown again after it moves into leftBgView_.
        motionEditView_->show();
        layoutControls();
    }
    return motionEditView_;
}

// Null when nothing is active or the active layer is a picture. The style methods test this first
// and return, so a late call from a list or dialog changes nothing.
std::shared_ptr<ZQAVTextLayerItem> ZQWordEditView::textLayer() const {
    return std::dynamic_pointer_cast<ZQAVTextLayerItem>(subEditItem_);
}

// An item that is no rich text, or one without texts, leaves no active layer and the style
// controls disabled. The copy is what Cancel restores, so it must be taken before any edit reaches
// the item. A null item keeps the previous copy, but resetValue then stops at the null baseItem_.
void ZQWordEditView::setBaseItem(const std::shared_ptr<ZQAVBaseItem>& item) {
    baseItem_ = item;
    const auto title = std::dynamic_pointer_cast<ZQAVRichTextItem>(item);
    const auto texts = title ? title->textArray() : QList<std::shared_ptr<ZQAVTextLayerItem>>();
    subEditItem_ = texts.isEmpty() ? nullptr : texts.first();
    showActiveKind();
    showTextStyle();
    if (item) baseItemCopy_ = item->copy();
}

void ZQWordEditView::editChange(const core::Notification& notification) {
    // An object that is not a stack item makes the cast null: no layer is active and the style
    // controls are switched off.
    subEditItem_ = std::dynamic_pointer_cast<ZQAVBaseStackItem>(itemFromObject(notification.object));
    showActiveKind();
    // The controls show the style of the text now active, the one their next use changes: a toggle that
    // still showed another text's state would say the opposite of what it does.
    showTextStyle();
}

// Reads from the layer and writes only to the controls. With no active text it returns and the
// controls keep their last values, which showActiveKind has disabled by then.
void ZQWordEditView::showTextStyle() {
    const auto text = textLayer();
    if (!text) return;
    boldBtn_->setSelected(text->isBoldFont());
    italicBtn_->setSelected(text->isItalicFont());
    underlineBtn_->setSelected(text->haveUnderLine());
    showColor(text->color());
    sizeBtn_->setTitle(wholePoints(text->fontSize()));
    fontsBtn_->setTitle(text->fontName());
}

// Tells three cases apart: a text enables the style controls, another layer covers them with the
// preview, and no layer leaves them visible but disabled.
void ZQWordEditView::showActiveKind() {
    const auto text = textLayer();
    const bool picture = subEditItem_ && !text;
    imageEditBgView_->setVisible(picture);
    if (picture) {
        imageEditBgView_->raise();
        if (const auto photo = std::dynamic_pointer_cast<ZQAVPhotoLayerItem>(subEditItem_)) {
            const QImage image = photo->imageRef();
            QLabel* view = imageEditBgView_->imageView();
            // The image is fitted into 80% of the cover, keeping its proportions. In a panel 340
            // wide the cover is 338 by 309, the limit 270 by 247, and a square image becomes 247
            // by 247; small images are enlarged too. A null image clears the label, so the
            // previous picture does not stay.
            view->setPixmap(image.isNull() ? QPixmap()
                                           : QPixmap::fromImage(image.scaled(imageEditBgView_->size() * 0.8,
                                                                             Qt::KeepAspectRatio,
                                                                             Qt::SmoothTransformation)));
        }
    }
    // Only a text layer has a text style: the style controls work only while one is active.
    for (QWidget* control : std::initializer_list<QWidget*>{fontsBtn_, sizeBtn_, sizeMoreBtn_, boldBtn_, italicBtn_,
                                                            underlineBtn_, colorBtn_, colorMoreBtn_})
        control->setEnabled(bool(text));
    // The combo boxes have a switch of their own, setEnable, besides QWidget's setEnabled; both
    // are set so that they agree.
    fontsBtn_->setEnable(bool(text));
    sizeBtn_->setEnable(bool(text));
}

void ZQWordEditView::luangrageChange() {
    basicSettingsLabel_->setText(text("basic_settings"));
    fontsLabel_->setText(text("fonts"));
    sizeLabel_->setText(text("filesize"));
    typeLabel_->setText(text("type"));
    alignLabel_->setText(text("align"));
    colorLabel_->setText(text("color"));
    sureBtn_->setTitle(text("ok"));
    cancelBtn_->setTitle(text("cancel"));
    motionBtn_->setTitle(text("motion"));
    colorMoreBtn_->setTitle(text("app_more"));
    sizeMoreBtn_->setTitle(text("app_more"));
    // The width of "More" follows its title, so new words need a new layout. Only sizeMoreBtn_ is
    // measured and colorMoreBtn_ gets the same width, which works because both carry the same
    // word.
    layoutControls();
}

// ---- Style

void ZQWordEditView::textChanged() {
    // The common end of every style change. Call it after the layer has its new value, since
    // observers of the notification may read the layer at once.
    markProjectChanged();
    core::NotificationCenter::defaultCenter().post(AppNotification::NotificationEidtTextChange);
}

void ZQWordEditView::showColor(const QColor& colour) {
    subColorView_->setColor(colour);
}

void ZQWordEditView::sizeSelected(const QString& size) {
    const auto text = textLayer();
    if (!text) return;
    text->setFontSize(size.toFloat());
    textChanged();
}

void ZQWordEditView::fontSelected(const QString& family) {
    const auto text = textLayer();
    if (!text) return;
    text->setFontName(family);
    fontsBtn_->setTitle(family);
    textChanged();
}

void ZQWordEditView::actionFountBold() {
    const auto text = textLayer();
    if (!text) return;
    // The new state is the opposite of the layer's, not of the button's, and the button is then
    // set from what the layer reports. The italic and underline actions work the same way.
    text->setIsBoldFont(!text->isBoldFont());
    boldBtn_->setSelected(text->isBoldFont());
    textChanged();
}

void ZQWordEditView::actionForFountItalics() {
    const auto text = textLayer();
    if (!text) return;
    text->setIsItalicFont(!text->isItalicFont());
    italicBtn_->setSelected(text->isItalicFont());
    textChanged();
}

void ZQWordEditView::actionForFountUnderline() {
    const auto text = textLayer();
    if (!text) return;
    text->setHaveUnderLine(!text->haveUnderLine());
    underlineBtn_->setSelected(text->haveUnderLine());
    textChanged();
}

// Receives a choice from the colour list; the dialog's choices go to colorSelect, which also turns
// away an invalid colour.
void ZQWordEditView::colorSelected(const QColor& colour) {
    const auto text = textLayer();
    if (!text) return;
    text->setColor(colour);
    showColor(colour);
    textChanged();
}

void ZQWordEditView::fontSelect(const QFont& font) {
    const auto text = textLayer();
    if (!text) return;
    // Qt reports a point size of -1 for a font whose size was set in pixels. The text then keeps
    // its present size: at 24 points, a new family is looked up at 24.
    const double size = font.pointSizeF() > 0 ? font.pointSizeF() : text->fontSize();
    const std::optional<graphics::Font> chosen = graphics::FontCatalog::fontWithName(font.family(), size);
    // Without a match in the catalogue the text keeps its font, and neither the project nor the
    // observers hear of a change.
    if (!chosen) return;
    text->setFont(*chosen);
    sizeBtn_->setTitle(wholePoints(chosen->pointSize()));
    textChanged();
}

void ZQWordEditView::colorSelect(const QColor& colour) {
    const auto text = textLayer();
    if (!text || !colour.isValid()) return;
    text->setColor(colour);
    showColor(colour);
    textChanged();
}

// ---- The colour list and the floating panels

void ZQWordEditView::actionForColor() {
    // The list is made and attached to the panel's window once, then refilled and placed again at
    // each opening, as the button may have moved since. It opens with its top-left corner at the
    // button's lower-left one.
    if (!textLayer()) return;
    if (!colorList_) {
        colorList_ = ZQWindow::loadForNib<ZQMenuTableView>();
        if (!colorList_) return;
        colorList_->setObjectName(QStringLiteral("colorList"));
        ZQWindow::addChildWindow(window(), colorList_);
    }
    ZQMenuTableView* list = colorList_;
    list->setColorList(listColors());
    const QPoint below = colorBtn_->mapToGlobal(QPoint(0, colorBtn_->height()));
    list->setFrameDisplay(QRect(below, QSize(kColorListWidth, ZQMenuTableView::heightForRows(listColors().size()))),
                          true);
    list->makeKeyAndOrderFront();
    list->setSelectedColorBlock([panel = QPointer<ZQWordEditView>(this)](QColor colour) {
        if (panel) panel->colorSelected(colour);
    });
}

// The dialog has no buttons: each change of its current font goes to fontSelect at once. As it is
// not modal, another text can become active while it is open, and the next change then goes to
// that text, not to the one it was opened for.
void ZQWordEditView::actionForSizemore() {
    const auto text = textLayer();
    if (!text) return;
    if (!fontPanel_) {
        fontPanel_ = new QFontDialog(nullptr);
        fontPanel_->setObjectName(QStringLiteral("fontPanel"));
        fontPanel_->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
        fontPanel_->setModal(false);
        connect(fontPanel_, &QFontDialog::currentFontChanged, this, [this](const QFont& font) { fontSelect(font); });
    }
    {
        // Showing the text's font in the dialog must not count as a choice. Without the blocker,
        // currentFontChanged would call fontSelect, which writes to the layer and marks the
        // project changed just because the dialog opened. A null font leaves the dialog's own
        // selection as it is.
        const QSignalBlocker quiet(fontPanel_);
        fontPanel_->setCurrentFont(text->font().isNull() ? fontPanel_->currentFont() : text->font().qfont());
    }
    fontPanel_->show();
    // Centred after show, because a dialog that has not been shown may not have its final size
    // yet.
    centreOnScreen(fontPanel_);
    fontPanel_->raise();
    fontCloser_->watch(fontPanel_);
}

void ZQWordEditView::acrtionForColorMore() {
    const auto text = textLayer();
    if (!text) return;
    if (!colorPanel_) {
        colorPanel_ = new QColorDialog(nullptr);
        colorPanel_->setObjectName(QStringLiteral("colorPanel"));
        colorPanel_->setOptions(QColorDialog::NoButtons | QColorDialog::DontUseNativeDialog);
        colorPanel_->setModal(false);
        connect(colorPanel_, &QColorDialog::currentColorChanged, this, [this](const QColor& c) { colorSelect(c); });
    }
    {
        // The same guard as for the font dialog: setting the starting colour must not come back
        // through colorSelect as an edit.
        const QSignalBlocker quiet(colorPanel_);
        colorPanel_->setCurrentColor(text->color());
    }
    colorPanel_->show();
    centreOnScreen(colorPanel_);
    colorPanel_->raise();
    colorCloser_->watch(colorPanel_);
}

// ---- Motion, Cancel, OK

void ZQWordEditView::chooseMotion(const std::shared_ptr<ZQEditBasicEntity>& record) {
    const auto motion = std::dynamic_pointer_cast<ZQImageMotionEntity>(record);
    if (!motion || !subEditItem_) return;
    // A local reference keeps the layer alive and the same through the notification, even if an
    // observer causes another layer to become active. The type is set before posting, so that
    // observers find the new one.
    const std::shared_ptr<ZQAVBaseStackItem> layer = subEditItem_;
    layer->setAnimationType(motion->motionType());
    markProjectChanged();
    core::NotificationCenter::defaultCenter().post(AppNotification::NotificationAddImageAnimation,
                                                   itemObject(layer));
}

// Writes the saved values into the existing layers instead of swapping the item, so other holders
// of the item see them too. Texts are paired by position up to the shorter list: with three texts
// now and two saved, the first two are restored and the third is left alone.
void ZQWordEditView::resetValue() {
    const auto title = std::dynamic_pointer_cast<ZQAVRichTextItem>(baseItem_);
    const auto copy = std::dynamic_pointer_cast<ZQAVRichTextItem>(baseItemCopy_);
    if (!title || !copy) return;
    const auto texts = title->textArray();
    const auto saved = copy->textArray();
    for (qsizetype i = 0; i < std::min(texts.size(), saved.size()); ++i) {
        const auto& text = texts[i];
        const auto& from = saved[i];
        text->setFrame(from->frame());
        // The whole font goes in first and the name, size, bold and italic values after it, so
        // that anything setFont changes among them ends at its saved value. A null saved font is
        // skipped, and the single fields then do the work alone.
        if (!from->font().isNull()) text->setFont(from->font());
        text->setText(from->text());
        text->setFontName(from->fontName());
        text->setFontSize(from->fontSize());
        text->setAlignmentMode(from->alignmentMode());
        text->setColor(from->color());
        text->setIsBoldFont(from->isBoldFont());
        text->setTextShadow(from->textShadow());
        text->setIsItalicFont(from->isItalicFont());
        text->setHaveUnderLine(from->haveUnderLine());
        text->setBgRadius(from->bgRadius());
        text->setAnimationType(from->animationType());
    }
    const auto picture = title->photoLayer();
    const auto savedPicture = copy->photoLayer();
    if (picture && savedPicture) {
        picture->setFrame(savedPicture->frame());
        picture->setAnimationType(savedPicture->animationType());
    }
}

void ZQWordEditView::actionForCancel() {
    hide();
    // Typing whose write is still due would land after the texts are put back.
    post(AppNotification::NotificationEditTextDiscard, baseItem_);
    resetValue();
    // Posted last, so that whoever ends the edit finds the restored values in the item.
    post(AppNotification::KNotificationEndEdit, baseItem_);
}

void ZQWordEditView::actionForSure() {
    hide();
    // Held locally so that the item outlives both calls below, even if one of them leads to
    // baseItem_ being replaced.
    const std::shared_ptr<ZQAVBaseItem> item = baseItem_;
    if (item) {
        // Moves the player to a fixed offset past the item's start rather than to the start
        // itself. Without an item or a player the seek is skipped, but the end of the edit is
        // still announced.
        if (const auto player = ZQAVBuilder::sharedInstance().player())
            player->seekToTime(item->startTime() + media::Time::make(120, 600));
    }
    post(AppNotification::KNotificationEndEdit, item);
}
