/*
 * Fills the about box from the application's product information and offers the product page as a
 * link. The constructor builds the controls, stores the language name and the page address, and
 * then calls setTexts, which rewrites each translated line and decides whether the link is shown.
 * A language change and setProductUrl both end in setTexts as well. The same isOpenableUrl test
 * governs showing the link and opening it.
 */
#include "app/dialogs/ZQAboutWindow.h"

#include "app/dialogs/DialogStyle.h"
#include "app/project/AppSettings.h"

#include "ZQToolsKit/Tools/ToolFile.h"
#include "frameworks/ZQCommonUtils/CommLang.h"
#include "frameworks/ZQCommonUtils/ZQColorView.h"
#include "frameworks/ZQCommonUtils/ZQImageLibrary.h"
#include "frameworks/ZQCustomUI/ZQHoverButton2.h"
#include "frameworks/ZQCustomUI/ZQUrlTextView.h"
#include "frameworks/ZQCustomUI/ZQWindowContextView.h"

using namespace dialogstyle;

namespace {

// The default family at a size in pixels, so the text does not scale with the screen's dots per
// inch as a point size would.
QFont systemFont(int pixelSize) {
    QFont font;
    font.setPixelSize(pixelSize);
    return font;
}

}  // namespace

ZQAboutWindow::ZQAboutWindow(QWidget* parent) : ZQBaseWindow(parent) {
    setObjectName(QStringLiteral("ZQAboutWindow"));
    backgroundView_ = setUpSmallDialog(this, QSizeF(kWidth, kHeight), QStringLiteral("backgroundView"));

    titleLabel_ = makeLabel(backgroundView_, QStringLiteral("titleLabel"), 22);
    titleLabel_->setAlignment(Qt::AlignCenter);
    // Set once here and not in setTexts, as the product name is the same in every language.
    titleLabel_->setText(kProductName);
    imageView_ = new QLabel(backgroundView_);
    imageView_->setObjectName(QStringLiteral("imageView"));
    imageView_->setAlignment(Qt::AlignCenter);
    imageView_->setPixmap(ZQImageLibrary::imageNamed(QStringLiteral("aboutUsLogo")));
    versionLabel_ = makeLabel(backgroundView_, QStringLiteral("versionLabel"));
    versionLabel_->setAlignment(Qt::AlignCenter);
    // The version line is built from HTML spans, so whatever setTexts puts in it has to be
    // escaped.
    versionLabel_->setTextFormat(Qt::RichText);
    learnLabel_ = makeLabel(backgroundView_, QStringLiteral("learnLabel"));
    learnLabel_->setAlignment(Qt::AlignCenter);
    urlView_ = new ZQUrlTextView(backgroundView_);
    urlView_->setObjectName(QStringLiteral("urlView"));
    urlView_->setNormalColor(textColor());
    urlView_->setClickColor(rgbColor(27, 141, 247));
    urlView_->setTitleFont(systemFont(14));
    urlView_->setTextFont(systemFont(16));
    clickUrlBtn_ = new ZQHoverButton2(backgroundView_);
    clickUrlBtn_->setObjectName(QStringLiteral("clickUrlBtn"));
    clickUrlBtn_->setFont(systemFont(16));
    clickUrlBtn_->setTitleColor(rgbColor(27, 141, 247));
    clickUrlBtn_->setTitleHoverColor(rgbColor(27, 141, 247));
    clickUrlBtn_->setTitleDownColor(rgbColor(27, 141, 247));
    clickUrlBtn_->setHasBorder(false);
    connect(clickUrlBtn_, &QAbstractButton::clicked, this, &ZQAboutWindow::clickUrl);
    bottomLabel_ = makeLabel(backgroundView_, QStringLiteral("bottomLabel"), 12);
    bottomLabel_->setAlignment(Qt::AlignCenter);
    contactLabel_ = makeLabel(backgroundView_, QStringLiteral("contactLabel"), 12);
    contactLabel_->setAlignment(Qt::AlignCenter);

    // Language name and address must be stored before the first setTexts, which reads both.
    const CommAppInfo info = AppSettings::getCommAppInfo();
    langName_ = info.langName;
    productUrl_ = info.urlProduct;
    contactLabel_->setText(info.urlSupport);  // where the maker's user group answers
    // Plain text shows the contact line literally, even if it contains characters that look like
    // markup.
    contactLabel_->setTextFormat(Qt::PlainText);
    setTexts();
    languageObserver_.observe([this] {
        // Only the language name is fetched again; an address given through setProductUrl survives
        // a change of language.
        langName_ = AppSettings::getCommAppInfo().langName;
        setTexts();
    });
}

