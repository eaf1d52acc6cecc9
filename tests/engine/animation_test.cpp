// The animation controller, clip-only animation and scale tweens.

#include <gtest/gtest.h>
#include <memory>

#include "engine/anim/animator.hpp"
#include "engine/physics/collider.hpp"
#include "engine/world.hpp"
#include "probe.hpp"

using namespace engine;
using namespace engine_test;

namespace {

// Plays small hand-made clips in a World and checks poses, states and event times after counted
// steps, 60 of them to a second. Clips reach the objects through an Animator's states or a
// ClipAnimation's named clips; the events they raise arrive at Batter, which logs them with the
// frame number and then calls onEvent, so that a test can act from inside an event. The fixtures
// rely on declaration order: the log and the world come first, then the objects, then the
// components that use them. The tween tests need only a World and read the scale of one object.
std::shared_ptr<AnimationClip> idleClip() {
    auto c = std::make_shared<AnimationClip>();
    c->name = "Idle";
    c->length = 1.0f;
    c->loop = true;
    // A single key holds x at -1 throughout, a value Swing's 0 to 10 never gives, so the bat's
    // position tells which state posed it.
    c->tracks.push_back({"Bat", AnimProperty::PositionX, {{0.0f, -1.0f}}});
    return c;
}

// The bat sweeps from x 0 to 10 over a second; it can hit between 0.4 and 0.6 s.
std::shared_ptr<AnimationClip> swingClip() {
    auto c = std::make_shared<AnimationClip>();
    c->name = "Swing";
    c->length = 1.0f;
    c->tracks.push_back({"Bat", AnimProperty::PositionX, {{0.0f, 0.0f}, {1.0f, 10.0f}}});
    c->tracks.push_back({"Bat", AnimProperty::ColliderEnabled, {{0.0f, 0.0f}, {0.4f, 1.0f}, {0.6f, 0.0f}}});
    // The second event lies exactly on the end of the clip, so it also checks that the last
    // instant is not skipped.
    c->events = {{0.5f, "Hit"}, {1.0f, "SwingEnd"}};
    return c;
}

// Writes "<operation>@<frame>" for the clip events it receives.
class Batter : public Component {
public:
    explicit Batter(Log& log) : log_(&log) {
        // op points to a string literal, so the copy of the pointer kept in the lambda stays valid
        // for as long as the operation exists.
        for (const char* op : {"Hit", "SwingEnd"})
            defineOperation(op, [this, op] {
                // The entry is written before the hook runs, so the log holds the event even when
                // the hook changes the animation.
                log_->push_back(std::string(op) + "@" + std::to_string(world().frameCount()));
                if (onEvent) onEvent(op);
            });
    }
    std::function<void(const std::string&)> onEvent;

private:
    // Borrowed, not owned: the fixtures declare their log before their world, so it is destroyed
    // after it.
    Log* log_;
};

// Members are initialised from top to bottom. The bat and its collider must exist before
// makeAnimator runs, because enabling the animator poses them at once.
struct AnimatorFixture : ::testing::Test {
    Log log;
    World world;
    GameObject& batsman = world.create("Batsman");
    GameObject& bat = world.create("Bat", &batsman);
    BoxCollider2D& batCollider = bat.addComponent<BoxCollider2D>();
    Batter& batter = batsman.addComponent<Batter>(log);
    Animator& animator = makeAnimator();

