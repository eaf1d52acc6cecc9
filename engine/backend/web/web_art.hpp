#pragma once

// The game's art in the page: every *.svg of the art folder rasterised by the browser's
// own SVG renderer at the view's scale (its declared size in the reference view times
// the canvas pixels per reference unit, which counts the screen's pixel density), read
// back as RGBA, trimmed and packed into pages by the engine's atlas packer, and the pages
// handed to the page as canvases (or textures) to draw from. Sprites name an image by
// the file's stem.
//
// The browser rasterises asynchronously: begin() hands it the drawings, poll() (once a
// frame) packs and uploads them once all are back. A drawing the browser cannot draw is
// left out with a warning and its sprites fall back to their shapes.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sprite/atlas_packer.hpp"

namespace engine {

struct WebArtImage {
    PackedSprite sprite;
    int page = 0;  // the page's number in the page's list of art pages
};

struct WebArtStats {
    int files = 0;
    int pages = 0;
    double rasteriseMs = 0, packMs = 0, uploadMs = 0;
    double occupancy = 0;
};

class WebArt {
public:
    WebArt() = default;
    WebArt(const WebArt&) = delete;
    WebArt& operator=(const WebArt&) = delete;

    // Starts rasterising the folder's drawings at `scale`; the art in use stays until the
    // new art is ready. One build at a time: a new one replaces one still running.
    void begin(const std::string& folder, float scale);
    // True when a build finished in this call (the art changed).
    bool poll();
    bool pending() const { return job_ != 0; }
    const WebArtImage* find(std::string_view name) const;
    bool empty() const { return images_.empty(); }
    // The scale of the art in use, or of the build under way when there is none yet.
    float scale() const { return scale_; }
    std::uint64_t generation() const { return generation_; }
    const WebArtStats& stats() const { return stats_; }
    std::vector<std::string> names() const;

private:
    struct Job {
        std::string name;
        int width = 0, height = 0;
    };
    bool finish();

    std::map<std::string, WebArtImage, std::less<>> images_;
    std::vector<Job> jobs_;
    int job_ = 0;  // the build under way, 0 when none
    int nextJob_ = 1;
    float scale_ = 0, buildScale_ = 0;
    double startedMs_ = 0;
    std::vector<std::string> warnings_;
    std::uint64_t generation_ = 0;
    WebArtStats stats_;
};

}  // namespace engine
