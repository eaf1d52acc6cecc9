// A timed run of the game in a window on a private Xvfb, printing its figures:
//   - frame time over 600 frames of play (a wicket challenge with the autoplay bot):
//     wall time and CPU time of the whole process per frame (update, drawing, present;
//     the GL driver's threads count, the X server's work does not), median and 99th
//     percentile;
//   - time from starting `cricket --driver` to the answer that follows its first drawn
//     menu frame, median of several runs;
//   - resident memory after the 600 frames.
// Usage: window_bench [FRAMES] [STARTS] [CHECK_EVERY] [whole]   (build the release preset
// for real figures; CHECK_EVERY > 0 also compares every so many frames with the frame
// drawn whole; `whole` plays the frames again, each drawn whole, for a side-by-side figure)
// The window picks SDL's software renderer on a machine without a GPU (as here), else
// OpenGL; SDL_RENDER_DRIVER=opengl measures GL drawn by Mesa's software rasterizer, whose
// threads then do the GPU's work.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <time.h>
#include <vector>

#include "app/backend_factory.hpp"
#include "app/driver.hpp"
#include "engine/backend/sdl/sdl_backend.hpp"
#include "platform/services.hpp"
#include "scenes/install.hpp"
#include "tests/support/driver_process.hpp"
#include "tests/window/xvfb.hpp"

namespace {

double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A line of /proc/self/status in KiB ("VmRSS", "RssAnon", "RssFile").
long statusKiB(const std::string& key) {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind(key + ":", 0) == 0) return std::stol(line.substr(key.size() + 1));
    return -1;
}

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A fixed piece of arithmetic on a few cache lines, timed on the main thread's CPU clock
// after each frame: how fast the core runs at the time (its clock, a busy sibling), apart
// from what the frame itself does. Figures from runs at different loads compare by it.
volatile std::uint64_t referenceSink;  // keeps the arithmetic from being left out

double referenceWorkMs() {
    const double t0 = threadCpuSeconds();
    std::uint64_t x = 88172645463325252ULL, sum = 0;
    for (int i = 0; i < 100000; ++i) {
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        sum += x * 0x9e3779b97f4a7c15ULL >> 60;
    }
    referenceSink = sum;
    return (threadCpuSeconds() - t0) * 1000.0;
}

// A screen's worth of pixels (1280 x 720 x 4 bytes) copied, from and to buffers larger
// than a core's cache, taking turns: how fast memory answers at the time, which is what
// copying and blending pictures mostly wait on. The buffers go before memory is measured.
class ReferenceCopy {
public:
    double ms() {
        turn_ = (turn_ + 1) % 2;
        const double t0 = threadCpuSeconds();
        std::memcpy(to_.data() + turn_ * kScreen, from_.data() + (1 - turn_) * kScreen, kScreen * 4);
        return (threadCpuSeconds() - t0) * 1000.0;
    }
    void release() {
        std::vector<std::uint32_t>().swap(from_);
        std::vector<std::uint32_t>().swap(to_);
    }

private:
    static constexpr std::size_t kScreen = 1280 * 720;
    std::vector<std::uint32_t> from_ = std::vector<std::uint32_t>(2 * kScreen, 1), to_ = from_;
    std::size_t turn_ = 0;
};

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    if (v.empty()) return 0;
    auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

// Every this many frames (0: never), the frame is drawn again whole and compared with
// what drawing only its changes gave; the frames so drawn are left out of the timings.
int checkEvery = 0;

// `whole`: every frame drawn whole, as a renderer without kept pixels draws it.
void framesDuringPlay(int frames, bool whole) {
    support_test::TempDir data("window-bench");
    engine::World world(7);
    platform::Options po;
    po.dataDir = data.path();
    po.forceNetwork = false;
    po.headless = false;
    po.logToStderr = false;
    platform::Services services(world, po);
    game::install(world);
    app::Options options;
    auto backend = app::makeBackend(world, options);
    auto* window = dynamic_cast<engine::SdlBackend*>(backend.get());
    if (!window) {
        std::cerr << "window_bench: no window on the private X server\n";
        std::exit(1);
    }
    double drawingCpu = 0;  // main thread CPU of the frame's drawing and present
    world.setRenderer([&](engine::World& w) {
        const double t0 = threadCpuSeconds();
        backend->render(w);
        drawingCpu += threadCpuSeconds() - t0;
    });
    world.loadScene("MenuScene");
    app::Driver driver(world, *backend);
    std::printf("renderer: %s\n", window->rendererName().c_str());
    if (whole) window->setPartialDrawing(false);
    auto run = [&](const std::string& line) {
        std::string answer = driver.execute(line);
        if (answer.find("\"ok\":true") == std::string::npos) {
            std::cerr << "window_bench: " << line << ": " << answer << "\n";
            std::exit(1);
        }
    };
    run("frames 10");
    run("autoplay on");
    run("start challenge 3 5");
    run("frames 60");  // into the game scene, first ball on its way

    int checks = 0, failedChecks = 0;
    ReferenceCopy copyProbe;
    std::vector<double> wall, cpu, mainCpu, drawCpu, reference, referenceCopy, triangles, copies, scaled, redrawn,
        redrawnPixels, shownPixels;
    for (int i = 0; i < frames; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        double c0 = processCpuSeconds(), m0 = threadCpuSeconds();
        drawingCpu = 0;
        backend->pumpEvents(world);
        world.step(1.0 / 60.0);
        cpu.push_back((processCpuSeconds() - c0) * 1000.0);
        mainCpu.push_back((threadCpuSeconds() - m0) * 1000.0);
        drawCpu.push_back(drawingCpu * 1000.0);
        reference.push_back(referenceWorkMs());
        referenceCopy.push_back(copyProbe.ms());
        wall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        triangles.push_back(static_cast<double>(window->lastFrameTriangles()));
        copies.push_back(static_cast<double>(window->lastFrameTextureCopies()));
        scaled.push_back(static_cast<double>(window->lastFrameScaledDraws()));
        redrawn.push_back(static_cast<double>(window->lastFrameOperationsDrawn()));
        redrawnPixels.push_back(static_cast<double>(window->lastFramePixelsDrawn()));
        shownPixels.push_back(static_cast<double>(window->lastFramePixelsShown()));
        if (checkEvery > 0 && i % checkEvery == 0) {
            const std::int64_t off = window->pixelsOffWholeDrawing(world);
            ++checks;
            if (off != 0) {
                ++failedChecks;
                std::printf("  frame %d: %lld pixels differ from the frame drawn whole\n", i,
                            static_cast<long long>(off));
            }
        }
    }
    std::printf("frames during play%s: %d in scene %s\n", whole ? ", each drawn whole" : "", frames,
                world.activeScene().c_str());
    std::printf("  wall time per frame: median %.3f ms, p99 %.3f ms, max %.3f ms\n", percentile(wall, 0.5),
                percentile(wall, 0.99), percentile(wall, 1.0));
    std::printf("  CPU time per frame, whole process: median %.3f ms, p99 %.3f ms\n", percentile(cpu, 0.5),
                percentile(cpu, 0.99));
    std::printf("  CPU time per frame, main thread:   median %.3f ms, p99 %.3f ms\n", percentile(mainCpu, 0.5),
                percentile(mainCpu, 0.99));
    std::printf("    of which drawing and present:     median %.3f ms, p99 %.3f ms\n", percentile(drawCpu, 0.5),
                percentile(drawCpu, 0.99));
    std::printf(
        "  after each frame, for comparison between runs: fixed arithmetic %.3f ms, a screen copied in "
        "memory %.3f ms (medians)\n",
        percentile(reference, 0.5), percentile(referenceCopy, 0.5));
    std::printf(
        "  drawn per frame: median %.0f untextured triangles, %.0f texture copies (text, art, discs), "
        "%.0f of them scaled or turned\n",
        percentile(triangles, 0.5), percentile(copies, 0.5), percentile(scaled, 0.5));
    std::printf(
        "  drawn again where the frame changed: median %.0f operations over %.0f%% of the window (p99 %.0f%%), "
        "%.0f%% of it shown\n",
        percentile(redrawn, 0.5), 100 * percentile(redrawnPixels, 0.5) / (1280.0 * 720.0),
        100 * percentile(redrawnPixels, 0.99) / (1280.0 * 720.0),
        100 * percentile(shownPixels, 0.5) / (1280.0 * 720.0));
    if (checks > 0)
        std::printf("  %d frames drawn again whole: %d differ from what drawing only the changes gave\n", checks,
                    failedChecks);
    copyProbe.release();
    std::printf("resident memory during play: %.1f MB (%.1f MB anonymous, %.1f MB of mapped files)\n",
                static_cast<double>(statusKiB("VmRSS")) / 1024.0, static_cast<double>(statusKiB("RssAnon")) / 1024.0,
                static_cast<double>(statusKiB("RssFile")) / 1024.0);
    world.setRenderer(nullptr);
}

void startToFirstFrame(const std::string& display, int runs) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        support_test::TempDir data("window-bench-start");
        auto t0 = std::chrono::steady_clock::now();
        support_test::DriverProcess game(CRICKET_BINARY, {"--driver", "--data-dir", data.str(), "--network", "offline"},
                                         {{"DISPLAY", display},
                                          {"SDL_VIDEODRIVER", "x11"},
                                          {"SDL_AUDIODRIVER", "dummy"},
                                          {"ASAN_OPTIONS", "detect_leaks=0"}});
        // The window loop answers only after it has drawn its first frame: the menu.
        std::string answer = game.sendRaw("frames 0");
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        if (answer.find("MenuScene") == std::string::npos) std::cerr << "window_bench: unexpected " << answer << "\n";
        game.sendRaw("quit");
        game.wait();
    }
    std::printf("start to first drawn menu frame over %d runs: median %.1f ms, worst %.1f ms\n", runs,
                percentile(ms, 0.5), percentile(ms, 1.0));
}

}  // namespace

int main(int argc, char** argv) {
    int frames = argc > 1 ? std::atoi(argv[1]) : 600;
    int starts = argc > 2 ? std::atoi(argv[2]) : 7;
    checkEvery = argc > 3 ? std::atoi(argv[3]) : 0;
    const bool compareWhole = argc > 4 && std::string(argv[4]) == "whole";
    try {
        window_test::Xvfb x;
        x.useInThisProcess();
        std::printf("X server %s\n", x.display().c_str());
        framesDuringPlay(frames, false);
        if (compareWhole) framesDuringPlay(frames, true);
        startToFirstFrame(x.display(), starts);
    } catch (const std::exception& e) {
        std::cerr << "window_bench: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
