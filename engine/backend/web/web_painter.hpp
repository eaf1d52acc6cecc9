#pragma once

// Draws shapes, sprites, pictures and text on the page's canvas through its 2D context
// (backend.js): each call places a unit square with a transform, so rotation, mirroring
// and scale cost nothing extra, and text is laid out and drawn with the browser's fonts.
// It is also the overlay painter: overlay coordinates are canvas units.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/backend/overlay.hpp"
#include "engine/backend/web/web_art.hpp"
#include "engine/render/letterbox.hpp"
#include "engine/render/placement.hpp"
#include "engine/render/scene_painter.hpp"
#include "engine/render/sprite.hpp"

namespace engine {

class WebPainter : public OverlayPainter, public ScenePainter {
public:
    WebPainter() = default;
    WebPainter(const WebPainter&) = delete;
    WebPainter& operator=(const WebPainter&) = delete;
    ~WebPainter() override;

    void begin(const Letterbox& box);
    const Letterbox& box() const override { return box_; }

    // The art drawn where sprites name an image; null: sprites draw their shapes.
    void setArt(const WebArt* art) { art_ = art; }
    std::uint64_t artGeneration() const { return art_ ? art_->generation() : 0; }

    void shape(ShapeKind kind, const Placement& at, Color color) override;
    bool artImage(const std::string& name, const Placement& at, Color tint, bool flipX) override;
    // An art image stretched over the placement's unit square, trimmed parts where
    // the untrimmed image had them, mirrored left to right when `flipX`.
    void artImage(const WebArtImage& image, const Placement& at, Color tint, bool flipX);
    void picture(const std::shared_ptr<const Picture>& picture, const Placement& at, Color tint) override;
    // Text in a rectangle: `pixelSize` high, aligned horizontally, centred vertically,
    // wrapped at the rectangle's width when `wrap` is set, drawn `scale` times its size.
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

    std::vector<TapRegion> takeTapRegions() { return std::move(regions_); }
    bool blocking() const { return blocking_; }

    // The static layers: drawn once into a canvas of the view's size while `key` stays
    // the same (the view's size and the layers' versions), then copied each frame.
    void staticLayers(std::uint64_t key, const std::function<void()>& draw);

    void endFrame();
    std::uint64_t shapesDrawn() const { return shapes_; }

private:
    struct PictureEntry {
        std::weak_ptr<const Picture> picture;
        int id = 0;
        std::uint64_t lastUsed = 0;
    };

    Letterbox box_;
    const WebArt* art_ = nullptr;
    std::unordered_map<const Picture*, PictureEntry> pictures_;
    std::vector<TapRegion> regions_;
    bool blocking_ = false;
    int nextPictureId_ = 1;
    std::uint64_t layerKey_ = 0;
    bool layerDrawn_ = false;
    std::uint64_t frame_ = 0;
    std::uint64_t shapes_ = 0;
};

}  // namespace engine
