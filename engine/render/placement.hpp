#pragma once

// Where a drawing lands on screen: a unit square (-0.5..0.5 on both axes, y up) placed in
// pixels (y down) by an origin and two axes, p = origin + ax * u + ay * v, so rotation,
// mirroring and scale are all one affine map. Every backend draws shapes, sprites, art
// and text through placements.

#include "engine/render/letterbox.hpp"
#include "engine/sprite/atlas_packer.hpp"
#include "engine/vec.hpp"

namespace engine {

struct Placement {
    Vec2 origin, ax, ay;
    Vec2 at(float u, float v) const { return origin + ax * u + ay * v; }
    // The placement of a sub-rectangle given in this one's unit square.
    Placement sub(Vec2 center, Vec2 size) const { return {at(center.x, center.y), ax * size.x, ay * size.y}; }
    // An axis-aligned canvas rectangle, or a rotated and scaled one.
    static Placement canvas(const Letterbox& box, Vec2 center, Vec2 size, float degrees);
    static Placement world(const Letterbox& box, const Camera& camera, Vec2 center, Vec2 size, float degrees);
};

// Whether a placement's bounds, grown by the margins (pixels), meet the view.
bool meetsView(const Letterbox& box, const Placement& at, float marginX = 0, float marginY = 0);

// Where the trimmed pixels of a packed art image go when the whole, untrimmed drawing is
// stretched over `at`, mirrored left to right when `flipX`. Only the trimmed rectangle
// needs drawing: the rest of the drawing was transparent.
Placement trimmedPlacement(const PackedSprite& sprite, const Placement& at, bool flipX);

}  // namespace engine