    Animator& makeAnimator() {
        auto& a = batsman.addComponent<Animator>();
        a.states = {{"Idle", idleClip()}, {"Swing", swingClip()}};
        a.defaultState = "Idle";
        a.defaultParameters = {{"swing", false}};
        // The trailing true makes the way back to Idle wait for the end of the swing. The way into
        // Swing has no such flag and is taken as soon as its condition holds.
        a.transitions = {{"Idle", "Swing", {{"swing", true}}}, {"Swing", "Idle", {{"swing", false}}, true}};
        // Enabled at once (created outside a build), so apply the defaults now.
        a.setEnabled(false);
        a.setEnabled(true);
        return a;
    }
};

TEST_F(AnimatorFixture, BoolParametersDriveTransitions) {
    EXPECT_EQ(animator.currentState(), "Idle");
    EXPECT_FLOAT_EQ(bat.localPosition.x, -1.0f);
    EXPECT_TRUE(animator.hasParameter("swing"));
    EXPECT_FALSE(animator.getBool("swing"));

    // The transition is taken inside setBool, before the world makes another step.
    animator.setBool("swing", true);
    EXPECT_EQ(animator.currentState(), "Swing");
    steps(world, 30);
    EXPECT_NEAR(animator.normalizedTime(), 0.5f, 1e-4);
    EXPECT_NEAR(bat.localPosition.x, 5.0f, 1e-3);
    steps(world, 40);  // past the end: held there while "swing" is still set
    EXPECT_EQ(animator.currentState(), "Swing");
    EXPECT_FLOAT_EQ(bat.localPosition.x, 10.0f);
    // 0.5 s is frame 30 and 1.0 s is frame 60. Each event is there once although 70 frames have
    // run, so holding the last pose does not raise them again.
    EXPECT_EQ(log, (Log{"Hit@30", "SwingEnd@60"}));

    animator.setBool("swing", false);
    EXPECT_EQ(animator.currentState(), "Idle");
    EXPECT_FLOAT_EQ(bat.localPosition.x, -1.0f);
}

TEST_F(AnimatorFixture, TransitionAtTheEndWaitsForTheClipToFinish) {
    animator.setBool("swing", true);
    steps(world, 6);
    animator.setBool("swing", false);
    EXPECT_EQ(animator.currentState(), "Swing");
    // 6 + 53 = 59 frames, one short of the clip's 60. The condition has held since frame 6, yet
    // the change comes only with the next step, in the very frame that reaches the end.
    steps(world, 53);
    EXPECT_EQ(animator.currentState(), "Swing");
    steps(world, 1);
    EXPECT_EQ(animator.currentState(), "Idle");
}

TEST_F(AnimatorFixture, PlayStartsAStateAtANormalisedTime) {
    struct Case {
        float normalized;
        float batX;
    };
    // play poses the bat straight away, without a step: a start at 0.25 of the sweep from 0 to 10
    // puts it at 2.5.
    for (const Case k : {Case{0.0f, 0.0f}, Case{0.25f, 2.5f}, Case{0.75f, 7.5f}, Case{1.0f, 10.0f}}) {
        animator.play("Swing", k.normalized);
        EXPECT_EQ(animator.currentState(), "Swing");
        EXPECT_FLOAT_EQ(animator.normalizedTime(), k.normalized);
        EXPECT_FLOAT_EQ(bat.localPosition.x, k.batX);
    }
    // An unknown name is ignored and leaves the current state as it was.
    animator.play("NoSuchState", 0.5f);
    EXPECT_EQ(animator.currentState(), "Swing");
}

TEST_F(AnimatorFixture, SpeedScalesPlayback) {
    struct Case {
        float speed;
        float normalizedAfterQuarterSecond;
    };
    for (const Case k : {Case{1.0f, 0.25f}, Case{2.0f, 0.5f}, Case{0.5f, 0.125f}, Case{0.0f, 0.0f}}) {
        animator.play("Swing", 0.0f);
        animator.speed = k.speed;
        // 15 frames are a quarter of the one-second clip, multiplied by the speed: at speed 2 it
        // stands at 0.5, at speed 0 it stays at the start.
        steps(world, 15);
        EXPECT_NEAR(animator.normalizedTime(), k.normalizedAfterQuarterSecond, 1e-4) << k.speed;
    }
}

TEST_F(AnimatorFixture, StopFreezesUntilTheNextPlay) {
    animator.play("Swing", 0.0f);
    steps(world, 12);
    animator.stopPlayback();
    EXPECT_TRUE(animator.isStopped());
    steps(world, 60);
    EXPECT_NEAR(animator.normalizedTime(), 0.2f, 1e-4);
    EXPECT_TRUE(log.empty());  // no events while stopped
    animator.play("Swing", 0.2f);
    EXPECT_FALSE(animator.isStopped());
    // From 0.2, 18 frames add 0.3 and reach the event at 0.5. The log shows the world's frame,
    // which went on counting during the stop: 12 + 60 + 18 = 90.
    steps(world, 18);
    EXPECT_EQ(log, (Log{"Hit@90"}));
}

TEST_F(AnimatorFixture, TimeScaleZeroFreezesAnimation) {
    animator.play("Swing", 0.0f);
    world.setTimeScale(0);
    steps(world, 60);
    EXPECT_FLOAT_EQ(animator.normalizedTime(), 0.0f);
    EXPECT_TRUE(log.empty());
}

TEST_F(AnimatorFixture, ReactivationReturnsToTheDefaultState) {
    // Parameter, speed, clip time and pose are all moved off their defaults, so each check below
    // can fail. If "swing" survived the reactivation, the first transition would lead out of Idle
    // again.
    animator.setBool("swing", true);
    animator.speed = 3.0f;
    steps(world, 10);
    batsman.setActive(false);
    steps(world, 5);
    batsman.setActive(true);
    EXPECT_EQ(animator.currentState(), "Idle");
    EXPECT_FALSE(animator.getBool("swing"));
    EXPECT_FLOAT_EQ(animator.speed, 1.0f);
    EXPECT_FLOAT_EQ(bat.localPosition.x, -1.0f);
    EXPECT_FLOAT_EQ(animator.normalizedTime(), 0.0f);
}

TEST_F(AnimatorFixture, ClipSwitchesTheColliderAtItsKeys) {
    animator.play("Swing", 0.0f);
    EXPECT_FALSE(batCollider.enabled());
    struct Case {
        int frame;
        bool enabled;
    };
    int at = 0;
    // The frames are absolute and the keys fall on frames 24 and 36. The value holds from key to
    // key: at frame 18 a blend from 0 to 1 would already be at 0.75, but the collider is still
    // off.
    for (const Case k : {Case{18, false}, Case{24, true}, Case{35, true}, Case{37, false}, Case{50, false}}) {
        steps(world, k.frame - at);
        at = k.frame;
        EXPECT_EQ(batCollider.enabled(), k.enabled) << k.frame;
    }
}

TEST_F(AnimatorFixture, EventThatChangesStateIsNotUndoneByTheRestOfTheFrame) {
    struct Case {
        const char* name;
        std::function<void()> action;
    };
    const Case cases[] = {
        {"play", [&] { animator.play("Idle", 0.0f); }},
        {"parameter", [&] { animator.setBool("swing", false); }},
    };
    // Without the wait flag, setBool(false) leaves Swing in the middle of the clip. Nothing leads
    // from Idle to Swing now, so play has to start it.
    animator.transitions = {{"Swing", "Idle", {{"swing", false}}}};
    for (const auto& k : cases) {
        log.clear();
        batter.onEvent = [&](const std::string& op) {
            if (op == "Hit") k.action();
        };
        // The parameter must be true before Swing starts, or the only transition would lead
        // straight back to Idle.
        animator.setBool("swing", true);
        animator.play("Swing", 0.0f);
        // Steps one frame at a time to stop in the frame of the event, the 30th of the swing; the
        // limit of 40 ends the loop if it never comes. Were the old clip still applied after the
        // event, the bat would be at about 5 instead of -1.
        for (int i = 0; i < 40 && log.empty(); ++i) steps(world, 1);
        ASSERT_EQ(log.size(), 1u) << k.name;
        // Right after the frame of the event: the new state's pose, from its start.
        EXPECT_EQ(animator.currentState(), "Idle") << k.name;
        EXPECT_FLOAT_EQ(bat.localPosition.x, -1.0f) << k.name;
        EXPECT_FLOAT_EQ(animator.normalizedTime(), 0.0f) << k.name;
        steps(world, 60);
        EXPECT_EQ(animator.currentState(), "Idle") << k.name;
    }
}

// The menu's sliding buttons: a clip-only animation played by name.
struct ClipFixture : ::testing::Test {
    Log log;
    World world;
    GameObject& button = world.create("Board");
    ClipAnimation& anim = button.addComponent<ClipAnimation>();
    Batter& ops = button.addComponent<Batter>(log);

    // Runs after the member initialisers, so the component is there to receive the clip. The slide
    // lasts 30 frames and raises its event at the last instant.
    ClipFixture() {
        auto slide = std::make_shared<AnimationClip>();
        slide->name = "SlideIn";
        slide->length = 0.5f;
        slide->tracks.push_back({"", AnimProperty::PositionY, {{0.0f, -100.0f}, {0.5f, 0.0f}}});
        slide->events = {{0.5f, "Hit"}};
        anim.clips["SlideIn"] = slide;
    }
};

TEST_F(ClipFixture, PlaysAClipByName) {
    // An unknown name is reported by the return value and starts nothing.
    EXPECT_FALSE(anim.play("SlideOut"));
    EXPECT_FALSE(anim.isPlaying());
    ASSERT_TRUE(anim.play("SlideIn"));
    EXPECT_TRUE(anim.isPlaying());
    EXPECT_EQ(anim.lastPlayed(), "SlideIn");
    EXPECT_FLOAT_EQ(button.localPosition.y, -100.0f);
    steps(world, 15);
    EXPECT_NEAR(button.localPosition.y, -50.0f, 1e-3);
    steps(world, 15);
    EXPECT_FLOAT_EQ(button.localPosition.y, 0.0f);
    EXPECT_FALSE(anim.isPlaying());
    steps(world, 30);
    // Half a second is 30 frames. The clip does not loop, so the 30 steps after its end add no
    // second entry.
    EXPECT_EQ(log, (Log{"Hit@30"}));
}

TEST_F(ClipFixture, DeactivationStopsTheClip) {
    anim.play("SlideIn");
    steps(world, 6);
    button.setActive(false);
    EXPECT_FALSE(anim.isPlaying());
    button.setActive(true);
    // Twice the time the clip needs: had it resumed on activation, its event would be in the log.
    steps(world, 60);
    EXPECT_TRUE(log.empty());
}

TEST_F(ClipFixture, EventThatPlaysAnotherClipStartsIt) {
    auto back = std::make_shared<AnimationClip>();
    back->name = "SlideBack";
    back->length = 1.0f;
    back->tracks.push_back({"", AnimProperty::PositionY, {{0.0f, 300.0f}, {1.0f, 200.0f}}});
    anim.clips["SlideBack"] = back;
    ops.onEvent = [&](const std::string&) { anim.play("SlideBack"); };
    anim.play("SlideIn");
    // The event comes in the frame in which SlideIn ends. That ending must neither stop the clip
    // just started nor write its own last pose, 0, over the new first pose, 300.
    steps(world, 30);
    EXPECT_TRUE(anim.isPlaying());
    EXPECT_EQ(anim.lastPlayed(), "SlideBack");
    EXPECT_FLOAT_EQ(button.localPosition.y, 300.0f);
    steps(world, 30);
    EXPECT_NEAR(button.localPosition.y, 250.0f, 1e-3);
}

TEST(Tween, ScaleFollowsASineEaseIn) {
    World world;
    auto& logo = world.create("Logo");
    world.tweens().scale(logo, {2.0f, 3.0f}, 1.0);
    struct Case {
        int frame;
        float eased;  // 1 - cos(u * pi / 2) at u = frame / 60
    };
    int at = 0;
    for (const Case k : {Case{0, 0.0f}, Case{15, 0.0761205f}, Case{30, 0.2928932f}, Case{45, 0.6173166f},
                         Case{60, 1.0f}, Case{90, 1.0f}}) {
        steps(world, k.frame - at);
        at = k.frame;
        // The scale starts at 1, so x has 1 to gain and y has 2. At frame 30 they are 1.2929 and
        // 1.5858, and after frame 60 they stay on the target.
        EXPECT_NEAR(logo.localScale.x, 1.0f + 1.0f * k.eased, 1e-4) << k.frame;
        EXPECT_NEAR(logo.localScale.y, 1.0f + 2.0f * k.eased, 1e-4) << k.frame;
    }
}

TEST(Tween, FrozenByTimeScaleZeroAndReplacedByANewTween) {
    World world;
    auto& logo = world.create("Logo");
    world.tweens().scale(logo, {2.0f, 2.0f}, 1.0);
    steps(world, 30);
    world.setTimeScale(0);
    steps(world, 30);
    // The value of frame 30; the 30 steps at time scale zero added nothing.
    EXPECT_NEAR(logo.localScale.x, 1.2928932f, 1e-4);
    world.setTimeScale(1);
    world.tweens().scale(logo, {0.0f, 0.0f}, 0.5);  // from where it is now
    steps(world, 30);
    EXPECT_FLOAT_EQ(logo.localScale.x, 0.0f);
    // The first tween had half a second left and would reach 2 in these steps, so a scale still at
    // 0 shows that it was dropped.
    steps(world, 30);
    EXPECT_FLOAT_EQ(logo.localScale.x, 0.0f);

    world.tweens().scale(logo, {5.0f, 5.0f}, 1.0);
    world.destroy(logo);
    steps(world, 60);  // a tween of a destroyed object just ends
    EXPECT_TRUE(world.objects().empty());
}

}  // namespace
