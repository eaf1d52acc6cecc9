#pragma once

#include "engine/backend/backend.hpp"

namespace engine {

// No window and no audio device: frames advance in exact steps of 1/60 s, only when
// the driver asks for them.
class HeadlessBackend : public Backend {
public:
    static constexpr double kFrame = 1.0 / 60.0;

    bool pumpEvents(World&) override { return true; }
    void render(World&) override {}
    bool screenshot(World&, const std::string&, std::string& error) override {
        error = "screenshot needs the window backend (run without --headless)";
        return false;
    }
    bool realtime() const override { return false; }
};

}  // namespace engine
