// ZQMediaInfoWindow — the media information dialog: the stored properties of one media record (path, size,
// duration or picture format, and the technical texts of its video and audio) as the record holds them; it
// reads nothing from the file. Opened by the media library with `present`, 420 x 580 for a video record
// (two format groups) and 420 x 410 for any other (one group), over a white veil; OK or the title bar's
// close button closes it. The fields carry their outlet names as objectName. Owned by the parent window
// and deleted once closed; main thread only.
#pragma once

#include "app/controls/ZQBaseWindow.h"
#include "app/library/ZQResourceEntity.h"

#include <memory>

class QLabel;
class ZQColorView;
class ZQHoverButton;

class ZQMediaInfoWindow : public ZQBaseWindow {
    Q_OBJECT
  public:
    static constexpr double kWidth = 420;
    static constexpr double kVideoHeight = 580;
    static constexpr double kOtherHeight = 410;

    explicit ZQMediaInfoWindow(QWidget* parent = nullptr);
    static QList<QObject*> instantiateNib() { return {new ZQMediaInfoWindow}; }
    // Opens the dialog for the record over the window of `view`, minimise and zoom buttons hidden.
    static ZQMediaInfoWindow* present(QWidget* view, const std::shared_ptr<ZQResourceEntity>& record);
    // The frame the dialog takes for a record of this kind.
    static QRectF frameFor(const ZQResourceEntity& record);

    // Fills the fields from the record; a record of another class leaves every value as it is.
    void setEntity(const std::shared_ptr<ZQResourceEntity>& record);
    void onSureAction();

    ZQHoverButton* sureButton() const { return sureButton_; }
    // The field of that outlet name; null when there is none.
    QLabel* field(const QString& outletName) const;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    QAbstractButton* escapeButton() const override;
    QAbstractButton* defaultButton() const override;

  private:
    void setupUI();
    QLabel* makeField(const QString& name, bool title);
    void layoutFields();

    ZQColorView* bgView_ = nullptr;  // the white body behind the fields
    ZQHoverButton* sureButton_ = nullptr;
};
