/*
 * Collects the choices for one export and hands them over in the shared request. The constructor
 * pauses the player, builds the controls and fills them in. From then on the box titles and the
 * name field are the state: outputFilePath and finishExport read the folder, format and resolution
 * back from them. OK goes through onExportAction, which either calls finishExport directly or
 * first raises the replace question, whose Yes leads there too. Device mode has no flag of its
 * own; it is recognised by formatBox_ having an image list.
 */
#include "app/dialogs/ZQAVExportWindow.h"

#include "ZQToolsKit/Tools/ShownName.h"
#include "app/controls/ZQComboBox.h"
#include "app/controls/ZQMenuTableView.h"
#include "app/dialogs/DialogStyle.h"
#include "app/project/AppSettings.h"
#include "app/project/ZQAVExportTools.h"
#include "app/services/FileChooserService.h"
#include "app/services/ShellServices.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/Settings/ZQAVDefaultSettings.h"
#include "Veltrane/Edit/Settings/ZQAVEditTools.h"
#include "Veltrane/Play/ZQAVVideoPlayer.h"
#include "ZQToolsKit/Tools/StringExtension.h"
#include "frameworks/ZQCommonUtils/ZQColorView.h"
#include "frameworks/ZQCustomUI/ZQHoverButton.h"
#include "frameworks/ZQCustomUI/ZQWindowContextView.h"
#include "frameworks/ZQCustomUI/ZQWindowTitleBarView.h"

#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

using namespace dialogstyle;

namespace {

// These texts are menu entries, file extension and request value at once, so they are compared and
// written as they stand and not translated.
const QString kMP4 = QStringLiteral("MP4");
const QString kM4A = QStringLiteral("M4A");
const QString kZentavo = QStringLiteral("Zentavo");
constexpr int kSideWidth = 140;
constexpr int kRowHeight = 32;

// Builds a side tab. The tag has to be the ExportType value the tab stands for, since
// onSelectFormatAction passes it on to showMode. Hover and pressed share one look, which
// setTabSelected also uses to mark the current tab.
ZQHoverButton* makeTab(QWidget* parent, const QString& name, int tag) {
    auto* tab = new ZQHoverButton(parent);
    tab->setObjectName(name);
    tab->setTag(tag);
    tab->setBackgroundColor(rgbColor(246, 246, 246));
    tab->setBackgroundHoverColor(Qt::white);
    tab->setBackgroundDownColor(Qt::white);
    tab->setTitleColor(textColor());
    tab->setTitleHoverColor(rgbColor(98, 163, 223));
    tab->setTitleDownColor(rgbColor(98, 163, 223));
    tab->setHasBorder(false);
    return tab;
}

}  // namespace

ZQAVExportWindow::ZQAVExportWindow(QWidget* parent) : ZQBaseWindow(parent) {
    setObjectName(QStringLiteral("ZQAVExportWindow"));
    // The lists must exist before setupUI, because its showMode(Video) call puts formatArray_ into
    // the format box.
    setupData();
    setupUI();
    languageObserver_.observe([this] { setTexts(); });
}

ZQAVExportWindow::~ZQAVExportWindow() = default;

ZQAVExportWindow* ZQAVExportWindow::present(QWidget* view) {
    return windowWithSupView<ZQAVExportWindow>(view, QRectF(0, 0, kWidth, kHeight), veilColor());
}

// The first entry of each list is the one setupUI preselects, so order matters: ratio 0 starts at
// 1280x720, ratio 1 at 360x640. An unknown code gives an empty list.
QStringList ZQAVExportWindow::solutionsForRatio(int64_t ratio) {
    switch (ratio) {
        case 0:
            return {"1280x720", "1366x768", "1920x1080", "960x540", "852x480", "640x360", "432x240"};
        case 1:
            return {"360x640", "720x1280", "1080x1920", "240x432"};
        case 2:
            return {"1024x768", "1600x1200", "800x600", "768x576", "640x480", "320x240"};
        case 3:
            return {"768x1024", "1200x1600", "600x800", "480x640", "240x320"};
        case 4:
            return {"720x720", "360x360", "1080x1080", "240x240"};
        case 5: {
            // A custom frame: the project's own render size is the one size offered.
            const QSizeF size = ZQAVDefaultSettings::renderSizeForRatio(5);
            // A size under one pixel either way means there is no usable custom frame, and nothing
            // is offered. Otherwise the sides are rounded: 1080.4 by 607.6 becomes "1080x608".
            if (size.width() < 1 || size.height() < 1) return {};
            return {QStringLiteral("%1x%2").arg(qRound(size.width())).arg(qRound(size.height()))};
        }
        default:
            return {};
    }
}

// The slash test keeps the name from reaching into another folder once outputFilePath joins it to
// the path. Dots inside a longer name are fine: "trip.v2" passes, ".." does not.
bool ZQAVExportWindow::isValidFileName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(u'\0'));
}

// ---- Set-up ----

void ZQAVExportWindow::setupData() {
    // deviceArray_ and deviceIconArray_ run in parallel, so a device added to one needs its icon
    // at the same index in the other.
    formatArray_ = {kMP4, QStringLiteral("MOV"), kM4A};
    deviceArray_ = {QStringLiteral("iPhone"), QStringLiteral("iPad"), QStringLiteral("Android")};
    // The iPad has no picture of its own and shows the iPhone's.
    deviceIconArray_ = {QStringLiteral("slectiPhone"), QStringLiteral("slectiPhone"),
                        QStringLiteral("slectAndroid")};
    // There may be no player yet, hence the test.
    if (auto player = ZQAVBuilder::sharedInstance().player()) player->pause();
}

// folderChosen recognises a pick by comparing it with these same texts, so an entry added or
// renamed here needs its branch there.
QStringList ZQAVExportWindow::folderEntries() const {
    return {kZentavo, lang("Documents"), lang("Downloads"), lang("Desktop"), lang("Others")};
}

// Order counts in the last part: the folder and the format must be in place before a name is
// proposed, and setTexts comes last because it writes to and lays out every control made above.
void ZQAVExportWindow::setupUI() {
    setUpExportDialog(this, QSizeF(kWidth, kHeight));
    minButton()->hide();
    zoomButton()->hide();
    QWidget* body = contextView();

    sideBgView_ = new ZQColorView(body);
    sideBgView_->setObjectName(QStringLiteral("sideBgView"));
    sideBgView_->setColor(rgbColor(246, 246, 246));
    sideBgView_->setRadius(6.0);
    sideBgView_->setRoundedCorners(ZQColorView::BottomLeft);
    rightCotentView_ = new ZQColorView(body);
    rightCotentView_->setObjectName(QStringLiteral("rightCotentView"));
    rightCotentView_->setColor(Qt::white);
    rightCotentView_->setRadius(6.0);
    rightCotentView_->setRoundedCorners(ZQColorView::BottomRight);
    formatBtn_ = makeTab(sideBgView_, QStringLiteral("formatBtn"), 0);
    deviceBtn_ = makeTab(sideBgView_, QStringLiteral("DeviceBtn"), 1);
    connect(formatBtn_, &QAbstractButton::clicked, this, [this] { onSelectFormatAction(formatBtn_); });
    connect(deviceBtn_, &QAbstractButton::clicked, this, [this] { onSelectFormatAction(deviceBtn_); });

    QWidget* right = rightCotentView_;
    nameTitle_ = makeLabel(right, QStringLiteral("nameTitle"));
    nameBgView_ = new ZQColorView(right);
    nameBgView_->setObjectName(QStringLiteral("nameBgView"));
    nameBgView_->setColor(Qt::white);
    nameBgView_->setBorderColor(textColor());
    nameBgView_->setBorderLineWith(1.0);
    nameEditField_ = new QLineEdit(nameBgView_);
    nameEditField_->setObjectName(QStringLiteral("nameEditField"));
    nameEditField_->setFrame(false);
    nameEditField_->setStyleSheet(QStringLiteral("color: rgb(51, 51, 51); background: transparent;"));
    // Connected before the first setText below, so the proposed name goes through the same check
    // as a typed one.
    connect(nameEditField_, &QLineEdit::textChanged, this, [this] { nameEdited(); });

    positionField_ = makeLabel(right, QStringLiteral("positionField"));
    positionBox_ = new ZQComboBox(right);
    positionBox_->setObjectName(QStringLiteral("positionBox"));
    formatField_ = makeLabel(right, QStringLiteral("formatField"));
    formatBox_ = new ZQComboBox(right);
    formatBox_->setObjectName(QStringLiteral("formatBox"));
    solutionField_ = makeLabel(right, QStringLiteral("solutionField"));
    solutionBox_ = new ZQComboBox(right);
    solutionBox_->setObjectName(QStringLiteral("solutionBox"));
    for (ZQComboBox* box : {positionBox_, formatBox_, solutionBox_}) styleComboBox(box, this);

    cancelBtn_ = makeButton(right, QStringLiteral("cancelBtn"), ButtonLook::Bordered);
    exportBtn_ = makeButton(right, QStringLiteral("exportBtn"), ButtonLook::Blue);
    connect(cancelBtn_, &QAbstractButton::clicked, this, &ZQAVExportWindow::onCancelAction);
    connect(exportBtn_, &QAbstractButton::clicked, this, &ZQAVExportWindow::onExportAction);

    // The replace question covers the whole body, so nothing else can be chosen while it is asked.
    replaceView_ = new ZQColorView(body);
    replaceView_->setObjectName(QStringLiteral("replaceView"));
    replaceView_->setColor(Qt::white);
    replaceView_->setRadius(6.0);
    replaceView_->setRoundedCorners(ZQColorView::BottomLeft | ZQColorView::BottomRight);
    replaceField_ = makeMessageLabel(replaceView_, QStringLiteral("replaceField"), 16);
    replaceField_->setAlignment(Qt::AlignCenter);
    replaceNoBtn_ = makeButton(replaceView_, QStringLiteral("replaceNoBtn"), ButtonLook::Bordered);
    replaceYesBtn_ = makeButton(replaceView_, QStringLiteral("replaceYesBtn"), ButtonLook::Blue);
    connect(replaceNoBtn_, &QAbstractButton::clicked, this, &ZQAVExportWindow::onReplaceNoAction);
    connect(replaceYesBtn_, &QAbstractButton::clicked, this, &ZQAVExportWindow::onReplaceYesAction);
    replaceView_->hide();

    // Initial contents.
    folder_ = AppSettings::exportFileDir();
    // The box's title holds the destination path itself, not the entry picked, because
    // outputFilePath and finishExport use it as the folder.
    positionBox_->setTitle(folder_);
    positionBox_->setTextList(folderEntries());
    // The block holds a QPointer, so a call that comes after the window is gone does nothing.
    positionBox_->setSelectedBlock(
        [self = QPointer<ZQAVExportWindow>(this)](const QString& text, const std::optional<QString>&) {
            if (self) self->folderChosen(text);
        });
    formatBox_->setSelectedBlock(
        [self = QPointer<ZQAVExportWindow>(this)](const QString& text, const std::optional<QString>&) {
            if (self) self->formatChosen(text);
        });
    const QStringList solutions = solutionsForRatio(ZQAVBuilder::sharedInstance().preViewRatio());
    solutionBox_->setTextList(solutions);
    // value(0) yields an empty string when the ratio offers no resolution, where first() would not
    // be allowed.
    solutionBox_->setTitle(solutions.value(0));
    showMode(Video);

    nameEditField_->setText(QStringLiteral("MyVideo"));
    // The proposal is worked out from a full path, for example folder/MyVideo.MP4, since whether a
    // name is free depends on folder and extension. showMode(Video) has already set the title used
    // here.
    const QString candidate =
        QStringLiteral("%1/%2.%3").arg(folder_, nameEditField_->text(), formatBox_->title());
    nameEditField_->setText(kit::StringExtension::fileName(AppSettings::exportFilePath(candidate)));
    setTexts();
}

// Runs at the end of set-up, on each language change and when the replace question opens. Captions
// are set before layoutContent, which measures them to size their column.
void ZQAVExportWindow::setTexts() {
    setTitle(lang("export"));
    nameTitle_->setText(lang("export_name"));
    positionField_->setText(lang("export_folder"));
    formatField_->setText(lang("format"));
    solutionField_->setText(lang("video_reso"));
    cancelBtn_->setTitle(lang("cancel"));
    exportBtn_->setTitle(lang("export"));
    formatBtn_->setTitle(lang("format"));
    deviceBtn_->setTitle(lang("enum_formattype_device"));
    // The entries are translated, and folderChosen compares against the current language, so the
    // list has to be renewed along with it.
    positionBox_->setTextList(folderEntries());
    replaceNoBtn_->setTitle(lang("no"));
    replaceYesBtn_->setTitle(lang("yes"));
    layoutContent();
    // An empty replacePath_ means no question is open. The label has just been laid out, so its
    // width is current when the name is shortened to fit.
    if (!replacePath_.isEmpty()) {
        // A name too long for one line loses its middle rather than running out of the dialog.
        const QString name = replaceField_->fontMetrics().elidedText(
            kit::ShownName::oneLine(QFileInfo(replacePath_).fileName()), Qt::ElideMiddle,
            std::max(200, replaceField_->width()));
        replaceField_->setText(
            lang("export_replace_file").replace(QStringLiteral("{0}"), kit::ShownName::isolated(name)));
    }
}

void ZQAVExportWindow::resizeEvent(QResizeEvent* event) {
    // The base class handles the new size first, because layoutContent measures contextView().
    ZQBaseWindow::resizeEvent(event);
    layoutContent();
}

// Places everything from the size of contextView(), with the right pane taking what the side
// column leaves. It keeps no state and can be repeated at will.
void ZQAVExportWindow::layoutContent() {
    const QSize size = contextView()->size();
    sideBgView_->setGeometry(0, 0, kSideWidth, size.height());
    rightCotentView_->setGeometry(kSideWidth, 0, size.width() - kSideWidth, size.height());
    formatBtn_->setGeometry(0, 20, kSideWidth, 40);
    deviceBtn_->setGeometry(0, 60, kSideWidth, 40);

    const int labelX = 24;
    // The captions' column is as wide as the longest caption of the language, and never narrower than
    // 110 points or wide enough to squeeze the fields below 200.
    int captions = 110;
    for (QLabel* label : {nameTitle_, positionField_, formatField_, solutionField_})
        captions = std::max(captions, label->fontMetrics().horizontalAdvance(label->text()) + 8);
    // With a right pane 440 wide the captions may take at most 440 - 24 - 24 - 200 = 192. A
    // longest caption of 150 gives a column of 158 and fields 234 wide; one of 250 is held to 192,
    // leaving the fields exactly 200.
    const int labelWidth = std::min(captions, std::max(110, rightCotentView_->width() - labelX - 24 - 200));
    const int fieldX = labelX + labelWidth;
    const int fieldWidth = rightCotentView_->width() - fieldX - 24;
    int y = 30;
    // Each call moves y on by 32 + 24 = 56, so the four rows start at 30, 86, 142 and 198. The
    // order of the calls is the order on screen.
    const auto row = [&](QLabel* label, QWidget* field) {
        label->setGeometry(labelX, y, labelWidth, kRowHeight);
        field->setGeometry(fieldX, y, fieldWidth, kRowHeight);
        y += kRowHeight + 24;
    };
    row(nameTitle_, nameBgView_);
    // The edit field lies inside its frame view, so these are the frame's coordinates; the inset
    // of 1 above and below leaves the border line visible.
    nameEditField_->setGeometry(8, 1, fieldWidth - 16, kRowHeight - 2);
    row(positionField_, positionBox_);
    row(formatField_, formatBox_);
    row(solutionField_, solutionBox_);
    const int buttonsTop = size.height() - 30 - kRowHeight;
    exportBtn_->setGeometry(rightCotentView_->width() - 24 - 100, buttonsTop, 100, kRowHeight);
    // 216 is two buttons of 100 and a gap of 16, which puts Cancel just left of OK.
    cancelBtn_->setGeometry(rightCotentView_->width() - 24 - 216, buttonsTop, 100, kRowHeight);

    replaceView_->setGeometry(0, 0, size.width(), size.height());
    replaceField_->setGeometry(40, 90, size.width() - 80, 120);
    // Centres the pair of answers: at a width of 580 No starts at (580 - 240 - 16) / 2 = 162 and
    // Yes at 298, ending 162 short of the right edge.
    const int answerLeft = (size.width() - 2 * 120 - 16) / 2;
    replaceNoBtn_->setGeometry(answerLeft, buttonsTop, 120, kRowHeight);
    replaceYesBtn_->setGeometry(answerLeft + 120 + 16, buttonsTop, 120, kRowHeight);
}

