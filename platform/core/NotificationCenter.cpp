/*
 * Delivers named notifications to registered blocks on the main thread. One mutex guards two maps,
 * the observers by name and the name behind a token. A post from the main thread calls the blocks
 * before it returns; a post from elsewhere, or before the application object exists, is queued on
 * MainQueue. Either way, deliver copies the matching observers under the lock and calls them after
 * releasing it, so a block may call back into the center without deadlock.
 */
#include "platform/core/NotificationCenter.h"

#include "platform/core/MainQueue.h"

#include <atomic>
#include <map>
#include <mutex>
#include <vector>

namespace core {
namespace {

struct Observer {
    NotificationCenter::Block block;
    QVariant object;
    // Set by removeObserver under the lock but read by deliver without it, hence atomic.
    std::atomic<bool> removed{false};
};

}  // namespace

struct NotificationCenter::State {
    std::mutex mutex;
    ObserverToken nextToken = 1;
    // name → observers in registration order (tokens only grow)
    std::map<QString, std::map<ObserverToken, std::shared_ptr<Observer>>> byName;
    // Holds the same tokens as byName, so removal needs only the token.
    std::map<ObserverToken, QString> nameOf;
};

NotificationCenter::NotificationCenter() : state_(std::make_shared<State>()) {}

NotificationCenter::~NotificationCenter() = default;

NotificationCenter& NotificationCenter::defaultCenter() {
    // Never destroyed: worker threads may still post while the process exits.
    static NotificationCenter* const center = new NotificationCenter;
    return *center;
}

NotificationCenter::ObserverToken NotificationCenter::addObserver(const QString& name, Block block,
                                                                  const QVariant& object) {
    auto observer = std::make_shared<Observer>();
    observer->block = std::move(block);
    observer->object = object;
    std::lock_guard lock(state_->mutex);
    const ObserverToken token = state_->nextToken++;
    state_->byName[name].emplace(token, std::move(observer));
    state_->nameOf.emplace(token, name);
    return token;
}

bool NotificationCenter::removeObserver(ObserverToken token) {
    std::shared_ptr<Observer> removed;  // released after the lock: its block's captures may call back
    std::lock_guard lock(state_->mutex);
    auto name = state_->nameOf.find(token);
    if (name == state_->nameOf.end()) return false;
    // A token in nameOf is also in byName, so neither lookup here needs a check.
    auto list = state_->byName.find(name->second);
    auto it = list->second.find(token);
    removed = std::move(it->second);
    removed->removed.store(true, std::memory_order_release);
    list->second.erase(it);
    if (list->second.empty()) state_->byName.erase(list);
    state_->nameOf.erase(name);
    return true;
}

void NotificationCenter::post(const QString& name, const QVariant& object, const QVariantMap& userInfo) {
    post(Notification{name, object, userInfo});
}

void NotificationCenter::post(const Notification& notification) {
    if (MainQueue::isMainThread()) {
        deliver(state_, notification);
        return;
    }
    // A queued post does not keep the state alive: if the center is destroyed first, the
    // notification is dropped.
    std::weak_ptr<State> weak = state_;
    MainQueue::async([weak, notification] {
        if (auto state = weak.lock()) deliver(std::move(state), notification);
    });
}

// Takes its own reference to the state: an observer may destroy the center during the delivery.
void NotificationCenter::deliver(std::shared_ptr<State> state, const Notification& notification) {
    // A snapshot, so that observers may add and remove observers while they are called.
    std::vector<std::shared_ptr<Observer>> targets;
    {
        std::lock_guard lock(state->mutex);
        auto list = state->byName.find(notification.name);
        if (list == state->byName.end()) return;
        targets.reserve(list->second.size());
        for (const auto& [token, observer] : list->second) {
            // An observer registered without an object matches whatever object is posted;
            // otherwise the two must compare equal.
            if (!observer->object.isValid() || observer->object == notification.object)
                targets.push_back(observer);
        }
    }
    for (const auto& observer : targets) {
        // An earlier block may have removed an observer still in the snapshot; the flag skips it.
        if (!observer->removed.load(std::memory_order_acquire)) observer->block(notification);
    }
}

}  // namespace core
