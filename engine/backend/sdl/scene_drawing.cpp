#include "engine/backend/sdl/scene_drawing.hpp"

#include <cmath>

namespace engine {

namespace {

// An opaque upright rectangle over the whole view.
bool coversView(const SpriteRenderer& r, const Camera& cam, const Painter& painter) {
    if (r.sprite || r.shape != ShapeKind::Rect || r.color.a < 1.0f) return false;
    Placement at = placementOf(r, cam, painter.box());
    if (at.ax.y != 0 || at.ay.x != 0) return false;
    const Letterbox& box = painter.box();
    float hw = std::abs(at.ax.x) / 2, hh = std::abs(at.ay.y) / 2;
    return at.origin.x - hw <= box.x && at.origin.x + hw >= box.x + box.width && at.origin.y - hh <= box.y &&
           at.origin.y + hh >= box.y + box.height;
}

// A pixel wider on every side than the view, which the view's clip cuts back to its whole
// pixels: a view of a fractional size (562.5 pixels high, say) is filled to its last row,
// so nothing is blended there over what the last frame left.
void fillView(Painter& painter, SDL_Color background) {
    Color c{background.r / 255.0f, background.g / 255.0f, background.b / 255.0f, 1.0f};
    const Letterbox& box = painter.box();
    painter.shape(ShapeKind::Rect,
                  Placement{{box.x + box.width / 2, box.y + box.height / 2}, {box.width + 2, 0}, {0, -box.height - 2}},
                  c);
}

}  // namespace

void drawWorld(World& world, Painter& painter, StaticBackdrop* backdrop, SDL_Color background,
               std::uint64_t artGeneration) {
    WorldDrawList list = collectWorld(world, backdrop != nullptr);
    const Camera& cam = world.camera();
    bool covered = false;
    if (!list.layers.empty()) {
        const Letterbox& box = painter.box();
        SDL_Rect view{static_cast<int>(box.x), static_cast<int>(box.y), static_cast<int>(box.width + 0.5f),
                      static_cast<int>(box.height + 0.5f)};
        covered = backdrop->show(painter, view, background, list.layers, artGeneration,
                                 [&] { drawItems(list.layered, cam, painter); });
        if (!covered) {
            fillView(painter, background);
            drawItems(list.layered, cam, painter);
            covered = true;
        }
    }
    // A field drawn first over the whole view hides the background: no need to clear.
    if (!covered && !(list.items.empty() ? false : coversView(*list.items.front().renderer, cam, painter)))
        fillView(painter, background);
    drawItems(list.items, cam, painter);
}

}  // namespace engine
