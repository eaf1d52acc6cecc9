#include "engine/render/placement.hpp"

#include <cmath>

namespace engine {

namespace {
constexpr float kPi = 3.14159265f;

// A rectangle in canvas units (y up) or world units, rotated counter-clockwise, to pixels (y down).
Placement place(Vec2 originPx, Vec2 size, float degrees, float pixelsPerUnit) {
    float r = degrees * kPi / 180.0f;
    float c = std::cos(r), s = std::sin(r);
    Vec2 ax{c * size.x * pixelsPerUnit, -s * size.x * pixelsPerUnit};
    Vec2 ay{-s * size.y * pixelsPerUnit, -c * size.y * pixelsPerUnit};
    return {originPx, ax, ay};
}
}  // namespace

Placement Placement::canvas(const Letterbox& box, Vec2 center, Vec2 size, float degrees) {
    return place(box.canvasToPixel(center), size, degrees, box.scale);
}

Placement Placement::world(const Letterbox& box, const Camera& camera, Vec2 center, Vec2 size, float degrees) {
    return place(box.worldToPixel(camera, center), size, degrees, box.pixelsPerUnit(camera));
}

bool meetsView(const Letterbox& box, const Placement& at, float marginX, float marginY) {
    float hw = (std::abs(at.ax.x) + std::abs(at.ay.x)) / 2 + marginX;
    float hh = (std::abs(at.ax.y) + std::abs(at.ay.y)) / 2 + marginY;
    return at.origin.x + hw >= box.x && at.origin.x - hw <= box.x + box.width && at.origin.y + hh >= box.y &&
           at.origin.y - hh <= box.y + box.height;
}

Placement trimmedPlacement(const PackedSprite& s, const Placement& at, bool flipX) {
    // The trimmed rectangle inside the untrimmed image's unit square (y up).
    const float sw = static_cast<float>(s.sourceWidth), sh = static_cast<float>(s.sourceHeight);
    float cu = (static_cast<float>(s.offsetX) + static_cast<float>(s.width) / 2) / sw - 0.5f;
    float cv = 0.5f - (static_cast<float>(s.offsetY) + static_cast<float>(s.height) / 2) / sh;
    float su = static_cast<float>(s.width) / sw, sv = static_cast<float>(s.height) / sh;
    if (flipX) {
        cu = -cu;
        su = -su;  // the x axis reversed: the image's left edge lands on the right
    }
    return at.sub({cu, cv}, {su, sv});
}

}  // namespace engine
