/*
 * Breaks a sprite down into backend primitives, so the fallback order and mirroring are shared by
 * every backend.
 */
#include "engine/render/scene_painter.hpp"

namespace engine {

void ScenePainter::sprite(const Sprite& sprite, const Placement& at, Color tint, bool flipX) {
    // Mirrored shapes swap sides; their text still reads left to right.
    const float side = flipX ? -1.0f : 1.0f;
    auto shapes = [&](const std::vector<Shape>& list) {
        for (const Shape& s : list) {
            // Only the centre is mirrored (x 0.3 becomes -0.3); the size stays positive, so text
            // is not reversed.
            Placement sub = at.sub({s.center.x * side, s.center.y}, s.size);
            if (s.kind == ShapeKind::Text)
                fittedText(sub, s.text, times(s.color, tint));
            else
                shape(s.kind, sub, times(s.color, tint));
        }
    };
    const Placement imageAt = at.sub({sprite.imageCenter.x * side, sprite.imageCenter.y}, sprite.imageSize);
    // artImage draws as it is tested: true means the image is already drawn, so the fallbacks must
    // be skipped.
    if (sprite.image.empty() || !artImage(sprite.image, imageAt, tint, flipX)) {
        if (sprite.picture)
            picture(sprite.picture, flipX ? Placement{at.origin, at.ax * -1.0f, at.ay} : at, tint);
        else
            shapes(sprite.shapes);
    }
    shapes(sprite.overlay);
}

}  // namespace engine
