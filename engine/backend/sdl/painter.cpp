#include "engine/backend/sdl/painter.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr float kPi = 3.14159265f;

Uint8 channel(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
SDL_Color toSdl(Color c) { return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)}; }
float length(Vec2 v) { return v.length(); }
SDL_FRect whole(const SDL_Rect& r) {
    return {static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.w), static_cast<float>(r.h)};
}
}  // namespace

Painter::Painter(SDL_Renderer* renderer, TextCache& text) : renderer_(renderer), text_(text), screen_(renderer) {
    vertices_.reserve(4096);
    SDL_RendererInfo info;
    fillRects_ = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

Painter::~Painter() {
    for (auto& [k, e] : pictures_) SDL_DestroyTexture(e.texture);
    for (auto& [k, e] : discs_) SDL_DestroyTexture(e.texture);
    for (auto& [k, e] : solids_) SDL_DestroyTexture(e.texture);
    for (auto& [k, e] : baked_) SDL_DestroyTexture(e.texture);
}

void Painter::begin(const Letterbox& box) {
    box_ = box;
    if (repeating_)
        repeated_ = 0;
    else
        bakedCalls_.clear();
    regions_.clear();
    blocking_ = false;
    triangles_ = 0;
    copies_ = 0;
    scaled_ = 0;
}

void Painter::flush() {
    if (vertices_.empty()) return;
    // Opaque runs are drawn without blending: a software rasterizer (a phone's GPU too)
    // then never reads the pixels it covers.
    SDL_SetRenderDrawBlendMode(renderer_, batchBlends_ ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    screen_.geometry(nullptr, vertices_.data(), static_cast<int>(vertices_.size()), nullptr, 0);
    triangles_ += vertices_.size() / 3;
    vertices_.clear();
}

void Painter::triangle(Vec2 a, Vec2 b, Vec2 c, SDL_Color color) {
    bool blends = color.a < 255;
    if (blends != batchBlends_) {
        flush();
        batchBlends_ = blends;
    }
    vertices_.push_back({{a.x, a.y}, color, {0, 0}});
    vertices_.push_back({{b.x, b.y}, color, {0, 0}});
    vertices_.push_back({{c.x, c.y}, color, {0, 0}});
}

void Painter::shape(ShapeKind kind, const Placement& at, Color color) {
    if (color.a <= 0.0f) return;
    SDL_Color c = toSdl(color);
    switch (kind) {
        case ShapeKind::Rect: {
            if (fillRects_ && at.ax.y == 0 && at.ay.x == 0) {
                flush();
                float w = std::abs(at.ax.x), h = std::abs(at.ay.y);
                if (c.a == 255) {
                    // SDL's software renderer fills an upright rectangle row by row, far
                    // faster than it rasterizes two triangles.
                    SDL_FRect r{at.origin.x - w / 2, at.origin.y - h / 2, w, h};
                    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
                    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, 255);
                    screen_.fillRect(r);
                    break;
                }
                // A translucent one blends several times faster as a copy of an opaque
                // texture of its colour faded by the texture's alpha than as a blended fill.
                const int x0 = static_cast<int>(std::lround(at.origin.x - w / 2));
                const int y0 = static_cast<int>(std::lround(at.origin.y - h / 2));
                const SDL_Rect r{x0, y0, static_cast<int>(std::lround(at.origin.x + w / 2)) - x0,
                                 static_cast<int>(std::lround(at.origin.y + h / 2)) - y0};
                if (r.w <= 0 || r.h <= 0) break;
                if (SDL_Texture* solid = solidTexture(r.w, r.h, c)) {
                    ++copies_;
                    SDL_SetTextureAlphaMod(solid, c.a);
                    screen_.copy(solid, nullptr, whole(r));
                    break;
                }
            }
            Vec2 p0 = at.at(-0.5f, -0.5f), p1 = at.at(0.5f, -0.5f), p2 = at.at(0.5f, 0.5f), p3 = at.at(-0.5f, 0.5f);
            triangle(p0, p1, p2, c);
            triangle(p0, p2, p3, c);
            break;
        }
        case ShapeKind::Triangle: triangle(at.at(-0.5f, -0.5f), at.at(0.5f, -0.5f), at.at(0.0f, 0.5f), c); break;
        case ShapeKind::Circle: {
            int w = static_cast<int>(std::lround(length(at.ax))), h = static_cast<int>(std::lround(length(at.ay)));
            if (w < 1 || h < 1) break;
            // The disc is made in its colour: only a fade is applied when drawing.
            if (SDL_Texture* disc = discTexture(w, h, c))
                texturedQuad(disc, w, h, {0, 0, w, h}, at, Color{1, 1, 1, color.a}, false);
            else
                circleFan(at, c);
            break;
        }
        case ShapeKind::Text: break;  // a text shape carries its text in a Sprite; see sprite()
    }
}

void Painter::circleFan(const Placement& at, SDL_Color c) {
    // Enough segments that the edge looks round at its size on screen.
    float radius = std::max(length(at.ax), length(at.ay)) / 2;
    int segments = std::clamp(static_cast<int>(radius * 0.8f), 10, 72);
    // Step round the rim by rotating one unit vector: one sine and cosine per circle.
    float step = 2 * kPi / static_cast<float>(segments);
    float cs = std::cos(step), sn = std::sin(step);
    float u = 1.0f, v = 0.0f;
    Vec2 prev = at.at(0.5f, 0.0f);
    for (int i = 1; i <= segments; ++i) {
        float nu = u * cs - v * sn;
        v = u * sn + v * cs;
        u = nu;
        Vec2 next = i == segments ? at.at(0.5f, 0.0f) : at.at(0.5f * u, 0.5f * v);
        triangle(at.origin, prev, next, c);
        prev = next;
    }
}

// A disc (an ellipse when width and height differ) of the colour's red, green and blue
// filling a width x height texture, its rim smoothed over one pixel. Null for sizes past
// what is worth keeping.
SDL_Texture* Painter::discTexture(int w, int h, SDL_Color color) {
    constexpr int kMaxDisc = 1024;
    if (w > kMaxDisc || h > kMaxDisc) return nullptr;
    const std::uint32_t rgb =
        static_cast<std::uint32_t>(color.r) << 16 | static_cast<std::uint32_t>(color.g) << 8 | color.b;
    const std::uint64_t key = static_cast<std::uint64_t>(w) << 48 | static_cast<std::uint64_t>(h) << 32 | rgb;
    if (auto it = discs_.find(key); it != discs_.end()) {
        it->second.lastUsed = frame_;
        return it->second.texture;
    }
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    const float a = w / 2.0f, b = h / 2.0f, pixelsPerRadius = std::min(a, b);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float nx = (x + 0.5f - a) / a, ny = (y + 0.5f - b) / b;
            float outside = (std::sqrt(nx * nx + ny * ny) - 1.0f) * pixelsPerRadius;  // pixels past the rim
            auto alpha = static_cast<std::uint32_t>(std::lround(std::clamp(0.5f - outside, 0.0f, 1.0f) * 255.0f));
            pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] =
                alpha << 24 | rgb;
        }
    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!t) return nullptr;
    SDL_UpdateTexture(t, nullptr, pixels.data(), w * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    discs_[key] = {t, frame_};
    return t;
}

