// Audio sources and the listener pause, named input buttons, the seeded random source,
// vectors, and the headless backend's frame clock.

#include <gtest/gtest.h>
#include <map>
#include <set>

#include "engine/audio/audio.hpp"
#include "engine/backend/headless/headless_backend.hpp"
#include "engine/world.hpp"
#include "probe.hpp"

using namespace engine;
using namespace engine_test;

namespace {

// The length of the clip is set purely by its sample count, seconds times the clip's default
// sampleRate with the fraction cut off. The tests below measure playback in frames against it.
AudioClipRef clipOfSeconds(double seconds) {
    auto c = std::make_shared<AudioClip>();
    c->name = "tone";
    c->samples.resize(static_cast<std::size_t>(seconds * c->sampleRate));
    return c;
}

// Logs the device calls so that a test can compare their order and number. play reads
// s.clip->name, so the source it is handed must have a clip.
class RecordingDevice : public AudioDevice {
public:
    Log calls;
    void play(const AudioSource& s) override { calls.push_back("play:" + s.clip->name); }
    void stop(const AudioSource&) override { calls.push_back("stop"); }
    void setPaused(bool paused) override { calls.push_back(paused ? "pause" : "resume"); }
};

// With no device to report the end of a clip, isPlaying has to follow from the time the world has
// stepped through. The 1 s clip is worth 60 unpaused frames of 1/60 s.
TEST(Audio, IsPlayingReadsFalseWhileTheListenerIsPaused) {
    World world;  // headless: no audio device
    ASSERT_EQ(world.audioDevice(), nullptr);
    auto& source = world.create("Music").addComponent<AudioSource>();
    source.clip = clipOfSeconds(1.0);
    EXPECT_FALSE(source.isPlaying());
    source.play();
    EXPECT_TRUE(source.isPlaying());
    steps(world, 30);
    EXPECT_TRUE(source.isPlaying());

    world.setAudioPaused(true);
    EXPECT_TRUE(world.audioPaused());
    EXPECT_FALSE(source.isPlaying());
    // 120 frames are 2 s, twice the clip's length, so a clock that ran on through the pause would
    // have ended the clip before the resume.
    steps(world, 120);
    EXPECT_FALSE(source.isPlaying());

    // The paused stretch does not count: the second half of the clip is still to play.
    world.setAudioPaused(false);
    EXPECT_TRUE(source.isPlaying());
    // 30 + 29 = 59 frames, about 0.983 s, so the clip still plays. Two more make 61, about 1.017
    // s; the checks stay off frame 60, where rounding could decide the result.
    steps(world, 29);
    EXPECT_TRUE(source.isPlaying());
    steps(world, 2);
    EXPECT_FALSE(source.isPlaying());
}

TEST(Audio, LoopingStopAndOneShots) {
    World world;
    RecordingDevice device;
    world.setAudioDevice(&device);
    auto& o = world.create("Speaker");
    auto& source = o.addComponent<AudioSource>();
    source.play();  // no clip: nothing happens
    EXPECT_EQ(source.playCount(), 0);

    source.clip = clipOfSeconds(0.1);
    source.loop = true;
    source.play();
    // 60 frames are 1 s, ten times the clip's length, so only looping can keep it playing.
    steps(world, 60);
    EXPECT_TRUE(source.isPlaying());
    source.stop();
    EXPECT_FALSE(source.isPlaying());

    auto cheer = std::make_shared<AudioClip>(*clipOfSeconds(0.5));
    cheer->name = "cheer";
    source.loop = false;
    // The device gets a source whose clip is cheer, hence play:cheer in the log, while the
    // component's own clip stays tone.
    source.playOneShot(cheer);
    EXPECT_EQ(source.lastPlayed(), cheer);
    EXPECT_EQ(source.clip->name, "tone");  // the source keeps its own clip
    world.setAudioPaused(true);
    o.setActive(false);  // deactivation stops the source
    // The clipless play left no entry. The first stop is the explicit call, the second comes from
    // the deactivation, which reaches the device even during the pause.
    EXPECT_EQ(device.calls, (Log{"play:tone", "stop", "play:cheer", "pause", "stop"}));
    EXPECT_EQ(source.playCount(), 2);
}

TEST(Input, NamedButtonsFollowTheirKeys) {
    struct Case {
        Key key;
        std::set<std::string> down;
    };
    const Case cases[] = {
        {Key::Space, {"Frontfoot"}}, {Key::Up, {"Frontfoot"}}, {Key::Escape, {"Cancel"}},
        {Key::Return, {"Submit"}},   {Key::Down, {}},
    };
    // Whole sets are compared, so a key that also triggered a second button would fail its case.
    // Key::Down is mapped to none of the three.
    for (const auto& k : cases) {
        World world;
        // Cancel and Submit are the engine's own; a game maps its buttons as this one.
        world.input().mapKey("Frontfoot", Key::Space);
        world.input().mapKey("Frontfoot", Key::Up);
        Log log;
        auto& probe = world.create("Hitter").addComponent<Probe>(log, "Hitter");
        std::vector<std::set<std::string>> seen;
        probe.atUpdate = [&](Probe&) {
            std::set<std::string> now;
            for (const char* b : {"Frontfoot", "Cancel", "Submit"})
                if (world.input().getButtonDown(b)) now.insert(b);
            seen.push_back(now);
        };
        // The first frame runs before the key goes down and must see nothing. The key is not
        // released afterwards, so the empty third set shows that getButtonDown reports the press
        // and not the holding.
        steps(world, 1);
        world.input().keyDown(k.key);
        steps(world, 2);
        // Down in the update of the next frame only.
        ASSERT_EQ(seen.size(), 3u);
        EXPECT_TRUE(seen[0].empty());
        EXPECT_EQ(seen[1], k.down);
        EXPECT_TRUE(seen[2].empty());
    }
}

// Physics steps are 0.02 s and frames 1/60 s, so some frames have no step: 6 frames (0.1 s) hold 5
// steps, and 7 frames (about 0.117 s) still hold 5. A press made before such a frame has to wait
// for the next step.
TEST(Input, InsideFixedUpdateAPressIsDownInTheNextPhysicsStepOnly) {
    World world;
    Log log;
    auto& probe = world.create("Hitter").addComponent<Probe>(log, "Hitter");
    probe.logFrames = false;
    std::vector<std::uint64_t> downIn;  // frames whose physics step saw the press
    probe.atFixedUpdate = [&](Probe&) {
        if (world.input().getButtonDown("Frontfoot")) downIn.push_back(world.frameCount());
    };
    steps(world, 6);
    world.input().press("Frontfoot");
    steps(world, 1);  // frame 7 has no physics step
    EXPECT_TRUE(downIn.empty());
    // Frames 8 to 12 each have a step, so the single entry 8 shows that the first of them used the
    // press up.
    steps(world, 5);
    EXPECT_EQ(downIn, (std::vector<std::uint64_t>{8}));

    // Frozen time has no physics step to take a press: it is dropped, not kept for the
    // resume, while update still sees it. So is a press made just before the freeze.
    bool updateSaw = false;
    probe.atUpdate = [&](Probe&) { updateSaw = updateSaw || world.input().getButtonDown("Frontfoot"); };
    world.input().press("Frontfoot");
    world.setTimeScale(0);
    world.input().press("Frontfoot");
    steps(world, 10);
    EXPECT_TRUE(updateSaw);
    world.setTimeScale(1);
    // These five frames do contain physics steps, so an unchanged downIn means both presses were
    // dropped, not that they are still waiting.
    steps(world, 5);
    EXPECT_EQ(downIn.size(), 1u);
    world.input().press("Frontfoot");
    // Two frames last 0.033 s, longer than one 0.02 s step, so at least one step falls within them
    // wherever the physics clock stands.
    steps(world, 2);
    EXPECT_EQ(downIn.size(), 2u) << "time moves again: presses count again";
}

TEST(Random, RangeIsHalfOpenAndCoversEveryValue) {
    struct Case {
        int min, maxExclusive;
        std::set<int> values;
    };
    const Case cases[] = {
        {0, 1, {0}}, {0, 2, {0, 1}}, {1, 5, {1, 2, 3, 4}}, {-3, 2, {-3, -2, -1, 0, 1}},
        {5, 5, {5}},  // empty range: min
        {5, 3, {5}},
    };
    // The fixed seed repeats the same draws on each run, so the coverage check cannot fail now and
    // then by chance.
    World world(12345);
    for (const auto& k : cases) {
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) seen.insert(world.random().range(k.min, k.maxExclusive));
        EXPECT_EQ(seen, k.values) << k.min << ".." << k.maxExclusive;
    }
    // The extreme span of the type still stays inside it.
    for (int i = 0; i < 100; ++i) {
        // max - min is too large for an int, so the span cannot be computed in plain int
        // arithmetic without overflowing.
        int v = world.random().range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        EXPECT_LT(v, std::numeric_limits<int>::max());
    }
}

