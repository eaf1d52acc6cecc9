// Port entries live as long as their owners: a driver or a scene that goes away takes
// its commands and state sections with it, and the next call answers "unknown command"
// instead of running a handler on a dead object.

#include <gtest/gtest.h>

#include "app/driver.hpp"
#include "engine/backend/headless/headless_backend.hpp"
#include "engine/world.hpp"
#include "platform/automation.hpp"

namespace {

using platform::Json;

Json run(platform::Automation& port, const std::string& line) { return Json::parse(port.execute(line)); }

TEST(PortLifetime, ADriverTakesItsCommandsWithIt) {
    engine::World world;
    engine::HeadlessBackend backend;
    platform::Automation port;
    {
        app::Driver driver(world, backend, port);
        EXPECT_TRUE(run(port, "frames 2")["ok"]);
        EXPECT_TRUE(port.hasCommand("quit"));
    }
    EXPECT_FALSE(port.hasCommand("quit"));
    Json answer = run(port, "quit");
    EXPECT_FALSE(answer["ok"]);
    EXPECT_EQ(answer["error"], "unknown command: quit");
    // A new driver serves the same table again.
    app::Driver again(world, backend, port);
    EXPECT_TRUE(run(port, "quit")["ok"]);
    EXPECT_TRUE(again.quitRequested());
}

// A scene's component registers what it serves; the entry goes when the scene does.
class Scoreboard : public engine::Component {
public:
    platform::Automation* port = nullptr;
    int runs = 0;
    void awake() override {
        command_ = port->addCommand("score", [this](const platform::CommandArgs&) { return Json{{"runs", ++runs}}; });
        section_ = port->addStateSection("Scoreboard", [this] { return Json(runs); });
    }

private:
    platform::PortEntry command_;
    platform::PortEntry section_;
};

TEST(PortLifetime, ASceneTakesItsCommandsAndStateWithIt) {
    engine::World world;
    platform::Automation port;
    world.registerScene("Match",
                        [&port](engine::World& w) { w.create("Board").addComponent<Scoreboard>().port = &port; });
    world.registerScene("Menu", [](engine::World& w) { w.create("Title"); });
    world.loadScene("Match");
    world.step(1.0 / 60);
    EXPECT_EQ(run(port, "score")["runs"], 1);
    EXPECT_EQ(port.state()["Scoreboard"], 1);

    world.loadScene("Menu");
    world.step(1.0 / 60);
    EXPECT_EQ(run(port, "score")["error"], "unknown command: score");
    EXPECT_FALSE(port.state().contains("Scoreboard"));

    // Loaded again: a fresh component serves the command.
    world.loadScene("Match");
    world.step(1.0 / 60);
    EXPECT_EQ(run(port, "score")["runs"], 1);
}

TEST(PortLifetime, AReplacedEntryIsNotRemovedByTheOlderToken) {
    platform::Automation port;
    platform::PortEntry first = port.addCommand("hello", [](const platform::CommandArgs&) {
        return Json{{"from", 1}};
    });
    platform::PortEntry second = port.addCommand("hello", [](const platform::CommandArgs&) {
        return Json{{"from", 2}};
    });
    first.reset();
    EXPECT_EQ(run(port, "hello")["from"], 2);
    platform::PortEntry moved = std::move(second);
    EXPECT_TRUE(port.hasCommand("hello"));
    moved.reset();
    EXPECT_FALSE(port.hasCommand("hello"));

    // A token may outlive its table.
    platform::PortEntry late;
    {
        platform::Automation gone;
        late = gone.addStateSection("x", [] { return Json(1); });
    }
    late.reset();
}

TEST(PortLifetime, ACommandMayDropItsOwnEntry) {
    platform::Automation port;
    platform::PortEntry entry;
    entry = port.addCommand("once", [&entry](const platform::CommandArgs&) {
        entry.reset();
        return Json{{"ran", true}};
    });
    EXPECT_TRUE(run(port, "once")["ran"]);
    EXPECT_FALSE(run(port, "once")["ok"]);
}

}  // namespace