// An opaque w x h texture of the colour's red, green and blue in the window's own pixel
// format, blended by its alpha modulation. Null past what is worth keeping.
SDL_Texture* Painter::solidTexture(int w, int h, SDL_Color color) {
    constexpr int kMaxSolid = 2048;
    if (w > kMaxSolid || h > kMaxSolid) return nullptr;
    const std::uint32_t rgb =
        static_cast<std::uint32_t>(color.r) << 16 | static_cast<std::uint32_t>(color.g) << 8 | color.b;
    const std::uint64_t key = static_cast<std::uint64_t>(w) << 48 | static_cast<std::uint64_t>(h) << 32 | rgb;
    if (auto it = solids_.find(key); it != solids_.end()) {
        it->second.lastUsed = frame_;
        return it->second.texture;
    }
    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!t) return nullptr;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), rgb);
    SDL_UpdateTexture(t, nullptr, pixels.data(), w * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    solids_[key] = {t, frame_};
    return t;
}

// Upright: a plain copy, mirrored by the signs of the axes. Snapped to whole pixels, and
// to the source's own size when within a pixel of it, so art drawn at the size it was
// rasterised for is copied without scaling.
bool Painter::uprightRect(const Placement& at, SDL_Rect src, SDL_Rect& dst, int& flip) {
    if (at.ax.y != 0 || at.ay.x != 0) return false;
    float w = std::abs(at.ax.x), h = std::abs(at.ay.y);
    int x0 = static_cast<int>(std::lround(at.origin.x - w / 2)),
        y0 = static_cast<int>(std::lround(at.origin.y - h / 2));
    int iw = static_cast<int>(std::lround(at.origin.x + w / 2)) - x0;
    int ih = static_cast<int>(std::lround(at.origin.y + h / 2)) - y0;
    if (std::abs(iw - src.w) <= 1) iw = src.w;
    if (std::abs(ih - src.h) <= 1) ih = src.h;
    if (iw <= 0 || ih <= 0) return false;
    dst = {x0, y0, iw, ih};
    flip = (at.ax.x < 0 ? SDL_FLIP_HORIZONTAL : 0) | (at.ay.y > 0 ? SDL_FLIP_VERTICAL : 0);
    return true;
}

// Room for `bytes` more of baked copies: the least recently drawn go first, but never
// one drawn in this frame. A copy that would only fit by dropping one this frame drew
// is not made (the drawing is drawn directly instead), so a screen with more than the
// budget's worth keeps the same copies from frame to frame instead of making and
// dropping them in turn.
bool Painter::makeRoom(std::int64_t bytes) {
    while (bakedBytes_ + bytes > kMaxBakedBytes && !baked_.empty()) {
        auto oldest = std::min_element(baked_.begin(), baked_.end(), [](const auto& a, const auto& b) {
            return a.second.lastUsed < b.second.lastUsed;
        });
        if (oldest->second.lastUsed == frame_) return false;
        bakedBytes_ -= oldest->second.bytes;
        SDL_DestroyTexture(oldest->second.texture);
        baked_.erase(oldest);
    }
    return bakedBytes_ + bytes <= kMaxBakedBytes;
}

// An art image stretched, mirrored, tinted or turned costs a software renderer a slow
// blit every frame. One drawn the same way two frames running is made once as a texture
// of its own (stretched, mirrored, tinted and turned already, by `draw` into the cleared
// w x h target) and copied plainly from then on.
SDL_Texture* Painter::baked(const BakedKey& key, const std::function<void()>& draw) {
    // Drawing a frame again: each drawing on screen as it was drawn then, baked or not
    // (the static layers' picture is kept, not drawn again).
    if (drawingLayers_) return bake(key, draw);
    if (repeating_) return repeated_ < bakedCalls_.size() ? bakedCalls_[repeated_++] : nullptr;
    SDL_Texture* t = bake(key, draw);
    bakedCalls_.push_back(t);
    return t;
}