TEST(Random, OneSeedGivesOneSequence) {
    auto draw = [](std::uint64_t seed) {
        World world(seed);
        std::vector<int> out;
        for (int i = 0; i < 50; ++i) out.push_back(world.random().range(0, 8));
        return out;
    };
    std::vector<int> once = draw(42), again = draw(42);
    EXPECT_EQ(once, again);
    EXPECT_NE(draw(42), draw(43));

    World world(42);
    auto first = draw(42);
    world.random().seed(42);
    for (int v : first) EXPECT_EQ(world.random().range(0, 8), v);

    // Roughly even: eight buckets over 8000 draws.
    std::map<int, int> counts;
    for (int i = 0; i < 8000; ++i) ++counts[world.random().range(0, 8)];
    // The expected count is 8000 / 8 = 1000 with a standard deviation of about 30, so the margin
    // of 150 is roughly five deviations.
    for (auto& [value, n] : counts) EXPECT_NEAR(n, 1000, 150) << value;
    for (int i = 0; i < 1000; ++i) {
        float f = world.random().range(-1.5f, 2.5f);
        EXPECT_GE(f, -1.5f);
        EXPECT_LT(f, 2.5f);
    }
}

TEST(Vec, MoveTowardsLandsExactlyOnTheTarget) {
    struct Case {
        Vec2 from, to;
        float maxDelta;
        Vec2 expected;
    };
    const Case cases[] = {
        {{0, 0}, {10, 0}, 3, {3, 0}},  {{0, 0}, {3, 4}, 2.5f, {1.5f, 2}},
        {{0, 0}, {3, 4}, 5, {3, 4}},    // exactly the distance
        {{0, 0}, {3, 4}, 100, {3, 4}},  // no overshoot
        {{2, 2}, {2, 2}, 1, {2, 2}},   {{1, 1}, {4, 5}, 0, {1, 1}},
    };
    for (const auto& k : cases) {
        Vec2 got = Vec2::moveTowards(k.from, k.to, k.maxDelta);
        EXPECT_NEAR(got.x, k.expected.x, 1e-6f);
        EXPECT_NEAR(got.y, k.expected.y, 1e-6f);
    }
    // A ball stepped towards its run point arrives and then compares equal to it.
    Vec2 ball{-4.0f, 1.3f};
    const Vec2 runPoint{7.77f, -2.1f};
    int moves = 0;
    while (ball != runPoint && moves < 1000) {
        ball = Vec2::moveTowards(ball, runPoint, 0.37f);
        ++moves;
    }
    // The distance is about 12.25: 33 moves of 0.37 cover 12.21 and the 34th takes the short rest.
    // x and y are compared exactly because == on Vec2 also accepts points that are merely very
    // close.
    EXPECT_EQ(moves, 34);
    EXPECT_EQ(ball.x, runPoint.x);
    EXPECT_EQ(ball.y, runPoint.y);
}

