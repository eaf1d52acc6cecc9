#pragma once

// The automation port: one command a line on stdin, one JSON answer a line on stdout.
// The built-in commands move time, tap and type, read labels and objects, and report
// the state; the platform and the game add their own to the same table.

#include <iosfwd>
#include <string>

#include "engine/backend/backend.hpp"
#include "engine/world.hpp"
#include "platform/automation.hpp"

namespace app {

class Driver {
public:
    // The built-in commands go into `port` and leave it with the driver.
    Driver(engine::World& world, engine::Backend& backend, platform::Automation& port);
    // The port of the current platform services.
    Driver(engine::World& world, engine::Backend& backend);

    // Reads commands until `quit` or the end of input; returns the exit code.
    int run(std::istream& in, std::ostream& out);
    // Runs one command and returns its answer line.
    std::string execute(const std::string& line);
    // The port's `quit`, or the game asking the device to quit (the exit dialog).
    bool quitRequested() const;

    // One frame of the fixed 1/60 s step (headless) — the window loop steps itself.
    void stepFrame();

private:
    void registerCommands();
    engine::GameObject& resolve(const std::string& name, bool requireActive) const;

    engine::World& world_;
    engine::Backend& backend_;
    platform::Automation& port_;
    bool quit_ = false;
    platform::PortEntries commands_;  // last: they go before what their handlers use
};

}  // namespace app