SDL_Texture* Painter::bake(const BakedKey& key, const std::function<void()>& draw) {
    constexpr std::size_t kMaxBaked = 256;
    if (art_ && art_->generation() != bakedGeneration_) {
        for (auto& [k, e] : baked_) SDL_DestroyTexture(e.texture);
        baked_.clear();
        wanted_.clear();
        bakedBytes_ = 0;
        bakedGeneration_ = art_->generation();
    }
    if (key.w > 2048 || key.h > 2048) return nullptr;
    if (auto it = baked_.find(key); it != baked_.end()) {
        it->second.lastUsed = frame_;
        return it->second.texture;
    }
    auto [seen, fresh] = wanted_.try_emplace(key, frame_);
    if (fresh || frame_ - seen->second > 1 || baked_.size() >= kMaxBaked) {
        seen->second = frame_;
        return nullptr;
    }
    wanted_.erase(seen);
    const std::int64_t bytes = static_cast<std::int64_t>(key.w) * key.h * 4;
    if (!makeRoom(bytes)) return nullptr;
    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, key.w, key.h);
    if (!t) return nullptr;
    flush();
    SDL_Texture* target = SDL_GetRenderTarget(renderer_);
    SDL_Rect clip{};
    bool clipped = SDL_RenderIsClipEnabled(renderer_) == SDL_TRUE;
    SDL_RenderGetClipRect(renderer_, &clip);
    SDL_SetRenderTarget(renderer_, t);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    SDL_RenderClear(renderer_);
    // Copied, not blended: the texture keeps the image's own alpha (times the tint's).
    SDL_SetTextureBlendMode(key.image->page, SDL_BLENDMODE_NONE);
    screen_.pause();
    draw();
    screen_.resume();
    SDL_SetTextureBlendMode(key.image->page, SDL_BLENDMODE_BLEND);
    SDL_SetRenderTarget(renderer_, target);
    SDL_RenderSetClipRect(renderer_, clipped ? &clip : nullptr);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    baked_[key] = {t, frame_, bytes};
    bakedBytes_ += bytes;
    return t;
}

namespace {
std::uint32_t packed(SDL_Color c) {
    return static_cast<std::uint32_t>(c.r) << 24 | static_cast<std::uint32_t>(c.g) << 16 |
           static_cast<std::uint32_t>(c.b) << 8 | c.a;
}
// An axis of a turned placement to a sixteenth of a pixel, for the bake's key.
int sixteenths(float v) { return static_cast<int>(std::lround(v * 16.0f)); }
}  // namespace

void Painter::texturedQuad(SDL_Texture* texture, int texWidth, int texHeight, SDL_Rect src, const Placement& at,
                           Color tint, bool turned) {
    if (tint.a <= 0.0f) return;
    flush();
    ++copies_;
    SDL_Color c = toSdl(tint);
    SDL_Rect dst;
    int flip = 0;
    if (!turned && uprightRect(at, src, dst, flip)) {
        if (dst.w != src.w || dst.h != src.h) ++scaled_;
        SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(texture, c.a);
        if (flip == 0)
            screen_.copy(texture, &src, whole(dst));
        else
            screen_.copyEx(texture, &src, whole(dst), 0.0, static_cast<SDL_RendererFlip>(flip));
        return;
    }
    ++scaled_;
    quadGeometry(texture, texWidth, texHeight, src, at, c, turned);
}

// Turned or rotated: two triangles over the source rectangle, the tint in the corners.
void Painter::quadGeometry(SDL_Texture* texture, int texWidth, int texHeight, SDL_Rect src, const Placement& at,
                           SDL_Color c, bool turned) {
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    const float u0 = static_cast<float>(src.x) / static_cast<float>(texWidth);
    const float u1 = static_cast<float>(src.x + src.w) / static_cast<float>(texWidth);
    const float v0 = static_cast<float>(src.y) / static_cast<float>(texHeight);
    const float v1 = static_cast<float>(src.y + src.h) / static_cast<float>(texHeight);
    // The image's corners: top-left, top-right, bottom-right, bottom-left.
    Vec2 p[4] = {at.at(-0.5f, 0.5f), at.at(0.5f, 0.5f), at.at(0.5f, -0.5f), at.at(-0.5f, -0.5f)};
    SDL_FPoint uv[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    if (turned) {
        // Stored turned clockwise: the image's top-left is the source's top-right, and so on.
        SDL_FPoint t[4] = {{u1, v0}, {u1, v1}, {u0, v1}, {u0, v0}};
        std::copy(t, t + 4, uv);
    }
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) v[i] = {{p[i].x, p[i].y}, c, uv[i]};
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    screen_.geometry(texture, v, 4, idx, 6);
}

