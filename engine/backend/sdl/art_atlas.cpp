#include "engine/backend/sdl/art_atlas.hpp"

#include <SDL_image.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "engine/log.hpp"
#include "engine/sprite/art_packing.hpp"
#include "engine/sprite/svg_folder.hpp"

namespace engine {

namespace {

double msSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

struct SvgJob {
    SvgSource source;
    RgbaImage image;
    std::string problem;  // why it was left out
};

void rasterise(SvgJob& job) {
    const std::string& text = job.source.text;
    const int w = job.source.width, h = job.source.height;
    SDL_RWops* rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
    SDL_Surface* drawn = rw ? IMG_LoadSizedSVG_RW(rw, w, h) : nullptr;
    if (rw) SDL_RWclose(rw);
    if (!drawn) {
        job.problem = std::string("does not rasterise: ") + IMG_GetError();
        return;
    }
    SDL_Surface* rgba = drawn->format->format == SDL_PIXELFORMAT_RGBA32
                            ? drawn
                            : SDL_ConvertSurfaceFormat(drawn, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) {
        SDL_FreeSurface(drawn);
        job.problem = std::string("cannot be converted: ") + SDL_GetError();
        return;
    }
    job.image = RgbaImage::blank(rgba->w, rgba->h);
    const auto* src = static_cast<const std::uint8_t*>(rgba->pixels);
    const std::size_t row = static_cast<std::size_t>(rgba->w) * 4;
    for (int y = 0; y < rgba->h; ++y)
        std::copy_n(src + static_cast<std::size_t>(y) * static_cast<std::size_t>(rgba->pitch), row,
                    job.image.pixel(0, y));
    if (rgba != drawn) SDL_FreeSurface(rgba);
    SDL_FreeSurface(drawn);
}

}  // namespace

RasterisedArt rasteriseSvgFolder(const std::string& folder, float scale) {
    auto t0 = std::chrono::steady_clock::now();
    RasterisedArt out;
    SvgFolder found = readSvgFolder(folder, scale);
    out.warnings = std::move(found.warnings);
    std::vector<SvgJob> jobs;
    for (SvgSource& source : found.files) jobs.push_back({std::move(source), {}, {}});

    // Each file on its own: a few threads share the list.
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i = next++; i < jobs.size(); i = next++) rasterise(jobs[i]);
    };
    unsigned threads =
        std::min<unsigned>({4u, std::max(1u, std::thread::hardware_concurrency()), static_cast<unsigned>(jobs.size())});
    std::vector<std::thread> pool;
    for (unsigned i = 1; i < threads; ++i) pool.emplace_back(work);
    work();
    for (auto& t : pool) t.join();

    out.images.reserve(jobs.size());
    for (SvgJob& job : jobs) {
        if (!job.problem.empty()) {
            out.warnings.push_back(job.source.name + ".svg " + job.problem);
            continue;
        }
        out.images.emplace_back(std::move(job.source.name), std::move(job.image));
    }
    out.elapsedMs = msSince(t0);
    return out;
}

ArtAtlas::~ArtAtlas() {
    if (work_.valid()) work_.wait();
    clear();
}

void ArtAtlas::clear() {
    for (SDL_Texture* t : pages_) SDL_DestroyTexture(t);
    pages_.clear();
    images_.clear();
}

void ArtAtlas::begin(const std::string& folder, float scale) {
    if (work_.valid()) work_.wait();  // one build at a time
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer_, &info);
    const int maxTexture = std::min(info.max_texture_width > 0 ? info.max_texture_width : 16384,
                                    info.max_texture_height > 0 ? info.max_texture_height : 16384);
    scale_ = scale;
    work_ = std::async(std::launch::async, [folder, scale, maxTexture] {
        Prepared out;
        RasterisedArt art = rasteriseSvgFolder(folder, scale);
        out.warnings = std::move(art.warnings);
        out.stats.rasteriseMs = art.elapsedMs;
        out.stats.files = static_cast<int>(art.images.size());
        if (art.images.empty()) return out;

        auto t0 = std::chrono::steady_clock::now();
        if (std::optional<Atlas> atlas = packArt(std::move(art.images), maxTexture, out.warnings)) {
            out.atlas = std::move(*atlas);
            out.packed = true;
        }
        out.stats.packMs = msSince(t0);
        out.stats.occupancy = out.atlas.occupancy();
        return out;
    });
}

bool ArtAtlas::finish() {
    if (!work_.valid()) return !images_.empty();
    Prepared ready = work_.get();
    for (const std::string& w : ready.warnings) log::warning("art: " + w + "; left out");
    clear();
    ++generation_;
    stats_ = ready.stats;
    if (!ready.packed) return false;

    auto t0 = std::chrono::steady_clock::now();
    Atlas& atlas = ready.atlas;
    std::vector<std::pair<int, int>> sizes;
    std::vector<std::uint32_t> argb;
    for (const RgbaImage& page : atlas.pages) {
        // ARGB words: the order SDL's blitters blend fastest into a window surface (and a
        // GL texture takes as it is); bytes in RGBA order would take its slow, general path.
        SDL_Texture* t =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, page.width, page.height);
        if (!t) {
            log::error(std::string("art: cannot make a page texture: ") + SDL_GetError());
            clear();
            return false;
        }
        argb.resize(static_cast<std::size_t>(page.width) * static_cast<std::size_t>(page.height));
        const std::uint8_t* p = page.rgba.data();
        for (std::uint32_t& word : argb) {
            word = static_cast<std::uint32_t>(p[3]) << 24 | static_cast<std::uint32_t>(p[0]) << 16 |
                   static_cast<std::uint32_t>(p[1]) << 8 | p[2];
            p += 4;
        }
        SDL_UpdateTexture(t, nullptr, argb.data(), page.width * 4);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        pages_.push_back(t);
        sizes.emplace_back(page.width, page.height);
    }
    for (PackedSprite& s : atlas.sprites) {
        if (s.page < 0) continue;  // wholly transparent: nothing to draw
        auto p = static_cast<std::size_t>(s.page);
        std::string name = s.name;
        images_.emplace(std::move(name), ArtImage{std::move(s), pages_[p], sizes[p].first, sizes[p].second});
    }
    stats_.uploadMs = msSince(t0);
    stats_.pages = static_cast<int>(pages_.size());
    return !images_.empty();
}

const ArtImage* ArtAtlas::find(std::string_view name) const {
    auto it = images_.find(name);
    return it == images_.end() ? nullptr : &it->second;
}

}  // namespace engine
