// The real `cricket --driver` in a window on the test's X server: the port answers
// between frames, `screenshot` writes the frame, `quit` ends it with 0.

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/driver_process.hpp"
#include "tests/window/window_fixture.hpp"

namespace {

using namespace testing_window;

std::map<std::string, std::string> windowEnv() {
    return {{"DISPLAY", server().display()},
            {"SDL_VIDEODRIVER", "x11"},
            {"SDL_AUDIODRIVER", "dummy"},
            // The GL driver SDL unloads at exit leaves nameless stacks that no suppression
            // can match; this process's own leaks are checked by the in-process tests.
            {"ASAN_OPTIONS", "detect_leaks=0"}};
}

TEST(WindowBinary, DriverWorksInWindowModeAndQuitsCleanly) {
    testsupport::TempDir data("window-binary");
    testsupport::DriverProcess game(CRICKET_BINARY, {"--driver", "--data-dir", data.str(), "--seed", "7", "--network", "offline"},
                                    windowEnv());
    auto first = game.send("frames 10");
    ASSERT_EQ(first["ok"], true) << first.dump();
    EXPECT_EQ(first["scene"], "MenuScene");
    std::string path = (data.path() / "menu.png").string();
    EXPECT_EQ(game.send("screenshot " + path)["ok"], true);
    Png png(path);
    ASSERT_TRUE(png.ok()) << game.stderrText();
    EXPECT_GT(png.distinctColours(), 20);
    auto bad = game.send("screenshot");
    EXPECT_EQ(bad["ok"], false);
    EXPECT_EQ(game.send("quit")["ok"], true);
    EXPECT_EQ(game.wait(), 0) << game.stderrText();
    EXPECT_NE(game.stderrText().find("drawing with the"), std::string::npos) << "no window: " << game.stderrText();
}

TEST(WindowBinary, WithoutADisplayItSaysSoAndRunsHeadless) {
    testsupport::TempDir data("window-binary");
    auto env = windowEnv();
    env["DISPLAY"] = ":32000";  // no server there
    testsupport::DriverProcess game(CRICKET_BINARY, {"--driver", "--data-dir", data.str(), "--network", "offline"}, env);
    EXPECT_EQ(game.send("frames 2")["ok"], true);
    auto shot = game.send("screenshot " + (data.path() / "x.png").string());
    EXPECT_EQ(shot["ok"], false);
    EXPECT_EQ(game.send("quit")["ok"], true);
    EXPECT_EQ(game.wait(), 0);
    EXPECT_NE(game.stderrText().find("no display"), std::string::npos) << game.stderrText();
}

}  // namespace
