/*
 * Decides by comparing keys when the layers' texture must be drawn again. show() calls prepare()
 * and, when that returns true, begin(), the layer drawing and end(); then copy() puts the texture
 * on the screen. begin() and end() must stay paired: end() goes back to the window and restores
 * the clip that begin() saved.
 */
#include "engine/backend/sdl/static_backdrop.hpp"

#include "engine/log.hpp"
#include "engine/render/static_layer.hpp"

namespace engine {

StaticBackdrop::~StaticBackdrop() {
    if (texture_) SDL_DestroyTexture(texture_);
}

bool StaticBackdrop::prepare(SDL_Rect view, const std::vector<const StaticLayer*>& layers,
                             std::uint64_t artGeneration) {
    // The art generation comes first, so a key is never empty and a cleared key_ always differs.
    // Generation 3 with layers 7 (version 2) and 9 (version 0) gives {3, 7, 2, 9, 0}.
    std::vector<std::uint64_t> key{artGeneration};
    for (const StaticLayer* layer : layers) {
        key.push_back(layer->gameObject().id());
        key.push_back(layer->version());
    }
    if (!texture_ || width_ != view.w || height_ != view.h) {
        if (texture_) SDL_DestroyTexture(texture_);
        texture_ = SDL_CreateTexture(renderer_, format_, SDL_TEXTUREACCESS_TARGET, view.w, view.h);
        if (!texture_ && format_ != SDL_PIXELFORMAT_ARGB8888)
            texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, view.w, view.h);
        width_ = view.w;
        height_ = view.h;
        key_.clear();
        // texture_ stays null here, so the next call tries to create it again.
        if (!texture_) {
            log::warning(std::string("window: no texture for the static layers: ") + SDL_GetError());
            return false;
        }
        SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
    }
    if (key == key_) return false;
    key_ = std::move(key);
    return true;
}

void StaticBackdrop::begin(SDL_Color background) {
    // Read before the target changes, while the clip is still the one end() has to restore.
    clipped_ = SDL_RenderIsClipEnabled(renderer_) == SDL_TRUE;
    SDL_RenderGetClipRect(renderer_, &clip_);
    SDL_SetRenderTarget(renderer_, texture_);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, background.r, background.g, background.b, 255);
    SDL_RenderClear(renderer_);
    ScreenRecord::renew(texture_);  // what the screen copied from it before is out of date
    ++redraws_;
}

void StaticBackdrop::end() {
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderSetClipRect(renderer_, clipped_ ? &clip_ : nullptr);
}

void StaticBackdrop::copy(ScreenRecord& screen, SDL_Rect view) {
    if (!texture_) return;
    screen.copy(texture_, nullptr,
                {static_cast<float>(view.x), static_cast<float>(view.y), static_cast<float>(view.w),
                 static_cast<float>(view.h)});
}

}  // namespace engine
