#include "engine/sprite/atlas_packer.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <numeric>

namespace engine {

namespace {

struct Rect {
    int x, y, w, h;
    int right() const { return x + w; }
    int bottom() const { return y + h; }
    bool contains(const Rect& o) const {
        return o.x >= x && o.y >= y && o.right() <= right() && o.bottom() <= bottom();
    }
    bool overlaps(const Rect& o) const { return o.x < right() && x < o.right() && o.y < bottom() && y < o.bottom(); }
};

struct Score {
    std::int64_t primary = std::numeric_limits<std::int64_t>::max();
    std::int64_t secondary = std::numeric_limits<std::int64_t>::max();
    bool operator<(const Score& o) const {
        return primary != o.primary ? primary < o.primary : secondary < o.secondary;
    }
};

Score score(PackRule rule, const Rect& free, int w, int h) {
    std::int64_t dw = free.w - w, dh = free.h - h;
    std::int64_t shortSide = std::min(dw, dh), longSide = std::max(dw, dh);
    if (rule == PackRule::BestAreaFit)
        return {static_cast<std::int64_t>(free.w) * free.h - static_cast<std::int64_t>(w) * h, shortSide};
    return {shortSide, longSide};
}

// One page's maximal free rectangles. Placing a cell splits every free rectangle it
// overlaps into the (up to four) maximal parts around it; a part that lies inside
// another free rectangle is dropped. Only the new parts need that test: an untouched
// rectangle was not inside any other before, so it is not inside a part of one now.
class FreeList {
public:
    FreeList(int w, int h) { free_.push_back({0, 0, w, h}); }

    // The best free rectangle for a w x h cell (or h x w when rotation is allowed).
    bool best(PackRule rule, int w, int h, bool allowRotation, Score& bestScore, Rect& at, bool& rotated) const {
        bool found = false;
        for (const Rect& f : free_) {
            if (w <= f.w && h <= f.h) {
                Score s = score(rule, f, w, h);
                if (s < bestScore) {
                    bestScore = s;
                    at = {f.x, f.y, w, h};
                    rotated = false;
                    found = true;
                }
            }
            if (allowRotation && w != h && h <= f.w && w <= f.h) {
                Score s = score(rule, f, h, w);
                if (s < bestScore) {
                    bestScore = s;
                    at = {f.x, f.y, h, w};
                    rotated = true;
                    found = true;
                }
            }
        }
        return found;
    }