TEST(Vec, EqualityMeansDistanceBelowOneHundredThousandth) {
    struct Case {
        Vec2 a, b;
        bool equal;
    };
    // An offset of 0.000008 on both axes is under the limit on each axis but over it as a
    // distance, so comparing axis by axis would give the wrong answer.
    const Case cases[] = {
        {{1, 1}, {1, 1}, true},
        {{1, 1}, {1.000009f, 1}, true},
        {{0, 0}, {0.000006f, 0.000006f}, true},   // about 0.0000085 apart
        {{0, 0}, {0.000008f, 0.000008f}, false},  // about 0.0000113 apart
        {{1, 1}, {1.00002f, 1}, false},
        {{5, -3}, {5, -3.1f}, false},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(k.a == k.b, k.equal) << k.b.x << "," << k.b.y;
        EXPECT_EQ(k.a != k.b, !k.equal);
    }
}

TEST(Headless, NoWindowNoDeviceAndExactFramesOnlyWhenTold) {
    HeadlessBackend backend;
    World world;
    EXPECT_FALSE(backend.realtime());
    EXPECT_TRUE(backend.pumpEvents(world));
    std::string error;
    EXPECT_FALSE(backend.screenshot(world, "/tmp/never.png", error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(world.audioDevice(), nullptr);

    EXPECT_EQ(HeadlessBackend::kFrame, 1.0 / 60.0);
    EXPECT_EQ(world.frameCount(), 0u);
    EXPECT_EQ(world.time(), 0.0);
    // Rendering must not advance the clock, so 600 steps count as 600 frames and 10 s. The time
    // needs a tolerance because 1/60 has no exact binary form and the error adds up.
    for (int i = 0; i < 600; ++i) {
        world.step(HeadlessBackend::kFrame);
        backend.render(world);
    }
    EXPECT_EQ(world.frameCount(), 600u);
    EXPECT_NEAR(world.time(), 10.0, 1e-9);
    EXPECT_EQ(world.deltaTime(), 1.0 / 60.0);
    EXPECT_EQ(world.targetFrameRate(), 60);
}

}  // namespace
