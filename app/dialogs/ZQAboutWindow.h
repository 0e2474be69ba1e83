// ZQAboutWindow — the about box: the product name and logo, its version, the product page link, the
// maker's notice line and a contact line. Only an http or https product page is shown as a link and
// opened; an empty or other address shows no link. Shown with `present` over the main window's content
// view, 580 x 440 above a white veil at 0.6; owned by the parent window and deleted once closed. Main
// thread only.
#pragma once

#include "app/controls/ZQBaseWindow.h"
#include "app/dialogs/LanguageObserver.h"

#include <QLabel>
#include <QUrl>

class ZQColorView;
class ZQHoverButton2;
class ZQUrlTextView;

class ZQAboutWindow : public ZQBaseWindow {
    Q_OBJECT
  public:
    static constexpr double kWidth = 580;
    static constexpr double kHeight = 440;
    static inline const QString kProductName = QStringLiteral("Tandrik");

    explicit ZQAboutWindow(QWidget* parent = nullptr);
    ~ZQAboutWindow() override;
    static QList<QObject*> instantiateNib() { return {new ZQAboutWindow}; }
    static ZQAboutWindow* present(QWidget* view);

    // The product page (from the product information when the box is built).
    QString productUrl() const { return productUrl_; }
    void setProductUrl(const QString& address);
    // Whether an address may be opened from here: http or https with a host.
    static bool isOpenableUrl(const QUrl& url);

    QLabel* titleLabel() const { return titleLabel_; }
    QLabel* imageView() const { return imageView_; }
    QLabel* versionLabel() const { return versionLabel_; }
    QLabel* learnLabel() const { return learnLabel_; }
    ZQUrlTextView* urlView() const { return urlView_; }
    ZQHoverButton2* clickUrlBtn() const { return clickUrlBtn_; }
    QLabel* bottomLabel() const { return bottomLabel_; }
    QLabel* contactLabel() const { return contactLabel_; }

    // Opens the product page when it is an openable address.
    void clickUrl();

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void setTexts();

    QString productUrl_;
    QString langName_;
    ZQColorView* backgroundView_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    QLabel* imageView_ = nullptr;
    QLabel* versionLabel_ = nullptr;
    QLabel* learnLabel_ = nullptr;
    ZQUrlTextView* urlView_ = nullptr;
    ZQHoverButton2* clickUrlBtn_ = nullptr;
    QLabel* bottomLabel_ = nullptr;
    QLabel* contactLabel_ = nullptr;
    LanguageObserver languageObserver_;
};
