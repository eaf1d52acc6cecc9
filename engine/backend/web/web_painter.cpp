/*
 * Turns placements, colours and strings into calls on the page's drawing script. A frame runs from
 * begin(), which sets the letterbox and clears the tap regions, through the draw calls to
 * endFrame(), which now and then drops pictures no longer in use. Overlay calls arrive in canvas
 * units and are mapped through the letterbox onto the same shape and text calls the scene uses.
 * The picture cache and the static layer outlive the frame.
 */
#include "engine/backend/web/web_painter.hpp"

#include <algorithm>
#include <cmath>
#include <emscripten.h>

// clang-format off
EM_JS(void, cricket_draw_shape, (int kind, float ox, float oy, float axx, float axy, float ayx, float ayy,
                                 int r, int g, int b, float a), {
  Module.cricketBackend.shape(kind, ox, oy, axx, axy, ayx, ayy, r, g, b, a);
});
EM_JS(void, cricket_draw_text, (const char* text, float ox, float oy, float axx, float axy, float ayx, float ayy,
                                int px, int r, int g, int b, float a, int align, int bold, int wrap, float scale,
                                int fit), {
  Module.cricketBackend.text(UTF8ToString(text), ox, oy, axx, axy, ayx, ayy, px, r, g, b, a, align, bold, wrap,
                             scale, fit);
});
EM_JS(int, cricket_draw_picture, (int id, const void* rgba, int width, int height, float ox, float oy, float axx,
                                  float axy, float ayx, float ayy, float alpha), {
  return Module.cricketBackend.picture(id, rgba, width, height, ox, oy, axx, axy, ayx, ayy, alpha) ? 1 : 0;
});
EM_JS(void, cricket_draw_art, (int page, int sx, int sy, int sw, int sh, float ox, float oy, float axx, float axy,
                               float ayx, float ayy, int r, int g, int b, float a), {
  Module.cricketBackend.artImage(page, sx, sy, sw, sh, ox, oy, axx, axy, ayx, ayy, r, g, b, a);
});
EM_JS(void, cricket_drop_picture, (int id), { Module.cricketBackend.dropPicture(id); });
EM_JS(void, cricket_begin_layer, (float x, float y, float w, float h), { Module.cricketBackend.beginLayer(x, y, w, h); });
EM_JS(void, cricket_end_layer, (), { Module.cricketBackend.endLayer(); });
EM_JS(void, cricket_copy_layer, (), { Module.cricketBackend.copyLayer(); });
// clang-format on

namespace engine {

namespace {
// Clamps before scaling, so 1.2 gives 255 and a negative value 0; 0.5 gives 127.5, which rounds to
// 128.
int channel(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
int alignCode(TextAlign a) { return a == TextAlign::Left ? 0 : a == TextAlign::Right ? 2 : 1; }
}  // namespace

WebPainter::~WebPainter() {
    for (auto& [k, e] : pictures_) cricket_drop_picture(e.id);
}

// Has to come before any overlay drawing or staticLayers(), since both read box_.
void WebPainter::begin(const Letterbox& box) {
    box_ = box;
    regions_.clear();
    blocking_ = false;
    shapes_ = 0;
}

void WebPainter::staticLayers(std::uint64_t key, const std::function<void()>& draw) {
    // The flag is needed beside the key: layerKey_ starts at 0, so a first key of 0 would
    // otherwise look already drawn.
    if (!layerDrawn_ || key != layerKey_) {
        cricket_begin_layer(box_.x, box_.y, box_.width, box_.height);
        draw();
        cricket_end_layer();
        layerKey_ = key;
        layerDrawn_ = true;
    }
    cricket_copy_layer();
}

// A placement is passed as its origin and its two axis vectors. Text is refused here because it
// has its own calls; kinds other than Rect and Circle are sent as code 2.
void WebPainter::shape(ShapeKind kind, const Placement& at, Color color) {
    if (color.a <= 0.0f || kind == ShapeKind::Text) return;
    int code = kind == ShapeKind::Rect ? 0 : kind == ShapeKind::Circle ? 1 : 2;
    cricket_draw_shape(code, at.origin.x, at.origin.y, at.ax.x, at.ax.y, at.ay.x, at.ay.y, channel(color.r),
                       channel(color.g), channel(color.b), std::clamp(color.a, 0.0f, 1.0f));
    ++shapes_;
}

void WebPainter::artImage(const WebArtImage& image, const Placement& at, Color tint, bool flipX) {
    const PackedSprite& s = image.sprite;
    if (tint.a <= 0.0f || s.sourceWidth <= 0 || s.sourceHeight <= 0) return;
    Placement trimmed = trimmedPlacement(s, at, flipX);
    // Visibility is tested on the trimmed placement, so an image whose remaining part lies out of
    // view costs no call to the page.
    if (!visible(trimmed)) return;
    cricket_draw_art(image.page, s.x, s.y, s.width, s.height, trimmed.origin.x, trimmed.origin.y, trimmed.ax.x,
                     trimmed.ax.y, trimmed.ay.x, trimmed.ay.y, channel(tint.r), channel(tint.g), channel(tint.b),
                     std::clamp(tint.a, 0.0f, 1.0f));
    ++shapes_;
}

// The result says whether the name was found, not whether anything was drawn: a known image with a
// transparent tint or out of view still returns true, so the caller can tell it from one that has
// no art.
bool WebPainter::artImage(const std::string& name, const Placement& at, Color tint, bool flipX) {
    const WebArtImage* image = art_ ? art_->find(name) : nullptr;
    if (image) artImage(*image, at, tint, flipX);
    return image != nullptr;
}

// The buffer must hold four bytes per pixel, so a 64 by 32 picture needs at least 8192 bytes; a
// shorter one is skipped rather than read past its end. The cache holds pictures weakly, so it
// does not keep them alive.
void WebPainter::picture(const std::shared_ptr<const Picture>& pic, const Placement& at, Color tint) {
    if (!pic || tint.a <= 0.0f || pic->width <= 0 || pic->height <= 0 ||
        pic->rgba.size() < static_cast<std::size_t>(pic->width) * static_cast<std::size_t>(pic->height) * 4)
        return;
    auto it = pictures_.find(pic.get());
    if (it != pictures_.end() && it->second.picture.lock() != pic) {
        cricket_drop_picture(it->second.id);  // a new picture at a freed one's address
        pictures_.erase(it);
        it = pictures_.end();
    }
    if (it == pictures_.end()) it = pictures_.emplace(pic.get(), PictureEntry{pic, nextPictureId_++, frame_}).first;
    it->second.lastUsed = frame_;
    cricket_draw_picture(it->second.id, pic->rgba.data(), pic->width, pic->height, at.origin.x, at.origin.y, at.ax.x,
                         at.ax.y, at.ay.x, at.ay.y, std::clamp(tint.a, 0.0f, 1.0f));
}

void WebPainter::text(const Placement& at, const std::string& str, int pixelSize, Color color, TextAlign align,
                      bool bold, bool wrap, float scale) {
    if (str.empty() || color.a <= 0.0f || pixelSize < 1 || scale <= 0.0f) return;
    cricket_draw_text(str.c_str(), at.origin.x, at.origin.y, at.ax.x, at.ax.y, at.ay.x, at.ay.y, pixelSize,
                      channel(color.r), channel(color.g), channel(color.b), std::clamp(color.a, 0.0f, 1.0f),
                      alignCode(align), bold ? 1 : 0, wrap ? 1 : 0, scale, 0);
}

// The size is 80% of the placement's height, cut to a whole pixel: a height of 50 gives 40, while
// a height of 2 gives 1 and draws nothing. The fixed arguments ask for centred, bold, unwrapped
// text at scale 1, with the fit flag set.
void WebPainter::fittedText(const Placement& at, const std::string& str, Color color) {
    if (str.empty() || color.a <= 0.0f) return;
    int size = static_cast<int>(at.ay.length() * 0.8f);
    if (size < 2) return;
    cricket_draw_text(str.c_str(), at.origin.x, at.origin.y, at.ax.x, at.ax.y, at.ay.x, at.ay.y, size, channel(color.r),
                      channel(color.g), channel(color.b), std::clamp(color.a, 0.0f, 1.0f), 1, 1, 0, 1.0f, 1);
}

void WebPainter::fill(CanvasRect rect, Color color) {
    shape(ShapeKind::Rect, Placement::canvas(box_, rect.center, rect.size, 0), color);
}

// The bars are moved inward by half the thickness, so the outline stays within the rectangle. For
// a height of 40 centred on 0 and a thickness of 2, the top bar is centred at 19 and covers 18 to
// 20.
void WebPainter::outline(CanvasRect r, Color color, float t) {
    float hw = r.size.x / 2, hh = r.size.y / 2;
    fill({{r.center.x, r.center.y + hh - t / 2}, {r.size.x, t}}, color);
    fill({{r.center.x, r.center.y - hh + t / 2}, {r.size.x, t}}, color);
    fill({{r.center.x - hw + t / 2, r.center.y}, {t, r.size.y}}, color);
    fill({{r.center.x + hw - t / 2, r.center.y}, {t, r.size.y}}, color);
}

void WebPainter::text(CanvasRect rect, const std::string& str, float fontSize, Color color, TextAlign align,
                      bool bold) {
    text(Placement::canvas(box_, rect.center, rect.size, 0), str, static_cast<int>(std::lround(fontSize * box_.scale)),
         color, align, bold, true);
}

// The label takes 45% of the button's height, up to 30 units: a height of 40 gives 18, a height of
// 100 stops at 30. The region is stored in canvas units, and later buttons win where they overlap
// because WebBackend::tapAtPixel() searches from the end.
void WebPainter::button(CanvasRect rect, const std::string& label, Color fillColor, Color textColor,
                        std::function<void()> onTap) {
    fill(rect, fillColor);
    outline(rect, Color{0, 0, 0, 0.35f}, 2);
    text(rect, label, std::min(30.0f, rect.size.y * 0.45f), textColor, TextAlign::Center, true);
    regions_.push_back({rect, std::move(onTap)});
}

// The cache is swept every 60 frames, so a picture can outlast the 300-frame limit a little: one
// last used at frame 10 survives the sweep at 300, being 290 frames old, and goes at 360. If it is
// drawn again, picture() enters it under a new id.
void WebPainter::endFrame() {
    ++frame_;
    if (frame_ % 60 != 0) return;
    for (auto it = pictures_.begin(); it != pictures_.end();) {
        if (it->second.picture.expired() || frame_ - it->second.lastUsed > 300) {
            cricket_drop_picture(it->second.id);
            it = pictures_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine
