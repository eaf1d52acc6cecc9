#include "engine/backend/sdl/art_atlas.hpp"

#include <SDL_image.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include "engine/log.hpp"
#include "engine/sprite/art_packing.hpp"
#include "engine/sprite/svg_folder.hpp"
#include "engine/sprite/svg_size.hpp"

namespace engine {

namespace {

// What sized copies may take: beyond this, drawings stay stretched.
constexpr std::size_t kMaxSized = 256;
constexpr std::int64_t kMaxSizedPixels = 8 << 20;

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

namespace {

std::vector<SvgJob> rasteriseAll(std::vector<SvgSource> sources) {
    std::vector<SvgJob> jobs;
    for (SvgSource& source : sources) jobs.push_back({std::move(source), {}, {}});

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
    return jobs;
}

// Whether the sprite fills its whole drawing with fully opaque pixels.
bool opaque(const Atlas& atlas, const PackedSprite& s) {
    if (s.page < 0 || s.offsetX != 0 || s.offsetY != 0 || s.width != s.sourceWidth || s.height != s.sourceHeight)
        return false;
    const RgbaImage& page = atlas.pages[static_cast<std::size_t>(s.page)];
    for (int y = 0; y < s.pageHeight(); ++y) {
        const std::uint8_t* p = page.pixel(s.x, s.y + y);
        for (int x = 0; x < s.pageWidth(); ++x)
            if (p[x * 4 + 3] != 255) return false;
    }
    return true;
}

}  // namespace

RasterisedArt rasteriseSvgFolder(const std::string& folder, float scale) {
    auto t0 = std::chrono::steady_clock::now();
    RasterisedArt out;
    SvgFolder found = readSvgFolder(folder, scale);
    out.warnings = std::move(found.warnings);
    for (const SvgSource& source : found.files) out.sources.emplace(source.name, source.text);
    std::vector<SvgJob> jobs = rasteriseAll(std::move(found.files));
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
    if (sizedWork_.valid()) sizedWork_.wait();  // made for the art that goes now
    sizedWork_ = {};
    for (SDL_Texture* t : pages_) SDL_DestroyTexture(t);
    for (SDL_Texture* t : sizedPages_) SDL_DestroyTexture(t);
    pages_.clear();
    sizedPages_.clear();
    images_.clear();
    sized_.clear();
    wanted_.clear();
    sources_.clear();
    sizedPixels_ = 0;
}

void ArtAtlas::begin(const std::string& folder, float scale) {
    if (work_.valid()) work_.wait();  // one build at a time
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer_, &info);
    const int maxTexture = std::min(info.max_texture_width > 0 ? info.max_texture_width : 16384,
                                    info.max_texture_height > 0 ? info.max_texture_height : 16384);
    scale_ = scale;
    maxTexture_ = maxTexture;
    work_ = std::async(std::launch::async, [folder, scale, maxTexture] {
        Prepared out;
        RasterisedArt art = rasteriseSvgFolder(folder, scale);
        out.warnings = std::move(art.warnings);
        out.sources = std::move(art.sources);
        out.stats.rasteriseMs = art.elapsedMs;
        out.stats.files = static_cast<int>(art.images.size());
        if (art.images.empty()) return out;

        auto t0 = std::chrono::steady_clock::now();
        if (std::optional<Atlas> atlas = packArt(std::move(art.images), maxTexture, out.warnings)) {
            out.atlas = std::move(*atlas);
            out.packed = true;
            for (const PackedSprite& s : out.atlas.sprites)
                if (opaque(out.atlas, s)) out.sources.erase(s.name);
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
    ++layersVersion_;
    stats_ = ready.stats;
    if (!ready.packed) return false;

    auto t0 = std::chrono::steady_clock::now();
    Atlas& atlas = ready.atlas;
    if (!upload(atlas, pages_)) {
        clear();
        return false;
    }
    sources_ = std::move(ready.sources);
    for (PackedSprite& s : atlas.sprites) {
        if (s.page < 0) continue;  // wholly transparent: nothing to draw
        auto p = static_cast<std::size_t>(s.page);
        std::string name = s.name;
        images_.emplace(std::move(name),
                        ArtImage{std::move(s), pages_[p], atlas.pages[p].width, atlas.pages[p].height});
    }
    stats_.uploadMs = msSince(t0);
    stats_.pages = static_cast<int>(pages_.size());
    return !images_.empty();
}

bool ArtAtlas::upload(const Atlas& atlas, std::vector<SDL_Texture*>& textures) {
    std::vector<std::uint32_t> argb;
    for (const RgbaImage& page : atlas.pages) {
        // ARGB words: the order SDL's blitters blend fastest into a window surface (and a
        // GL texture takes as it is); bytes in RGBA order would take its slow, general path.
        SDL_Texture* t =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, page.width, page.height);
        if (!t) {
            log::error(std::string("art: cannot make a page texture: ") + SDL_GetError());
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
        textures.push_back(t);
    }
    return true;
}

const ArtImage* ArtAtlas::find(std::string_view name) const {
    auto it = images_.find(name);
    return it == images_.end() ? nullptr : &it->second;
}

const ArtImage* ArtAtlas::sized(std::string_view name, int width, int height) const {
    if (sized_.empty()) return nullptr;
    auto it = sized_.find(SizeKey{std::string(name), width, height});
    return it == sized_.end() ? nullptr : &it->second;
}

void ArtAtlas::wantSize(std::string_view name, int width, int height, bool forLayers) {
    if (width < 1 || height < 1 || width > maxTexture_ - 2 || height > maxTexture_ - 2) return;
    if (sized_.size() + wanted_.size() >= kMaxSized || !sources_.count(name)) return;
    Wanted& w = wanted_[SizeKey{std::string(name), width, height}];
    if (w.lastFrame == frame_ && w.frames > 0) {
        // asked again in the same frame (two fielders of one size)
    } else if (w.lastFrame + 1 == frame_) {
        ++w.frames;
    } else {
        w.frames = 1;
    }
    w.lastFrame = frame_;
    if (forLayers) {
        w.forLayers = true;
        w.frames = std::max(w.frames, 2);
    }
}

bool ArtAtlas::updateSizes() {
    ++frame_;
    bool fresh = false;
    if (sizedWork_.valid() && sizedWork_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        SizedBatch batch = sizedWork_.get();
        Atlas& atlas = batch.atlas;
        const std::size_t first = sizedPages_.size();
        if (upload(atlas, sizedPages_)) {
            for (PackedSprite& s : atlas.sprites) {
                if (s.page < 0) continue;
                const std::size_t p = static_cast<std::size_t>(s.page);
                SizeKey key{s.name, s.sourceWidth, s.sourceHeight};
                sized_.emplace(std::move(key), ArtImage{std::move(s), sizedPages_[first + p], atlas.pages[p].width,
                                                        atlas.pages[p].height});
            }
            if (batch.forLayers) ++layersVersion_;  // the layers are drawn again from the copies
            fresh = true;
            char line[160];
            std::snprintf(line, sizeof line, "art: %zu drawing(s) rasterised again at the size drawn, in %.1f ms",
                          atlas.sprites.size(), batch.elapsedMs);
            log::info(line);
        }
    }
    if (sizedWork_.valid() || wanted_.empty()) return fresh;
    // Sizes asked for two frames running; the rest are forgotten once a frame has passed
    // without them (a drawing growing frame by frame asks for a new size each frame).
    std::vector<SvgSource> jobs;
    bool forLayers = false;
    for (auto it = wanted_.begin(); it != wanted_.end();) {
        const auto& [name, w, h] = it->first;
        if (it->second.frames >= 2) {
            forLayers = forLayers || it->second.forLayers;
            const std::int64_t pixels = static_cast<std::int64_t>(w) * h;
            auto source = sources_.find(name);
            if (source != sources_.end() && sizedPixels_ + pixels <= kMaxSizedPixels && !sized(name, w, h))
                if (auto text = svgResized(source->second, w, h)) {
                    jobs.push_back({name, std::move(*text), w, h});
                    sizedPixels_ += pixels;
                }
            it = wanted_.erase(it);
        } else if (frame_ - it->second.lastFrame > 1) {
            it = wanted_.erase(it);
        } else {
            ++it;
        }
    }
    if (jobs.empty()) return fresh;
    const int maxTexture = maxTexture_;
    sizedWork_ = std::async(std::launch::async, [jobs = std::move(jobs), maxTexture, forLayers]() mutable {
        auto t0 = std::chrono::steady_clock::now();
        std::vector<std::pair<std::string, RgbaImage>> images;
        for (SvgJob& job : rasteriseAll(std::move(jobs)))
            if (job.problem.empty()) images.emplace_back(std::move(job.source.name), std::move(job.image));
        std::vector<std::string> ignored;  // a size that does not rasterise stays stretched
        std::optional<Atlas> atlas = packArt(std::move(images), maxTexture, ignored);
        return SizedBatch{atlas ? std::move(*atlas) : Atlas{}, msSince(t0), forLayers};
    });
    return fresh;
}

}  // namespace engine
