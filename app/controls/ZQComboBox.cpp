/*
 * Lays out an icon, a text and an arrow inside a coloured box and runs the pop-up list that
 * belongs to it. A left press goes to popMenu, which creates the list on first use, fills it and
 * shows it; a choice comes back through pickHandler, and a close through the list's dismissed
 * signal. Both end in restLook, which undoes what popMenu did to border and arrow. The full title
 * is kept in title_, while the label holds only the part that fits.
 */
#include "app/controls/ZQComboBox.h"

#include "app/controls/PlainToolTip.h"
#include "app/controls/ZQMenuTableView.h"
#include "frameworks/ZQCommonUtils/ZQImageLibrary.h"
#include "frameworks/ZQCustomUI/ZQWindow.h"
#include "platform/core/MainQueue.h"

#include <QMouseEvent>
#include <QPointer>

namespace {
constexpr int kImageSize = 14;
constexpr int kTextHeight = 18;
}

ZQComboBox::ZQComboBox(QWidget* parent) : ZQColorView(parent) {
    titleFont_ = font();
    titleFont_.setPointSize(14);
    iconImageView_ = new QLabel(this);
    iconImageView_->setScaledContents(true);
    iconImageView_->hide();
    textfield_ = new QLabel(this);
    textfield_->setTextFormat(Qt::PlainText);  // folder names, shown as written
    textfield_->setFont(titleFont_);
    // The labels let the mouse through, so a press on the text, icon or arrow still reaches the
    // box.
    textfield_->setAttribute(Qt::WA_TransparentForMouseEvents);
    arrowImageView_ = new QLabel(this);
    arrowImageView_->setScaledContents(true);
    for (QLabel* label : {iconImageView_, arrowImageView_}) label->setAttribute(Qt::WA_TransparentForMouseEvents);
    setBorderLineWith(1.0);
    setRadius(4.0);
    setBorderColor(normalBorderColor_);
    setColor(QColor(243, 247, 250));
    setTitleColor(titleColor_);
    setEnable(true);
    resize(160, 30);
}

// Works on enable_ and the colours alone; QWidget's own enabled state is untouched. The two colour
// setters only store their value, so a new colour shows at the next call of this method.
void ZQComboBox::setEnable(bool on) {
    enable_ = on;
    setColor(on ? enableColor_ : unEnableColor_);
    if (on)
        setCursor(Qt::OpenHandCursor);
    else
        unsetCursor();
}

void ZQComboBox::setArrowImageName(const QString& name) {
    arrowImageName_ = name;
    arrowImageView_->setPixmap(ZQImageLibrary::imageNamed(name));
}

void ZQComboBox::setTitle(const QString& title) {
    title_ = title;
    showTitle();
}

void ZQComboBox::setIconImage(const QString& name) {
    iconImage_ = name;
    iconImageView_->setPixmap(ZQImageLibrary::imageNamed(name));
}

void ZQComboBox::setNormalBorderColor(const QColor& c) {
    normalBorderColor_ = c;
    setBorderColor(c);
}

void ZQComboBox::setTitleColor(const QColor& c) {
    titleColor_ = c;
    QPalette palette = textfield_->palette();
    palette.setColor(QPalette::WindowText, c);
    textfield_->setPalette(palette);
}

void ZQComboBox::setTitleFont(const QFont& font) {
    titleFont_ = font;
    textfield_->setFont(font);
    // The ellipsis position was measured with the old font, so the title has to be cut again.
    showTitle();
}

void ZQComboBox::setSelectedIndex(qint64 index) {
    // Stored before the range check: with three entries, index 3 is kept but label and tool tip
    // stay as they were.
    selectedIndex_ = index;
    if (index >= 0 && index < textList_.size()) {
        textfield_->setToolTip(PlainToolTip::of(textList_[index]));
        textfield_->setText(
            textfield_->fontMetrics().elidedText(textList_[index], Qt::ElideRight, textfield_->width()));
    }
}

void ZQComboBox::setImageList(const std::optional<QStringList>& list) {
    imageList_ = list;
    iconImageView_->setVisible(list.has_value());
    // On the next turn of the main loop, once the icon's visibility has been laid out.
    core::MainQueue::async([self = QPointer<ZQComboBox>(this)] {
        if (!self) return;
        // Reads the list as it is when the task runs, so after two quick calls both tasks use the
        // later list.
        self->textLeading_ = self->imageList_ ? 29 : 8;
        self->layoutContent();
    });
}

void ZQComboBox::showTitle() {
    // Long titles end in an ellipsis before the arrow.
    textfield_->setText(textfield_->fontMetrics().elidedText(title_, Qt::ElideRight, textfield_->width()));
}

// In a box of 160 by 30 the arrow starts at 160 - 14 - 14 = 132 and the text may run to 124, which
// leaves 116 points from a leading of 8, or 95 from 29.
void ZQComboBox::layoutContent() {
    const int midY = height() / 2;
    iconImageView_->setGeometry(8, midY - kImageSize / 2, kImageSize, kImageSize);
    arrowImageView_->setGeometry(width() - 14 - kImageSize, midY - kImageSize / 2, kImageSize, kImageSize);
    const int textRight = arrowImageView_->x() - 8;
    textfield_->setGeometry(textLeading_, midY - kTextHeight / 2, std::max(0, textRight - textLeading_), kTextHeight);
    showTitle();
}

void ZQComboBox::resizeEvent(QResizeEvent* event) {
    ZQColorView::resizeEvent(event);
    layoutContent();
}

void ZQComboBox::mousePressEvent(QMouseEvent* event) {
    // The enabled check is made here; popMenu itself does not look at enable_.
    if (event->button() == Qt::LeftButton && enable_) {
        event->accept();
        popMenu();
        return;
    }
    ZQColorView::mousePressEvent(event);
}

QRect ZQComboBox::menuFrame() const {
    QWidget* host = superWindow_ ? superWindow_.data() : window();
    // The box's frame in the host window's coordinates, then on the screen.
    const QPoint inHost = host->isAncestorOf(this) ? mapTo(host, QPoint(0, 0))
                                                   : host->mapFromGlobal(mapToGlobal(QPoint(0, 0)));
    const int height = ZQMenuTableView::heightForRows(textList_.size());
    const QRect hostFrame = host->geometry();
    // With the host at (100, 200) and a box 30 high at (20, 50) inside it, the list's top left
    // corner is (120, 280).
    return QRect(hostFrame.x() + inHost.x(), hostFrame.y() + inHost.y() + this->height(), width(), height);
}

void ZQComboBox::popMenu() {
    openLook_ = true;
    setBorderColor(hoverBorderColor_);
    arrowImageView_->setPixmap(ZQImageLibrary::imageNamed(hoverArrowImageName_));

    if (!menuView_) {
        menuView_ = ZQWindow::loadForNib<ZQMenuTableView>();
        if (!menuView_) return restLook();
        // Connected once, when the list is created, because the same list is used for later
        // openings.
        connect(menuView_, &ZQMenuTableView::dismissed, this, [this] { restLook(); });
    }
    ZQMenuTableView* list = menuView_;
    list->setFrameDisplay(menuFrame(), true);
    list->setTextList(textList_);
    // An absent icon list becomes an empty one, which the list view takes as text only.
    list->setImageList(imageList_.value_or(QStringList()));
    QWidget* host = superWindow_ ? superWindow_.data() : window();
    ZQWindow::addChildWindow(host, list);
    list->makeKeyAndOrderFront();
    // The list hangs on the host window and may outlive the box, so the block holds the box
    // weakly.
    QPointer<ZQComboBox> box(this);
    list->setSelectedBlock([box](std::optional<QString> text, std::optional<QString> imageName) {
        if (box) box->pickHandler(text, imageName);
    });
}

// Runs inside the list's report, before the list closes. The close then emits dismissed, so
// restLook runs a second time and sets the same values again.
void ZQComboBox::pickHandler(const std::optional<QString>& text, const std::optional<QString>& imageName) {
    if (text) {
        setTitle(*text);
        if (selectedBlock_) selectedBlock_(*text, imageName);
    }
    if (imageName) iconImageView_->setPixmap(ZQImageLibrary::imageNamed(*imageName));
    restLook();
}

void ZQComboBox::restLook() {
    openLook_ = false;
    setBorderColor(normalBorderColor_);
    arrowImageView_->setPixmap(ZQImageLibrary::imageNamed(arrowImageName_));
}