ZQAboutWindow::~ZQAboutWindow() = default;

ZQAboutWindow* ZQAboutWindow::present(QWidget* view) {
    return windowWithSupView<ZQAboutWindow>(view, QRectF(0, 0, kWidth, kHeight), veilColor());
}

// An address without a scheme fails, as do file and mailto addresses and an http one with an empty
// host. This keeps clickUrl from opening local files.
bool ZQAboutWindow::isOpenableUrl(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

void ZQAboutWindow::setProductUrl(const QString& address) {
    productUrl_ = address;
    setTexts();
}

// Can be run again at any time, since it rebuilds each text from productUrl_, langName_ and the
// current language.
void ZQAboutWindow::setTexts() {
    setTitle(lang("about"));
    versionLabel_->setText(
        QStringLiteral("<span style=\"font-size:14px\">%1:</span> "
                       "<span style=\"font-size:16px\">%2</span>")
            .arg(lang("current_version").toHtmlEscaped(), AppSettings::AppVersion().toHtmlEscaped()));
    const QString visit = lang("visit_remind");
    learnLabel_->setText(QStringLiteral("%1:").arg(visit));
    const QUrl url(productUrl_);
    const bool linked = isOpenableUrl(url);
    // An address that cannot be opened from here is not offered, and the lines that lead to it go too:
    // "More information:" with nothing after it would point nowhere.
    urlView_->setText(linked ? QStringLiteral("%1:%2").arg(visit, productUrl_)
                             : QStringLiteral("%1:").arg(visit));
    // The link is attached to the part of the text equal to productUrl_, so it has to follow
    // setText and use the very string inserted there.
    if (linked) urlView_->replaceURLForString(url, productUrl_);
    clickUrlBtn_->setTitle(linked ? productUrl_ : QString());
    // The casts give the three pointers one common type, which the braced list needs. All three
    // lines appear or vanish together.
    for (QWidget* line : {static_cast<QWidget*>(learnLabel_), static_cast<QWidget*>(urlView_),
                          static_cast<QWidget*>(clickUrlBtn_)})
        line->setVisible(linked);
    bottomLabel_->setText(CommLang::GetCopyright(langName_));
}

// The upper lines are placed from the top and the last two from the bottom edge. urlView_ ends at
// 296 + 26 = 322 and the contact line starts at height - 76, so they stay apart only while the
// content is at least 398 high.
void ZQAboutWindow::resizeEvent(QResizeEvent* event) {
    ZQBaseWindow::resizeEvent(event);
    const QSize size = contextView()->size();
    const int w = size.width();
    imageView_->setGeometry(0, 30, w, 110);
    titleLabel_->setGeometry(0, 150, w, 34);
    versionLabel_->setGeometry(0, 194, w, 26);
    learnLabel_->setGeometry(30, 232, w - 60, 24);
    clickUrlBtn_->setGeometry(30, 258, w - 60, 28);
    urlView_->setGeometry(30, 296, w - 60, 26);
    contactLabel_->setGeometry(30, size.height() - 76, w - 60, 22);
    bottomLabel_->setGeometry(30, size.height() - 46, w - 60, 22);
}

// Tests the address again because this can be called without the button, which setTexts hides for
// an address that may not be opened.
void ZQAboutWindow::clickUrl() {
    const QUrl url(productUrl_);
    if (!isOpenableUrl(url)) return;
    ToolFile::openFileAtURL(url);
}
