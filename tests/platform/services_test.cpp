#include "platform/services.hpp"

#include <gtest/gtest.h>

#include "engine/world.hpp"
#include "tests/support/driver_process.hpp"

namespace {

using platform::Json;
using testsupport::TempDir;

Json run(const std::string& line) { return Json::parse(platform::Automation::instance().execute(line)); }

platform::Options quietOptions(const TempDir& dir) {
    platform::Options o;
    o.dataDir = dir.path() / "data";
    o.logToStderr = false;
    return o;
}

TEST(Services, OneLiveInstanceWithTheDataDirectoryCreated) {
    TempDir dir;
    engine::World world;
    EXPECT_FALSE(platform::Services::exists());
    EXPECT_THROW(platform::Services::get(), std::logic_error);
    {
        platform::Services s(world, quietOptions(dir));
        EXPECT_TRUE(platform::Services::exists());
        EXPECT_EQ(&platform::Services::get(), &s);
        EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "data"));
        EXPECT_THROW(platform::Services(world, quietOptions(dir)), std::logic_error);
        s.prefs().setInt("coins", 5);
    }
    EXPECT_FALSE(platform::Services::exists());
    EXPECT_FALSE(platform::Automation::instance().hasCommand("prefs"));
    platform::Services again(world, quietOptions(dir));
    EXPECT_EQ(again.prefs().getInt("coins"), 5);
}

TEST(Services, PortCommandsLogPrefsAndNetwork) {
    TempDir dir;
    engine::World world;
    auto options = quietOptions(dir);
    options.logFile = dir.path() / "logs" / "game.log";
    platform::Services s(world, options);
    run("log");  // drop the start-up lines
    engine::log::info("first {} line");
    engine::log::warning("second");
    Json log = run("log");
    ASSERT_TRUE(log["ok"]) << log.dump();
    ASSERT_EQ(log["lines"].size(), 2u) << log.dump();
    EXPECT_EQ(log["lines"][0]["level"], "info");
    EXPECT_EQ(log["lines"][0]["text"], "first {} line");
    EXPECT_EQ(log["lines"][1]["level"], "warning");
    EXPECT_TRUE(run("log")["lines"].empty());
    s.flush();
    std::ifstream file(options.logFile);
    std::string text((std::istreambuf_iterator<char>(file)), {});
    EXPECT_NE(text.find("[warning] second"), std::string::npos) << text;

    s.prefs().setInt("coins", 40);
    s.prefs().setSecret("m_key", platform::Secret("abc"));
    Json prefs = run("prefs");
    EXPECT_EQ(prefs["prefs"]["coins"], 40);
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

}  // namespace
