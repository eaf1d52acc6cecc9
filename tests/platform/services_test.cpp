/*
 * Builds platform::Services on a live engine::World and a temporary directory, then checks it both
 * through its accessors and through the text commands of its port. Commands go to whichever
 * instance is current, so a Services has to be alive before run is called. What happens over time,
 * such as ad results, video countdowns and flushes of prefs, is driven by stepping the world by
 * hand in frames of 1/60 s. The data directories lie inside a TempDir, so the tests share no saved
 * state with each other.
 */
#include "platform/services.hpp"

#include <functional>
#include <gtest/gtest.h>

#include "engine/world.hpp"
#include "platform/fields.hpp"
#include "tests/support/driver_process.hpp"

namespace {

using platform::Json;
using support_test::TempDir;

// Looks the instance up again at each call, so the same command can reach another game after a
// scope changes. A reply that is not JSON makes the parse throw, which fails the test.
Json run(const std::string& line) { return Json::parse(platform::Services::get().port().execute(line)); }

// The data directory is a subdirectory that nothing has made yet, so a test can see that
// construction creates it. Two calls with the same TempDir name the same directory, which lets a
// second Services find the first one's prefs.
platform::Options quietOptions(const TempDir& dir) {
    platform::Options o;
    o.dataDir = dir.path() / "data";
    o.logToStderr = false;
    return o;
}

TEST(Services, CurrentInstanceWithTheDataDirectoryCreated) {
    TempDir dir;
    engine::World world;
    EXPECT_FALSE(platform::Services::exists());
    EXPECT_THROW(platform::Services::get(), std::logic_error);
    {
        platform::Services s(world, quietOptions(dir));
        EXPECT_TRUE(platform::Services::exists());
        EXPECT_EQ(&platform::Services::get(), &s);
        EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "data"));
        EXPECT_TRUE(s.port().hasCommand("prefs"));
        // Read back below by a second instance, after this one has been destroyed at the end of
        // the block.
        s.prefs().setInt("coins", 5);
    }
    EXPECT_FALSE(platform::Services::exists());
    platform::Services again(world, quietOptions(dir));
    EXPECT_EQ(again.prefs().getInt("coins"), 5);
}

// Two games in one process: each has its own port table, config, prefs and log, and a
// scope decides which one the game's components reach.
TEST(Services, TwoGamesSideBySide) {
    // Declared before the worlds and services, so they are destroyed after them and the
    // directories outlast everything that writes there.
    TempDir dirA, dirB;
    engine::World worldA, worldB;
    platform::Config configB;
    // Settings are registered before load, since load throws ConfigError for a setting such as
    // "retries" that is not among them.
    platform::Services::registerSettings(configB);
    configB.load(Json::parse(R"({"HttpClient":{"totalTimeout":7}})"));
    platform::Services a(worldA, quietOptions(dirA));
    platform::Services b(worldB, quietOptions(dirB), std::move(configB));
    EXPECT_EQ(&platform::Services::get(), &a);  // the first stays current
    a.prefs().setInt("coins", 1);
    b.prefs().setInt("coins", 2);
    EXPECT_DOUBLE_EQ(b.http().settings().totalTimeout, 7.0);
    EXPECT_NE(a.http().settings().totalTimeout, 7.0);
    {
        // Makes b current until the closing brace; after it get() returns a again, which the
        // checks below the block rely on.
        platform::Services::Use use(b);
        EXPECT_EQ(&platform::Services::get(), &b);
        engine::log::info("from b");
        EXPECT_EQ(run("prefs")["prefs"]["coins"], 2);
    }
    EXPECT_EQ(&platform::Services::get(), &a);
    engine::log::info("from a");
    EXPECT_EQ(run("prefs")["prefs"]["coins"], 1);
    // Keeps only the texts, in order. Whole lists are compared, so a line sent to the wrong log
    // fails twice: missing from one list and extra in the other.
    auto lines = [](platform::Log& log) {
        std::vector<std::string> texts;
        for (auto& l : log.takeLines()) texts.push_back(l.text);
        return texts;
    };
    // The engine's lines go to the log of the game that is current.
    EXPECT_EQ(lines(b.log()), std::vector<std::string>{"from b"});
    EXPECT_EQ(lines(a.log()), std::vector<std::string>{"from a"});
}

// A change is in the file at once (a killed game loses nothing); the flush to disk waits
// for the next frame, a scene load, or the app going to the background or quitting.
TEST(Services, PrefsReachTheFileAtOnceAndTheDiskByTheNextFrameSceneLoadOrFlush) {
    TempDir dir;
    engine::World world;
    world.registerScene("Empty", [](engine::World&) {});
    platform::Services s(world, quietOptions(dir));
    auto& prefs = s.prefs();
    // Listeners run in the order they were added: this one comes after the services'.
    bool unsyncedAtSceneLoad = true;
    // Notes the state during the scene load itself, because the step that loads the scene also
    // runs a frame, whose own flush could hide a load that did not flush. The flag starts as true,
    // so a listener that is never called fails the case too.
    world.addSceneLoadedListener([&](const std::string&) { unsyncedAtSceneLoad = prefs.unsynced(); });
    struct Case {
        const char* when;
        // Makes the event happen and then tells whether the prefs were synced by it. The lambdas
        // use the comma operator: the left side runs first and only the last value is returned.
        std::function<bool()> flushed;
    };
    const Case cases[] = {
        {"the next frame", [&] { return world.step(1.0 / 60), !prefs.unsynced(); }},
        {"a scene load", [&] { return world.loadScene("Empty"), world.step(1.0 / 60), !unsyncedAtSceneLoad; }},
        {"a flush", [&] { return s.flush(), !prefs.unsynced(); }},
    };
    // Grows to 1, 2 and 3 over the cases, so a value left in the file by an earlier case cannot
    // pass for the new one.
    int coins = 0;
    for (const auto& k : cases) {
        prefs.setInt("coins", ++coins);
        prefs.setInt("gems", coins);  // two changes, one flush
        // A second Prefs opened on the same file sees what was written there, not what the first
        // one holds in memory.
        EXPECT_EQ(platform::Prefs(prefs.file()).getInt("coins"), coins) << k.when;
        // Has to come before flushed(), which clears this state.
        EXPECT_TRUE(prefs.unsynced()) << k.when;
        EXPECT_TRUE(k.flushed()) << k.when;
        // Back to the failing value, so no later case can pass on this one's result.
        unsyncedAtSceneLoad = true;
    }
}

TEST(Services, PortCommandsLogPrefsAndNetwork) {
    TempDir dir;
    engine::World world;
    auto options = quietOptions(dir);
    options.logFile = dir.path() / "logs" / "game.log";
    platform::Services s(world, options);
    run("log");  // drop the start-up lines
    // The braces must come out unchanged: a message without arguments is not treated as a format.
    engine::log::info("first {} line");
    engine::log::warning("second");
    Json log = run("log");
    ASSERT_TRUE(log["ok"]) << log.dump();
    // An ASSERT, because the checks below index both entries.
    ASSERT_EQ(log["lines"].size(), 2u) << log.dump();
    EXPECT_EQ(log["lines"][0]["level"], "info");
    EXPECT_EQ(log["lines"][0]["text"], "first {} line");
    EXPECT_EQ(log["lines"][1]["level"], "warning");
    // The command hands out each line once, so a second call right after finds nothing.
    EXPECT_TRUE(run("log")["lines"].empty());
    // Comes before the read, since s is still alive and its log lines need not have reached the
    // file yet.
    s.flush();
    std::ifstream file(options.logFile);
    std::string text((std::istreambuf_iterator<char>(file)), {});
    EXPECT_NE(text.find("[warning] second"), std::string::npos) << text;

    s.prefs().setInt("coins", 40);
    s.prefs().setSecret("m_key", platform::Secret("abc"));
    Json prefs = run("prefs");
    EXPECT_EQ(prefs["prefs"]["coins"], 40);
    // The key is listed, but its value is masked and "abc" does not appear.
    EXPECT_EQ(prefs["prefs"]["m_key"], "<secret>");

    EXPECT_TRUE(run("network offline")["ok"]);
    EXPECT_FALSE(s.device().isOnline());
    EXPECT_TRUE(run("network online")["ok"]);
    EXPECT_TRUE(s.device().isOnline());
    Json bad = run("network sideways");
    EXPECT_FALSE(bad["ok"]);
    EXPECT_NE(bad["error"].get<std::string>().find("sideways"), std::string::npos);
    EXPECT_FALSE(run("network")["ok"]);
}

TEST(Services, PortAnswersDialogsAndDrivesTheAdNetworks) {
    TempDir dir;
    engine::World world;
    platform::Services s(world, quietOptions(dir));
    EXPECT_TRUE(run("dialog")["dialog"].is_null());
    EXPECT_EQ(run("answer OK")["error"], "no dialog is open");
    std::vector<std::string> calls;
    platform::RateDialog rate;
    rate.title = "Cricket";
    rate.message = "Enjoying the Game?";
    rate.androidUrl = "market://details?id=com.example.cricket";
    rate.onRemind = [&] { calls.push_back("remind"); };
    s.dialogs().showRate(rate);
    Json d = run("dialog");
    EXPECT_EQ(d["dialog"]["title"], "Cricket");
    EXPECT_EQ(d["dialog"]["buttons"], Json::parse(R"(["Rate Us","No Thanks","Later"])"));
    EXPECT_EQ(d["queued"], 0) << "the open dialog is not waiting";
    // A second dialog waits behind the open one instead of replacing it. Dismissing the first
    // opens the second, "Maybe" is refused and leaves it open, and "Later" closes it, after which
    // no dialog is left.
    s.dialogs().showRate(rate);
    EXPECT_EQ(run("dialog")["queued"], 1);
    EXPECT_TRUE(run("answer dismiss")["ok"]);
    Json bad = run("answer Maybe");
    EXPECT_FALSE(bad["ok"]);
    EXPECT_NE(bad["error"].get<std::string>().find("\"Maybe\""), std::string::npos) << bad.dump();
    EXPECT_TRUE(run("answer Later")["dialog"].is_null());
    // One entry for two dialogs: neither the dismissal nor the refused answer ran onRemind.
    EXPECT_EQ(calls, std::vector<std::string>{"remind"});
    s.dialogs().showRate(rate);
    EXPECT_TRUE(run("answer Rate Us")["ok"]);  // a label with a space
    EXPECT_EQ(run("urls")["urls"], Json::array({"market://details?id=com.example.cricket"}));

    // Display ads: fill off makes the next load fail.
    EXPECT_TRUE(run("ads fill off")["ok"]);
    // The ad callbacks hold this by reference, so it is declared before the banner and outlives
    // it.
    std::vector<std::string> events;
    platform::AdEvents e;
    e.loaded = [&] { events.push_back("loaded"); };
    e.failedToLoad = [&](const std::string& m) { events.push_back("failed: " + m); };
    auto banner = s.displayAds().createBanner("unit", platform::AdSize::banner(), platform::AdPosition::top, e);
    banner->load({});
    world.step(1.0 / 60);
    EXPECT_EQ(events, std::vector<std::string>{"failed: No fill"});
    EXPECT_TRUE(run("ads fill on")["fill"]);
    banner->load({});
    world.step(1.0 / 60);
    // The banner is showing after a filled load and one frame, with no separate call to show it.
    EXPECT_EQ(run("ads")["showing"][0]["kind"], "banner");
    EXPECT_FALSE(run("ads fill maybe")["ok"]);
    EXPECT_FALSE(run("ads close")["ok"]);

    // Video: unready, then a result chosen by the port, reported after 3 s of frames.
    s.videoAds().initialize("game", true);
    EXPECT_TRUE(run("video unready")["ok"]);
    EXPECT_FALSE(s.videoAds().isReady("rewardedVideo"));
    EXPECT_TRUE(run("video ready")["ok"]);
    // Chosen before show, which then reports this result.
    EXPECT_EQ(run("video result skipped")["result"], "skipped");
    std::vector<platform::ShowResult> results;
    s.videoAds().show("rewardedVideo", [&](platform::ShowResult r) { results.push_back(r); });
    world.setTimeScale(0);  // the game pauses under a video; the countdown goes on
    // 170 frames of 1/60 s are about 2.83 s, just short of the 3 s, so no result may have come.
    // The 20 more below make 190 frames, about 3.17 s, and the loop ends as soon as the result
    // arrives.
    for (int i = 0; i < 170 && results.empty(); ++i) world.step(1.0 / 60);
    EXPECT_TRUE(results.empty());
    EXPECT_TRUE(run("video")["showing"]);
    for (int i = 0; i < 20 && results.empty(); ++i) world.step(1.0 / 60);
    EXPECT_EQ(results, std::vector<platform::ShowResult>{platform::ShowResult::skipped});
    EXPECT_FALSE(run("video result later")["ok"]);
    EXPECT_FALSE(run("video sideways")["ok"]);
}

TEST(Services, PortListsAnalyticsCallsAndDeliversMessages) {
    TempDir dir;
    engine::World world;
    platform::Services s(world, quietOptions(dir));
    std::vector<std::string> from;
    s.analytics().onMessageReceived([&](const platform::PushMessage& m) { from.push_back(m.from); });
    s.analytics().setUserProperty("ActiveScreenName", "Home");
    Json calls = run("analytics")["calls"];
    // The property is the second of two recorded calls; the first is not looked at.
    ASSERT_EQ(calls.size(), 2u);
    // Comparing the dumped text pins the order of the keys as well as their values.
    EXPECT_EQ(calls[1].dump(), R"({"op":"setUserProperty","args":["ActiveScreenName","Home"]})");
    EXPECT_TRUE(run("analytics message news-sender")["ok"]);
    // The word after "message" arrives as the sender, without a frame being stepped.
    EXPECT_EQ(from, std::vector<std::string>{"news-sender"});
    EXPECT_FALSE(run("analytics message")["ok"]);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "data" / "analytics.jsonl"));
}

TEST(Services, ConfigOverridesThePlatformSettings) {
    TempDir dir;
    engine::World world;
    platform::Config config;
    platform::Services::registerSettings(config);
    config.load(Json::parse(
        R"({"HttpClient":{"totalTimeout":5.5},"VideoAdNetwork":{"result":"failed","videoSeconds":1},"DisplayAdNetwork":{"fill":false}})"));
    platform::Services s(world, quietOptions(dir), std::move(config));
    // Written in when the services are built, before any frame: the first scene's loads obey it.
    EXPECT_FALSE(s.localDisplayAds().settings().fill);
    s.localDisplayAds().settings().fill = true;  // as `ads fill on` does: not undone later
    // Gives a config applied once per frame the chance to show itself: it would turn fill back to
    // false.
    world.step(1.0 / 60);
    EXPECT_TRUE(s.localDisplayAds().settings().fill);
    EXPECT_DOUBLE_EQ(s.http().settings().totalTimeout, 5.5);
    // Not named in the JSON above, so it keeps its default although its section was loaded.
    EXPECT_DOUBLE_EQ(s.http().settings().connectTimeout, 10.0);
    EXPECT_EQ(s.localVideoAds().settings().result, platform::ShowResult::failed);
    // A known setting with a value outside its choices and an unknown setting raise the same error
    // type.
    EXPECT_THROW(s.config().load(Json::parse(R"({"VideoAdNetwork":{"result":"later"}})")), platform::ConfigError);
    EXPECT_THROW(s.config().load(Json::parse(R"({"HttpClient":{"retries":3}})")), platform::ConfigError);
}

}  // namespace
