/*
 * Checks how a notification center matches posts to observers and on which thread it calls them.
 * An observer registers a block under a name, with an optional object as a filter, and gets a
 * token that removes it. A post from the main thread calls the matching blocks before it returns;
 * a post from another thread is queued and delivered once the main thread runs its event loop.
 * Most tests use a center of their own, so observers cannot leak between them.
 */
#include "platform/core/NotificationCenter.h"

#include "platform/core/MainQueue.h"

#include "QueueTestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using core::Notification;
using core::NotificationCenter;

namespace {

// Travels inside a QVariant as a shared_ptr, so two items with the same id still count as
// different objects.
struct Item {
    int id = 0;
};

}  // namespace

TEST(NotificationCenter, AMainThreadPostReachesMatchingObserversInOrderBeforeItReturns) {
    NotificationCenter center;
    std::vector<std::string> calls;
    // Registers an observer that logs its label. An object left out is an invalid QVariant, which
    // means no filter. The label is copied because the parameter is gone when the block runs.
    auto observe = [&](const QString& name, const std::string& label, const QVariant& object = {}) {
        center.addObserver(
            name, [&calls, label](const Notification&) { calls.push_back(label); }, object);
    };
    observe("NotificationDeleteLibary", "any object");
    observe("NotificationDeleteLibary", "a.mp4 only", QString("/media/a.mp4"));
    observe("NotificationDeleteLibary", "b.mp4 only", QString("/media/b.mp4"));
    observe("NotificationReloadResource", "other name");
    observe("NotificationDeleteLibary", "any object, added last");

    // The object to post with, and the labels expected in registration order.
    struct Case {
        QVariant object;
        std::vector<std::string> expected;
    };
    // Strings match by value, since each case builds its own QString. A post without an object, or
    // with one that no filter names, reaches just the two unfiltered observers.
    const std::vector<Case> cases = {
        {QString("/media/a.mp4"), {"any object", "a.mp4 only", "any object, added last"}},
        {QString("/media/b.mp4"), {"any object", "b.mp4 only", "any object, added last"}},
        {QVariant(), {"any object", "any object, added last"}},
        {QString("/media/c.mp4"), {"any object", "any object, added last"}},
    };
    for (const auto& c : cases) {
        calls.clear();
        center.post("NotificationDeleteLibary", c.object);
        EXPECT_EQ(calls, c.expected) << c.object.toString().toStdString();
    }
    calls.clear();
    center.post("NoOneListens");
    EXPECT_TRUE(calls.empty());
}

TEST(NotificationCenter, ObjectsAndUserInfoReachTheObserver) {
    NotificationCenter center;
    auto item = std::make_shared<Item>(Item{7});
    // Same id, different pointer: a filter on item must not accept it.
    auto lookalike = std::make_shared<Item>(Item{7});
    std::shared_ptr<Item> received;
    QVariantMap info;
    int forItem = 0;
    center.addObserver("NtificationCancelItemSelected", [&](const Notification& n) {
        // The conversion yields a null pointer when the notification carries no object, which the
        // last post below relies on.
        received = n.object.value<std::shared_ptr<Item>>();
        info = n.userInfo;
    });
    center.addObserver(
        "NtificationCancelItemSelected", [&](const Notification&) { ++forItem; }, QVariant::fromValue(item));

    center.post("NtificationCancelItemSelected", QVariant::fromValue(item), {{"resourceType", 2}});
    EXPECT_EQ(received, item);
    EXPECT_EQ(info.value("resourceType").toInt(), 2);
    EXPECT_EQ(forItem, 1);

    center.post("NtificationCancelItemSelected", QVariant::fromValue(lookalike));
    EXPECT_EQ(received, lookalike);
    EXPECT_EQ(forItem, 1) << "an equal-looking item is another object";

    // The null in received shows that the unfiltered observer was called again, while the filtered
    // one stays at 1.
    center.post(Notification{"NtificationCancelItemSelected", {}, {}});
    EXPECT_EQ(received, nullptr);
    EXPECT_EQ(forItem, 1);
}

TEST(NotificationCenter, ObserversRemovedDuringADeliveryAreNotCalledAndAddedOnesWaitForTheNextPost) {
    NotificationCenter center;
    std::vector<std::string> calls;
    // The first block reads these tokens by reference when it is called. By then later has been
    // assigned, although its observer is registered after that block.
    NotificationCenter::ObserverToken self = 0, later = 0, added = 0;
    self = center.addObserver("KNotificationEndEdit", [&](const Notification&) {
        calls.push_back("self");
        EXPECT_TRUE(center.removeObserver(self));
        EXPECT_TRUE(center.removeObserver(later));
        added = center.addObserver("KNotificationEndEdit",
                                   [&](const Notification&) { calls.push_back("added"); });
    });
    later =
        center.addObserver("KNotificationEndEdit", [&](const Notification&) { calls.push_back("later"); });
    center.addObserver("KNotificationEndEdit", [&](const Notification&) { calls.push_back("kept"); });

    // The first delivery starts with self, later and kept. Self removes itself and later and adds
    // a new observer, so only kept follows. The second post finds kept and added, in that order.
    center.post("KNotificationEndEdit");
    EXPECT_EQ(calls, (std::vector<std::string>{"self", "kept"}));
    calls.clear();
    center.post("KNotificationEndEdit");
    EXPECT_EQ(calls, (std::vector<std::string>{"kept", "added"}));
    EXPECT_FALSE(center.removeObserver(self)) << "removed once already";
    EXPECT_TRUE(center.removeObserver(added));
    // Zero is not the token of an observer, so it can stand for none.
    EXPECT_FALSE(center.removeObserver(0));
}

TEST(NotificationCenter, AnObserverMayRemoveItselfAndUseItsCapturesAfterwards) {
    NotificationCenter center;
    std::string seen;
    // The token exists only after addObserver has taken the block, so the block holds a shared
    // pointer to it and reads the value when called.
    auto token = std::make_shared<NotificationCenter::ObserverToken>(0);
    // The block's captures must survive its own removal until it returns (ASan checks the string).
    const std::string label(64, 'x');
    *token = center.addObserver("updatePlayer", [&center, &seen, token, label](const Notification&) {
        // This drops the center's own hold on the block while the block is running, so the
        // delivery has to keep it alive until the call returns.
        center.removeObserver(*token);
        seen = label;
    });
    center.post("updatePlayer");
    EXPECT_EQ(seen, label);
    seen.clear();
    center.post("updatePlayer");
    EXPECT_TRUE(seen.empty());
}

TEST(NotificationCenter, APostFromAnotherThreadIsQueuedToTheMainThread) {
    NotificationCenter center;
    // A plain int is enough: the block runs on the main thread, which is also where it is read.
    int calls = 0;
    bool onMain = false;
    QVariantMap info;
    center.addObserver("NotificationReloadResource", [&](const Notification& n) {
        ++calls;
        onMain = core::MainQueue::isMainThread();
        info = n.userInfo;
    });
    // After the join the post has returned, yet the main thread has not been back to its event
    // loop, so the count must still be 0. The queued post also has to carry the user info itself,
    // because the posting thread has ended.
    std::thread([&] { center.post("NotificationReloadResource", {}, {{"count", 3}}); }).join();
    EXPECT_EQ(calls, 0) << "not delivered on the posting thread";
    ASSERT_TRUE(testsupport::waitUntil([&] { return calls == 1; }, queuetest::kPatienceMs));
    EXPECT_TRUE(onMain);
    EXPECT_EQ(info.value("count").toInt(), 3);
}

TEST(NotificationCenter, AQueuedPostToACenterDestroyedMeanwhileIsDropped) {
    auto center = std::make_unique<NotificationCenter>();
    bool called = false;
    center->addObserver("NotificationAddToTrack", [&](const Notification&) { called = true; });
    std::thread([&] { center->post("NotificationAddToTrack"); }).join();
    // The post has returned but its delivery is still queued. When the drain reaches it, it has to
    // notice that the center is gone and not touch it.
    center.reset();
    ASSERT_TRUE(queuetest::drainMainQueue());
    EXPECT_FALSE(called);
}

TEST(NotificationCenter, ObserversComeAndGoOnWorkerThreadsWhileTheMainThreadPosts) {
    NotificationCenter center;
    std::atomic<int> delivered{0};
    std::atomic<bool> stop{false};
    auto stable = center.addObserver("NotificationLangrageChange", [&](const Notification&) { ++delivered; });
    std::vector<std::thread> churners;
    std::atomic<int> failures{0};
    for (int t = 0; t < 3; ++t) {
        churners.emplace_back([&] {
            while (!stop) {
                // Each thread keeps adding and removing its own observer, so the observer list
                // changes during the posts. A token just handed out must still be removable.
                auto token = center.addObserver("NotificationLangrageChange", [](const Notification&) {});
                if (!center.removeObserver(token)) ++failures;
            }
        });
    }
    // These 500 are delivered inside the calls, while the worker's 100 below are queued; the
    // stable observer must see all 600, none lost or repeated.
    for (int i = 0; i < 500; ++i) center.post("NotificationLangrageChange");
    std::thread([&] {
        for (int i = 0; i < 100; ++i) center.post("NotificationLangrageChange");
    }).join();
    ASSERT_TRUE(testsupport::waitUntil([&] { return delivered == 600; }, queuetest::kPatienceMs));
    stop = true;
    // The threads use the center and the counters by reference, so they have to end before the
    // locals do.
    for (auto& churner : churners) churner.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_TRUE(center.removeObserver(stable));
}

TEST(NotificationCenter, TheDefaultCenterIsOneSharedInstance) {
    EXPECT_EQ(&NotificationCenter::defaultCenter(), &NotificationCenter::defaultCenter());
    int calls = 0;
    auto token = NotificationCenter::defaultCenter().addObserver("updatePlayer",
                                                                 [&](const Notification&) { ++calls; });
    NotificationCenter::defaultCenter().post("updatePlayer");
    // The shared center outlives this test and its observer refers to the local calls, so it has
    // to be removed before the test returns.
    EXPECT_TRUE(NotificationCenter::defaultCenter().removeObserver(token));
    EXPECT_EQ(calls, 1);
}
