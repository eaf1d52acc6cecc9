// Scaled time, delayed calls by name and routines owned by a component.

#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

#include "engine/routine.hpp"
#include "engine/world.hpp"
#include "probe.hpp"

using namespace engine;
using namespace engine_test;

namespace {

// Counts frames and records, per named operation, the frame it ran in.
class Clock : public Component {
public:
    std::vector<std::pair<std::string, std::uint64_t>> calls;
    // Turns each name into an operation that invoke can run later. Every lambda keeps its own copy
    // of the name, so a call made many frames on still records the right one.
    explicit Clock(std::initializer_list<const char*> operations) {
        for (const char* name : operations)
            defineOperation(name, [this, n = std::string(name)] { calls.emplace_back(n, world().frameCount()); });
    }
};

TEST(Time, ScaleMultipliesFrameTimeAndPhysicsSteps) {
    struct Case {
        double scale;
        double scaledSeconds;  // after 60 frames
        int physicsSteps;      // of 0.02 s each
    };
    // Sixty frames are 1 s of real time. At scale 2 that makes 2 s of game time and 2 / 0.02 = 100
    // steps, so some frames run two. A negative scale acts like 0.
    const Case cases[] = {{1.0, 1.0, 50}, {0.5, 0.5, 25}, {2.0, 2.0, 100}, {0.0, 0.0, 0}, {-1.0, 0.0, 0}};
    for (const auto& k : cases) {
        World world;
        Log log;
        auto& probe = world.create("P").addComponent<Probe>(log, "P");
        probe.logFrames = false;
        world.setTimeScale(k.scale);
        steps(world, 60);
        EXPECT_NEAR(world.time(), k.scaledSeconds, 1e-9) << k.scale;
        EXPECT_NEAR(world.deltaTime(), k.scaledSeconds / 60, 1e-12) << k.scale;
        EXPECT_NEAR(world.unscaledTime(), 1.0, 1e-9) << k.scale;
        EXPECT_DOUBLE_EQ(world.unscaledDeltaTime(), kFrame);
        EXPECT_EQ(probe.fixedUpdates, k.physicsSteps) << k.scale;
        EXPECT_EQ(probe.updates, 60) << k.scale;  // frames still run while frozen
        EXPECT_EQ(world.frameCount(), 60u);
    }
}

TEST(Time, DelayedCallRunsInTheFrameItFallsDue) {
    struct Case {
        double delay;
        std::uint64_t frame;  // invoked between frames 0 and 1
    };
    // A call runs in the first frame whose game time reaches the delay: 0.5 s is 30 frames, while
    // 0.01 s falls within frame 1. A delay of zero also waits for frame 1 and does not run inside
    // invoke.
    const Case cases[] = {{0.0, 1}, {0.01, 1}, {0.5, 30}, {1.0, 60}, {1.2, 72}, {3.0, 180}};
    for (const auto& k : cases) {
        World world;
        auto& clock = world.create("C").addComponent<Clock>(std::initializer_list<const char*>{"GameWon"});
        clock.invoke("GameWon", k.delay);
        EXPECT_TRUE(clock.isInvoking("GameWon"));
        // The five extra frames would expose a call that ran twice.
        steps(world, static_cast<int>(k.frame) + 5);
        ASSERT_EQ(clock.calls.size(), 1u) << k.delay;
        EXPECT_EQ(clock.calls[0].second, k.frame) << k.delay;
        EXPECT_FALSE(clock.isInvoking("GameWon"));
    }
}

TEST(Time, DelayedCallsRunInDueOrderAndCancelByName) {
    World world;
    auto& clock = world.create("C").addComponent<Clock>(std::initializer_list<const char*>{"A", "B", "C"});
    clock.invoke("B", 0.5);
    clock.invoke("A", 0.5);  // same due time: the earlier request first
    clock.invoke("C", 0.25);
    clock.invoke("C", 0.75);
    clock.invoke("A", 0.6);
    clock.cancelInvoke("A");  // both of its calls
    EXPECT_FALSE(clock.isInvoking("A"));
    EXPECT_TRUE(clock.isInvoking("C"));
    steps(world, 60);
    using Calls = std::vector<std::pair<std::string, std::uint64_t>>;
    // 0.25, 0.5 and 0.75 s are frames 15, 30 and 45. B was requested before C, so it is the due
    // time that decides the order.
    EXPECT_EQ(clock.calls, (Calls{{"C", 15}, {"B", 30}, {"C", 45}}));

    clock.invoke("A", 0.1);
    clock.invoke("B", 0.1);
    // Without a name, the pending calls of all operations are dropped. They were due 6 frames
    // later, well within the 30 that follow.
    clock.cancelInvoke();
    steps(world, 30);
    EXPECT_EQ(clock.calls.size(), 3u);
}

TEST(Time, DelayedCallOfAnUnknownOperationIsRefused) {
    LogCapture capture;
    World world;
    auto& clock = world.create("Bowler").addComponent<Clock>(std::initializer_list<const char*>{"Bowl"});
    // The name is misspelt on purpose: an undefined operation is reported with its object's name
    // and nothing is scheduled.
    clock.invoke("Bwol", 0.1);
    EXPECT_FALSE(clock.isInvoking("Bwol"));
    EXPECT_EQ(capture.lines, (Log{"error: invoke: Bowler has no operation Bwol"}));
}

TEST(Time, DelayedCallDiesWithItsComponentButNotWithDeactivation) {
    World world;
    auto& dying = world.create("Dying").addComponent<Clock>(std::initializer_list<const char*>{"Later"});
    auto& sleeping = world.create("Sleeping").addComponent<Clock>(std::initializer_list<const char*>{"Later"});
    dying.invoke("Later", 0.5);
    sleeping.invoke("Later", 0.5);
    sleeping.gameObject().setActive(false);
    // 29 frames are 0.483 s, so both calls are one frame short of being due.
    steps(world, 29);
    Ref<Clock> dyingRef(dying);
    world.destroy(dying.gameObject());  // due in the very frame of the destroy call
    steps(world, 1);
    EXPECT_TRUE(dyingRef == nullptr);
    // The call ran in frame 30 although its object was inactive; a routine would have been stopped
    // by the deactivation.
    EXPECT_EQ(sleeping.calls.size(), 1u);
    steps(world, 60);
    EXPECT_EQ(sleeping.calls.size(), 1u);
}

// A routine that ticks every `period` seconds and notes when its frame is destroyed.
struct Ticker {
    int ticks = 0;
    bool frameGone = false;
};
// Lives in the coroutine's frame, so its destructor runs when that frame is destroyed, even if the
// routine is suspended at a co_await.
struct FrameGuard {
    Ticker* t;
    ~FrameGuard() { t->frameGone = true; }
};
// The loop has no end, so the routine goes away only when its frame is destroyed from outside.
// Each wait begins at the previous tick: a period of 0.1 s ticks in frames 6, 12 and so on.
Routine Tick(Ticker& t, double period) {
    FrameGuard guard{&t};
    for (;;) {
        co_await wait(period);
        ++t.ticks;
    }
}

TEST(Routines, WaitResumesAfterScaledSeconds) {
    struct Case {
        double scale;
        double seconds;
        std::uint64_t frame;  // the frame the routine resumes in
    };
    // The frame is seconds / scale * 60: 1 s at half speed takes 120 frames, 3 s at double speed
    // takes 90. A wait of zero still suspends until the next frame.
    const Case cases[] = {{1.0, 1.0, 60}, {1.0, 1.2, 72}, {0.5, 1.0, 120}, {2.0, 3.0, 90}, {1.0, 0.0, 1}};
    for (const auto& k : cases) {
        World world;
        world.setTimeScale(k.scale);
        auto& owner = world.create("Owner").addComponent<Clock>(std::initializer_list<const char*>{});
        std::vector<std::uint64_t> marks;
        // Everything the routine needs comes in as parameters, which a coroutine copies into its
        // frame (references stay references). Captures would stay in the lambda object, and using
        // them after a resume would need that object to be alive still.
        auto body = [](World& w, std::vector<std::uint64_t>& out, double s) -> Routine {
            out.push_back(w.frameCount());  // runs at once up to the first wait
            co_await wait(s);
            out.push_back(w.frameCount());
        };
        owner.startRoutine(body(world, marks, k.seconds));
        EXPECT_EQ(marks, (std::vector<std::uint64_t>{0})) << k.seconds;
        steps(world, static_cast<int>(k.frame) + 3);
        EXPECT_EQ(marks, (std::vector<std::uint64_t>{0, k.frame})) << k.scale << " " << k.seconds;
    }
}

TEST(Routines, TimeScaleZeroFreezesRoutinesDelayedCallsAndPhysics) {
    World world;
    Log log;
    auto& probe = world.create("P").addComponent<Probe>(log, "P");
    probe.logFrames = false;
    auto& clock = world.create("C").addComponent<Clock>(std::initializer_list<const char*>{"Next"});
    Ticker ticker;
    clock.startRoutine(Tick(ticker, 0.5));
    clock.invoke("Next", 0.5);
    steps(world, 15);  // 0.25 s
    int fixedBefore = probe.fixedUpdates;

    world.setTimeScale(0);
    steps(world, 600);
    EXPECT_EQ(ticker.ticks, 0);
    EXPECT_TRUE(clock.calls.empty());
    EXPECT_EQ(probe.fixedUpdates, fixedBefore);

    world.setTimeScale(1);
    steps(world, 14);
    EXPECT_EQ(ticker.ticks, 0);
    steps(world, 1);  // the remaining 0.25 s
    EXPECT_EQ(ticker.ticks, 1);
    ASSERT_EQ(clock.calls.size(), 1u);
    // 15 frames before the freeze, 600 frozen and 15 after it make 630. Frozen frames are counted
    // but take nothing off a wait or a delay.
    EXPECT_EQ(clock.calls[0].second, 630u);
}

TEST(Routines, RoutineStopsWhenItsObjectIsDeactivatedOrDestroyed) {
    enum class Stop { DeactivateSelf, DeactivateParent, Destroy, DestroyParent };
    for (Stop how : {Stop::DeactivateSelf, Stop::DeactivateParent, Stop::Destroy, Stop::DestroyParent}) {
        World world;
        auto& parent = world.create("Parent");
        auto& owner = world.create("Owner", &parent);
        auto& clock = owner.addComponent<Clock>(std::initializer_list<const char*>{});
        Ticker ticker;
        clock.startRoutine(Tick(ticker, 0.1));
        // At 6 frames a tick, 12 frames give 2 ticks; a routine left running would reach 4 in the
        // next 12.
        steps(world, 12);
        EXPECT_EQ(ticker.ticks, 2);
        switch (how) {
            case Stop::DeactivateSelf: owner.setActive(false); break;
            case Stop::DeactivateParent: parent.setActive(false); break;
            case Stop::Destroy: world.destroy(owner); break;
            case Stop::DestroyParent: world.destroy(parent); break;
        }
        steps(world, 12);
        EXPECT_EQ(ticker.ticks, 2) << static_cast<int>(how);
        // Missing ticks alone could mean a pause; frameGone shows that the coroutine itself was
        // destroyed.
        EXPECT_TRUE(ticker.frameGone) << static_cast<int>(how);
        // Only deactivated objects can be woken again; in the other cases the owner has been
        // destroyed and its reference must not be used. Setting both active covers whichever one
        // was switched off.
        if (how == Stop::DeactivateSelf || how == Stop::DeactivateParent) {
            owner.setActive(true);
            parent.setActive(true);
            steps(world, 12);
            EXPECT_EQ(ticker.ticks, 2) << "a stopped routine stays stopped";
        }
    }
}

TEST(Routines, RoutineIsNotStartedOnAnInactiveObject) {
    LogCapture capture;
    World world;
    auto& owner = world.create("Sleeper");
    auto& clock = owner.addComponent<Clock>(std::initializer_list<const char*>{});
    owner.setActive(false);
    Ticker ticker;
    clock.startRoutine(Tick(ticker, 0.1));
    EXPECT_EQ(capture.lines, (Log{"warning: routine not started: Sleeper is inactive"}));
    owner.setActive(true);
    // 30 frames would give 5 ticks if the routine had been kept back until its object woke up.
    steps(world, 30);
    EXPECT_EQ(ticker.ticks, 0);
}

TEST(Routines, StopAllRoutinesAndNextFrame) {
    World world;
    auto& clock = world.create("C").addComponent<Clock>(std::initializer_list<const char*>{});
    std::vector<std::uint64_t> frames;
    auto everyFrame = [](World& w, std::vector<std::uint64_t>& out) -> Routine {
        for (;;) {
            // Started in frame 0, the routine gets its first turn in frame 1 and then one turn in
            // each frame.
            co_await nextFrame();
            out.push_back(w.frameCount());
        }
    };
    clock.startRoutine(everyFrame(world, frames));
    steps(world, 3);
    EXPECT_EQ(frames, (std::vector<std::uint64_t>{1, 2, 3}));
    clock.stopAllRoutines();
    steps(world, 3);
    EXPECT_EQ(frames.size(), 3u);
}

TEST(Routines, OutsideCompletionResumesOnTheSteppingThreadInAFrame) {
    World world;
    auto& clock = world.create("C").addComponent<Clock>(std::initializer_list<const char*>{});
    Completion<std::string> reply;
    std::vector<std::string> seen;
    std::thread::id resumedOn;
    // The completion is taken by value, yet completing the test's own reply wakes the routine:
    // copies share one result.
    auto request = [](Completion<std::string> r, std::vector<std::string>& out, std::thread::id& on) -> Routine {
        std::string body = co_await r;
        on = std::this_thread::get_id();
        out.push_back(body);
    };
    clock.startRoutine(request(reply, seen, resumedOn));
    steps(world, 5);
    EXPECT_TRUE(seen.empty());
    EXPECT_FALSE(reply.done());

    // The reply is produced elsewhere (a network thread hands it over); the routine does
    // not run inside complete(), only in the next frame on the thread that steps the world.
    std::thread producer([&] { reply.complete("{\"ok\":true}"); });
    // After the join the reply has been handed over in full, so the empty list below shows that
    // complete() itself does not run the routine.
    producer.join();
    reply.complete("ignored: a completion completes once");
    EXPECT_TRUE(seen.empty());
    steps(world, 1);
    EXPECT_EQ(seen, (std::vector<std::string>{"{\"ok\":true}"}));
    EXPECT_EQ(resumedOn, std::this_thread::get_id());
}

TEST(Routines, CompletionFromAFrameHookResumesInTheSameFrame) {
    World world;
    auto& clock = world.create("C").addComponent<Clock>(std::initializer_list<const char*>{});
    Completion<int> reply;
    std::uint64_t resumedIn = 0;
    auto request = [](World& w, Completion<int> r, std::uint64_t& frame) -> Routine {
        int code = co_await r;
        // EXPECT is needed here: a fatal ASSERT leaves the function with a plain return, which a
        // coroutine may not contain.
        EXPECT_EQ(code, 200);
        frame = w.frameCount();
    };
    clock.startRoutine(request(world, reply, resumedIn));
    int hook = world.addFrameHook([&] {
        // Frame hooks run before waiting routines are resumed, so a reply given in frame 4 is
        // picked up in frame 4, not 5.
        if (world.frameCount() == 4) reply.complete(200);
    });
    steps(world, 6);
    EXPECT_EQ(resumedIn, 4u);
    world.removeFrameHook(hook);
}

TEST(Routines, FailingRoutineIsLoggedAndOthersCarryOn) {
    LogCapture capture;
    World world;
    auto& clock = world.create("C").addComponent<Clock>(std::initializer_list<const char*>{});
    auto failing = []() -> Routine {
        co_await wait(0.1);
        throw std::runtime_error("boom");
    };
    Ticker ticker;
    // Both routines wait 0.1 s and fall due in frame 6, the failing one started first. Its
    // exception must not cost Tick its turn in that frame or in frame 12.
    clock.startRoutine(failing());
    clock.startRoutine(Tick(ticker, 0.1));
    steps(world, 12);
    EXPECT_EQ(ticker.ticks, 2);
    EXPECT_EQ(capture.lines, (Log{"error: routine failed: boom"}));
}

}  // namespace
