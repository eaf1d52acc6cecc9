#pragma once

// What the scene walk needs of a backend's painter: the view it draws into and the
// primitives a world renderer or a UI widget is drawn with. Each backend's painter
// implements it; the walk itself (engine/render/scene_walk) is shared.

#include <memory>
#include <string>

#include "engine/color.hpp"
#include "engine/render/letterbox.hpp"
#include "engine/render/placement.hpp"
#include "engine/render/sprite.hpp"
#include "engine/ui/widgets.hpp"

namespace engine {

class ScenePainter {
public:
    virtual ~ScenePainter() = default;

    virtual const Letterbox& box() const = 0;
    // Whether a placement, grown by the margins (pixels) for what may run past it (a
    // line of text), can touch the view: what cannot is not drawn at all.
    bool visible(const Placement& at, float marginX = 0, float marginY = 0) const {
        return meetsView(box(), at, marginX, marginY);
    }

    virtual void shape(ShapeKind kind, const Placement& at, Color color) = 0;
    // An art image, a picture or the sprite's shapes, then its overlay shapes, mirrored
    // left to right when `flipX` (its text still reads left to right).
    void sprite(const Sprite& sprite, const Placement& at, Color tint, bool flipX = false);
    // The art image of that name stretched over the placement's unit square; false when
    // the backend has no art or no image of that name.
    virtual bool artImage(const std::string& name, const Placement& at, Color tint, bool flipX) = 0;
    virtual void picture(const std::shared_ptr<const Picture>& picture, const Placement& at, Color tint) = 0;
    // Text fitted into a sprite's text shape: as high as the box allows, never wider.
    virtual void fittedText(const Placement& at, const std::string& text, Color color) = 0;
    // Text in a rectangle: `pixelSize` high, aligned horizontally, centred vertically,
    // wrapped at the rectangle's width when `wrap` is set, drawn `scale` times its size.
    virtual void text(const Placement& at, const std::string& text, int pixelSize, Color color, TextAlign align,
                      bool bold, bool wrap, float scale) = 0;
};

}  // namespace engine
