// The window preparation's GPU handles on their own: made once per wanted window, handed over once, and
// every handle that is not handed over given up exactly once — after a new wish, a withdrawal, a wish
// that went while its handle was being made, and the preparation's end.
#include "CompositorTestSupport.h"

#include "Veltrane/Edit/TimeLine/ZQAVTransitionType.h"
#include "Veltrane/Edit/ZQAVVideoComposition/ZQAVWindowPreparation.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

using namespace compositortest;

namespace {

// Handles are numbers 1, 2, ...; each records the engine id it was made for. Creation can be held at a
// gate to stand for an engine that is busy.
class FakeEngine {
  public:
    ZQOpenglHandle create(uint32_t id) {
        std::unique_lock lock(mutex_);
        ++entered_;
        gateChanged_.wait(lock, [&] { return gateOpen_; });
        ids_.push_back(id);
        return reinterpret_cast<ZQOpenglHandle>(uintptr_t(ids_.size()));
    }
    void release(ZQOpenglHandle handle) {
        std::lock_guard lock(mutex_);
        EXPECT_TRUE(released_.insert(handle).second) << "released twice";
    }
    void setGate(bool open) {
        {
            std::lock_guard lock(mutex_);
            gateOpen_ = open;
        }
        gateChanged_.notify_all();
    }
    // Calls that have reached the engine, made or held at the gate.
    int entered() const {
        std::lock_guard lock(mutex_);
        return entered_;
    }
    std::vector<uint32_t> made() const {
        std::lock_guard lock(mutex_);
        return ids_;
    }
    std::set<ZQOpenglHandle> released() const {
        std::lock_guard lock(mutex_);
        return released_;
    }

  private:
    mutable std::mutex mutex_;
    std::condition_variable gateChanged_;
    bool gateOpen_ = true;
    int entered_ = 0;
    std::vector<uint32_t> ids_;
    std::set<ZQOpenglHandle> released_;
};

ZQOpenglHandle handle(uintptr_t n) {
    return reinterpret_cast<ZQOpenglHandle>(n);
}

std::unique_ptr<ZQAVWindowPreparation> makePreparation(FakeEngine& engine) {
    return std::make_unique<ZQAVWindowPreparation>([&engine](uint32_t id) { return engine.create(id); },
                                                   [&engine](ZQOpenglHandle h) { engine.release(h); });
}

}  // namespace

TEST(WindowPreparation, HandleIsMadeOnceAndHandedOverOnce) {
    Timeline timeline;
    const auto clip = timeline.addVideo(4.0);
    FakeEngine engine;
    auto preparation = makePreparation(engine);
    preparation->want({clip, 115, nullptr, kRender});
    preparation->want({clip, 115, nullptr, kRender});  // the same window again: nothing more to make
    preparation->waitUntilIdle();
    EXPECT_EQ(engine.made(), std::vector<uint32_t>{15});
    EXPECT_EQ(preparation->takeHandle(clip.get(), 116), nullptr);  // made for another code
    EXPECT_EQ(preparation->takeHandle(clip.get(), 115), handle(1));
    EXPECT_EQ(preparation->takeHandle(clip.get(), 115), nullptr);  // it is the caller's now
    preparation.reset();
    EXPECT_TRUE(engine.released().empty());  // the caller's handle is not the preparation's to give up
}

TEST(WindowPreparation, HandlesNotHandedOverAreGivenUpOnce) {
    Timeline timeline;
    const auto first = timeline.addVideo(4.0);
    const auto second = timeline.addVideo(4.0);
    FakeEngine engine;
    auto preparation = makePreparation(engine);

    // A new wish gives up the handle of the old one.
    preparation->want({first, 115, nullptr, kRender});
    preparation->waitUntilIdle();
    preparation->want({second, 120, nullptr, kRender});
    preparation->waitUntilIdle();
    EXPECT_EQ(engine.made(), (std::vector<uint32_t>{15, 20}));
    EXPECT_EQ(engine.released(), std::set<ZQOpenglHandle>{handle(1)});

    // A wish for another size of the same window keeps the handle made; a withdrawal gives it up.
    preparation->want({second, 120, nullptr, QSize(320, 180)});
    preparation->waitUntilIdle();
    EXPECT_EQ(engine.made().size(), 2u);
    preparation->withdraw();
    EXPECT_EQ(engine.released(), (std::set<ZQOpenglHandle>{handle(1), handle(2)}));
    EXPECT_EQ(preparation->takeHandle(second.get(), 120), nullptr);

    // A CPU code needs no handle.
    preparation->want({first, ZQAVTransitionTypeDissolve, nullptr, kRender});
    preparation->waitUntilIdle();
    EXPECT_EQ(engine.made().size(), 2u);

    // The preparation's end gives up the one it holds.
    preparation->want({first, 101, nullptr, kRender});
    preparation->waitUntilIdle();
    preparation.reset();
    EXPECT_EQ(engine.made(), (std::vector<uint32_t>{15, 20, 1}));
    EXPECT_EQ(engine.released(), (std::set<ZQOpenglHandle>{handle(1), handle(2), handle(3)}));
}

TEST(WindowPreparation, WishThatGoesWhileItsHandleIsBeingMadeLeavesNothingBehind) {
    Timeline timeline;
    const auto clip = timeline.addVideo(4.0);
    FakeEngine engine;
    auto preparation = makePreparation(engine);
    engine.setGate(false);
    preparation->want({clip, 115, nullptr, kRender});
    // The worker is held inside the engine; the wish goes meanwhile.
    ASSERT_TRUE(testsupport::waitUntil([&] { return engine.entered() == 1; }, 30000));
    preparation->withdraw();
    engine.setGate(true);
    preparation->waitUntilIdle();
    EXPECT_EQ(engine.made(), std::vector<uint32_t>{15});
    EXPECT_EQ(engine.released(), std::set<ZQOpenglHandle>{handle(1)});
    EXPECT_EQ(preparation->takeHandle(clip.get(), 115), nullptr);
}

TEST(WindowPreparation, TakingTheHandleWaitsForTheOneBeingMade) {
    Timeline timeline;
    const auto clip = timeline.addVideo(4.0);
    FakeEngine engine;
    auto preparation = makePreparation(engine);
    engine.setGate(false);
    preparation->want({clip, 115, nullptr, kRender});
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        engine.setGate(true);
    });
    EXPECT_EQ(preparation->takeHandle(clip.get(), 115), handle(1));
    opener.join();
    preparation.reset();
    EXPECT_TRUE(engine.released().empty());
}

TEST(WindowPreparation, StillIsMadeAheadAndLetGoWithTheWish) {
    Timeline timeline;
    const auto clip = timeline.addVideo(4.0);
    const auto next = timeline.addVideo(4.0);
    FakeEngine engine;
    auto preparation = makePreparation(engine);
    preparation->want({clip, ZQAVTransitionTypeDissolve, next, kRender});
    preparation->waitUntilIdle();
    const QImage made = next->thumbImageRef();
    ASSERT_FALSE(made.isNull());
    // The very still the window asks for.
    EXPECT_EQ(next->thumbImageRefwithSize(QSizeF(kRender)), made);
    preparation->withdraw();
    EXPECT_TRUE(next->thumbImageRef().isNull());
    EXPECT_EQ(next->thumbImageRefwithSize(QSizeF(kRender)), made);
    next->releaseThumbImageRef();

    // A wish that goes while its window is being made does not leave the still kept: the handle is made
    // first (held at the gate here), the still after it, for no one.
    engine.setGate(false);
    preparation->want({clip, 115, next, kRender});
    ASSERT_TRUE(testsupport::waitUntil([&] { return engine.entered() == 1; }, 30000));
    preparation->withdraw();
    engine.setGate(true);
    preparation->waitUntilIdle();
    EXPECT_TRUE(next->thumbImageRef().isNull());
    EXPECT_EQ(engine.released(), std::set<ZQOpenglHandle>{handle(1)});
}
