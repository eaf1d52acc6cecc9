#pragma once

// A world drawn by the SDL backend in a window on the test binary's X server, with a
// folder of the test's own for its files (kept with WINDOW_TEST_KEEP=1 for a look).

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unistd.h>

#include "engine/backend/sdl/sdl_backend.hpp"
#include "engine/world.hpp"
#include "tests/window/window_fixture.hpp"

namespace window_test {

class BackendTest : public ::testing::Test {
protected:
    // `prefix` names the folder, with the process and the test.
    explicit BackendTest(std::string prefix) : prefix_(std::move(prefix)) {}

    void SetUp() override {
        server();
        dir =
            std::filesystem::temp_directory_path() / (prefix_ + std::to_string(getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        world.setRenderer(nullptr);
        backend.reset();
        if (!std::getenv("WINDOW_TEST_KEEP")) std::filesystem::remove_all(dir);
    }

    // From here on the backend draws every frame; then the first frames run.
    void startDrawing() {
        world.setRenderer([this](engine::World& w) { backend->render(w); });
        frames(3);
    }
    // Frames as the window loop runs them: the window's events, then the frame.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            backend->pumpEvents(world);
            world.step(1.0 / 60.0);
        }
    }
    // A screenshot into the test's folder; its path.
    std::string shot(const std::string& name) {
        std::string path = (dir / name).string(), error;
        EXPECT_TRUE(backend->screenshot(world, path, error)) << error;
        return path;
    }

    engine::World world{7};
    std::unique_ptr<engine::SdlBackend> backend;
    std::filesystem::path dir;

private:
    std::string prefix_;
};

}  // namespace window_test
