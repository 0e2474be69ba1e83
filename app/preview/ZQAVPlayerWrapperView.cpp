/*
 * Turns edit notifications into drag boxes over the preview, and box moves back into item frames.
 * The concrete type of the notified item decides whether boxes are built, masked, reset or
 * removed, or whether the engine's own clip edit runs instead. dragViews_ is the shared state:
 * beginEditWithItemsWithTextEdit fills it and hides the items' layers, and the endEdit without
 * arguments empties it and shows them again, so the two must stay paired. In between, the boxes
 * report presses and new frames through the delegate methods.
 */
#include "app/preview/ZQAVPlayerWrapperView.h"

#include "app/preview/ZQAVEditDragView.h"
#include "app/preview/ZQAVTextEditDragView.h"
#include "app/project/ZQNotificationNames.h"
#include "app/project/ZQTrackManager.h"

#include "Veltrane/Edit/Builder/ZQAVBuilder.h"
#include "Veltrane/Edit/TimeLine/ZQAVMainItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVPhotoLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVRichTextItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVTextLayerItem.h"
#include "Veltrane/Edit/TimeLine/ZQAVVideoStackItem.h"
#include "Veltrane/Play/ZQAVVideoPlayer.h"
#include "platform/graphics/Animation.h"
#include "platform/graphics/Layer.h"

#include <QPointer>

namespace {

using ItemPtr = std::shared_ptr<ZQAVBaseItem>;

// The item must be posted as this base pointer type. A notification without an object gives null,
// which matches none of the casts in the handlers that take an item.
ItemPtr itemFrom(const core::Notification& notification) { return notification.object.value<ItemPtr>(); }

// Seconds between two steps of a motion preview.
constexpr double kMotionStep = 1.0 / 30.0;

}  // namespace

ZQAVPlayerWrapperView::ZQAVPlayerWrapperView(QGraphicsItem* parent)
    : QGraphicsObject(parent), layer_(graphics::Layer::create()) {
    setFlag(QGraphicsItem::ItemHasNoContents);
    auto& center = core::NotificationCenter::defaultCenter();
    QPointer<ZQAVPlayerWrapperView> self(this);
    auto observe = [&](const QString& name, std::function<void(ZQAVPlayerWrapperView&, const ItemPtr&)> handler) {
        // This inner lambda outlives the constructor, so it copies the guarded pointer and the
        // handler; the outer one may capture by reference because it is used only here.
        observers_.append(center.addObserver(name, [self, handler](const core::Notification& n) {
            if (self) handler(*self, itemFrom(n));
        }));
    };
    observe(AppNotification::KNotificationEditFile, [](auto& v, const ItemPtr& i) { v.editTrack(i); });
    observe(AppNotification::KNotificationEndEdit, [](auto& v, const ItemPtr& i) { v.endEdit(i); });
    observe(AppNotification::NotificationEditReset, [](auto& v, const ItemPtr& i) { v.editRest(i); });
    observe(AppNotification::NotificationAddImageAnimation, [](auto& v, const ItemPtr& i) { v.addImageAnimation(i); });
    observe(AppNotification::NotificationAddImageMask, [](auto& v, const ItemPtr& i) { v.addImageMask(i); });
    observe(AppNotification::NotificationEidtTextChange, [](auto& v, const ItemPtr&) { v.textEditChange(); });
    observe(AppNotification::NotificationEditTextDiscard, [](auto& v, const ItemPtr&) { v.discardTyping(); });
    // The crop and blur panels edit a main-track clip alone: the boxes of another edit go.
    for (const QString& name :
         {AppNotification::KNtificationCutItemSelected, AppNotification::KNotificationEditGuassFile})
        observe(name, [](auto& v, const ItemPtr&) {
            if (!v.dragViews().isEmpty()) v.endEdit();
        });
    observe(AppNotification::NotificationProjectWillChange,
            [](auto& v, const ItemPtr&) { v.endProjectEdit(); });
}

ZQAVPlayerWrapperView::~ZQAVPlayerWrapperView() {
    for (const auto token : observers_) core::NotificationCenter::defaultCenter().removeObserver(token);
    // The boxes are child items and are destroyed by the base class after this part of the object
    // is gone, so they must not keep a delegate that points to it.
    for (ZQBasicDragView* view : dragViews_) view->setDelegate(nullptr);
}

void ZQAVPlayerWrapperView::setFrame(const QRectF& frame) {
    // Has to come before size_ changes, since boundingRect is computed from it.
    prepareGeometryChange();
    size_ = frame.size();
    setPos(frame.topLeft());
    // The layer stays at the origin; the offset is carried by the item's position alone.
    layer_->setFrame(QRectF(QPointF(0, 0), size_));
}

