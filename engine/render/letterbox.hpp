#pragma once

// Where the 16:9 view lands in a window of any size: scaled to fit, centred, with bars
// on the long sides. Maps window pixels to canvas units and canvas or world points to
// pixels, so drawing and taps agree.

#include <algorithm>

#include "engine/ui/widgets.hpp"
#include "engine/vec.hpp"
#include "engine/world.hpp"

namespace engine {

struct Letterbox {
    float x = 0, y = 0;           // top-left of the view in pixels
    float width = 0, height = 0;  // size of the view in pixels
    float scale = 1;              // pixels per canvas unit

    static Letterbox fit(int pixelWidth, int pixelHeight) {
        Letterbox b;
        b.scale = std::min(pixelWidth / Canvas::kWidth, pixelHeight / Canvas::kHeight);
        b.width = Canvas::kWidth * b.scale;
        b.height = Canvas::kHeight * b.scale;
        b.x = (pixelWidth - b.width) / 2;
        b.y = (pixelHeight - b.height) / 2;
        return b;
    }

    bool contains(Vec2 pixel) const {
        return pixel.x >= x && pixel.x <= x + width && pixel.y >= y && pixel.y <= y + height;
    }
    Vec2 pixelToCanvas(Vec2 pixel) const {
        return {(pixel.x - x) / scale - Canvas::kWidth / 2, Canvas::kHeight / 2 - (pixel.y - y) / scale};
    }
    Vec2 canvasToPixel(Vec2 canvas) const {
        return {x + (canvas.x + Canvas::kWidth / 2) * scale, y + (Canvas::kHeight / 2 - canvas.y) * scale};
    }
    // Pixels per world unit: the camera's full height fills the view's height.
    float pixelsPerUnit(const Camera& camera) const { return height / (2 * camera.halfHeight); }
    Vec2 worldToPixel(const Camera& camera, Vec2 p) const {
        float ppu = pixelsPerUnit(camera);
        return {x + width / 2 + (p.x - camera.center.x) * ppu, y + height / 2 - (p.y - camera.center.y) * ppu};
    }
};

}  // namespace engine
