// The real `cricket --driver` in a window on the test's X server: the port answers
// between frames, `screenshot` writes the frame, `quit` ends it with 0.

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "tests/support/driver_process.hpp"
#include "tests/window/window_fixture.hpp"

namespace {

using namespace window_test;

// The child's environment: the test's X server, no sound device, and leak checking with
// the one leak of the D-Bus client library named (see lsan_suppressions.cpp).
std::map<std::string, std::string> windowEnv(const support_test::TempDir& dir) {
    std::string suppressions = (dir.path() / "lsan.supp").string();
    std::ofstream(suppressions) << "leak:libdbus-1.so\n";
    std::map<std::string, std::string> env{{"DISPLAY", server().display()},
                                           {"SDL_VIDEODRIVER", "x11"},
                                           {"SDL_AUDIODRIVER", "dummy"},
                                           {"LSAN_OPTIONS", "suppressions=" + suppressions}};
    // Mesa's GL driver, unloaded at exit, leaves nameless stacks no suppression can match.
    if (const char* r = std::getenv("SDL_RENDER_DRIVER"); r && std::string(r) != "software")
        env["ASAN_OPTIONS"] = "detect_leaks=0";
    return env;
}

TEST(WindowBinary, DriverWorksInWindowModeAndQuitsCleanly) {
    support_test::TempDir data("window-binary");
    support_test::DriverProcess game(
        CRICKET_BINARY, {"--driver", "--data-dir", data.str(), "--seed", "7", "--network", "offline"}, windowEnv(data));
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
    support_test::TempDir data("window-binary");
    auto env = windowEnv(data);
    env["DISPLAY"] = ":32000";  // no server there
    support_test::DriverProcess game(CRICKET_BINARY, {"--driver", "--data-dir", data.str(), "--network", "offline"},
                                     env);
    EXPECT_EQ(game.send("frames 2")["ok"], true);
    auto shot = game.send("screenshot " + (data.path() / "x.png").string());
    EXPECT_EQ(shot["ok"], false);
    EXPECT_EQ(game.send("quit")["ok"], true);
    EXPECT_EQ(game.wait(), 0);
    EXPECT_NE(game.stderrText().find("no display"), std::string::npos) << game.stderrText();
}

}  // namespace
