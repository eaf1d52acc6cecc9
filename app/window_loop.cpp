#include "app/window_loop.hpp"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>

#include "platform/services.hpp"

namespace app {

namespace {

// The port's input in window mode: whatever stdin holds is read without waiting, and
// whole lines are handed out between frames, so commands run on the main thread and
// the window keeps drawing while the driver is silent.
class LineReader {
public:
    // Returns false once stdin has ended and every line was handed out.
    bool next(std::string& line) {
        fill();
        auto nl = buffer_.find('\n');
        if (nl == std::string::npos) {
            if (ended_ && !buffer_.empty()) {  // a last line without a newline
                line = std::exchange(buffer_, {});
                return true;
            }
            return false;
        }
        line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        return true;
    }
    bool ended() const { return ended_ && buffer_.empty(); }

private:
    void fill() {
        while (!ended_) {
            pollfd p{0, POLLIN, 0};
            if (::poll(&p, 1, 0) <= 0) return;
            char chunk[4096];
            ssize_t n = ::read(0, chunk, sizeof chunk);
            if (n <= 0) {
                ended_ = true;
                return;
            }
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }
    std::string buffer_;
    bool ended_ = false;
};

}  // namespace

int runWindowLoop(engine::World& world, engine::Backend& backend, Driver& driver, const Options& options) {
    using Clock = std::chrono::steady_clock;
    const auto frame = std::chrono::microseconds(1'000'000 / 60);
    // A frame longer than this (a breakpoint, a stalled disk) counts as this long, so
    // the game never jumps far ahead in one step.
    const double maxDelta = 0.1;

    LineReader reader;
    auto last = Clock::now();
    auto next = last + frame;  // when the next frame should start, where vsync does not say
    double delta = 1.0 / 60.0;
    for (;;) {
        auto frameStart = Clock::now();
        if (!backend.pumpEvents(world)) break;  // the window was closed
        if (platform::Services::exists() && platform::Services::get().device().quitRequested()) break;

        world.step(delta);  // draws and presents the frame (waits for vsync)

        if (options.driver) {
            std::string line;
            while (!driver.quitRequested() && reader.next(line)) {
                if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
                std::cout << driver.execute(line) << '\n' << std::flush;
            }
            if (driver.quitRequested() || reader.ended()) break;
        }

        // Where vsync does not hold the loop back (a virtual display, a faster screen, the
        // software renderer) it keeps to 60 frames a second on a steady schedule; a frame
        // that ran late starts the schedule again from now.
        if (Clock::now() - frameStart < frame * 3 / 4) std::this_thread::sleep_until(next);
        auto now = Clock::now();
        next += frame;
        if (now > next) next = now + frame;
        delta = std::min(std::chrono::duration<double>(now - last).count(), maxDelta);
        last = now;
    }
    return 0;
}

}  // namespace app