    void place(const Rect& used) {
        parts_.clear();
        std::size_t kept = 0;
        for (std::size_t i = 0; i < free_.size(); ++i) {
            const Rect f = free_[i];
            if (!f.overlaps(used)) {
                free_[kept++] = f;
                continue;
            }
            if (used.x > f.x) parts_.push_back({f.x, f.y, used.x - f.x, f.h});
            if (used.right() < f.right()) parts_.push_back({used.right(), f.y, f.right() - used.right(), f.h});
            if (used.y > f.y) parts_.push_back({f.x, f.y, f.w, used.y - f.y});
            if (used.bottom() < f.bottom()) parts_.push_back({f.x, used.bottom(), f.w, f.bottom() - used.bottom()});
        }
        free_.resize(kept);
        for (std::size_t i = 0; i < parts_.size(); ++i) {
            const Rect& p = parts_[i];
            bool inside = false;
            for (std::size_t j = 0; j < parts_.size() && !inside; ++j)
                // Of two equal parts the first is kept.
                inside = j != i && parts_[j].contains(p) && !(p.contains(parts_[j]) && j > i);
            for (std::size_t j = 0; j < kept && !inside; ++j) inside = free_[j].contains(p);
            if (!inside) free_.push_back(p);
        }
    }

private:
    std::vector<Rect> free_;
    std::vector<Rect> parts_;
};

struct Layout {
    std::vector<RectPlacement> placements;
    std::vector<RectSize> pages;
    std::int64_t pageArea = 0;
};

std::string nameOf(const std::vector<std::string>& names, std::size_t i) {
    return i < names.size() ? "\"" + names[i] + "\"" : "number " + std::to_string(i);
}

// Places the sizes in `order` on pages of pageW x pageH. With `onePage`, gives up (an
// empty result) as soon as a second page would be needed.
Layout layoutWith(PackRule rule, const std::vector<RectSize>& sizes, const std::vector<std::size_t>& order,
                  const PackOptions& o, int pageW, int pageH, bool onePage = false) {
    const int border = 2 * o.extrude + o.padding;
    // Each cell carries its padding on the right and below; the page is that much larger
    // for the last row and column, whose padding falls outside it.
    const int binW = pageW + o.padding, binH = pageH + o.padding;
    Layout out;
    out.placements.resize(sizes.size());
    std::vector<FreeList> pages;
    std::vector<RectSize> extent;
    for (std::size_t i : order) {
        const RectSize s = sizes[i];
        if (s.width <= 0 || s.height <= 0) continue;
        const int w = s.width + border, h = s.height + border;
        Score bestScore;
        Rect at{};
        bool rotated = false;
        int page = -1;
        for (std::size_t p = 0; p < pages.size(); ++p)
            if (pages[p].best(rule, w, h, o.allowRotation, bestScore, at, rotated)) page = static_cast<int>(p);
        if (page < 0) {
            if (onePage && !pages.empty()) return {};
            pages.emplace_back(binW, binH);
            if (!pages.back().best(rule, w, h, o.allowRotation, bestScore, at, rotated)) return {};
            extent.push_back({0, 0});
            page = static_cast<int>(pages.size()) - 1;
        }
        pages[static_cast<std::size_t>(page)].place(at);
        out.placements[i] = {page, at.x + o.extrude, at.y + o.extrude, rotated};
        RectSize& e = extent[static_cast<std::size_t>(page)];
        e.width = std::max(e.width, at.right() - o.padding);
        e.height = std::max(e.height, at.bottom() - o.padding);
    }
    for (RectSize& e : extent) {
        if (!o.shrinkPages) e = {o.pageWidth, o.pageHeight};
        out.pageArea += static_cast<std::int64_t>(e.width) * e.height;
    }
    out.pages = std::move(extent);
    return out;
}

void copyInto(RgbaImage& page, const RgbaImage& src, TrimRect from, const RectPlacement& to) {
    for (int sy = 0; sy < from.height; ++sy) {
        const std::uint8_t* row = src.pixel(from.x, from.y + sy);
        if (!to.rotated) {
            std::memcpy(page.pixel(to.x, to.y + sy), row, static_cast<std::size_t>(from.width) * 4);
            continue;
        }
        // Turned 90° clockwise: source row sy becomes page column (height - 1 - sy).
        const int column = to.x + from.height - 1 - sy;
        for (int sx = 0; sx < from.width; ++sx) std::memcpy(page.pixel(column, to.y + sx), row + sx * 4, 4);
    }
}

// Repeats the border of the w x h block at (x, y) outward `n` pixels; the corners take
// the corner pixels.
void extrude(RgbaImage& page, int x, int y, int w, int h, int n) {
    const std::size_t rowBytes = static_cast<std::size_t>(w) * 4;
    for (int k = 1; k <= n; ++k) {
        std::memcpy(page.pixel(x, y - k), page.pixel(x, y), rowBytes);
        std::memcpy(page.pixel(x, y + h - 1 + k), page.pixel(x, y + h - 1), rowBytes);
    }
    for (int row = y - n; row < y + h + n; ++row)
        for (int k = 1; k <= n; ++k) {
            std::memcpy(page.pixel(x - k, row), page.pixel(x, row), 4);
            std::memcpy(page.pixel(x + w - 1 + k, row), page.pixel(x + w - 1, row), 4);
        }
}

// The last page is mostly part-filled, and MaxRects spreads a few sprites over a large
// empty page, so its used extent is loose. Its sprites are placed again on narrower and
// shorter pages (for each of a few widths, the least height found by halving) and the
// smallest page that takes them all is kept.
void squeezeLastPage(Layout& layout, PackRule rule, const std::vector<RectSize>& sizes,
                     const std::vector<std::size_t>& order, const PackOptions& o) {
    const int last = static_cast<int>(layout.pages.size()) - 1;
    const int border = 2 * o.extrude + o.padding;
    std::vector<std::size_t> mine;
    std::int64_t area = 0;
    int minW = 0, minH = 0;  // no page narrower or shorter can take every cell
    for (std::size_t i : order)
        if (layout.placements[i].page == last) {
            mine.push_back(i);
            const int w = sizes[i].width + border, h = sizes[i].height + border;
            area += static_cast<std::int64_t>(w) * h;
            minW = std::max(minW, (o.allowRotation ? std::min(w, h) : w) - o.padding);
            minH = std::max(minH, (o.allowRotation ? std::min(w, h) : h) - o.padding);
        }
    const RectSize now = layout.pages[static_cast<std::size_t>(last)];
    std::int64_t bestArea = static_cast<std::int64_t>(now.width) * now.height;
    if (area * 10 >= bestArea * 9) return;  // nine tenths full already: not worth the time
    Layout best;
    auto tryPage = [&](int w, int h) -> bool {
        Layout l = layoutWith(rule, sizes, mine, o, w, h, true);
        if (l.pages.size() != 1) return false;
        std::int64_t a = static_cast<std::int64_t>(l.pages[0].width) * l.pages[0].height;
        if (a < bestArea) {
            bestArea = a;
            best = std::move(l);
        }
        return true;
    };
    constexpr int kWidths = 3;  // the used width, three quarters and half of it
    for (int k = 0; k < kWidths; ++k) {
        const int w = now.width - (now.width * k) / 4;
        if (w < minW || static_cast<std::int64_t>(w + o.padding) * (o.pageHeight + o.padding) < area) break;
        int lo = std::max(minH, static_cast<int>(area / (w + o.padding)) - o.padding), hi = o.pageHeight;
        if (static_cast<std::int64_t>(w) * lo >= bestArea) continue;
        if (!tryPage(w, hi)) continue;
        while (hi - lo > std::max(8, o.pageHeight / 32)) {
            int mid = lo + (hi - lo) / 2;
            if (tryPage(w, mid))
                hi = mid;
            else
                lo = mid;
        }
    }
    if (best.pages.empty()) return;
    for (std::size_t i : mine) {
        layout.placements[i] = best.placements[i];
        layout.placements[i].page = last;
    }
    layout.pageArea += bestArea - static_cast<std::int64_t>(now.width) * now.height;
    layout.pages[static_cast<std::size_t>(last)] = best.pages[0];
}

}  // namespace

std::int64_t PageLayout::pageArea() const {
    std::int64_t a = 0;
    for (const RectSize& p : pages) a += static_cast<std::int64_t>(p.width) * p.height;
    return a;
}

const PackedSprite* Atlas::find(std::string_view name) const {
    for (const PackedSprite& s : sprites)
        if (s.name == name) return &s;
    return nullptr;
}

double Atlas::occupancy() const {
    std::int64_t used = 0, total = 0;
    for (const PackedSprite& s : sprites) used += static_cast<std::int64_t>(s.width) * s.height;
    for (const RgbaImage& p : pages) total += static_cast<std::int64_t>(p.width) * p.height;
    return total > 0 ? static_cast<double>(used) / static_cast<double>(total) : 0.0;
}

TrimRect opaqueBounds(const RgbaImage& image) {
    if (!image.valid()) return {};
    auto rowOpaque = [&](int y) {
        const std::uint8_t* p = image.pixel(0, y);
        for (int x = 0; x < image.width; ++x)
            if (p[x * 4 + 3] != 0) return true;
        return false;
    };
    int top = 0;
    while (top < image.height && !rowOpaque(top)) ++top;
    if (top == image.height) return {};
    int bottom = image.height - 1;
    while (!rowOpaque(bottom)) --bottom;
    int left = image.width, right = -1;
    for (int y = top; y <= bottom; ++y) {
        const std::uint8_t* p = image.pixel(0, y);
        for (int x = 0; x < left; ++x)
            if (p[x * 4 + 3] != 0) {
                left = x;
                break;
            }
        for (int x = image.width - 1; x > right; --x)
            if (p[x * 4 + 3] != 0) {
                right = x;
                break;
            }
    }
    return {left, top, right - left + 1, bottom - top + 1};
}

PageLayout layoutRects(const std::vector<RectSize>& sizes, const PackOptions& o,
                       const std::vector<std::string>& names) {
    if (o.pageWidth <= 0 || o.pageHeight <= 0 || o.padding < 0 || o.extrude < 0)
        throw PackError("atlas: page size must be positive and padding and extrusion not negative");
    const int border = 2 * o.extrude;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const RectSize s = sizes[i];
        if (s.width <= 0 || s.height <= 0) continue;
        bool fits = s.width + border <= o.pageWidth && s.height + border <= o.pageHeight;
        bool fitsTurned = o.allowRotation && s.height + border <= o.pageWidth && s.width + border <= o.pageHeight;
        if (!fits && !fitsTurned)
            throw PackError("atlas: sprite " + nameOf(names, i) + " (" + std::to_string(s.width) + "x" +
                            std::to_string(s.height) + " with " + std::to_string(o.extrude) +
                            " px extrusion) does not fit on a " + std::to_string(o.pageWidth) + "x" +
                            std::to_string(o.pageHeight) + " page");
    }
    // Large first: the long side, then the short side, then the original order.
    std::vector<std::size_t> order(sizes.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const RectSize& p = sizes[a];
        const RectSize& q = sizes[b];
        int pl = std::max(p.width, p.height), ql = std::max(q.width, q.height);
        if (pl != ql) return pl > ql;
        return std::min(p.width, p.height) > std::min(q.width, q.height);
    });

    std::vector<PackRule> rules;
    if (o.rule == PackRule::Best)
        rules = {PackRule::BestShortSideFit, PackRule::BestAreaFit};
    else
        rules = {o.rule};
    Layout best;
    bool have = false;
    PackRule bestRule = rules.front();
    for (PackRule rule : rules) {
        Layout l = layoutWith(rule, sizes, order, o, o.pageWidth, o.pageHeight);
        if (!have || l.pages.size() < best.pages.size() ||
            (l.pages.size() == best.pages.size() && l.pageArea < best.pageArea)) {
            best = std::move(l);
            bestRule = rule;
            have = true;
        }
    }
    if (o.shrinkPages && !best.pages.empty()) squeezeLastPage(best, bestRule, sizes, order, o);
    PageLayout out;
    out.placements = std::move(best.placements);
    out.pages = std::move(best.pages);
    for (const RectSize& s : sizes)
        if (s.width > 0 && s.height > 0) out.usedArea += static_cast<std::int64_t>(s.width) * s.height;
    return out;
}

