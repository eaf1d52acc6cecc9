#pragma once

// Draws shapes, sprites, pictures and text through one SDL renderer. Untextured shapes
// are gathered into triangle lists, one call per run of opaque or of translucent ones;
// a text or picture flushes the list first so the drawing order stays the order of
// the calls.
// It is also the overlay painter: overlay coordinates are canvas units.

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include <SDL.h>

#include "engine/backend/overlay.hpp"
#include "engine/backend/sdl/letterbox.hpp"
#include "engine/backend/sdl/text_cache.hpp"
#include "engine/render/sprite.hpp"

namespace engine {

// A unit square (-0.5..0.5 on both axes) placed in pixels: p = origin + ax * u + ay * v.
struct Placement {
    Vec2 origin, ax, ay;
    Vec2 at(float u, float v) const { return origin + ax * u + ay * v; }
    // The placement of a sub-rectangle given in this one's unit square.
    Placement sub(Vec2 center, Vec2 size) const { return {at(center.x, center.y), ax * size.x, ay * size.y}; }
    // An axis-aligned canvas rectangle, or a rotated and scaled one.
    static Placement canvas(const Letterbox& box, Vec2 center, Vec2 size, float degrees);
    static Placement world(const Letterbox& box, const Camera& camera, Vec2 center, Vec2 size, float degrees);
};

class Painter : public OverlayPainter {
public:
    Painter(SDL_Renderer* renderer, TextCache& text);
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;
    ~Painter() override;

    void begin(const Letterbox& box);
    void flush();
    const Letterbox& box() const { return box_; }

    void shape(ShapeKind kind, const Placement& at, Color color);
    void sprite(const Sprite& sprite, const Placement& at, Color tint);
    void picture(const std::shared_ptr<const Picture>& picture, const Placement& at, Color tint);
    // Text in a rectangle: `pixelSize` high, aligned horizontally, centred vertically,
    // wrapped at the rectangle's width when `wrap` is set, and drawn `scale` times its size
    // (an object being scaled, say by a tween, keeps one texture for its text).
    void text(const Placement& at, const std::string& text, int pixelSize, Color color, TextAlign align, bool bold,
              bool wrap, float scale = 1.0f);
    // Text fitted into a sprite's text shape: as high as the box allows, never wider.
    void fittedText(const Placement& at, const std::string& text, Color color);

    // OverlayPainter (canvas units).
    void fill(CanvasRect rect, Color color) override;
    void outline(CanvasRect rect, Color color, float thickness) override;
    void text(CanvasRect rect, const std::string& text, float fontSize, Color color, TextAlign align,
              bool bold) override;
    void button(CanvasRect rect, const std::string& label, Color fill, Color textColor,
                std::function<void()> onTap) override;
    void blockTaps() override { blocking_ = true; }

    // What the overlays of the frame just drawn ask of the next taps.
    std::vector<TapRegion> takeTapRegions() { return std::move(regions_); }
    bool blocking() const { return blocking_; }

    void endFrame();
    std::uint64_t trianglesDrawn() const { return triangles_; }

private:
    SDL_Texture* pictureTexture(const std::shared_ptr<const Picture>& picture);
    void triangle(Vec2 a, Vec2 b, Vec2 c, SDL_Color color);
    void textureAt(SDL_Texture* texture, int width, int height, const Placement& at, Vec2 offset, Color color);

    struct PictureEntry {
        std::weak_ptr<const Picture> picture;
        SDL_Texture* texture = nullptr;
        std::uint64_t lastUsed = 0;
    };

    SDL_Renderer* renderer_;
    TextCache& text_;
    Letterbox box_;
    std::vector<SDL_Vertex> vertices_;
    std::unordered_map<const Picture*, PictureEntry> pictures_;
    std::vector<TapRegion> regions_;
    bool blocking_ = false;
    bool batchBlends_ = false;  // the gathered triangles need blending
    bool fillRects_ = false;    // the renderer is SDL's software one
    std::uint64_t frame_ = 0;
    std::uint64_t triangles_ = 0;
};

}  // namespace engine
