#pragma once

// Draws shapes, sprites, art images, pictures and text through one SDL renderer.
// Untextured shapes are gathered into triangle lists, one call per run of opaque or of
// translucent ones; a texture draw flushes the list first so the drawing order stays
// the order of the calls. Circles are copies of a disc texture made once per pixel size
// and colour (one textured quad instead of a fan of up to 72 triangles, with a smooth
// rim). An art image upright on screen is copied straight from its atlas page, at its
// own size when the art was rasterised for this window, which is the fast path of a
// software renderer; one stretched, mirrored, tinted or turned the same way for two
// frames is drawn once into a texture of its own and copied from there.
// It is also the overlay painter: overlay coordinates are canvas units.

#include <SDL.h>
#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/backend/overlay.hpp"
#include "engine/backend/sdl/art_atlas.hpp"
#include "engine/backend/sdl/screen_record.hpp"
#include "engine/backend/sdl/text_cache.hpp"
#include "engine/render/letterbox.hpp"
#include "engine/render/placement.hpp"
#include "engine/render/scene_painter.hpp"
#include "engine/render/sprite.hpp"

namespace engine {

class Painter : public OverlayPainter, public ScenePainter {
public:
    Painter(SDL_Renderer* renderer, TextCache& text);
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;
    ~Painter() override;

    void begin(const Letterbox& box);
    void flush();
    const Letterbox& box() const override { return box_; }
    // Draws into another target (a cached layer) with its own view; begin() is not
    // called again, so the frame's tap regions stay.
    void setBox(const Letterbox& box) { box_ = box; }
    // Whether what is drawn now goes into the static layers' cached picture (straight to
    // SDL, not into the screen's record).
    void setDrawingLayers(bool on) {
        if (on != drawingLayers_) on ? screen_.pause() : screen_.resume();
        drawingLayers_ = on;
    }
    // Drawing the last frame again (from begin() on): every drawing baked or not as it was
    // then, so it is drawn as it was.
    void setRepeating(bool on) { repeating_ = on; }
    // What is drawn to the window, kept to draw the next frame only where it changed.
    ScreenRecord& screen() { return screen_; }
    const ScreenRecord& screen() const { return screen_; }

    // The art drawn where sprites name an image; null: sprites draw their shapes.
    // Upright art drawn at another size than it was rasterised for asks the atlas for a
    // copy at that size and is drawn from it once there is one.
    void setArt(ArtAtlas* art) { art_ = art; }

    void shape(ShapeKind kind, const Placement& at, Color color) override;
    bool artImage(const std::string& name, const Placement& at, Color tint, bool flipX) override;
    // An art image stretched over the placement's unit square, trimmed parts where
    // the untrimmed image had them, mirrored left to right when `flipX`.
    void artImage(const ArtImage& image, const Placement& at, Color tint, bool flipX);
    void picture(const std::shared_ptr<const Picture>& picture, const Placement& at, Color tint) override;
    // Text in a rectangle: `pixelSize` high, aligned horizontally, centred vertically,
    // wrapped at the rectangle's width when `wrap` is set, and drawn `scale` times its size
    // (an object being scaled, say by a tween, keeps one texture for its text).
    void text(const Placement& at, const std::string& text, int pixelSize, Color color, TextAlign align, bool bold,
              bool wrap, float scale = 1.0f) override;
    void fittedText(const Placement& at, const std::string& text, Color color) override;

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
    // Counts of the frame so far (since begin): untextured triangles, texture copies.
    std::uint64_t trianglesDrawn() const { return triangles_; }
    std::uint64_t texturesDrawn() const { return copies_; }
    // Art images and discs drawn scaled or turned (from a baked copy or not): in software
    // each costs a stretch besides the copy, or a copy of its own; art drawn at the size
    // it was rasterised for costs neither.
    std::uint64_t scaledDraws() const { return scaled_; }

private:
    SDL_Texture* pictureTexture(const std::shared_ptr<const Picture>& picture);
    SDL_Texture* discTexture(int width, int height, SDL_Color color);
    SDL_Texture* solidTexture(int width, int height, SDL_Color color);
    void circleFan(const Placement& at, SDL_Color c);
    void triangle(Vec2 a, Vec2 b, Vec2 c, SDL_Color color);
    void textureAt(SDL_Texture* texture, int width, int height, const Placement& at, Vec2 offset, Color color);
    // The texture's source rectangle over the placement: copied when upright, else two
    // triangles. `turned`: the source holds the image turned 90° clockwise.
    static bool uprightRect(const Placement& at, SDL_Rect src, SDL_Rect& dst, int& flip);
    void texturedQuad(SDL_Texture* texture, int texWidth, int texHeight, SDL_Rect source, const Placement& at,
                      Color tint, bool turned);
    void quadGeometry(SDL_Texture* texture, int texWidth, int texHeight, SDL_Rect source, const Placement& at,
                      SDL_Color c, bool turned);

    struct PictureEntry {
        std::weak_ptr<const Picture> picture;
        SDL_Texture* texture = nullptr;
        std::uint64_t lastUsed = 0;
    };

    SDL_Renderer* renderer_;
    TextCache& text_;
    ScreenRecord screen_;
    Letterbox box_;
    std::vector<SDL_Vertex> vertices_;
    std::unordered_map<const Picture*, PictureEntry> pictures_;
    struct DiscEntry {
        SDL_Texture* texture = nullptr;
        std::uint64_t lastUsed = 0;
    };
    std::unordered_map<std::uint64_t, DiscEntry> discs_;   // by width << 48 | height << 32 | colour
    std::unordered_map<std::uint64_t, DiscEntry> solids_;  // translucent rectangles, keyed the same way
    ArtAtlas* art_ = nullptr;
    struct BakedKey {
        const ArtImage* image;
        int w, h, flip;  // flip -1: turned, by `axes`
        std::uint32_t tint;
        std::array<int, 4> axes;  // a turned placement's axes in sixteenths of a pixel
        auto operator<=>(const BakedKey&) const = default;
    };
    struct BakedEntry {
        SDL_Texture* texture = nullptr;
        std::uint64_t lastUsed = 0;
        std::int64_t bytes = 0;
    };
    static constexpr std::int64_t kMaxBakedBytes = 4 << 20;
    std::int64_t bakedBytes_ = 0;
    SDL_Texture* baked(const BakedKey& key, const std::function<void()>& draw);
    SDL_Texture* bake(const BakedKey& key, const std::function<void()>& draw);
    bool makeRoom(std::int64_t bytes);
    std::vector<SDL_Texture*> bakedCalls_;  // what baked() gave, call by call, this frame
    std::size_t repeated_ = 0;
    std::map<BakedKey, BakedEntry> baked_;
    std::map<BakedKey, std::uint64_t> wanted_;  // asked for once, in that frame
    std::uint64_t bakedGeneration_ = 0;
    std::vector<TapRegion> regions_;
    bool blocking_ = false;
    bool batchBlends_ = false;  // the gathered triangles need blending
    bool fillRects_ = false;    // the renderer is SDL's software one
    bool drawingLayers_ = false;
    bool repeating_ = false;
    std::uint64_t frame_ = 0;
    std::uint64_t triangles_ = 0;
    std::uint64_t copies_ = 0;
    std::uint64_t scaled_ = 0;
};

}  // namespace engine
