/*
 * Captures SDL draw calls together with the state they depend on, and replays them at the end of
 * the frame where the picture differs. While recording, a call becomes an Op that record() clips,
 * hashes and appends to current_. finish() has changedRegions() match current_ against previous_
 * and hand back merged rectangles, then draw() repeats the operations touching them. The two
 * frames are swapped last, so a texture named by a recorded operation has to live until finish()
 * has run.
 */
#include "engine/backend/sdl/screen_record.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

namespace {

bool empty(const SDL_Rect& r) { return r.w <= 0 || r.h <= 0; }
std::int64_t area(const SDL_Rect& r) { return empty(r) ? 0 : static_cast<std::int64_t>(r.w) * r.h; }

// Rectangles apart give a zero width or height, not a negative one: x spans 0 to 10 and 20 to 25
// give x0 = 20, x1 = 10 and a width of 0. Edges that merely touch count as apart too, so meet() is
// false for neighbours.
SDL_Rect intersection(const SDL_Rect& a, const SDL_Rect& b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}
bool meet(const SDL_Rect& a, const SDL_Rect& b) { return !empty(intersection(a, b)); }
// An empty rectangle still stretches the result, so mergeRegions() drops the empty ones before it
// calls this.
SDL_Rect bounding(const SDL_Rect& a, const SDL_Rect& b) {
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}
bool holds(const SDL_Rect& outer, const SDL_Rect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

// The whole pixels a float rectangle can reach, a pixel more on every side: SDL turns
// positions into pixels by truncation, and a margin costs little.
SDL_Rect reach(float x0, float y0, float x1, float y1) {
    // From 10.2 to 20.5 the left edge is 10 - 1 = 9 and the excluded right edge 21 + 2 = 23, so
    // the width is 14.
    const int left = static_cast<int>(std::floor(x0)) - 1, top = static_cast<int>(std::floor(y0)) - 1;
    return {left, top, static_cast<int>(std::ceil(x1)) + 2 - left, static_cast<int>(std::ceil(y1)) + 2 - top};
}

// The running hash is shifted into each step, so the order of the values matters as well as the
// values.
std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h;
}
// Takes the value eight bytes at a time, the last word filled up with zeros: a 20-byte SDL_Vertex
// gives words of 8, 8 and 4 bytes. The raw bytes count, so a type with padding would bring
// indeterminate bytes into the hash.
template <class T>
std::uint64_t mixBytes(std::uint64_t h, const T& value) {
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    for (std::size_t i = 0; i < sizeof(T); i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes + i, std::min<std::size_t>(8, sizeof(T) - i));
        h = mix(h, word);
    }
    return h;
}

// Raised before use, so the first serial is 1 and 0 stays free to mean no texture. Shared by every
// ScreenRecord, as the serial belongs to the texture.
std::uint64_t nextSerial = 0;

}  // namespace

// The user data pointer holds the number itself and is not an address to follow. SDL gives a new
// texture null user data, which is how one made at a reused address gets a fresh serial. Other
// code must not keep its own data in that slot.
std::uint64_t ScreenRecord::serialOf(SDL_Texture* texture) {
    if (!texture) return 0;
    void* data = SDL_GetTextureUserData(texture);
    if (!data) {
        data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(++nextSerial));
        SDL_SetTextureUserData(texture, data);
    }
    return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(data));
}

// record() reads the serial when a call is made, so this has to come before the draws that use the
// new pixels; those then match nothing in the previous frame.
void ScreenRecord::renew(SDL_Texture* texture) {
    if (texture) SDL_SetTextureUserData(texture, reinterpret_cast<void*>(static_cast<std::uintptr_t>(++nextSerial)));
}

// Without a clip, op.clip keeps its zeros, so the hash in record() doesn't pick up a stale
// rectangle.
void ScreenRecord::currentClip(Op& op) const {
    op.clipped = SDL_RenderIsClipEnabled(renderer_) == SDL_TRUE;
    if (op.clipped) SDL_RenderGetClipRect(renderer_, &op.clip);
}

void ScreenRecord::fillRect(const SDL_FRect& rect) {
    if (!recording()) {
        SDL_RenderFillRectF(renderer_, &rect);
        return;
    }
    Op op;
    op.kind = Op::Kind::Fill;
    // Colour and blend mode are read back now because the fill itself happens in finish(), after
    // later calls may have set others.
    SDL_GetRenderDrawColor(renderer_, &op.color.r, &op.color.g, &op.color.b, &op.color.a);
    SDL_GetRenderDrawBlendMode(renderer_, &op.blend);
    op.dst = rect;
    op.bounds = reach(rect.x, rect.y, rect.x + rect.w, rect.y + rect.h);
    record(op);
}

namespace {
// Modulation and blend mode belong to the texture, and several draws in one frame may each set
// their own, so every operation keeps a copy for draw() to put back.
void textureState(SDL_Texture* texture, ScreenRecord::Op& op) {
    SDL_GetTextureColorMod(texture, &op.color.r, &op.color.g, &op.color.b);
    SDL_GetTextureAlphaMod(texture, &op.color.a);
    SDL_GetTextureBlendMode(texture, &op.blend);
}
}  // namespace

void ScreenRecord::copy(SDL_Texture* texture, const SDL_Rect* src, const SDL_FRect& dst) {
    if (!recording()) {
        SDL_RenderCopyF(renderer_, texture, src, &dst);
        return;
    }
    Op op;
    op.kind = Op::Kind::Copy;
    op.texture = texture;
    textureState(texture, op);
    op.hasSrc = src != nullptr;
    if (src) {
        op.src = *src;
    } else {
        // The full texture size stands in for the missing source so that the size test for
        // clippable works; hasSrc stays false and the replay still passes null.
        op.src.x = op.src.y = 0;
        SDL_QueryTexture(texture, nullptr, nullptr, &op.src.w, &op.src.h);
    }
    op.dst = dst;
    op.bounds = reach(dst.x, dst.y, dst.x + dst.w, dst.y + dst.h);
    // The software renderer copies pixel for pixel when the whole-pixel sizes agree;
    // a clip then only cuts. Stretched, it samples the source by where the clip starts.
    op.clippable = static_cast<int>(dst.w) == op.src.w && static_cast<int>(dst.h) == op.src.h;
    record(op);
}

void ScreenRecord::copyEx(SDL_Texture* texture, const SDL_Rect* src, const SDL_FRect& dst, double angle,
                          SDL_RendererFlip flip) {
    if (!recording()) {
        SDL_RenderCopyExF(renderer_, texture, src, &dst, angle, nullptr, flip);
        return;
    }
    Op op;
    op.kind = Op::Kind::CopyEx;
    op.texture = texture;
    textureState(texture, op);
    op.hasSrc = src != nullptr;
    if (src) op.src = *src;
    op.dst = dst;
    op.angle = angle;
    op.flip = static_cast<int>(flip);
    // Turned about its centre: the box of the turned rectangle, and a pixel or two for
    // the rotated surface's rounding.
    const double r = angle * 3.14159265358979 / 180.0;
    // The half sizes of the box around the turned rectangle: 100 x 20 turned by 90 degrees has c =
    // 0 and s = 1, so hw = 20 / 2 + 2 = 12 and hh = 100 / 2 + 2 = 52.
    const float c = static_cast<float>(std::abs(std::cos(r))), s = static_cast<float>(std::abs(std::sin(r)));
    const float hw = (dst.w * c + dst.h * s) / 2 + 2, hh = (dst.w * s + dst.h * c) / 2 + 2;
    const float cx = dst.x + dst.w / 2, cy = dst.y + dst.h / 2;
    op.bounds = reach(cx - hw, cy - hh, cx + hw, cy + hh);
    op.clippable = false;
    record(op);
}

void ScreenRecord::geometry(SDL_Texture* texture, const SDL_Vertex* vertices, int vertexCount, const int* indices,
                            int indexCount) {
    if (!recording()) {
        SDL_RenderGeometry(renderer_, texture, vertices, vertexCount, indices, indexCount);
        return;
    }
    // The bounds start from the first vertex, so there must be one.
    if (vertexCount <= 0) return;
    Op op;
    op.kind = Op::Kind::Geometry;
    op.texture = texture;
    if (texture)
        textureState(texture, op);
    else
        SDL_GetRenderDrawBlendMode(renderer_, &op.blend);
    // Offsets, not pointers: the vectors may move as later calls append. The offsets are left out
    // of the hash and of same(), so equal triangles match even when they sit elsewhere in the
    // other frame's arrays.
    op.firstVertex = static_cast<std::uint32_t>(current_.vertices.size());
    op.vertexCount = static_cast<std::uint32_t>(vertexCount);
    op.firstIndex = static_cast<std::uint32_t>(current_.indices.size());
    // Zero records that no indices were given; draw() then passes null and SDL takes the vertices
    // in order.
    op.indexCount = indices ? static_cast<std::uint32_t>(indexCount) : 0;
    float x0 = vertices[0].position.x, x1 = x0, y0 = vertices[0].position.y, y1 = y0;
    std::uint64_t h = 0;
    for (int i = 0; i < vertexCount; ++i) {
        const SDL_Vertex& v = vertices[i];
        x0 = std::min(x0, v.position.x), x1 = std::max(x1, v.position.x);
        y0 = std::min(y0, v.position.y), y1 = std::max(y1, v.position.y);
        h = mixBytes(h, v);
        current_.vertices.push_back(v);
    }
    for (std::uint32_t i = 0; i < op.indexCount; ++i) {
        h = mix(h, static_cast<std::uint64_t>(indices[i]));
        current_.indices.push_back(indices[i]);
    }
    op.hash = h;
    op.bounds = reach(x0, y0, x1, y1);
    op.clippable = false;
    record(op);
}

// Takes the operation by value and completes it: the clip, the cut bounds, the serial and the
// hash. What lies wholly outside its clip is dropped here and takes no part in the comparison. For
// geometry, op.hash already covers the vertices and indices; for other kinds it starts at 0.
void ScreenRecord::record(Op op) {
    currentClip(op);
    if (op.clipped) op.bounds = intersection(op.bounds, op.clip);
    if (empty(op.bounds)) return;  // draws nothing
    std::uint64_t h = op.hash;
    // Packed without overlap: the kind in bits 0 to 7, the blend mode in 8 to 39, the flip from
    // 40, then one bit each at 48 and 49.
    h = mix(h, static_cast<std::uint64_t>(op.kind) | static_cast<std::uint64_t>(op.blend) << 8 |
                   static_cast<std::uint64_t>(op.flip) << 40 | static_cast<std::uint64_t>(op.clipped) << 48 |
                   static_cast<std::uint64_t>(op.hasSrc) << 49);
    h = mixBytes(h, op.color);
    h = mixBytes(h, op.clip);
    h = mix(h, serialOf(op.texture));
    op.textureSerial = serialOf(op.texture);
    h = mixBytes(h, op.src);
    h = mixBytes(h, op.dst);
    h = mixBytes(h, op.angle);
    op.hash = h;
    current_.ops.push_back(op);
}

// The hash turns away most unequal pairs cheaply, but equality is settled by the fields, so a hash
// collision can't leave old pixels standing. Bounds need no test, being worked out from fields
// compared here. Textures are compared by serial, so a previous frame's texture may already be
// freed.
bool ScreenRecord::same(const Op& a, const Frame& fa, const Op& b, const Frame& fb) const {
    if (a.hash != b.hash || a.kind != b.kind || a.blend != b.blend || a.clipped != b.clipped || a.hasSrc != b.hasSrc ||
        a.flip != b.flip || a.textureSerial != b.textureSerial || a.vertexCount != b.vertexCount ||
        a.indexCount != b.indexCount)
        return false;
    if (std::memcmp(&a.color, &b.color, sizeof a.color) != 0 || std::memcmp(&a.src, &b.src, sizeof a.src) != 0 ||
        std::memcmp(&a.dst, &b.dst, sizeof a.dst) != 0 || a.angle != b.angle)
        return false;
    if (a.clipped && std::memcmp(&a.clip, &b.clip, sizeof a.clip) != 0) return false;
    if (a.kind != Op::Kind::Geometry) return true;
    return std::memcmp(fa.vertices.data() + a.firstVertex, fb.vertices.data() + b.firstVertex,
                       a.vertexCount * sizeof(SDL_Vertex)) == 0 &&
           std::equal(fa.indices.begin() + a.firstIndex, fa.indices.begin() + a.firstIndex + a.indexCount,
                      fb.indices.begin() + b.firstIndex);
}

// Marks the operations both frames share, then gathers the bounds of the rest. On false the
// contents of `regions` mean nothing and the caller draws everything.
bool ScreenRecord::changedRegions(std::vector<SDL_Rect>& regions, int width, int height) const {
    const std::vector<Op>& was = previous_.ops;
    const std::vector<Op>& now = current_.ops;
    const std::size_t n = was.size(), m = now.size();
    std::vector<char> keptWas(n, 0), keptNow(m, 0);
    // The common start and end first: most frames differ in a few operations.
    std::size_t head = 0;
    while (head < n && head < m && same(was[head], previous_, now[head], current_))
        keptWas[head] = keptNow[head] = 1, ++head;
    std::size_t tail = 0;
    // Counted only over what the head left, so no operation is matched twice: for was A A and now
    // A, the head takes one A, the tail has nothing left in `now`, and the second old A counts as
    // gone.
    while (tail < n - head && tail < m - head && same(was[n - 1 - tail], previous_, now[m - 1 - tail], current_))
        keptWas[n - 1 - tail] = keptNow[m - 1 - tail] = 1, ++tail;
    const std::size_t a = n - head - tail, b = m - head - tail;
    if (a > 0 && b > 0) {
        // The table grows with the product of the middles: 1024 by 1024 is still compared, one
        // more operation on either side is not.
        if (a * b > (1u << 20)) return false;
        // Longest common subsequence of the middles, by lengths of common suffixes.
        std::vector<std::uint32_t> len((a + 1) * (b + 1), 0);
        // at(i, j) is the longest match between the old middle from i on and the new one from j
        // on. The extra row and column stay 0 for an exhausted side, so the fill runs backwards.
        auto at = [&](std::size_t i, std::size_t j) -> std::uint32_t& { return len[i * (b + 1) + j]; };
        for (std::size_t i = a; i-- > 0;)
            for (std::size_t j = b; j-- > 0;)
                at(i, j) = same(was[head + i], previous_, now[head + j], current_)
                               ? at(i + 1, j + 1) + 1
                               : std::max(at(i + 1, j), at(i, j + 1));
        // The lengths alone don't prove a match. With middles B C and C D, at(0, 0) = 1 equals
        // at(1, 1) + 1 though B is not C, so same() is asked too; the walk then skips B, keeps C,
        // and leaves B and D to be redrawn.
        for (std::size_t i = 0, j = 0; i < a && j < b;) {
            if (at(i, j) == at(i + 1, j + 1) + 1 && same(was[head + i], previous_, now[head + j], current_)) {
                keptWas[head + i] = keptNow[head + j] = 1;
                ++i, ++j;
            } else if (at(i + 1, j) >= at(i, j + 1)) {
                ++i;
            } else {
                ++j;
            }
        }
    }
    // Old bounds matter as much as new ones: where something vanished, what lay beneath has to be
    // drawn again. An operation that moved adds both places.
    regions.clear();
    for (std::size_t i = 0; i < n; ++i)
        if (!keptWas[i]) regions.push_back(was[i].bounds);
    for (std::size_t j = 0; j < m; ++j)
        if (!keptNow[j]) regions.push_back(now[j].bounds);
    const SDL_Rect screen{0, 0, width, height};
    for (SDL_Rect& r : regions) r = intersection(r, screen);
    mergeRegions(regions);
    // A region that cuts a stretched or turned copy grows to hold it.
    for (bool grown = true; grown && !regions.empty();) {
        grown = false;
        for (const Op& op : now) {
            if (op.clippable) continue;
            const SDL_Rect whole = intersection(op.bounds, screen);
            for (SDL_Rect& r : regions)
                if (meet(r, whole) && !holds(r, whole)) {
                    r = bounding(r, whole);
                    grown = true;
                }
        }
        if (grown) mergeRegions(regions);
    }
    // The regions are disjoint by now, so no pixel is counted twice. Exactly half the screen is
    // still drawn in parts.
    std::int64_t total = 0;
    for (const SDL_Rect& r : regions) total += area(r);
    // Past half the screen a whole frame costs about the same and is one region.
    return total * 2 <= static_cast<std::int64_t>(width) * height;
}

void mergeRegions(std::vector<SDL_Rect>& rects) {
    std::erase_if(rects, [](const SDL_Rect& r) { return empty(r); });
    constexpr std::int64_t kWaste = 1024;  // pixels a merge may add to save a region
    // The pair search below starts over after each merge, which gets slow for long lists, so these
    // collapse into one box.
    if (rects.size() > 128) {
        SDL_Rect all = rects.front();
        for (const SDL_Rect& r : rects) all = bounding(all, r);
        rects.assign(1, all);
        return;
    }
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < rects.size() && !merged; ++i)
            for (std::size_t j = i + 1; j < rects.size(); ++j) {
                const SDL_Rect u = bounding(rects[i], rects[j]);
                // Two 10 x 10 squares at x = 0 and x = 20 have a box of 300 pixels, under 200 +
                // 1024, and merge. Two of 100 x 100 at x = 0 and x = 300 have one of 40000, over
                // 21024, and stay apart.
                if (meet(rects[i], rects[j]) || area(u) <= area(rects[i]) + area(rects[j]) + kWaste) {
                    rects[i] = u;
                    rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
                    // Leaves both loops to search from the start: the erase shifted the list, and
                    // the grown box may now meet a rectangle already passed.
                    merged = true;
                    break;
                }
            }
    }
}

// Sets all the state the operation needs, whatever the previous one left. finish() calls this with
// a region only if the operation's bounds, which lie inside its clip, meet it, so the combined
// clip isn't empty. Geometry is read from current_, so this must run before the frames are
// swapped.
void ScreenRecord::draw(const Op& op, const SDL_Rect* region) {
    SDL_Rect clip{};
    if (region) {
        clip = op.clipped ? intersection(op.clip, *region) : *region;
        SDL_RenderSetClipRect(renderer_, &clip);
    } else {
        SDL_RenderSetClipRect(renderer_, op.clipped ? &op.clip : nullptr);
    }
    if (op.texture) {
        SDL_SetTextureColorMod(op.texture, op.color.r, op.color.g, op.color.b);
        SDL_SetTextureAlphaMod(op.texture, op.color.a);
        SDL_SetTextureBlendMode(op.texture, op.blend);
    }
    switch (op.kind) {
        case Op::Kind::Fill:
            SDL_SetRenderDrawColor(renderer_, op.color.r, op.color.g, op.color.b, op.color.a);
            SDL_SetRenderDrawBlendMode(renderer_, op.blend);
            SDL_RenderFillRectF(renderer_, &op.dst);
            break;
        case Op::Kind::Copy: SDL_RenderCopyF(renderer_, op.texture, op.hasSrc ? &op.src : nullptr, &op.dst); break;
        case Op::Kind::CopyEx:
            SDL_RenderCopyExF(renderer_, op.texture, op.hasSrc ? &op.src : nullptr, &op.dst, op.angle, nullptr,
                              static_cast<SDL_RendererFlip>(op.flip));
            break;
        case Op::Kind::Geometry:
            if (!op.texture) SDL_SetRenderDrawBlendMode(renderer_, op.blend);
            SDL_RenderGeometry(
                renderer_, op.texture, current_.vertices.data() + op.firstVertex, static_cast<int>(op.vertexCount),
                op.indexCount ? current_.indices.data() + op.firstIndex : nullptr, static_cast<int>(op.indexCount));
            break;
    }
}

// The returned list is a member that the next call overwrites. It is empty both when nothing
// changed and when the target doesn't keep its pixels, so a caller has to tell these apart by
// keepsPixels().
const std::vector<SDL_Rect>& ScreenRecord::finish(int width, int height, bool whole) {
    drawn_.clear();
    drawnOps_ = 0;
    drawnPixels_ = 0;
    if (!keepsPixels_) return drawn_;
    if (!havePrevious_ || width != width_ || height != height_) whole = true;
    // A refused comparison may leave regions in drawn_; the whole drawing replaces them with one
    // rectangle.
    if (!whole && !changedRegions(drawn_, width, height)) whole = true;
    if (whole) {
        for (const Op& op : current_.ops) draw(op, nullptr);
        drawnOps_ = current_.ops.size();
        drawn_.assign(1, SDL_Rect{0, 0, width, height});
        drawnPixels_ = static_cast<std::int64_t>(width) * height;
    } else {
        for (const SDL_Rect& region : drawn_) {
            drawnPixels_ += area(region);
            // Going through the operations in recorded order keeps the layering right within the
            // region. One that touches two regions is drawn, and counted, twice.
            for (const Op& op : current_.ops)
                if (meet(op.bounds, region)) {
                    draw(op, &region);
                    ++drawnOps_;
                }
        }
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    // After the swap current_ holds the older frame, which is emptied for the next recording; the
    // vectors keep their storage for reuse.
    std::swap(previous_, current_);
    current_.clear();
    havePrevious_ = true;
    width_ = width;
    height_ = height;
    return drawn_;
}

}  // namespace engine
