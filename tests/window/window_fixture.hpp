#pragma once

// Shared by the window tests: one Xvfb for the test binary, PNG pixels to check.

#include <SDL.h>
#include <SDL_image.h>
#include <algorithm>
#include <cstdint>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "engine/color.hpp"
#include "tests/window/xvfb.hpp"

namespace window_test {

// The server for this test binary, started on first use.
inline Xvfb& server() {
    static std::unique_ptr<Xvfb> x = [] {
        // SDL loads and unloads the GL driver itself; holding a reference keeps it (and the
        // names of its frames) for the leak report at exit.
        for (const char* lib : {"libGL.so.1", "libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
            dlopen(lib, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
        auto s = std::make_unique<Xvfb>();
        s->useInThisProcess();
        return s;
    }();
    return *x;
}

// A real click from the X server at screen pixel (x, y), through the XTest extension
// (loaded at run time: only its library is needed, no headers). SDL hears it as it hears
// a player's mouse. False when the libraries are missing.
inline bool xServerClick(int x, int y) {
    void* x11 = dlopen("libX11.so.6", RTLD_NOW);
    void* xtst = dlopen("libXtst.so.6", RTLD_NOW);
    if (!x11 || !xtst) return false;
    using OpenDisplay = void* (*)(const char*);
    using DisplayCall = int (*)(void*);
    using Motion = int (*)(void*, int, int, int, unsigned long);
    using Button = int (*)(void*, unsigned, int, unsigned long);
    auto open = reinterpret_cast<OpenDisplay>(dlsym(x11, "XOpenDisplay"));
    auto flush = reinterpret_cast<DisplayCall>(dlsym(x11, "XFlush"));
    auto close = reinterpret_cast<DisplayCall>(dlsym(x11, "XCloseDisplay"));
    auto motion = reinterpret_cast<Motion>(dlsym(xtst, "XTestFakeMotionEvent"));
    auto button = reinterpret_cast<Button>(dlsym(xtst, "XTestFakeButtonEvent"));
    if (!open || !flush || !close || !motion || !button) return false;
    void* display = open(nullptr);
    if (!display) return false;
    motion(display, 0, x, y, 0);
    button(display, 1, 1, 0);
    button(display, 1, 0, 0);
    flush(display);
    close(display);
    return true;
}

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool near(Rgb o, int tolerance = 24) const {
        return std::abs(r - o.r) <= tolerance && std::abs(g - o.g) <= tolerance && std::abs(b - o.b) <= tolerance;
    }
};

inline Rgb rgbOf(engine::Color c) {
    return {static_cast<int>(c.r * 255 + 0.5f), static_cast<int>(c.g * 255 + 0.5f), static_cast<int>(c.b * 255 + 0.5f)};
}

inline ::testing::AssertionResult looksLike(Rgb seen, Rgb expected, int tolerance) {
    if (seen.near(expected, tolerance)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "saw rgb(" << seen.r << "," << seen.g << "," << seen.b << "), expected rgb("
                                         << expected.r << "," << expected.g << "," << expected.b << ") within "
                                         << tolerance;
}

inline std::ostream& operator<<(std::ostream& os, Rgb c) {
    return os << "rgb(" << c.r << "," << c.g << "," << c.b << ")";
}

// A PNG read back into memory.
class Png {
public:
    explicit Png(const std::string& path) {
        SDL_Surface* loaded = IMG_Load(path.c_str());
        if (!loaded) return;
        surface_ = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
        SDL_FreeSurface(loaded);
    }
    Png(const Png&) = delete;
    Png& operator=(const Png&) = delete;
    ~Png() { SDL_FreeSurface(surface_); }

    bool ok() const { return surface_ != nullptr; }
    int width() const { return surface_ ? surface_->w : 0; }
    int height() const { return surface_ ? surface_->h : 0; }
    Rgb at(int x, int y) const {
        const auto* row = static_cast<const std::uint8_t*>(surface_->pixels) + y * surface_->pitch;
        return {row[x * 3], row[x * 3 + 1], row[x * 3 + 2]};
    }
    // How many pixels of a rectangle (pixels, clipped) are near `c`.
    int count(int x0, int y0, int x1, int y1, Rgb c, int tolerance = 24) const {
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(height(), y1); ++y)
            for (int x = std::max(0, x0); x < std::min(width(), x1); ++x)
                if (at(x, y).near(c, tolerance)) ++n;
        return n;
    }
    // Pixels of a rectangle that stand out from its most common brightness: the glyphs
    // of a label over its background, whatever their colours or a veil over them.
    int ink(int x0, int y0, int x1, int y1, int threshold = 20) const {
        std::vector<int> lum;
        for (int y = std::max(0, y0); y < std::min(height(), y1); ++y)
            for (int x = std::max(0, x0); x < std::min(width(), x1); ++x) {
                Rgb c = at(x, y);
                lum.push_back((c.r * 299 + c.g * 587 + c.b * 114) / 1000);
            }
        if (lum.empty()) return 0;
        std::vector<int> sorted = lum;
        std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
        int median = sorted[sorted.size() / 2];
        return static_cast<int>(
            std::count_if(lum.begin(), lum.end(), [&](int l) { return std::abs(l - median) > threshold; }));
    }
    int distinctColours() const {
        std::set<int> seen;
        for (int y = 0; y < height(); y += 3)
            for (int x = 0; x < width(); x += 3) {
                Rgb c = at(x, y);
                seen.insert((c.r << 16) | (c.g << 8) | c.b);
            }
        return static_cast<int>(seen.size());
    }

private:
    SDL_Surface* surface_ = nullptr;
};

}  // namespace window_test
