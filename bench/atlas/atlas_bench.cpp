// A timed run of the atlas packer, printing its figures: 1,000 seeded images of mixed
// sizes (most small, some large, each with a random transparent border to trim) packed
// into 2048 x 2048 pages by MaxRects with each rule alone and with both (the default),
// and by a simple shelf packer in the same run. For each: pages, occupancy (the sprites'
// trimmed pixels over the pages' pixels, pages cut down to what they use) and the time,
// median of several runs, of the whole pack (trim, place, copy pixels, extrude) and of
// placing alone. CPU time is that of all the packer's threads together.
// Usage: atlas_bench [RUNS] [SEED]   (build the release preset for real figures)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <time.h>
#include <vector>

#include "engine/sprite/atlas_packer.hpp"

using engine::PackOptions;
using engine::PackRule;
using engine::RectSize;
using engine::RgbaImage;

namespace {

using Images = std::vector<std::pair<std::string, RgbaImage>>;

Images makeImages(unsigned seed, int count) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> pick(0, 99), border(0, 8), byte(1, 255);
    auto side = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    Images out;
    out.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        int k = pick(rng);
        int w, h;
        if (k < 55)
            w = side(8, 48), h = side(8, 48);  // icons, balls, digits
        else if (k < 85)
            w = side(48, 160), h = side(48, 160);  // players, badges
        else if (k < 95)
            w = side(160, 400), h = side(24, 120);  // banners, buttons
        else
            w = side(160, 360), h = side(160, 360);  // logos, scenery
        RgbaImage img = RgbaImage::blank(w, h);
        int l = border(rng), r = border(rng), t = border(rng), b = border(rng);
        if (l + r >= w) l = r = 0;
        if (t + b >= h) t = b = 0;
        std::uint8_t c = static_cast<std::uint8_t>(byte(rng));
        for (int y = t; y < h - b; ++y)
            for (int x = l; x < w - r; ++x) {
                std::uint8_t* p = img.pixel(x, y);
                p[0] = c, p[1] = static_cast<std::uint8_t>(x), p[2] = static_cast<std::uint8_t>(y), p[3] = 255;
            }
        out.emplace_back("img" + std::to_string(i), std::move(img));
    }
    return out;
}

// Rows of sprites sorted by height, tallest first; a new row when one is full, a new
// page when a row does not fit below the last. The same cells, trimmed sizes and page
// cutting as the atlas packer, so only the placement differs.
engine::PageLayout shelfLayout(const std::vector<RectSize>& sizes, const PackOptions& o) {
    const int border = 2 * o.extrude + o.padding;
    const int binW = o.pageWidth + o.padding, binH = o.pageHeight + o.padding;
    std::vector<std::size_t> order(sizes.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return sizes[a].height > sizes[b].height; });
    engine::PageLayout out;
    out.placements.resize(sizes.size());
    int x = 0, y = 0, rowH = 0, page = -1;
    for (std::size_t i : order) {
        const int w = sizes[i].width + border, h = sizes[i].height + border;
        if (sizes[i].width <= 0 || sizes[i].height <= 0) continue;
        if (page < 0 || x + w > binW) {  // next row
            y += rowH;
            x = 0;
            rowH = 0;
        }
        if (page < 0 || y + h > binH) {  // next page
            out.pages.push_back({0, 0});
            ++page;
            x = y = rowH = 0;
        }
        out.placements[i] = {page, x + o.extrude, y + o.extrude, false};
        engine::RectSize& e = out.pages.back();
        e.width = std::max(e.width, x + w - o.padding);
        e.height = std::max(e.height, y + h - o.padding);
        x += w;
        rowH = std::max(rowH, h);
    }
    for (const RectSize& s : sizes) out.usedArea += static_cast<std::int64_t>(s.width) * s.height;
    return out;
}

// CPU time of the whole process (the packer shares its work among a few threads): on a
// machine shared with other work, wall time also counts the time the scheduler gave to
// others.
double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

struct Timing {
    double wall = 0, cpu = 0;  // medians, ms
};

Timing medians(std::vector<double> wall, std::vector<double> cpu) {
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    return {wall[wall.size() / 2], cpu[cpu.size() / 2]};
}

template <class F>
Timing timed(int runs, F&& f) {
    std::vector<double> wall, cpu;
    for (int i = 0; i < runs; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        double c0 = cpuMs();
        f();
        cpu.push_back(cpuMs() - c0);
        wall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    return medians(wall, cpu);
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const unsigned seed = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 2024;
    const Images images = makeImages(seed, 1000);
    std::vector<RectSize> trimmed;
    for (const auto& [name, img] : images) {
        engine::TrimRect t = engine::opaqueBounds(img);
        trimmed.push_back({t.width, t.height});
    }
    std::int64_t pixels = 0;
    for (const RectSize& s : trimmed) pixels += static_cast<std::int64_t>(s.width) * s.height;
    std::printf("1000 images (seed %u), %.2f Mpx after trimming, pages 2048x2048, median of %d runs\n", seed,
                static_cast<double>(pixels) / 1e6, runs);

    struct Edge {
        const char* name;
        int padding, extrude;
    };
    for (Edge edge : {Edge{"padding 2, extrude 1 (as the game packs)", 2, 1}, Edge{"no padding, no extrusion", 0, 0}}) {
        std::printf("\n%s\n", edge.name);
        std::printf("  %-26s %5s %10s   %-15s   %-15s\n", "", "", "", "placing (ms)", "whole pack (ms)");
        std::printf("  %-26s %5s %10s   %7s %7s   %7s %7s\n", "packer", "pages", "occupancy", "wall", "cpu", "wall",
                    "cpu");
        struct Packer {
            const char* name;
            PackRule rule;
            bool shelf;
        };
        for (Packer p :
             {Packer{"maxrects best of both", PackRule::Best, false},
              Packer{"maxrects short side fit", PackRule::BestShortSideFit, false},
              Packer{"maxrects area fit", PackRule::BestAreaFit, false}, Packer{"shelf", PackRule::Best, true}}) {
            PackOptions o;
            o.padding = edge.padding;
            o.extrude = edge.extrude;
            o.rule = p.rule;
            engine::PageLayout layout;
            Timing place =
                timed(runs, [&] { layout = p.shelf ? shelfLayout(trimmed, o) : engine::layoutRects(trimmed, o); });
            double occupancy = static_cast<double>(layout.usedArea) / static_cast<double>(layout.pageArea());
            Timing full;
            if (!p.shelf) {
                // The images are copied before the clock starts: the game moves them in.
                std::vector<double> wall, cpu;
                for (int r = 0; r < runs; ++r) {
                    Images copy = images;
                    auto t0 = std::chrono::steady_clock::now();
                    double c0 = cpuMs();
                    engine::Atlas atlas = engine::packAtlas(std::move(copy), o);
                    cpu.push_back(cpuMs() - c0);
                    wall.push_back(
                        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
                    occupancy = atlas.occupancy();
                }
                full = medians(wall, cpu);
            }
            std::printf("  %-26s %5zu %9.1f%%   %7.2f %7.2f", p.name, layout.pages.size(), occupancy * 100, place.wall,
                        place.cpu);
            if (p.shelf)
                std::printf("   %7s %7s\n", "-", "-");
            else
                std::printf("   %7.2f %7.2f\n", full.wall, full.cpu);
        }
    }
    return 0;
}