void Painter::artImage(const ArtImage& drawing, const Placement& at, Color tint, bool flipX) {
    if (drawing.sprite.page < 0 || drawing.sprite.sourceWidth <= 0 || drawing.sprite.sourceHeight <= 0) return;
    if (!visible(at)) return;
    const ArtImage* chosen = &drawing;
    if (art_ && at.ax.y == 0 && at.ay.x == 0) {
        // Upright at another size than rasterised for: the copy made at this size.
        const int w = static_cast<int>(std::lround(std::abs(at.ax.x)));
        const int h = static_cast<int>(std::lround(std::abs(at.ay.y)));
        const PackedSprite& d = drawing.sprite;
        if (std::abs(w - d.sourceWidth) > 1 || std::abs(h - d.sourceHeight) > 1) {
            if (const ArtImage* copy = art_->sized(d.name, w, h))
                chosen = copy;
            else
                art_->wantSize(d.name, w, h, drawingLayers_);
        }
    }
    const ArtImage& image = *chosen;
    const PackedSprite& s = image.sprite;
    Placement trimmed = trimmedPlacement(s, at, flipX);
    if (!visible(trimmed)) return;
    const SDL_Rect src{s.x, s.y, s.pageWidth(), s.pageHeight()};
    SDL_Rect dst;
    int flip = 0;
    const SDL_Color c = toSdl(tint);
    const bool upright = !s.rotated && uprightRect(trimmed, src, dst, flip);
    if (c.a > 0 && upright &&
        (dst.w != src.w || dst.h != src.h || flip != 0 || c.r != 255 || c.g != 255 || c.b != 255 || c.a != 255)) {
        BakedKey key{&image, dst.w, dst.h, flip, packed(c), {}};
        if (SDL_Texture* t = baked(key, [&] {
                SDL_SetTextureColorMod(image.page, c.r, c.g, c.b);
                SDL_SetTextureAlphaMod(image.page, c.a);
                SDL_RenderCopyEx(renderer_, image.page, &src, nullptr, 0.0, nullptr,
                                 static_cast<SDL_RendererFlip>(flip));
            })) {
            flush();
            ++copies_;
            if (dst.w != src.w || dst.h != src.h) ++scaled_;
            screen_.copy(t, nullptr, whole(dst));
            return;
        }
    }
    if (c.a > 0 && !upright) {
        // Turned: baked over the whole pixels its corners reach, for as long as it keeps
        // its turn and size (a bat held still, a fielder leaning); where it lands within
        // a pixel is not kept, so it may sit up to a pixel off the exact drawing.
        float x0 = trimmed.origin.x, x1 = x0, y0 = trimmed.origin.y, y1 = y0;
        for (Vec2 corner :
             {trimmed.at(-0.5f, -0.5f), trimmed.at(0.5f, -0.5f), trimmed.at(0.5f, 0.5f), trimmed.at(-0.5f, 0.5f)}) {
            x0 = std::min(x0, corner.x), x1 = std::max(x1, corner.x);
            y0 = std::min(y0, corner.y), y1 = std::max(y1, corner.y);
        }
        const SDL_Rect box{static_cast<int>(std::floor(x0)), static_cast<int>(std::floor(y0)),
                           static_cast<int>(std::ceil(x1)) - static_cast<int>(std::floor(x0)),
                           static_cast<int>(std::ceil(y1)) - static_cast<int>(std::floor(y0))};
        BakedKey key{
            &image,
            box.w,
            box.h,
            -1,
            packed(c),
            {sixteenths(trimmed.ax.x), sixteenths(trimmed.ax.y), sixteenths(trimmed.ay.x), sixteenths(trimmed.ay.y)}};
        if (box.w > 0 && box.h > 0)
            if (SDL_Texture* t = baked(key, [&] {
                    Placement local = trimmed;
                    local.origin = trimmed.origin - Vec2{static_cast<float>(box.x), static_cast<float>(box.y)};
                    quadGeometry(image.page, image.pageWidth, image.pageHeight, src, local, c, s.rotated);
                })) {
                flush();
                ++copies_;
                ++scaled_;
                screen_.copy(t, nullptr, whole(box));
                return;
            }
    }
    texturedQuad(image.page, image.pageWidth, image.pageHeight, {s.x, s.y, s.pageWidth(), s.pageHeight()}, trimmed,
                 tint, s.rotated);
}

