// The automation port end to end: a small game run as a child process, driven by
// command lines, answering one JSON line each.

#include <fstream>
#include <gtest/gtest.h>

#include "tests/support/driver_process.hpp"

namespace {

using support_test::DriverProcess;
using support_test::Json;
using support_test::TempDir;

// Starts a game binary as a child process, sends it text commands and checks the JSON answers, the
// exit code and whatever is left on its output streams. The helper here builds the common command
// line: no window, driver mode, a private data folder and a fixed seed, with a test's extra flags
// appended last. Each test declares its TempDir before the process, so the process object is
// destroyed before the folder it works in. Frame counts are compared exactly, so each command that
// advances the game matters to the checks after it. The tests under CRICKET_BINARY hold the same
// kind of conversation with that program.
std::vector<std::string> args(const TempDir& dir, std::vector<std::string> extra = {}) {
    std::vector<std::string> a{"--headless", "--driver", "--data-dir", dir.str(), "--seed", "3"};
    a.insert(a.end(), extra.begin(), extra.end());
    return a;
}

TEST(Port, RunStateQuitPrintsExactlyThreeLines) {
    TempDir dir;
    DriverProcess game(PORT_TEST_APP, args(dir));
    Json run = game.send("run 1");
    EXPECT_EQ(run["ok"], true);
    // run takes seconds, and a frame is a sixtieth of one: 1 second from the start ends on frame
    // 60 with the clock at 1.0.
    EXPECT_EQ(run["frame"], 60);
    EXPECT_DOUBLE_EQ(run["time"].get<double>(), 1.0);
    EXPECT_EQ(run["scene"], "MenuScene");
    Json state = game.send("state");
    EXPECT_EQ(state["scene"], "MenuScene");
    EXPECT_EQ(state["time_scale"], 1.0);
    EXPECT_EQ(game.send("quit")["ok"], true);
    EXPECT_EQ(game.closeAndWait(), 0);
    // The three answers were consumed by send, so anything found here would be a fourth line. It
    // is read after the exit, when no more output can follow.
    EXPECT_EQ(game.remainingOutput(), "");
}

TEST(Port, MalformedCommandsAnswerAnErrorNamingTheProblemAndTheGameGoesOn) {
    TempDir dir;
    DriverProcess game(PORT_TEST_APP, args(dir));
    game.send("frames 1");  // the menu scene loads in the first frame
    struct Case {
        const char* line;
        const char* errorMentions;
    } cases[] = {
        {"jump 3", "unknown command: jump"},
        {"run", "missing argument: seconds"},
        {"run soon", "not a number for seconds: soon"},
        {"run -1", "out of range"},
        {"frames 1.5", "not a whole number for frame count: 1.5"},
        {"tap Nowhere", "no active object named Nowhere"},
        {"tap Canvas/Nowhere", "no object at Canvas/Nowhere"},
        {"tap Away", "Away is not on screen"},
        {"tap Ticker", "Ticker is not a UI object"},
        {"press Jump", "unknown input button: Jump"},
        {"text Nowhere", "no object named Nowhere"},
        {"type Where hi", "Where has no input field"},
        {"screenshot /tmp/x.png", "window"},
    };
    // The error only has to contain the fragment, so the rest of its wording may change without
    // breaking a case.
    for (const auto& c : cases) {
        Json answer = game.send(c.line);
        EXPECT_EQ(answer["ok"], false) << c.line;
        EXPECT_NE(answer["error"].get<std::string>().find(c.errorMentions), std::string::npos)
            << c.line << " answered " << answer.dump();
    }
    // One frame before the cases and three now make 4, which shows that the refused commands, "run
    // -1" and "frames 1.5" among them, moved the game by no frame at all.
    Json run = game.send("frames 3");
    EXPECT_EQ(run["ok"], true);
    EXPECT_EQ(run["frame"], 4);
}

TEST(Port, TapGoesToTheTopmostTargetAndTheSceneLoadsNextFrame) {
    TempDir dir;
    DriverProcess game(PORT_TEST_APP, args(dir));
    game.send("frames 1");
    // The overlay lies over the button and takes the click.
    EXPECT_EQ(game.send("tap Covered")["target"], "Overlay");
    Json tap = game.send("tap Go");
    EXPECT_EQ(tap["ok"], true);
    EXPECT_EQ(tap["target"], "Go");
    // The load takes effect at the start of the next frame.
    EXPECT_EQ(game.send("state")["scene"], "MenuScene");
    EXPECT_EQ(game.send("frames 1")["scene"], "Second");
    EXPECT_EQ(game.send("text Where")["text"], "second");
    Json log = game.send("log");
    std::string all = log.dump();
    EXPECT_NE(all.find("go tapped"), std::string::npos);
    // A click stops at the topmost target: the handler of the button under the overlay must not
    // have run, or its line would be in the log.
    EXPECT_EQ(all.find("covered button clicked"), std::string::npos);
}

TEST(Port, TypeFindTextAndDelayedCalls) {
    TempDir dir;
    DriverProcess game(PORT_TEST_APP, args(dir));
    game.send("frames 1");
    // The first word after the command names the field and the rest of the line is the text,
    // spaces included.
    EXPECT_EQ(game.send("type Name Ada Lovelace")["ok"], true);
    EXPECT_EQ(game.send("text Echo")["text"], "Ada Lovelace");

    // An object can be active and still off screen. A missing one is described by the same fields
    // instead of being looked up in vain.
    Json away = game.send("find Away");
    EXPECT_EQ(away["exists"], true);
    EXPECT_EQ(away["active"], true);
    EXPECT_EQ(away["on_screen"], false);
    Json missing = game.send("find Nothing");
    EXPECT_EQ(missing["exists"], false);
    EXPECT_EQ(missing["on_screen"], false);

    // The ticker's delayed call runs one second after its start (frame 1).
    game.send("run 0.9");
    EXPECT_EQ(game.send("text Where")["text"], "menu");
    game.send("run 0.2");
    EXPECT_EQ(game.send("text Where")["text"], "ticked");
}

TEST(Port, ConfigOverridesSettingsAndRejectsWhatItCannotUse) {
    TempDir dir;
    // Each call overwrites the same config.json. The stream is a temporary, closed at the end of
    // its statement, so the text is on disk before a process is given the path.
    auto writeConfig = [&](const std::string& body) {
        auto path = dir.path() / "config.json";
        std::ofstream(path) << body;
        return path.string();
    };
    {
        // The enclosing block destroys this process object before the cases below overwrite the
        // config file it was started with.
        DriverProcess game(PORT_TEST_APP, args(dir, {"--config", writeConfig(R"({"TestSettings":{"speed":9}})")}));
        game.send("frames 1");
        EXPECT_EQ(game.send("text Greeting")["text"], "hello 9");
    }
    struct Case {
        const char* config;
        const char* message;
    } cases[] = {
        {R"({"Nope":{}})", "unknown class Nope"},
        {R"({"TestSettings":{"sped":1}})", "unknown field TestSettings.sped"},
        {R"({"TestSettings":{"speed":"fast"}})", "TestSettings.speed: expected a whole number"},
        {R"({"TestSettings":)", "not valid JSON"},
    };
    for (const auto& c : cases) {
        DriverProcess game(PORT_TEST_APP, args(dir, {"--config", writeConfig(c.config)}));
        // No command is sent: a bad config must end the game by itself, with code 2 and the reason
        // on stderr.
        EXPECT_EQ(game.closeAndWait(), 2) << c.config;
        EXPECT_NE(game.stderrText().find(c.message), std::string::npos) << game.stderrText();
    }
}

TEST(Port, BadFlagsExitNonZeroWithAMessage) {
    TempDir dir;
    // These lists replace the usual arguments altogether. The first one spells out its type, from
    // which the type of the whole braced list is deduced.
    for (std::vector<std::string> bad :
         {std::vector<std::string>{"--seed", "abc"}, {"--network", "sometimes"}, {"--frobnicate"}}) {
        DriverProcess game(PORT_TEST_APP, bad);
        EXPECT_NE(game.closeAndWait(), 0) << bad[0];
        // The message may come on either stream; the check fails only when both are empty.
        EXPECT_FALSE(game.stderrText().empty() && game.remainingOutput().empty()) << bad[0];
    }
}

#ifdef CRICKET_BINARY
TEST(Port, TheGameAnswersRunStateQuitWithThreeLines) {
    TempDir dir;
    DriverProcess game(CRICKET_BINARY, {"--headless", "--driver", "--data-dir", dir.str()});
    EXPECT_EQ(game.send("run 1")["frame"], 60);
    EXPECT_EQ(game.send("state")["ok"], true);
    EXPECT_EQ(game.send("quit")["ok"], true);
    EXPECT_EQ(game.closeAndWait(), 0);
    EXPECT_EQ(game.remainingOutput(), "");
}

TEST(Port, AnOpenDialogTakesTapsUntilItIsAnswered) {
    TempDir dir;
    DriverProcess game(CRICKET_BINARY, {"--headless", "--driver", "--data-dir", dir.str(), "--network", "offline"});
    game.send("frames 1");
    // Confirming a name offline opens the "No Internet Connection" alert.
    EXPECT_EQ(game.send("type ipText robin")["ok"], true);
    EXPECT_EQ(game.send("tap continueButn")["ok"], true);
    // RegisterLater is a valid target, as the last tap shows. It is refused only while the dialog
    // is up, and answering frees it without a frame in between.
    Json refused = game.send("tap RegisterLater");
    EXPECT_EQ(refused["ok"], false);
    EXPECT_NE(refused["error"].get<std::string>().find("a dialog is open"), std::string::npos) << refused.dump();
    EXPECT_EQ(game.send("answer OK")["ok"], true);
    EXPECT_EQ(game.send("tap RegisterLater")["target"], "RegisterLater");
}
#endif

}  // namespace
