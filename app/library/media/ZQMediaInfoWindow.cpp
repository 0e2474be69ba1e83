/*
 * Builds the dialog's labels by outlet name, fills them from a record and places them by hand.
 * Record data arrives as a map keyed by those same names, so filling and layout reach a label
 * through field() and not through a member for each. Control runs from present, which picks the
 * frame for the record's kind, through setEntity to layoutFields, which reads the window's height
 * to decide whether the second format group shows. The labels must exist before setupUI or
 * layoutFields runs, as both rely on field() finding them.
 */
#include "app/library/media/ZQMediaInfoWindow.h"

#include "app/dialogs/DialogStyle.h"
#include "app/library/media/MediaInfoFields.h"
#include "app/project/AppSettings.h"

#include "frameworks/ZQCommonUtils/ZQColorView.h"
#include "frameworks/ZQCustomUI/ZQHoverButton.h"
#include "frameworks/ZQCustomUI/ZQWindowContextView.h"

#include <QLabel>

namespace {

constexpr int kMargin = 30;
constexpr int kTitleWidth = 130;
constexpr int kRowHeight = 26;

// The rows from the top: a label and its value field, or a group's label above its values.
const QStringList kFirstGroup = {"firstFormatOne", "firstFormatTwo", "firstFormatThree", "firstFromatFour"};
const QStringList kSecondGroup = {"secondFormatOne", "secondFormatTwo", "secondFormatThree", "secondFormatFour"};

}  // namespace

ZQMediaInfoWindow::ZQMediaInfoWindow(QWidget* parent) : ZQBaseWindow(parent) {
    setObjectName(QStringLiteral("ZQMediaInfoWindow"));
    resize(int(kWidth), int(kOtherHeight));
    bgView_ = new ZQColorView(contextView());
    bgView_->setObjectName(QStringLiteral("bgView"));
    bgView_->setColor(Qt::white);
    bgView_->lower();
    for (const char* name : {"positionTitle", "sizeTitle", "timeTitle", "timeTitleField", "firstFormatTitle",
                             "secondFormatTitle"})
        makeField(QString::fromLatin1(name), true);
    for (const char* name : {"positionTextField", "sizeTextField", "timeTextField", "imageFormatTextField"})
        makeField(QString::fromLatin1(name), false);
    for (const QString& name : kFirstGroup + kSecondGroup) makeField(name, false);
    // A path can be long, so its field wraps; layoutFields gives it two rows, 52 high, for that.
    field(QStringLiteral("positionTextField"))->setWordWrap(true);
    field(QStringLiteral("timeTitleField"))->hide();
    field(QStringLiteral("imageFormatTextField"))->hide();
    sureButton_ = new ZQHoverButton(contextView());
    sureButton_->setObjectName(QStringLiteral("sureButton"));
    connect(sureButton_, &QAbstractButton::clicked, this, &ZQMediaInfoWindow::onSureAction);
    setupUI();
}

// Creates the label under contextView(), where field() looks for it. Plain text keeps a stored
// value such as "<b>" from being read as markup, and only values can be selected with the mouse.
QLabel* ZQMediaInfoWindow::makeField(const QString& name, bool title) {
    auto* label = dialogstyle::makeLabel(contextView(), name, title ? 14 : 13);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (!title) label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QLabel* ZQMediaInfoWindow::field(const QString& outletName) const {
    return contextView()->findChild<QLabel*>(outletName, Qt::FindDirectChildrenOnly);
}

void ZQMediaInfoWindow::setupUI() {
    dialogstyle::styleDarkTitleBar(this);
    setTitle(AppSettings::GetAppLang(QStringLiteral("detail")));
    field(QStringLiteral("positionTitle"))->setText(MediaInfoFields::label(QStringLiteral("path")));
    field(QStringLiteral("sizeTitle"))->setText(MediaInfoFields::label(QStringLiteral("filesize")));
    field(QStringLiteral("timeTitle"))->setText(MediaInfoFields::label(QStringLiteral("duration")));
    dialogstyle::styleBlueButton(sureButton_);
    sureButton_->setHasBorder(true);
    sureButton_->setBorderColor(dialogstyle::rgbColor(224, 224, 224));
    sureButton_->setBorderLineWith(1.0);
    sureButton_->setTitle(AppSettings::GetAppLang(QStringLiteral("ok")));
}

QRectF ZQMediaInfoWindow::frameFor(const ZQResourceEntity& record) {
    const bool video = MediaInfoFields::kindOf(record) == ZQResourceFileTypeVideo;
    return QRectF(0, 0, kWidth, video ? kVideoHeight : kOtherHeight);
}

// Chooses the size before filling the fields, because layoutFields derives the number of groups
// from the height. Gives null without a record or when no window was made.
ZQMediaInfoWindow* ZQMediaInfoWindow::present(QWidget* view, const std::shared_ptr<ZQResourceEntity>& record) {
    if (!record) return nullptr;
    auto* window = windowWithSupView<ZQMediaInfoWindow>(view, frameFor(*record), dialogstyle::veilColor());
    if (!window) return nullptr;
    window->setEntity(record);
    if (window->minButton()) window->minButton()->hide();
    if (window->zoomButton()) window->zoomButton()->hide();
    return window;
}

void ZQMediaInfoWindow::setEntity(const std::shared_ptr<ZQResourceEntity>& record) {
    if (!record) return;
    // The keys are outlet names: one with no matching label is skipped, and a label whose key is
    // absent keeps its earlier text.
    const QMap<QString, QString> fields = MediaInfoFields::fieldsFor(*record);
    for (auto it = fields.begin(); it != fields.end(); ++it)
        if (QLabel* label = field(it.key())) label->setText(it.value());
    // A picture shows its format's label in the duration's row.
    const bool pictureRow = fields.contains(QStringLiteral("timeTitleField"));
    field(QStringLiteral("timeTitleField"))->setVisible(pictureRow);
    field(QStringLiteral("timeTitle"))->setVisible(!pictureRow);
    layoutFields();
}

void ZQMediaInfoWindow::onSureAction() {
    dismissWindow();
}

void ZQMediaInfoWindow::resizeEvent(QResizeEvent* event) {
    ZQBaseWindow::resizeEvent(event);
    layoutFields();
}

// Stacks the rows by moving y down from 24. With a content width of 420, values start at x 160 and
// are 230 wide; the path starts at y 24, the size at 84, the duration at 118, the first group at
// 152 and the second, if shown, at 294.
void ZQMediaInfoWindow::layoutFields() {
    const int width = contextView()->width();
    bgView_->setGeometry(contextView()->rect());
    const int valueX = kMargin + kTitleWidth;
    const int valueWidth = width - valueX - kMargin;
    int y = 24;
    auto row = [&](const QString& title, const QString& value, int height = kRowHeight) {
        field(title)->setGeometry(kMargin, y, kTitleWidth, kRowHeight);
        field(value)->setGeometry(valueX, y, valueWidth, height);
        y += height + 8;
    };
    row(QStringLiteral("positionTitle"), QStringLiteral("positionTextField"), 2 * kRowHeight);
    row(QStringLiteral("sizeTitle"), QStringLiteral("sizeTextField"));
    // Placed before row() moves y on, so both titles of the duration row share one spot; setEntity
    // shows one of them at a time.
    field(QStringLiteral("timeTitleField"))->setGeometry(kMargin, y, kTitleWidth, kRowHeight);
    row(QStringLiteral("timeTitle"), QStringLiteral("timeTextField"));
    auto group = [&](const QString& title, const QStringList& values) {
        field(title)->setGeometry(kMargin, y, width - 2 * kMargin, kRowHeight);
        y += kRowHeight + 4;
        for (const QString& value : values) {
            field(value)->setGeometry(kMargin + 20, y, width - 2 * kMargin - 20, kRowHeight);
            y += kRowHeight;
        }
        y += 8;
    };
    group(QStringLiteral("firstFormatTitle"), kFirstGroup);
    // The video height has room for the second group.
    const bool twoGroups = height() >= int(kVideoHeight);
    for (const QString& name : kSecondGroup + QStringList{QStringLiteral("secondFormatTitle")})
        field(name)->setVisible(twoGroups);
    if (twoGroups) group(QStringLiteral("secondFormatTitle"), kSecondGroup);
    // Measured from the right and bottom edges, not from y, so the button keeps its corner
    // whichever groups are shown.
    sureButton_->setGeometry(width - kMargin - 100, contextView()->height() - 20 - 32, 100, 32);
}

// OK is both the escape and the default button, so both roles lead to onSureAction.
QAbstractButton* ZQMediaInfoWindow::escapeButton() const {
    return sureButton_;
}
QAbstractButton* ZQMediaInfoWindow::defaultButton() const {
    return sureButton_;
}
