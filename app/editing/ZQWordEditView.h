// ZQWordEditView — the edit panel of a text template (ZQAVRichTextItem): the font family, size, bold,
// italic, underline and colour of the active text layer, and the entrance motion of the active layer (a
// text layer or the template's picture) through the motion picker. The preview's edit layer makes a layer
// active by posting "NotificationEidtText" with it, and the style controls then show that layer's style.
// Every change goes straight into the layer; Cancel puts every text and the picture's place and motion back
// from the copy taken by setBaseItem; OK keeps them and moves the playhead 0.2 s into the template. There
// is no Reset.
//
// While the picture layer is active the text controls are disabled and their actions do nothing: only a
// text layer has a text style.
//
// The font and colour panels are floating dialogs, closed by a click elsewhere in the application or when
// the application is deactivated. Left clicks on the panel's own background pass on (unlike the other
// panels). Made by the main window (loadForNib) and released by it when the edit ends; main thread only.
#pragma once

#include "app/editing/ZQBasicEditView.h"

#include <QColor>
#include <QPointer>

class FloatingPanelCloser;
class QColorDialog;
class QFontDialog;
class QLabel;
class ZQAVBaseStackItem;
class ZQAVTextLayerItem;
class ZQComboBox;
class ZQEditBasicEntity;
class ZQEnabledButton;
class ZQHoverButton;
class ZQHoverButton2;
class ZQMenuTableView;
class ZQMotionEditView;
class ZQNotMouseEventView;

class ZQWordEditView : public ZQBasicEditView {
    Q_OBJECT
public:
    // The height its controls need.
    static constexpr int kMinimumHeight = 540;

    explicit ZQWordEditView(QWidget* parent = nullptr);
    ~ZQWordEditView() override;
    static QList<QObject*> instantiateNib() { return {new ZQWordEditView}; }

    // The font sizes offered, in order, and the colours of the colour list.
    static const QStringList& fontSizes();
    static QList<QColor> listColors();

    void setBaseItem(const std::shared_ptr<ZQAVBaseItem>& item) override;
    std::shared_ptr<ZQAVBaseItem> baseItem() const override { return baseItem_; }
    std::shared_ptr<ZQAVBaseItem> baseItemCopy() const { return baseItemCopy_; }
    // The active layer: a text layer of the template or its picture.
    std::shared_ptr<ZQAVBaseStackItem> subEditItem() const { return subEditItem_; }
    void luangrageChange() override;

    // Style actions on the active text layer (nothing while the picture is active).
    void sizeSelected(const QString& size);
    void fontSelected(const QString& family);
    void actionFountBold();
    void actionForFountItalics();
    void actionForFountUnderline();
    void colorSelected(const QColor& colour);
    // From the font and colour panels.
    void fontSelect(const QFont& font);
    void colorSelect(const QColor& colour);
    // Open the colour list, the font panel, the colour panel.
    void actionForColor();
    void actionForSizemore();
    void acrtionForColorMore();
    void actionForCancel();
    void cancelEdit() override { actionForCancel(); }
    void actionForSure();

    ZQMotionEditView* motionEditView();
    // Each made on its first opening; nullptr before.
    ZQMenuTableView* colorListView() const;
    QFontDialog* fontPanel() const;
    QColorDialog* colorPanel() const;
    ZQNotMouseEventView* imageEditBgView() const { return imageEditBgView_; }
    FloatingPanelCloser* fontPanelCloser() const { return fontCloser_; }
    FloatingPanelCloser* colorPanelCloser() const { return colorCloser_; }

protected:
    bool swallowsLeftMouse() const override { return false; }
    void resizeEvent(QResizeEvent* event) override;

private:
    void loadUI();
    void layoutControls();
    void editChange(const core::Notification& notification);
    // The active layer when it is a text layer.
    std::shared_ptr<ZQAVTextLayerItem> textLayer() const;
    // Bold, italic, underline, colour, size and font of the active text layer into the controls.
    void showTextStyle();
    void showActiveKind();
    void resetValue();
    void chooseMotion(const std::shared_ptr<ZQEditBasicEntity>& record);
    void textChanged();
    void showColor(const QColor& colour);

    std::shared_ptr<ZQAVBaseItem> baseItem_;
    std::shared_ptr<ZQAVBaseItem> baseItemCopy_;
    std::shared_ptr<ZQAVBaseStackItem> subEditItem_;

    QLabel *basicSettingsLabel_ = nullptr, *fontsLabel_ = nullptr, *sizeLabel_ = nullptr, *typeLabel_ = nullptr,
           *alignLabel_ = nullptr, *colorLabel_ = nullptr;
    ZQComboBox *fontsBtn_ = nullptr, *sizeBtn_ = nullptr;
    ZQHoverButton* sizeMoreBtn_ = nullptr;
    ZQHoverButton2 *boldBtn_ = nullptr, *italicBtn_ = nullptr, *underlineBtn_ = nullptr;
    ZQHoverButton* colorBtn_ = nullptr;
    ZQColorView* subColorView_ = nullptr;
    ZQHoverButton* colorMoreBtn_ = nullptr;
    ZQNotMouseEventView* imageEditBgView_ = nullptr;
    QWidget* leftBgView_ = nullptr;
    ZQEnabledButton* motionBtn_ = nullptr;
    ZQNotMouseEventView* footView_ = nullptr;
    ZQHoverButton *cancelBtn_ = nullptr, *sureBtn_ = nullptr;
    QPointer<ZQMotionEditView> motionEditView_;
    QPointer<ZQMenuTableView> colorList_;
    QPointer<QFontDialog> fontPanel_;
    QPointer<QColorDialog> colorPanel_;
    FloatingPanelCloser* fontCloser_ = nullptr;
    FloatingPanelCloser* colorCloser_ = nullptr;
};
