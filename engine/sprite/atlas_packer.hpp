#pragma once

// The run-time sprite-atlas packer: many small RGBA images in, a few large pages out.
//
// Each image is first trimmed (its fully transparent border cut away; the untrimmed size
// and the offset of what is left are kept, so the sprite can be drawn exactly where the
// untrimmed image would be), then placed with MaxRects: a page keeps the list of its
// maximal free rectangles, and each sprite goes into the free rectangle that fits it
// best. Two rules of "best" are run over the whole set, best short side fit (the
// smaller of the two leftovers is least) and best area fit (the free rectangle with the
// least area left over); the layout with fewer pages, then less page area, is kept.
// A new page is opened only when a sprite fits in none of the open ones.
//
// Edge styles: `extrude` repeats each sprite's border pixels outward that many pixels,
// so filtered or scaled drawing never samples a neighbour or a transparent gap;
// `padding` keeps that many transparent pixels between the extruded cells. Neither
// counts in a sprite's rectangle: x, y, width, height are the trimmed pixels only.
//
// Nothing here draws or rasterises: a backend hands in bitmaps (from SDL_image, from a
// browser canvas) and uploads the pages it gets back.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/sprite/rgba_image.hpp"

namespace engine {

enum class PackRule {
    BestShortSideFit,
    BestAreaFit,
    Best,  // both of the above, keeping the better layout
};

struct PackOptions {
    int pageWidth = 2048;
    int pageHeight = 2048;
    int padding = 2;  // transparent pixels between neighbouring cells
    int extrude = 1;  // border pixels repeated outward around each sprite
    bool trim = true;
    bool allowRotation = false;  // a sprite may be stored turned 90° clockwise
    PackRule rule = PackRule::Best;
    // Pages come out cut down to the area their sprites use (less texture memory);
    // off, every page is pageWidth x pageHeight.
    bool shrinkPages = true;
};

struct PackedSprite {
    std::string name;
    int page = 0;
    // The trimmed pixels' rectangle in the page. When `rotated`, the page holds them
    // turned 90° clockwise, so the rectangle there is height x width.
    int x = 0, y = 0, width = 0, height = 0;
    // Where the trimmed pixels sat in the original image (from its top-left corner).
    int offsetX = 0, offsetY = 0;
    int sourceWidth = 0, sourceHeight = 0;  // the original, untrimmed size
    bool rotated = false;
    // Width and height the rectangle takes in the page.
    int pageWidth() const { return rotated ? height : width; }
    int pageHeight() const { return rotated ? width : height; }
};

struct Atlas {
    std::vector<RgbaImage> pages;
    std::vector<PackedSprite> sprites;  // in the order the images were given
    // The sprite of that name, or null.
    const PackedSprite* find(std::string_view name) const;
    // The sprites' trimmed pixels over the pages' pixels, 0..1.
    double occupancy() const;
};

// A sprite that does not fit on an empty page (with its extrusion), or an image whose
// pixel buffer does not match its size. The message names the sprite.
class PackError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Packs the images into pages. A wholly transparent image (when trimming) or a 0 x 0 one
// keeps its name and source size and gets an empty rectangle on no page (page -1).
// Names should be unique; `find` returns the first of a repeated name. Throws PackError.
Atlas packAtlas(std::vector<std::pair<std::string, RgbaImage>> images, const PackOptions& options = {});

// --- The parts that need no pixels, for a backend that packs its own way. ---

struct RectSize {
    int width = 0, height = 0;
};

struct RectPlacement {
    int page = -1;     // -1: an empty rectangle, not placed
    int x = 0, y = 0;  // where the rectangle's own pixels go (inside extrusion and padding)
    bool rotated = false;
};

struct PageLayout {
    std::vector<RectPlacement> placements;  // one per size, in the order given
    std::vector<RectSize> pages;            // the size of each page
    std::int64_t usedArea = 0;              // sum of the rectangles' areas
    std::int64_t pageArea() const;
};

// Places rectangles of these sizes (already trimmed) with options' rule, padding,
// extrusion and rotation. Throws PackError naming `names[i]` (or its index) for a
// rectangle that does not fit on an empty page.
PageLayout layoutRects(const std::vector<RectSize>& sizes, const PackOptions& options,
                       const std::vector<std::string>& names = {});

// The bounds of the pixels whose alpha is not zero: {x, y, width, height}; width and
// height 0 for a wholly transparent image.
struct TrimRect {
    int x = 0, y = 0, width = 0, height = 0;
};
TrimRect opaqueBounds(const RgbaImage& image);

// The original image of a packed sprite read back from its page (untrimmed, unrotated):
// what drawing the sprite at its source size shows.
RgbaImage unpackSprite(const Atlas& atlas, const PackedSprite& sprite);

}  // namespace engine