// ---- Modes ----

void ZQAVExportWindow::setExportType(int64_t type) {
    exportType_ = type;
    showMode(type);
}

// Audio has no tab; a null sender or one with another tag changes nothing.
void ZQAVExportWindow::onSelectFormatAction(ZQHoverButton* sender) {
    if (sender && (sender->tag() == Video || sender->tag() == Device)) showMode(sender->tag());
}

// The lock holds the tab in the hover colours given by makeTab, and the property lets the state be
// read from outside.
void ZQAVExportWindow::setTabSelected(ZQHoverButton* tab, bool selected) {
    tab->setIsHoverStateLock(selected);
    tab->setProperty("selected", selected);
}

// Entering Video or Device resets the format box to its first entry: a MOV chosen earlier is back
// to MP4 after a visit to the Device tab. Folder, name and resolution are kept. An unknown type
// leaves all as it was.
void ZQAVExportWindow::showMode(int64_t type) {
    switch (type) {
        case Video:
            setTabSelected(formatBtn_, true);
            setTabSelected(deviceBtn_, false);
            formatBox_->setTitle(kMP4);
            formatBox_->setIconImage(QString());
            formatBox_->setTextList(formatArray_);
            // Clearing the list to nullopt, not to an empty list, is what ends device mode, since
            // outputFormat and finishExport test has_value().
            formatBox_->setImageList(std::nullopt);
            setResolutionShown(true);
            break;
        case Device:
            setTabSelected(deviceBtn_, true);
            setTabSelected(formatBtn_, false);
            formatBox_->setTitle(deviceArray_.first());
            formatBox_->setIconImage(deviceIconArray_.first());
            formatBox_->setTextList(deviceArray_);
            formatBox_->setImageList(deviceIconArray_);
            setResolutionShown(true);
            break;
        // Only the title and the resolution row change; tabs and lists stay, so in a freshly
        // opened dialog MP4 and MOV can still be picked, and formatChosen then brings the
        // resolution back.
        case Audio:
            formatBox_->setTitle(kM4A);
            setResolutionShown(false);
            break;
        default:
            break;
    }
}

void ZQAVExportWindow::setResolutionShown(bool shown) {
    solutionField_->setVisible(shown);
    solutionBox_->setVisible(shown);
}

// ---- Choices ----

void ZQAVExportWindow::folderChosen(const QString& text) {
    if (text == kZentavo) {
        folder_ = AppSettings::exportFileDir();
    } else if (text == lang("Documents")) {
        folder_ = AppSettings::documentDir();
    } else if (text == lang("Downloads")) {
        folder_ = AppSettings::downloadDir();
    } else if (text == lang("Desktop")) {
        folder_ = AppSettings::desktopDir();
    } else if (text == lang("Others")) {
        // The box shows the folder it had until a new one is chosen; a cancelled chooser keeps it.
        positionBox_->setTitle(folder_);
        ZQAVEditTools::instance().setOpenWorkType(true);
        FileChooserRequest request{FileChooserMode::OpenFolder};
        request.folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        request.parent = ShellServices::instance().mainWindow();
        FileChooserService::instance().choose(
            request, [self = QPointer<ZQAVExportWindow>(this)](const QStringList& paths) {
                // The answer can come after the dialog has closed, and an empty list means the
                // chooser was cancelled.
                if (!self || paths.isEmpty()) return;
                self->folder_ = paths.first();
                self->positionBox_->setTitle(self->folder_);
            });
        // The chooser's answer sets the title itself, so the common ending is skipped.
        return;
    }
    positionBox_->setTitle(folder_);
}

// Sound alone has no resolution. Device names never equal M4A, so in device mode the row stays
// shown.
void ZQAVExportWindow::formatChosen(const QString& text) {
    setResolutionShown(text != kM4A);
}

// Runs on each change of the text, whether typed or set by code, and keeps OK, the frame colour
// and the tooltip in step with the same test.
void ZQAVExportWindow::nameEdited() {
    const bool valid = isValidFileName(nameEditField_->text());
    exportBtn_->setEnabled(valid);
    nameBgView_->setBorderColor(valid ? textColor() : rgbColor(225, 60, 60));
    nameEditField_->setToolTip(valid ? QString() : lang("export_name"));
}

// ---- Cancel and OK ----

void ZQAVExportWindow::onCancelAction() {
    dismissWindow();
}

QString ZQAVExportWindow::outputFormat() const {
    return formatBox_->imageList().has_value() ? kMP4 : formatBox_->title();  // every device plays MPEG-4
}

// For example, folder "/data/clips", name "Trip" and format MOV give "/data/clips/Trip.MOV"; in
// device mode the ending is MP4. The three values go in by a single arg call, so a "%1" typed in
// the name stays as typed.
QString ZQAVExportWindow::outputFilePath() const {
    return QStringLiteral("%1/%2.%3").arg(positionBox_->title(), nameEditField_->text(), outputFormat());
}

// Repeats the name test because it can be called without the button, and ignores a second OK while
// the question is open.
void ZQAVExportWindow::onExportAction() {
    if (!isValidFileName(nameEditField_->text()) || replaceView_->isVisible()) return;
    const QFileInfo existing(outputFilePath());
    // exists() follows links and is false for one whose target is gone; isSymLink() catches that
    // case, so a dangling link is asked about as well.
    if (existing.exists() || existing.isSymLink()) {
        askToReplace(existing.filePath());
        return;
    }
    finishExport();
}

// replacePath_ must be set before setTexts, which composes the question only when there is a path.
void ZQAVExportWindow::askToReplace(const QString& path) {
    replacePath_ = path;
    setTexts();
    replaceView_->show();
    replaceView_->raise();
    // Focus starts on the answer that leaves the existing file alone.
    replaceNoBtn_->setFocus();
}

void ZQAVExportWindow::onReplaceNoAction() {
    replaceView_->hide();
    // Without a path, a later language change no longer rewrites the question.
    replacePath_.clear();
    nameEditField_->setFocus(Qt::OtherFocusReason);
    nameEditField_->selectAll();
}

void ZQAVExportWindow::onReplaceYesAction() {
    // Once answered the view is hidden, so a repeated Yes cannot finish the export twice.
    if (!replaceView_->isVisible()) return;
    replaceView_->hide();
    replacePath_.clear();
    finishExport();
}

// Reached with a free name or after Yes, so it does not look for an existing file again; the name
// itself is tested once more, as it may have changed since.
void ZQAVExportWindow::finishExport() {
    const QString name = nameEditField_->text();
    if (!isValidFileName(name)) return;
    const bool deviceMode = formatBox_->imageList().has_value();
    const QString format = formatBox_->title();
    const QString folder = positionBox_->title();
    const QString solution = solutionBox_->title();
    const OkAction action = okAction();
    dismissWindow();

    // The request is shared, so it must be filled in before the action runs, as the export the
    // action leads to takes its settings from it. In device mode the device's name goes in beside
    // the real container format.
    auto request = ZQAVExportTools::tools().parameter();
    request->setFileName(name);
    request->setOutputPath(folder);
    request->setSolution(solution);
    if (deviceMode) {
        request->setFormatDevice(format);
        request->setFormat(outputFormat());
    } else {
        request->setFormat(format);
    }
    if (action) action(true);
}

// While the replace question is up, its buttons answer it.
QAbstractButton* ZQAVExportWindow::escapeButton() const {
    return replaceView_->isVisible() ? replaceNoBtn_ : cancelBtn_;
}
QAbstractButton* ZQAVExportWindow::defaultButton() const {
    return replaceView_->isVisible() ? replaceYesBtn_ : exportBtn_;
}
