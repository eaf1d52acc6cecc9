#include "engine/backend/sdl/art_atlas.hpp"

#include <SDL_image.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/log.hpp"
#include "engine/parallel_for.hpp"
#include "engine/sprite/art_packing.hpp"
#include "engine/sprite/svg_folder.hpp"
#include "engine/sprite/svg_size.hpp"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace engine {

namespace {

// The rasterising threads leave the drawings' freed pixels in their own heaps; they are
// handed back to the system once the pages are up, so they do not stay resident.
void releaseFreedMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

// What sized copies may take: beyond this, drawings stay stretched.
constexpr std::size_t kMaxSized = 256;
constexpr std::int64_t kMaxSizedPixels = 3 << 20;
// A size is copied once it has been drawn in this many frames (a pose of a cycle comes
// back every few frames), and forgotten after this many frames without it.
constexpr int kFramesBeforeCopy = 8;
constexpr std::uint64_t kForgetAfterFrames = 30;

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
    parallelFor(jobs.size(), [&](std::size_t i) { rasterise(jobs[i]); });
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
    copiesQueued_ = 0;
}

int ArtAtlas::maxTextureSide() const {
    SDL_RendererInfo info{};
    if (!renderer_ || SDL_GetRendererInfo(renderer_, &info) != 0) return 16384;
    return std::min(info.max_texture_width > 0 ? info.max_texture_width : 16384,
                    info.max_texture_height > 0 ? info.max_texture_height : 16384);
}

void ArtAtlas::begin(const std::string& folder, float scale) {
    if (work_.valid()) work_.wait();  // one build at a time
    const int maxTexture = maxTextureSide();
    scale_ = scale;
    folder_ = folder;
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
            out.words = pageWords(out.atlas);
        }
        out.stats.packMs = msSince(t0);
        out.stats.occupancy = out.atlas.occupancy();
        return out;
    });
}

bool ArtAtlas::finish() {
    if (!work_.valid()) return !images_.empty();
    Prepared ready = work_.get();
    // Begun before the renderer was known: pages larger than it takes are made again.
    const int maxTexture = maxTextureSide();
    for (const PageWords& page : ready.words)
        if (page.width > maxTexture || page.height > maxTexture) {
            begin(folder_, scale_);
            return finish();
        }
    maxTexture_ = maxTexture;
    for (const std::string& w : ready.warnings) log::warning("art: " + w + "; left out");
    clear();
    ++generation_;
    ++layersVersion_;
    stats_ = ready.stats;
    if (!ready.packed) return false;

    auto t0 = std::chrono::steady_clock::now();
    Atlas& atlas = ready.atlas;
    if (!upload(ready.words, pages_)) {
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
    ready = {};
    releaseFreedMemory();
    return !images_.empty();
}

std::vector<ArtAtlas::PageWords> ArtAtlas::pageWords(Atlas& atlas) {
    std::vector<PageWords> words(atlas.pages.size());
    parallelFor(atlas.pages.size(), [&](std::size_t i) {
        RgbaImage& page = atlas.pages[i];
        PageWords& out = words[i];
        out.width = page.width;
        out.height = page.height;
        // ARGB words: the order SDL's blitters blend fastest into a window surface (and
        // a GL texture takes as it is); bytes in RGBA order would take its slow path.
        // Turned in place, so a page's pixels are never held twice.
        std::uint8_t* p = page.rgba.data();
        std::uint8_t* const end = p + static_cast<std::size_t>(page.width) * static_cast<std::size_t>(page.height) * 4;
        for (; p != end; p += 4) {
            const std::uint32_t word = static_cast<std::uint32_t>(p[3]) << 24 | static_cast<std::uint32_t>(p[0]) << 16 |
                                       static_cast<std::uint32_t>(p[1]) << 8 | p[2];
            std::memcpy(p, &word, sizeof word);
        }
        out.argb = std::move(page.rgba);
    });
    return words;
}

bool ArtAtlas::upload(const std::vector<PageWords>& pages, std::vector<SDL_Texture*>& textures) {
    for (const PageWords& page : pages) {
        SDL_Texture* t =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, page.width, page.height);
        if (!t) {
            log::error(std::string("art: cannot make a page texture: ") + SDL_GetError());
            return false;
        }
        SDL_UpdateTexture(t, nullptr, page.argb.data(), page.width * 4);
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
    // The copies of this drawing lie together, by width then height: the exact size, else
    // the nearest within a pixel each way.
    const ArtImage* best = nullptr;
    int bestOff = 3;
    for (auto it = sized_.lower_bound(std::tuple{name, width - 1, height - 1});
         it != sized_.end() && std::get<0>(it->first) == name && std::get<1>(it->first) <= width + 1; ++it) {
        const int dw = std::abs(std::get<1>(it->first) - width), dh = std::abs(std::get<2>(it->first) - height);
        if (dh > 1) continue;
        if (dw + dh < bestOff) {
            best = &it->second;
            bestOff = dw + dh;
        }
    }
    return best;
}

void ArtAtlas::wantSize(std::string_view name, int width, int height, bool forLayers) {
    if (width < 1 || height < 1 || width > maxTexture_ - 2 || height > maxTexture_ - 2) return;
    if (copiesQueued_ + wanted_.size() >= kMaxSized || !sources_.count(name)) return;
    Wanted& w = wanted_[SizeKey{std::string(name), width, height}];
    if (w.frames == 0 || w.lastFrame != frame_) ++w.frames;  // once a frame, however often drawn
    w.lastFrame = frame_;
    if (forLayers) {
        w.forLayers = true;
        w.frames = std::max(w.frames, kFramesBeforeCopy);
    }
}

bool ArtAtlas::updateSizes() {
    ++frame_;
    bool fresh = false;
    if (sizedWork_.valid() && sizedWork_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        SizedBatch batch = sizedWork_.get();
        Atlas& atlas = batch.atlas;
        const std::size_t first = sizedPages_.size();
        if (upload(batch.words, sizedPages_)) {
            for (PackedSprite& s : atlas.sprites) {
                if (s.page < 0) continue;
                const std::size_t p = static_cast<std::size_t>(s.page);
                SizeKey key{s.name, s.sourceWidth, s.sourceHeight};
                sized_.emplace(std::move(key), ArtImage{std::move(s), sizedPages_[first + p], batch.words[p].width,
                                                        batch.words[p].height});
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
    // Sizes asked for in enough frames; the rest are forgotten once they go unasked for a
    // while (a figure walking nearer asks for a new size every few frames).
    std::vector<SvgSource> jobs;
    bool forLayers = false;
    for (auto it = wanted_.begin(); it != wanted_.end();) {
        const auto& [name, w, h] = it->first;
        if (it->second.frames >= kFramesBeforeCopy) {
            forLayers = forLayers || it->second.forLayers;
            const std::int64_t pixels = static_cast<std::int64_t>(w) * h;
            auto source = sources_.find(name);
            if (source != sources_.end() && sizedPixels_ + pixels <= kMaxSizedPixels && !sized(name, w, h))
                if (auto text = svgResized(source->second, w, h)) {
                    jobs.push_back({name, std::move(*text), w, h});
                    sizedPixels_ += pixels;
                    ++copiesQueued_;
                }
            it = wanted_.erase(it);
        } else if (frame_ - it->second.lastFrame > kForgetAfterFrames) {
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
        SizedBatch batch{atlas ? std::move(*atlas) : Atlas{}, {}, 0, forLayers};
        batch.words = pageWords(batch.atlas);
        batch.elapsedMs = msSince(t0);
        // The drawings are in the pages now: what they took goes back, here rather than
        // on the main thread.
        releaseFreedMemory();
        return batch;
    });
    return fresh;
}

}  // namespace engine
