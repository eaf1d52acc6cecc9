#include "engine/backend/sdl/art_atlas.hpp"

#include <SDL_image.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/log.hpp"
#include "engine/sprite/svg_size.hpp"

namespace engine {

namespace {

constexpr std::uintmax_t kMaxSvgBytes = 4u << 20;
constexpr int kMaxImageSide = 4096;
constexpr int kPageSide = 2048;

double msSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

struct SvgJob {
    std::filesystem::path path;
    std::string name;
    RgbaImage image;
    std::string problem;  // why it was left out
};

void rasterise(SvgJob& job, float scale) {
    std::ifstream in(job.path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in && !in.eof()) {
        job.problem = "cannot be read";
        return;
    }
    auto size = svgDocumentSize(text);
    if (!size) {
        job.problem = "declares no width and height in pixels and no viewBox";
        return;
    }
    int w = static_cast<int>(std::ceil(size->width * scale - 0.01f));
    int h = static_cast<int>(std::ceil(size->height * scale - 0.01f));
    if (w < 1 || h < 1 || w > kMaxImageSide || h > kMaxImageSide) {
        job.problem = "would be " + std::to_string(w) + "x" + std::to_string(h) + " pixels";
        return;
    }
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
    std::vector<SvgJob> jobs;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const auto& p = entry.path();
        if (p.extension() != ".svg") continue;
        // Never through a link: the art is the folder's own files.
        auto status = std::filesystem::symlink_status(p, ec);
        if (ec || !std::filesystem::is_regular_file(status)) {
            out.warnings.push_back(p.filename().string() + " is not a plain file");
            continue;
        }
        auto bytes = std::filesystem::file_size(p, ec);
        if (ec || bytes > kMaxSvgBytes) {
            out.warnings.push_back(p.filename().string() + " is over 4 MiB");
            continue;
        }
        jobs.push_back({p, p.stem().string(), {}, {}});
    }
    if (ec && jobs.empty()) out.warnings.push_back("cannot list " + folder + ": " + ec.message());
    std::sort(jobs.begin(), jobs.end(), [](const SvgJob& a, const SvgJob& b) { return a.name < b.name; });

    // Each file on its own: a few threads share the list.
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i = next++; i < jobs.size(); i = next++) rasterise(jobs[i], scale);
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
            out.warnings.push_back(job.name + ".svg " + job.problem);
            continue;
        }
        out.images.emplace_back(std::move(job.name), std::move(job.image));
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
        PackOptions options;
        // Pages of 2048, or larger for a drawing that needs it (a full-screen backdrop on
        // a large window), as far as the renderer allows.
        int largest = 0;
        for (const auto& [name, img] : art.images) largest = std::max({largest, img.width, img.height});
        int side = kPageSide;
        while (side < largest + 2 * options.extrude && side < maxTexture) side *= 2;
        side = std::min(side, maxTexture);
        options.pageWidth = options.pageHeight = side;
        std::erase_if(art.images, [&](const auto& item) {
            bool tooBig =
                item.second.width + 2 * options.extrude > side || item.second.height + 2 * options.extrude > side;
            if (tooBig) out.warnings.push_back(item.first + " is larger than a texture may be");
            return tooBig;
        });
        try {
            out.atlas = packAtlas(std::move(art.images), options);
            out.packed = true;
        } catch (const PackError& e) {
            out.warnings.push_back(e.what());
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
