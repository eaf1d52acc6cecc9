#pragma once

// What a renderer draws. The game draws everything from shapes and text; a Picture is
// a decoded bitmap (a downloaded promotion picture, say).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/color.hpp"
#include "engine/object.hpp"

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

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes
};

struct Sprite {
    std::string name;
    std::vector<Shape> shapes;
    std::shared_ptr<const Picture> picture;  // drawn instead of the shapes when set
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
};

}  // namespace engine
