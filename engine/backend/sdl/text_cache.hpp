#pragma once

// Text for the window: DejaVu Sans found on the system, opened per pixel size, and the
// rendered lines kept as textures keyed by text, size, weight, wrap width and colour.
// The colour is drawn into the glyphs, not applied at draw time: a software renderer
// blends a colour-modulated texture several times slower than a plain one. Entries unused for a few seconds are
// dropped, which bounds memory when a score label changes every ball or the window is resized.

#include <SDL.h>
#include <SDL_ttf.h>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>

#include "engine/ui/widgets.hpp"

namespace engine {

struct TextTexture {
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
};

class TextCache {
public:
    explicit TextCache(SDL_Renderer* renderer);
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;
    ~TextCache();

    bool haveFont() const { return !regularPath_.empty(); }
    const std::string& fontPath() const { return regularPath_; }

    // The texture of `text` at `pixelSize`, wrapped at `wrapWidth` pixels (0: no wrap),
    // in `color` (its alpha is ignored: fade with the texture's alpha). Null texture for
    // empty text or when no font could be found.
    TextTexture get(const std::string& text, int pixelSize, bool bold, int wrapWidth, TextAlign align,
                    SDL_Color color = {255, 255, 255, 255});
    // Drops entries not used during the last `keepFrames` frames.
    void endFrame(std::uint64_t keepFrames = 300);
    std::size_t size() const { return textures_.size(); }

private:
    using Key = std::tuple<std::string, int, bool, int, int, std::uint32_t>;
    struct Entry {
        TextTexture tex;
        std::uint64_t lastUsed = 0;
    };
    struct Font {
        TTF_Font* font = nullptr;
        std::uint64_t lastUsed = 0;
    };
    TTF_Font* font(int pixelSize, bool bold);

    SDL_Renderer* renderer_;
    std::string regularPath_, boldPath_;
    std::map<Key, Entry> textures_;
    std::map<std::pair<int, bool>, Font> fonts_;
    std::uint64_t frame_ = 0;
};

// The first DejaVu Sans (or its bold face) in the usual font folders; empty if none.
std::string findSystemFont(bool bold);

}  // namespace engine