Atlas packAtlas(std::vector<std::pair<std::string, RgbaImage>> images, const PackOptions& o) {
    std::vector<TrimRect> trims(images.size());
    std::vector<RectSize> sizes(images.size());
    std::vector<std::string> names(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        const auto& [name, image] = images[i];
        names[i] = name;
        const bool empty = image.width == 0 && image.height == 0 && image.rgba.empty();
        if (!empty && !image.valid())
            throw PackError("atlas: sprite \"" + name + "\" has " + std::to_string(image.rgba.size()) +
                            " bytes for a " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                            " image");
        trims[i] = empty ? TrimRect{} : o.trim ? opaqueBounds(image) : TrimRect{0, 0, image.width, image.height};
        sizes[i] = {trims[i].width, trims[i].height};
    }
    PageLayout layout = layoutRects(sizes, o, names);

    Atlas atlas;
    atlas.pages.reserve(layout.pages.size());
    for (const RectSize& p : layout.pages) atlas.pages.push_back(RgbaImage::blank(p.width, p.height));
    atlas.sprites.reserve(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        const RgbaImage& image = images[i].second;
        const TrimRect t = trims[i];
        const RectPlacement& at = layout.placements[i];
        PackedSprite s;
        s.name = std::move(images[i].first);
        s.sourceWidth = image.width;
        s.sourceHeight = image.height;
        s.page = at.page;
        if (at.page >= 0) {
            s.x = at.x;
            s.y = at.y;
            s.width = t.width;
            s.height = t.height;
            s.offsetX = t.x;
            s.offsetY = t.y;
            s.rotated = at.rotated;
            RgbaImage& page = atlas.pages[static_cast<std::size_t>(at.page)];
            copyInto(page, image, t, at);
            if (o.extrude > 0) extrude(page, s.x, s.y, s.pageWidth(), s.pageHeight(), o.extrude);
        }
        atlas.sprites.push_back(std::move(s));
    }
    return atlas;
}

RgbaImage unpackSprite(const Atlas& atlas, const PackedSprite& s) {
    RgbaImage out = RgbaImage::blank(s.sourceWidth, s.sourceHeight);
    if (s.page < 0 || static_cast<std::size_t>(s.page) >= atlas.pages.size()) return out;
    const RgbaImage& page = atlas.pages[static_cast<std::size_t>(s.page)];
    for (int sy = 0; sy < s.height; ++sy)
        for (int sx = 0; sx < s.width; ++sx) {
            const std::uint8_t* from =
                s.rotated ? page.pixel(s.x + s.height - 1 - sy, s.y + sx) : page.pixel(s.x + sx, s.y + sy);
            std::memcpy(out.pixel(s.offsetX + sx, s.offsetY + sy), from, 4);
        }
    return out;
}

}  // namespace engine
