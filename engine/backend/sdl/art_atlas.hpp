#pragma once

// The game's art in the window: every *.svg of the art folder rasterised by SDL_image
// at the window's scale (its declared size in the reference view times the pixels per
// reference unit), trimmed and packed into pages by the engine's atlas packer, and the
// pages uploaded as textures. Sprites name an image by the file's stem.
//
// Rasterising and packing run off the main thread (each file is independent; nothing of
// the game is touched, and nothing is logged from there), so start-up can go on building
// the first scene meanwhile; uploading the pages waits for the main thread. A file that
// cannot be read or drawn is left out with a warning and its sprites fall back to their
// shapes.
//
// A drawing is often shown at another size than it declares (a fielder further off, a
// shadow under a smaller figure, a field stretched to the view). Stretched, it costs a
// software renderer a slow blit and its edges blur into a grey fringe. A size a drawing
// keeps being drawn at (in eight frames, with no long gap) is rasterised again from its
// SVG at exactly that size, off the main thread, into pages of its own; from then on
// `sized` hands out that copy. Copies are bounded in number and pixels. A wholly opaque drawing (a field, a board)
// stretches without a fringe and is not copied.

#include <SDL.h>
#include <cstdint>
#include <future>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/sprite/atlas_packer.hpp"

namespace engine {

// One art image as drawn: its place in a page texture.
struct ArtImage {
    PackedSprite sprite;
    SDL_Texture* page = nullptr;
    int pageWidth = 0, pageHeight = 0;
};

// The timings of the last build, for the log and the benchmarks.
struct ArtBuildStats {
    int files = 0;
    int pages = 0;
    double rasteriseMs = 0, packMs = 0, uploadMs = 0;
    double occupancy = 0;
};

struct RasterisedArt {
    std::vector<std::pair<std::string, RgbaImage>> images;    // by file stem, in name order
    std::vector<std::string> warnings;                        // what was left out and why
    std::map<std::string, std::string, std::less<>> sources;  // the SVG text by file stem
    double elapsedMs = 0;
};

// The *.svg files of a folder rasterised at `scale` pixels per reference unit, on a few
// threads. Symbolic links, files over 4 MiB and files that do not rasterise are left
// out, each with a warning.
RasterisedArt rasteriseSvgFolder(const std::string& folder, float scale);

class ArtAtlas {
public:
    // Without a renderer yet, a build may begin (rasterising needs none); finish() needs one.
    explicit ArtAtlas(SDL_Renderer* renderer = nullptr) : renderer_(renderer) {}
    ArtAtlas(const ArtAtlas&) = delete;
    ArtAtlas& operator=(const ArtAtlas&) = delete;
    ~ArtAtlas();

    // (Re)builds from the folder at this scale; the old pages go. False when the folder
    // has no usable art (then nothing is drawn from the atlas).
    bool build(const std::string& folder, float scale) {
        begin(folder, scale);
        return finish();
    }
    // Starts rasterising and packing on another thread; finish() waits for that work,
    // logs its warnings and uploads the pages (on the renderer's thread).
    void begin(const std::string& folder, float scale);
    bool finish();
    // The renderer the pages go to. A build begun before it may have made pages larger
    // than it takes: finish() then builds again.
    void setRenderer(SDL_Renderer* renderer) { renderer_ = renderer; }
    bool pending() const { return work_.valid(); }
    const ArtImage* find(std::string_view name) const;

    // The copy of drawing `name` rasterised at width x height pixels (untrimmed), else
    // one within a pixel of that each way (drawn at its own size, as the drawing itself
    // is when within a pixel of its size), or null.
    const ArtImage* sized(std::string_view name, int width, int height) const;
    // Drawing `name` is being drawn at width x height pixels this frame. Into a static
    // layer's cached picture (`forLayers`) it is drawn once and kept, so that size is
    // asked for at once.
    void wantSize(std::string_view name, int width, int height, bool forLayers = false);
    // Once a frame, between frames: takes in the copies rasterised meanwhile (true when
    // there are new ones) and starts on the sizes asked for.
    bool updateSizes();
    std::size_t sizedCount() const { return sized_.size(); }
    float scale() const { return scale_; }
    bool empty() const { return images_.empty(); }
    // Counts the builds, so what was drawn from an older atlas can tell it is stale.
    std::uint64_t generation() const { return generation_; }
    // Moves on with every build and with every arrival of sized copies asked for while
    // drawing static layers: their cached picture is then out of date.
    std::uint64_t layersVersion() const { return layersVersion_; }
    const ArtBuildStats& stats() const { return stats_; }

private:
    // A page as the texture takes it: ARGB words, made off the main thread.
    struct PageWords {
        int width = 0, height = 0;
        std::vector<std::uint8_t> argb;  // native-order 32-bit words, four bytes a pixel
    };
    static std::vector<PageWords> pageWords(Atlas& atlas);
    struct Prepared {
        Atlas atlas;  // sprites only: the pages' pixels are in `words`
        std::vector<PageWords> words;
        std::vector<std::string> warnings;
        ArtBuildStats stats;
        std::map<std::string, std::string, std::less<>> sources;  // SVG text by name
        std::vector<std::string> opaque;                          // drawings with no transparent pixel
        bool packed = false;
    };
    using SizeKey = std::tuple<std::string, int, int>;
    struct Wanted {
        std::uint64_t lastFrame = 0;
        int frames = 0;  // frames it was asked for in
        bool forLayers = false;
    };
    void clear();
    // The largest texture side the renderer takes (16384 while there is no renderer).
    int maxTextureSide() const;
    // The pages as textures (appended to `textures`), false when one cannot be made.
    bool upload(const std::vector<PageWords>& pages, std::vector<SDL_Texture*>& textures);

    SDL_Renderer* renderer_;
    std::vector<SDL_Texture*> pages_;
    std::map<std::string, ArtImage, std::less<>> images_;
    std::map<std::string, std::string, std::less<>> sources_;  // of the drawings worth copying at a size
    std::map<SizeKey, ArtImage, std::less<>> sized_;
    std::map<SizeKey, Wanted, std::less<>> wanted_;
    std::vector<SDL_Texture*> sizedPages_;
    struct SizedBatch {
        Atlas atlas;
        std::vector<PageWords> words;
        double elapsedMs = 0;
        bool forLayers = false;
    };
    std::future<SizedBatch> sizedWork_;
    std::int64_t sizedPixels_ = 0;  // of the copies made or on their way
    std::size_t copiesQueued_ = 0;
    std::uint64_t frame_ = 0;
    int maxTexture_ = 2048;
    float scale_ = 0;
    std::string folder_;  // of the last build
    std::uint64_t generation_ = 0;
    std::uint64_t layersVersion_ = 0;
    ArtBuildStats stats_;
    std::future<Prepared> work_;
};

}  // namespace engine