void ZQAVPlayerWrapperView::refreshEngine() { ZQAVBuilder::sharedInstance().refreshUI(); }

// The two box classes each keep their own item pointer, so the class has to be found first; any
// other kind of view gives null.
ItemPtr ZQAVPlayerWrapperView::itemOf(ZQBasicDragView* view) const {
    if (auto* text = qobject_cast<ZQAVTextEditDragView*>(view)) return text->stackItem();
    if (auto* picture = qobject_cast<ZQAVEditDragView*>(view)) return picture->stackItem();
    return nullptr;
}

// Looks at picture boxes only, so a text item gives null. A null item matches nothing, not even a
// box that has no item yet.
ZQAVEditDragView* ZQAVPlayerWrapperView::firstEditDragView(const ItemPtr& item) const {
    for (ZQBasicDragView* view : dragViews_) {
        auto* picture = qobject_cast<ZQAVEditDragView*>(view);
        if (picture && item && picture->stackItem() == item) return picture;
    }
    return nullptr;
}

void ZQAVPlayerWrapperView::editTrack(const ItemPtr& item) {
    if (auto pip = std::dynamic_pointer_cast<ZQAVVideoStackItem>(item)) {
        beginEditWithItemsWithTextEdit({pip}, false);
    } else if (auto rich = std::dynamic_pointer_cast<ZQAVRichTextItem>(item)) {
        // A template is flattened into one list, the background picture first and then the texts
        // in their order; the boxes keep this order.
        QList<ItemPtr> items;
        if (auto photo = rich->photoLayer()) items.append(photo);
        for (const auto& text : rich->textArray()) items.append(text);
        beginEditWithItemsWithTextEdit(items, true);
    } else if (auto photo = std::dynamic_pointer_cast<ZQAVPhotoLayerItem>(item)) {
        beginEditWithItemsWithTextEdit({photo}, false);
    } else if (auto main = std::dynamic_pointer_cast<ZQAVMainItem>(item)) {
        // The boxes of the layer edited before go with its panel.
        if (!dragViews_.isEmpty()) endEdit();
        ZQAVBuilder::sharedInstance().beginEditMainItem(main);
    }
}

void ZQAVPlayerWrapperView::beginEditWithItemsWithTextEdit(const QList<ItemPtr>& items, bool textEdit) {
    // Flushes typing and shows the old layers again before new ones are hidden, so reopening the
    // same item also ends with its layer hidden.
    endEdit();
    // The first text box starts active, as the text panel starts on the first text; with a background
    // picture that is list position 1, without one position 0 (the Parts' position rule would activate the
    // second text there, or none for a single text).
    int firstText = -1;
    for (int i = 0; i < items.size(); ++i) {
        if (std::dynamic_pointer_cast<ZQAVTextLayerItem>(items[i])) {
            firstText = i;
            break;
        }
    }
    for (int i = 0; i < items.size(); ++i) {
        const ItemPtr& item = items[i];
        if (auto text = std::dynamic_pointer_cast<ZQAVTextLayerItem>(item)) {
            auto* view = new ZQAVTextEditDragView(this);
            // The box is 4 larger on every side, which its inset and its reported frame take off
            // again: an item at (10, 20) of 100 x 50 gets a box at (6, 16) of 108 x 58.
            view->setFrame(grown(text->frame()));
            view->setStackItem(text);
            view->setTitle(text->text());
            // For a picture and two texts firstText is 1, so only the box at position 1 starts
            // active. Outside text editing no box is held back.
            view->setNonCanDrag(textEdit && i != firstText);
            view->setDelegate(this);
            dragViews_.append(view);
        } else if (auto pip = std::dynamic_pointer_cast<ZQAVVideoStackItem>(item)) {
            auto* view = new ZQAVEditDragView(this);
            view->setFrame(grown(pip->frame()));
            view->setStackItem(pip);
            view->setImage(pip->firstThumbImage());
            view->setDelegate(this);
            view->setMaskImageName(pip->maskImageName());
            dragViews_.append(view);
        } else if (auto photo = std::dynamic_pointer_cast<ZQAVPhotoLayerItem>(item)) {
            auto* view = new ZQAVEditDragView(this);
            view->setFrame(grown(photo->frame()));
            view->setStackItem(photo);
            view->setImage(photo->imageRef());
            // This mark makes a press on the picture post the text notification in
            // dragEditViewDown, as a press on a text does.
            view->setTextEdit(textEdit);
            // The picture of a template waits until it is pressed, because the first text holds
            // the active place.
            if (textEdit) view->setNonCanDrag(true);
            view->setMaskImageName(photo->maskImageName());
            view->setDelegate(this);
            dragViews_.append(view);
        }
        if (auto stack = std::dynamic_pointer_cast<ZQAVBaseStackItem>(item)) {
            // The box now shows the content, so the layer would appear a second time beneath it.
            if (auto layer = stack->contentLayer()) layer->setHidden(true);
        }
    }
    refreshEngine();
}

// The item's type alone decides: any stack item removes all boxes, whichever item they were opened
// for, and a main clip ends only the engine's edit. Null does nothing.
void ZQAVPlayerWrapperView::endEdit(const ItemPtr& item) {
    if (std::dynamic_pointer_cast<ZQAVVideoStackItem>(item) || std::dynamic_pointer_cast<ZQAVRichTextItem>(item) ||
        std::dynamic_pointer_cast<ZQAVPhotoLayerItem>(item)) {
        endEdit();
    } else if (std::dynamic_pointer_cast<ZQAVMainItem>(item)) {
        ZQAVBuilder::sharedInstance().endEdit();
    }
}

void ZQAVPlayerWrapperView::discardTyping() {
    for (ZQBasicDragView* view : dragViews_) {
        if (auto* text = qobject_cast<ZQAVTextEditDragView*>(view)) text->textFild()->dropPendingEdit();
    }
}

void ZQAVPlayerWrapperView::endEdit() {
    // Text typed just before the edit ends is written into its layer before the box goes.
    for (ZQBasicDragView* view : dragViews_) {
        // Flushing needs the box still listed and its delegate set, so it runs in a loop of its
        // own before anything is taken down.
        if (auto* text = qobject_cast<ZQAVTextEditDragView*>(view)) text->textFild()->flushPendingEdit();
    }
    // The member is emptied first, so code reached while the boxes are being destroyed finds no
    // half-deleted views in it.
    const QList<ZQBasicDragView*> views = std::exchange(dragViews_, {});
    for (ZQBasicDragView* view : views) {
        // The item is reachable only through its box, so the layer is shown again before the box
        // is deleted.
        if (auto stack = std::dynamic_pointer_cast<ZQAVBaseStackItem>(itemOf(view))) {
            if (auto layer = stack->contentLayer()) layer->setHidden(false);
        }
        view->setDelegate(nullptr);
        delete view;
    }
    refreshEngine();
}

void ZQAVPlayerWrapperView::endProjectEdit() {
    // The boxes and the clip edit mode belong to the project that goes; typing not yet written is dropped
    // with it.
    discardTyping();
    // Must follow the drop, because endEdit flushes pending typing into the layers.
    endEdit();
    if (ZQAVBuilder::sharedInstance().player()->editItem()) ZQAVBuilder::sharedInstance().endEdit();
}

void ZQAVPlayerWrapperView::dragEditViewUpdataFrame(ZQBasicDragView* view, const QRectF& frame) {
    const auto stack = std::dynamic_pointer_cast<ZQAVBaseStackItem>(itemOf(view));
    // A box without a stack item has nowhere to write its frame.
    if (!stack) return;
    // A box moved or resized by the user is an edit of the project; a box only shown again is not.
    if (stack->frame() != frame) ZQTrackManager::trackManager().setProjectChange(true);
    // Written after the comparison above, which needs the old frame to tell a real change from a
    // repeat.
    stack->setFrame(frame);
}

// Makes the pressed box the only active one: all others are locked, and the pressed one is
// unlocked even if it started locked.
void ZQAVPlayerWrapperView::dragEditViewDown(ZQBasicDragView* pressed) {
    for (ZQBasicDragView* view : dragViews_) {
        if (view != pressed) {
            view->setNonCanDrag(true);
            continue;
        }
        view->setNonCanDrag(false);
        auto* picture = qobject_cast<ZQAVEditDragView*>(view);
        // Texts and template pictures tell the text panel which part was pressed; clips and plain
        // photo layers post nothing.
        if (qobject_cast<ZQAVTextEditDragView*>(view) || (picture && picture->textEdit())) {
            core::NotificationCenter::defaultCenter().post(AppNotification::NotificationEidtText,
                                                           QVariant::fromValue(itemOf(view)));
        }
    }
}

// Plays the animation by evaluating it at the elapsed time on each step and copying the resulting
// transform, opacity and position to the box. Each step schedules the next until the end time is
// reached.
void ZQAVPlayerWrapperView::playMotion(ZQBasicDragView* view, const ItemPtr& item) {
    auto stack = std::dynamic_pointer_cast<ZQAVBaseStackItem>(item);
    if (!stack) return;
    const std::shared_ptr<const graphics::Animation> animation = stack->animation();
    // Comes before the animation check, so an item whose animation was removed still stops the
    // motion that is running.
    view->endMotion();
    if (!animation) return;
    const QRectF base = view->frame();
    // The number identifies this run; steps of an older run see that it is no longer theirs and
    // stop.
    const uint64_t motion = view->beginMotion();
    // The middle of the box in its own coordinates, matching the 0.5, 0.5 anchor given to the
    // animation below.
    view->setTransformOriginPoint(base.width() / 2, base.height() / 2);
    const double start = core::MainQueue::now();
    // Counted in seconds from the start of the preview: a begin time of 0.2 and an active duration
    // of 0.5 end it at 0.7.
    const double end = animation->beginTime() + animation->activeDuration();
    QPointer<ZQBasicDragView> target(view);
    // Shared because the closure has to schedule itself. It holds a pointer to its own holder, and
    // that cycle keeps it alive until the holder is set to null.
    auto step = std::make_shared<std::function<void()>>();
    *step = [target, animation, base, start, end, step, motion] {
        // A press, a new frame or another preview ended this one: the box stays as they left it.
        if (!target || !target->motionRuns(motion)) {
            *step = nullptr;
            return;
        }
        const double t = core::MainQueue::now() - start;
        graphics::LayerState state;
        state.bounds = QRectF(QPointF(0, 0), base.size());
        state.position = base.center();
        state.anchorPoint = QPointF(0.5, 0.5);
        // At or past the end nothing is applied, so the final step puts the box back at its base
        // position.
        if (t < end) animation->apply(t, state);
        target->setTransform(state.transform);
        target->setOpacity(state.opacity);
        // Only the shift of the centre is added. With a base at (6, 16) of 108 x 58 the centre is
        // (60, 45); an animated position of (40, 45) puts the box at (-14, 16).
        target->setPos(base.topLeft() + (state.position - base.center()));
        if (t < end) {
            core::MainQueue::after(kMotionStep, *step);
        } else {
            target->endMotion();
            *step = nullptr;  // the last step lets the chain go
        }
    };
    // A copy is run because the step may clear the holder while it executes, which would otherwise
    // destroy the closure in use.
    const std::function<void()> first = *step;
    first();
}

void ZQAVPlayerWrapperView::addImageAnimation(const ItemPtr& item) {
    for (ZQBasicDragView* view : dragViews_) {
        // Compares through itemOf, so text boxes can play a motion too, unlike masks, which go to
        // picture boxes only.
        if (item && itemOf(view) == item) {
            playMotion(view, item);
            return;
        }
    }
}

// The new mask name is read from the item, so the item must be changed before the notification is
// posted.
void ZQAVPlayerWrapperView::addImageMask(const ItemPtr& item) {
    ZQAVEditDragView* view = firstEditDragView(item);
    if (!view) return;
    if (auto photo = std::dynamic_pointer_cast<ZQAVPhotoLayerItem>(item)) view->setMaskImageName(photo->maskImageName());
    else if (auto pip = std::dynamic_pointer_cast<ZQAVVideoStackItem>(item)) view->setMaskImageName(pip->maskImageName());
}

// Brings a picture box back in line with its item after a reset. A photo layer also replays its
// motion, while a clip only takes over its frame and mask. Text boxes are not touched here.
void ZQAVPlayerWrapperView::editRest(const ItemPtr& item) {
    ZQAVEditDragView* view = firstEditDragView(item);
    if (!view) return;
    if (auto photo = std::dynamic_pointer_cast<ZQAVPhotoLayerItem>(item)) {
        // The box goes back to the restored frame first, so that the motion plays where the item now is.
        view->setFrame(grown(photo->frame()));
        playMotion(view, item);
        view->setMaskImageName(photo->maskImageName());
    } else if (auto pip = std::dynamic_pointer_cast<ZQAVVideoStackItem>(item)) {
        view->setFrame(grown(pip->frame()));
        view->setMaskImageName(pip->maskImageName());
    }
}

// The active text is the first one not locked by beginEditWithItemsWithTextEdit or
// dragEditViewDown. If the template's picture was pressed last, every text is locked and nothing
// changes.
void ZQAVPlayerWrapperView::textEditChange() {
    for (ZQBasicDragView* view : dragViews_) {
        auto* text = qobject_cast<ZQAVTextEditDragView*>(view);
        if (!text || text->nonCanDrag()) continue;
        text->setStackItem(text->stackItem());
        // The frame is read from the item again, so the box follows a text whose size changed with
        // its style.
        if (text->stackItem()) text->setFrame(grown(text->stackItem()->frame()));
        return;
    }
}
