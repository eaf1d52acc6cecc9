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
    SDL_Surface* rgba = drawn->format->format == SDL_PIXELFORMAT_RGBA32 ? drawn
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
        std::copy_n(src + static_cast<std::size_t>(y) * static_cast<std::size_t>(rgba->pitch), row, job.image.pixel(0, y));
    if (rgba != drawn) SDL_FreeSurface(rgba);
    SDL_FreeSurface(drawn);
}

}  // namespace

std::vector<std::pair<std::string, RgbaImage>> rasteriseSvgFolder(const std::string& folder, float scale,
                                                                  double* elapsedMs) {
    auto t0 = std::chrono::steady_clock::now();
    std::vector<SvgJob> jobs;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const auto& p = entry.path();
        if (p.extension() != ".svg") continue;
        // Never through a link: the art is the folder's own files.
        auto status = std::filesystem::symlink_status(p, ec);
        if (ec || !std::filesystem::is_regular_file(status)) {
            log::warning("art: " + p.filename().string() + " is not a plain file; left out");
            continue;
        }
        auto bytes = std::filesystem::file_size(p, ec);
        if (ec || bytes > kMaxSvgBytes) {
            log::warning("art: " + p.filename().string() + " is over 4 MiB; left out");
            continue;
        }
        jobs.push_back({p, p.stem().string(), {}, {}});
    }
    if (ec && jobs.empty()) log::warning("art: cannot list " + folder + ": " + ec.message());
    std::sort(jobs.begin(), jobs.end(), [](const SvgJob& a, const SvgJob& b) { return a.name < b.name; });

    // Each file on its own: a few threads share the list.
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i = next++; i < jobs.size(); i = next++) rasterise(jobs[i], scale);
    };
    unsigned threads = std::min<unsigned>({4u, std::max(1u, std::thread::hardware_concurrency()),
                                           static_cast<unsigned>(jobs.size())});
    std::vector<std::thread> pool;
    for (unsigned i = 1; i < threads; ++i) pool.emplace_back(work);
    work();
    for (auto& t : pool) t.join();

    std::vector<std::pair<std::string, RgbaImage>> out;
    out.reserve(jobs.size());
    for (SvgJob& job : jobs) {
        if (!job.problem.empty()) {
            log::warning("art: " + job.name + ".svg " + job.problem + "; left out");
            continue;
        }
        out.emplace_back(std::move(job.name), std::move(job.image));
    }
    if (elapsedMs) *elapsedMs = msSince(t0);
    return out;
}

ArtAtlas::~ArtAtlas() { clear(); }

void ArtAtlas::clear() {
    for (SDL_Texture* t : pages_) SDL_DestroyTexture(t);
    pages_.clear();
    images_.clear();
}

bool ArtAtlas::build(const std::string& folder, float scale) {
    clear();
    ++generation_;
    scale_ = scale;
    stats_ = {};
    auto images = rasteriseSvgFolder(folder, scale, &stats_.rasteriseMs);
    stats_.files = static_cast<int>(images.size());
    if (images.empty()) return false;

    auto t0 = std::chrono::steady_clock::now();
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer_, &info);
    const int maxTexture = std::min(info.max_texture_width > 0 ? info.max_texture_width : 16384,
                                    info.max_texture_height > 0 ? info.max_texture_height : 16384);
    PackOptions options;
    // Pages of 2048, or larger for a drawing that needs it (a full-screen backdrop on a
    // large window), as far as the renderer allows.
    int largest = 0;
    for (const auto& [name, img] : images) largest = std::max({largest, img.width, img.height});
    int side = kPageSide;
    while (side < largest + 2 * options.extrude && side < maxTexture) side *= 2;
    side = std::min(side, maxTexture);
    options.pageWidth = options.pageHeight = side;
    std::erase_if(images, [&](const auto& item) {
        bool tooBig = item.second.width + 2 * options.extrude > side || item.second.height + 2 * options.extrude > side;
        if (tooBig) log::warning("art: " + item.first + " is larger than a texture may be; left out");
        return tooBig;
    });
    Atlas atlas;
    try {
        atlas = packAtlas(std::move(images), options);
    } catch (const PackError& e) {
        log::error(std::string("art: ") + e.what());
        return false;
    }
    stats_.packMs = msSince(t0);
    stats_.occupancy = atlas.occupancy();

    t0 = std::chrono::steady_clock::now();
    std::vector<std::pair<int, int>> sizes;
    for (const RgbaImage& page : atlas.pages) {
        SDL_Texture* t =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, page.width, page.height);
        if (!t) {
            log::error(std::string("art: cannot make a page texture: ") + SDL_GetError());
            clear();
            return false;
        }
        SDL_UpdateTexture(t, nullptr, page.rgba.data(), page.width * 4);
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