bool Painter::artImage(const std::string& name, const Placement& at, Color tint, bool flipX) {
    const ArtImage* image = art_ ? art_->find(name) : nullptr;
    if (image) artImage(*image, at, tint, flipX);
    return image != nullptr;
}

SDL_Texture* Painter::pictureTexture(const std::shared_ptr<const Picture>& pic) {
    auto it = pictures_.find(pic.get());
    if (it != pictures_.end()) {
        if (it->second.picture.lock() == pic) {
            it->second.lastUsed = frame_;
            return it->second.texture;
        }
        SDL_DestroyTexture(it->second.texture);  // a new picture at a freed one's address
        pictures_.erase(it);
    }
    if (pic->width <= 0 || pic->height <= 0 ||
        pic->rgba.size() < static_cast<std::size_t>(pic->width) * static_cast<std::size_t>(pic->height) * 4)
        return nullptr;
    SDL_Texture* t =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, pic->width, pic->height);
    if (!t) return nullptr;
    SDL_UpdateTexture(t, nullptr, pic->rgba.data(), pic->width * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    pictures_[pic.get()] = {pic, t, frame_};
    return t;
}

void Painter::picture(const std::shared_ptr<const Picture>& pic, const Placement& at, Color tint) {
    if (!pic || tint.a <= 0.0f) return;
    SDL_Texture* t = pictureTexture(pic);
    if (!t) return;
    flush();
    ++copies_;
    // Two textured triangles, so rotation and mirroring come for free.
    SDL_Color c = toSdl(tint);
    Vec2 p0 = at.at(-0.5f, 0.5f), p1 = at.at(0.5f, 0.5f), p2 = at.at(0.5f, -0.5f), p3 = at.at(-0.5f, -0.5f);
    SDL_Vertex v[4] = {
        {{p0.x, p0.y}, c, {0, 0}}, {{p1.x, p1.y}, c, {1, 0}}, {{p2.x, p2.y}, c, {1, 1}}, {{p3.x, p3.y}, c, {0, 1}}};
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    screen_.geometry(t, v, 4, idx, 6);
}

void Painter::textureAt(SDL_Texture* texture, int width, int height, const Placement& at, Vec2 offset, Color color) {
    flush();
    ++copies_;
    float w = length(at.ax), h = length(at.ay);
    Vec2 ux = w > 0 ? at.ax * (1.0f / w) : Vec2{1, 0};
    Vec2 uy = h > 0 ? at.ay * (1.0f / h) : Vec2{0, -1};
    // `offset` is in pixels along the rectangle's own axes (x right, y up).
    Vec2 center = at.origin + ux * offset.x + uy * offset.y;
    SDL_FRect dst{center.x - width / 2.0f, center.y - height / 2.0f, static_cast<float>(width),
                  static_cast<float>(height)};
    SDL_Color c = toSdl(color);
    SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(texture, c.a);
    double angle = std::atan2(ux.y, ux.x) * 180.0 / kPi;
    if (std::abs(angle) < 0.01)
        screen_.copy(texture, nullptr, dst);
    else
        screen_.copyEx(texture, nullptr, dst, angle, SDL_FLIP_NONE);
}

void Painter::text(const Placement& at, const std::string& str, int pixelSize, Color color, TextAlign align, bool bold,
                   bool wrap, float scale) {
    if (str.empty() || color.a <= 0.0f || pixelSize < 1 || scale <= 0.0f) return;
    float w = length(at.ax);
    float unscaledWidth = w / scale;
    int wrapWidth = wrap && unscaledWidth >= static_cast<float>(pixelSize) ? static_cast<int>(unscaledWidth) : 0;
    // The glyphs carry the colour; only a fade is applied when drawing.
    TextTexture t = text_.get(str, pixelSize, bold, wrapWidth, align, toSdl(color));
    if (!t.texture) return;
    float tw = static_cast<float>(t.width) * scale, th = static_cast<float>(t.height) * scale;
    float dx = 0;
    if (align == TextAlign::Left) dx = -(w - tw) / 2;
    if (align == TextAlign::Right) dx = (w - tw) / 2;
    textureAt(t.texture, static_cast<int>(std::lround(tw)), static_cast<int>(std::lround(th)), at, {dx, 0},
              Color{1, 1, 1, color.a});
}

void Painter::fittedText(const Placement& at, const std::string& str, Color color) {
    if (str.empty() || color.a <= 0.0f) return;
    float w = length(at.ax), h = length(at.ay);
    int size = static_cast<int>(h * 0.8f);
    if (size < 2) return;
    TextTexture t = text_.get(str, size, true, 0, TextAlign::Center, toSdl(color));
    if (!t.texture) return;
    float shrink = t.width > w && t.width > 0 ? w / t.width : 1.0f;
    textureAt(t.texture, static_cast<int>(t.width * shrink), static_cast<int>(t.height * shrink), at, {0, 0},
              Color{1, 1, 1, color.a});
}

void Painter::fill(CanvasRect rect, Color color) {
    shape(ShapeKind::Rect, Placement::canvas(box_, rect.center, rect.size, 0), color);
}

void Painter::outline(CanvasRect r, Color color, float t) {
    float hw = r.size.x / 2, hh = r.size.y / 2;
    fill({{r.center.x, r.center.y + hh - t / 2}, {r.size.x, t}}, color);
    fill({{r.center.x, r.center.y - hh + t / 2}, {r.size.x, t}}, color);
    fill({{r.center.x - hw + t / 2, r.center.y}, {t, r.size.y}}, color);
    fill({{r.center.x + hw - t / 2, r.center.y}, {t, r.size.y}}, color);
}

void Painter::text(CanvasRect rect, const std::string& str, float fontSize, Color color, TextAlign align, bool bold) {
    text(Placement::canvas(box_, rect.center, rect.size, 0), str, static_cast<int>(std::lround(fontSize * box_.scale)),
         color, align, bold, true);
}

void Painter::button(CanvasRect rect, const std::string& label, Color fillColor, Color textColor,
                     std::function<void()> onTap) {
    fill(rect, fillColor);
    outline(rect, Color{0, 0, 0, 0.35f}, 2);
    text(rect, label, std::min(30.0f, rect.size.y * 0.45f), textColor, TextAlign::Center, true);
    regions_.push_back({rect, std::move(onTap)});
}

void Painter::endFrame() {
    flush();
    ++frame_;
    text_.endFrame();
    // Baked copies go soon after they are last drawn (a figure walking nearer leaves one
    // behind every few frames).
    if (frame_ % 10 == 0) {
        for (auto it = baked_.begin(); it != baked_.end();) {
            if (frame_ - it->second.lastUsed > 30) {
                bakedBytes_ -= it->second.bytes;
                SDL_DestroyTexture(it->second.texture);
                it = baked_.erase(it);
            } else {
                ++it;
            }
        }
    }
    if (frame_ % 60 != 0) return;
    std::erase_if(wanted_, [this](const auto& w) { return frame_ - w.second > 1; });
    for (auto* cache : {&discs_, &solids_})
        for (auto it = cache->begin(); it != cache->end();) {
            if (frame_ - it->second.lastUsed > 300) {
                SDL_DestroyTexture(it->second.texture);
                it = cache->erase(it);
            } else {
                ++it;
            }
        }
    for (auto it = pictures_.begin(); it != pictures_.end();) {
        if (it->second.picture.expired() || frame_ - it->second.lastUsed > 300) {
            SDL_DestroyTexture(it->second.texture);
            it = pictures_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine
