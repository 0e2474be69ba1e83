// core::NotificationCenter — named notifications between parts that do not own each other. A notification
// has a name, an object (the engine item concerned, a file path, or nothing) and a user-info map. Observers
// register for a name, optionally only for one object, and get a token to remove themselves with.
//
// The object is a QVariant: nothing (an invalid QVariant), a QString file path, or an engine item as
// `QVariant::fromValue(std::shared_ptr<Base>)`, read back with `object.value<std::shared_ptr<Base>>()`
// (poster and observers agree on the base type). An observer registered for an object gets only the
// notifications whose object compares equal: the same path, the same item pointer.
//
// `defaultCenter()` is the application's; tests may make their own. Any thread may add and remove
// observers and post. Observers are always called on the main thread: a post on the main thread reaches
// every observer before `post` returns; a post from another thread is queued to the main thread (through
// core::MainQueue) and delivered there, unless its center is destroyed first. Observers added during a
// delivery do not get that notification; observers removed during a delivery (also from inside their own
// callback) are not called afterwards. Removing an observer from another thread does not wait for a
// delivery that is already calling it.
#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <memory>

namespace core {

struct Notification {
    QString name;
    QVariant object;
    QVariantMap userInfo;
};

class NotificationCenter {
  public:
    // Identifies one registration; 0 is never used.
    using ObserverToken = std::uint64_t;
    using Block = std::function<void(const Notification&)>;

    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // The application's center; lives until the process ends.
    static NotificationCenter& defaultCenter();

    // Calls `block` for every notification named `name` (and, when `object` is valid, carrying an equal
    // object), in the order observers were added.
    ObserverToken addObserver(const QString& name, Block block, const QVariant& object = {});
    // Answers whether the token was registered.
    bool removeObserver(ObserverToken token);

    void post(const QString& name, const QVariant& object = {}, const QVariantMap& userInfo = {});
    void post(const Notification& notification);

  private:
    struct State;
    static void deliver(std::shared_ptr<State> state, const Notification& notification);
    std::shared_ptr<State> state_;
};

}  // namespace core
