#pragma once

// The world renderers under StaticLayer objects, drawn into one view-sized texture over
// the view's background colour and copied to the screen each frame (a plain copy, no
// blending: it is the bottom of the picture). The texture is redrawn only when the
// view's size, the set of layers, a layer's markDirty count or the art atlas changes
// (rebuilt, or holding new copies of drawings at the sizes the layers draw them at).

#include <SDL.h>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/backend/sdl/painter.hpp"

namespace engine {

class StaticLayer;

class StaticBackdrop {
public:
    // `format`: the window's pixel format, so the copy to the screen is a plain copy.
    StaticBackdrop(SDL_Renderer* renderer, Uint32 format) : renderer_(renderer), format_(format) {}
    StaticBackdrop(const StaticBackdrop&) = delete;
    StaticBackdrop& operator=(const StaticBackdrop&) = delete;
    ~StaticBackdrop();

    // Copies the layers to `view` (pixels), redrawing them first when out of date with
    // `drawLayers`, which draws in the painter's current view. False when no texture
    // could be made: the caller then draws the layers itself.
    template <class DrawLayers>
    bool show(Painter& painter, SDL_Rect view, SDL_Color background, const std::vector<const StaticLayer*>& layers,
              std::uint64_t artGeneration, DrawLayers&& drawLayers) {
        if (prepare(view, layers, artGeneration)) {
            Letterbox inner = painter.box();
            Letterbox outer = inner;
            inner.x = 0;
            inner.y = 0;
            begin(background);
            painter.setBox(inner);
            painter.setDrawingLayers(true);
            drawLayers();
            painter.flush();
            painter.setDrawingLayers(false);
            painter.setBox(outer);
            end();
        }
        if (!texture_) return false;
        copy(painter.screen(), view);
        return true;
    }
    // Forgets the texture's contents (the renderer lost its targets).
    void invalidate() { key_.clear(); }
    std::uint64_t redraws() const { return redraws_; }

private:
    bool prepare(SDL_Rect view, const std::vector<const StaticLayer*>& layers, std::uint64_t artGeneration);
    void begin(SDL_Color background);
    void end();
    void copy(ScreenRecord& screen, SDL_Rect view);

    SDL_Renderer* renderer_;
    Uint32 format_;
    SDL_Texture* texture_ = nullptr;
    int width_ = 0, height_ = 0;
    std::vector<std::uint64_t> key_;  // art generation, then layer object id and version pairs
    std::uint64_t redraws_ = 0;
    SDL_Rect clip_{};
    bool clipped_ = false;
};

}  // namespace engine
