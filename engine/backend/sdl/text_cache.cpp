/*
 * Turns strings into textures and keeps them for later frames. get() looks a key up and, on a
 * miss, asks font() for an open font, renders a surface and uploads it. Both maps stamp their
 * entries with frame_, which endFrame() advances, so the caller must call endFrame() once per
 * drawn frame for unused entries to age and be dropped.
 */
#include "engine/backend/sdl/text_cache.hpp"

#include <algorithm>
#include <filesystem>

#include "engine/log.hpp"

namespace engine {

std::string findSystemFont(bool bold) {
    const char* file = bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
    const char* dirs[] = {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/dejavu", "/usr/share/fonts/TTF",
                          "/usr/local/share/fonts", "/usr/share/fonts/truetype"};
    for (const char* d : dirs) {
        std::error_code ec;
        std::filesystem::path p = std::filesystem::path(d) / file;
        // The error_code overload makes a missing or unreadable folder count as no match instead
        // of throwing.
        if (std::filesystem::is_regular_file(p, ec)) return p.string();
    }
    return {};
}

TextCache::TextCache(SDL_Renderer* renderer) : renderer_(renderer) {
    if (!TTF_WasInit() && TTF_Init() != 0) {
        log::error(std::string("window: cannot start SDL_ttf: ") + TTF_GetError());
        return;
    }
    regularPath_ = findSystemFont(false);
    boldPath_ = findSystemFont(true);
    // Without a bold face, bold text is drawn with the regular one.
    if (boldPath_.empty()) boldPath_ = regularPath_;
    if (regularPath_.empty())
        log::error("window: DejaVuSans.ttf not found (install fonts-dejavu-core): text is not drawn");
}

TextCache::~TextCache() {
    for (auto& [k, e] : textures_) SDL_DestroyTexture(e.tex.texture);
    // Fonts are closed before TTF_Quit, while the library is still running.
    for (auto& [k, f] : fonts_) TTF_CloseFont(f.font);
    if (TTF_WasInit()) TTF_Quit();
}

TTF_Font* TextCache::font(int pixelSize, bool bold) {
    auto& f = fonts_[{pixelSize, bold}];
    f.lastUsed = frame_;
    if (!f.font) {
        // At 72 dpi a point is a pixel, so the em square is `pixelSize` pixels high.
        f.font = TTF_OpenFont((bold ? boldPath_ : regularPath_).c_str(), pixelSize);
        if (!f.font) log::error(std::string("window: cannot open the font: ") + TTF_GetError());
    }
    return f.font;
}

// The cache keeps ownership of the returned texture: callers must not destroy it, nor hold it
// across frames, since a sweep in endFrame() may free it. A failed render or upload is not stored,
// so the next call tries again.
TextTexture TextCache::get(const std::string& text, int pixelSize, bool bold, int wrapWidth, TextAlign align,
                           SDL_Color color) {
    if (text.empty() || regularPath_.empty()) return {};
    pixelSize = std::clamp(pixelSize, 4, 400);
    color.a = 255;
    // Packs the colour as 0xRRGGBB: {255, 128, 0} becomes 0xFF8000. Alpha is left out, so a fading
    // label keeps using one texture.
    const std::uint32_t rgb =
        static_cast<std::uint32_t>(color.r) << 16 | static_cast<std::uint32_t>(color.g) << 8 | color.b;
    Key key{text, pixelSize, bold, wrapWidth, static_cast<int>(align), rgb};
    auto it = textures_.find(key);
    if (it != textures_.end()) {
        it->second.lastUsed = frame_;
        return it->second.tex;
    }
    TTF_Font* f = font(pixelSize, bold);
    if (!f) return {};
    SDL_Surface* surface = nullptr;
    // Text with a line break takes the wrapped path even at width 0, where SDL_ttf breaks at the
    // newlines alone; the plain call draws a single line.
    if (wrapWidth > 0 || text.find('\n') != std::string::npos) {
        TTF_SetFontWrappedAlign(f, align == TextAlign::Left    ? TTF_WRAPPED_ALIGN_LEFT
                                   : align == TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                               : TTF_WRAPPED_ALIGN_CENTER);
        surface = TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), color, static_cast<Uint32>(std::max(wrapWidth, 0)));
    } else {
        surface = TTF_RenderUTF8_Blended(f, text.c_str(), color);
    }
    if (!surface) return {};
    TextTexture tex;
    tex.texture = SDL_CreateTextureFromSurface(renderer_, surface);
    tex.width = surface->w;
    tex.height = surface->h;
    SDL_FreeSurface(surface);
    if (!tex.texture) return {};
    SDL_SetTextureBlendMode(tex.texture, SDL_BLENDMODE_BLEND);
    textures_.emplace(std::move(key), Entry{tex, frame_});
    return tex;
}

void TextCache::endFrame(std::uint64_t keepFrames) {
    ++frame_;
    if (frame_ % 60 != 0) return;  // sweep once a second
    for (auto it = textures_.begin(); it != textures_.end();) {
        // With 300 frames to keep, an entry last used at frame 10 survives the sweep at 300 (age
        // 290) and goes at 360 (age 350).
        if (frame_ - it->second.lastUsed > keepFrames) {
            SDL_DestroyTexture(it->second.tex.texture);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
    // A font is stamped only when a texture is missed, so it can be closed while its textures are
    // still drawn; they don't depend on it, and font() reopens it when needed.
    for (auto it = fonts_.begin(); it != fonts_.end();) {
        if (frame_ - it->second.lastUsed > keepFrames) {
            if (it->second.font) TTF_CloseFont(it->second.font);
            it = fonts_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine
