#pragma once

// What a renderer draws: a sprite is an art image by name, a decoded bitmap, or a set of
// shapes and text. The window backend draws the first of these it has; headless draws
// nothing, so a sprite always carries shapes when headless tests look at its colours.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/color.hpp"
#include "engine/object.hpp"
#include "engine/sprite/rgba_image.hpp"

namespace engine {

enum class ShapeKind { Rect, Circle, Triangle, Text };

// One primitive of a sprite, in the sprite's unit square (-0.5..0.5 on both axes).
struct Shape {
    ShapeKind kind = ShapeKind::Rect;
    Vec2 center;
    Vec2 size{1.0f, 1.0f};
    Color color;
    std::string text;  // for ShapeKind::Text
};

// A decoded bitmap (a downloaded promotion picture, say).
using Picture = RgbaImage;

struct Sprite {
    std::string name;
    std::vector<Shape> shapes;
    std::shared_ptr<const Picture> picture;  // drawn instead of the shapes when set
    // An art image: the file stem of an SVG in the art folder ("bowler_run1" for
    // art/bowler_run1.svg). When the window backend's atlas holds it, it is drawn instead
    // of the picture and the shapes: stretched over the renderer's size (or the Image's
    // rect), a trimmed image exactly where its untrimmed drawing would be, multiplied by
    // the renderer's colour (white shows it as drawn). Otherwise the shapes are drawn.
    std::string image;
    // Where the art image lies in the sprite's unit square (a badge at the left end of a
    // wide board row, say); the whole square by default.
    Vec2 imageCenter{0.0f, 0.0f};
    Vec2 imageSize{1.0f, 1.0f};
    // Shapes drawn over whatever the sprite shows (art image, picture or shapes), in the
    // unit square: a team's code written on its drawn badge, a row's name beside it.
    std::vector<Shape> overlay;
};

using SpriteRef = std::shared_ptr<const Sprite>;

// A world-space drawing: a shape of `size` world units tinted by `color`, or a sprite.
class SpriteRenderer : public Component {
public:
    ShapeKind shape = ShapeKind::Rect;
    Vec2 size{1.0f, 1.0f};
    Color color;
    SpriteRef sprite;
    int sortingOrder = 0;
    bool flipX = false;  // mirrored left to right (a fielder facing the other way)
};

}  // namespace engine
