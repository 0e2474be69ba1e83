// ZQBasicEditView — the base of the edit panels (video, picture, text, audio, crop, blur): a coloured view
// framed by a thin blue line that keeps right-button events (and, for every panel but the text panel,
// left-button events on its own background) from the views beneath it.
//
// What every panel does with it: the main window makes the panel (loadForNib), calls setBaseItem with the
// item to edit, and removes the panel when "KNotificationEndEdit" arrives. The panel writes every change
// straight into the item (and marks the project changed), keeps the item's copy for Reset and Cancel, and
// posts its notices through `post`. OK and Cancel post "KNotificationEndEdit" from inside their own action,
// whose observers remove the panel: whoever removes a panel must release it with deleteLater, never delete
// it at once.
//
// The base also keeps the panel's notification observers (`observe`), removed when the panel goes, and
// answers which panel edits an item (`panelKindForItem`, `loadPanelForItem`). A panel still open when
// another project is about to replace the open one ("NotificationProjectWillChange") ends through its own
// Cancel, while its item is still the engine's. Main thread only.
#pragma once

#include "frameworks/ZQCommonUtils/ZQColorView.h"
#include "platform/core/NotificationCenter.h"

#include <QList>
#include <QVariant>

#include <functional>
#include <memory>

class ZQAVBaseItem;

class ZQBasicEditView : public ZQColorView {
    Q_OBJECT
public:
    explicit ZQBasicEditView(QWidget* parent = nullptr);
    ~ZQBasicEditView() override;

    // The one way in: the item to edit (the panels' Parts give what each does with it).
    virtual void setBaseItem(const std::shared_ptr<ZQAVBaseItem>& item);
    virtual std::shared_ptr<ZQAVBaseItem> baseItem() const { return nullptr; }
    // Sets every visible text again in the current language.
    virtual void luangrageChange() {}
    // Called when the panel is taken away; nothing here (the crop and blur panels put part of their item
    // back from the copy).
    virtual void removeView() {}
    // The panel's Cancel: what the user changed since the panel opened is put back and the edit ends. Run
    // when another project is about to replace the open one; nothing here.
    virtual void cancelEdit() {}

    // Which panel edits an item, by class, tested in this order.
    enum class PanelKind { none, video, picture, audio, text };
    static PanelKind panelKindForItem(const std::shared_ptr<ZQAVBaseItem>& item);
    // A new panel of that kind from its interface; nullptr for none.
    static ZQBasicEditView* loadPanel(PanelKind kind);
    static ZQBasicEditView* loadPanelForItem(const std::shared_ptr<ZQAVBaseItem>& item) {
        return loadPanel(panelKindForItem(item));
    }

    // An engine item as a notification object, and back (nullptr for anything else).
    static QVariant itemObject(const std::shared_ptr<ZQAVBaseItem>& item);
    static std::shared_ptr<ZQAVBaseItem> itemFromObject(const QVariant& object);

    // Marks the open project changed. Every control that writes into the item calls it, so a save prompt,
    // a quit or an open of another project knows there is something to save.
    static void markProjectChanged();

protected:
    // Posts on the default centre with the item as object.
    static void post(const QString& name, const std::shared_ptr<ZQAVBaseItem>& item);
    // Observes `name` from any sender for the panel's life; the block is not called once the panel is gone.
    void observe(const QString& name, std::function<void(const core::Notification&)> block);
    // Whether left-button events on the panel's own background stop here (all panels but the text panel).
    virtual bool swallowsLeftMouse() const { return true; }

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    bool keeps(const QMouseEvent* event) const;
    // Whether the panel has ended its edit by itself (OK and Cancel hide it) or been taken away.
    bool ended() const;

    QList<core::NotificationCenter::ObserverToken> observers_;
};
