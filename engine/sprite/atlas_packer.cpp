#include "engine/sprite/atlas_packer.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <numeric>

#include "engine/parallel_for.hpp"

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
// A free rectangle narrower or shorter than every cell still to come can never be used
// (nor can a part of it), so it is dropped: placing stays the same, the list short.
// The widest and the tallest free extent are kept, so a page that has no room left for
// a cell is passed over without looking at its rectangles.
class FreeList {
public:
    FreeList(int w, int h) {
        free_.push_back({0, 0, w, h});
        maxW_ = w;
        maxH_ = h;
    }

    // The best free rectangle for a w x h cell (or h x w when rotation is allowed).
    bool best(PackRule rule, int w, int h, bool allowRotation, Score& bestScore, Rect& at, bool& rotated) const {
        const bool upright = w <= maxW_ && h <= maxH_;
        const bool turned = allowRotation && w != h && h <= maxW_ && w <= maxH_;
        if (!upright && !turned) return false;
        bool found = false;
        for (const Rect& f : free_) {
            if (upright && w <= f.w && h <= f.h) {
                Score s = score(rule, f, w, h);
                if (s < bestScore) {
                    bestScore = s;
                    at = {f.x, f.y, w, h};
                    rotated = false;
                    found = true;
                }
            }
            if (turned && h <= f.w && w <= f.h) {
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

    // `minW` x `minH`: the least width and height of any cell still to place.
    void place(const Rect& used, int minW, int minH) {
        parts_.clear();
        std::size_t kept = 0;
        const int ur = used.right(), ub = used.bottom();
        for (std::size_t i = 0; i < free_.size(); ++i) {
            const Rect f = free_[i];
            if (f.w < minW || f.h < minH) continue;
            const int fr = f.right(), fb = f.bottom();
            if (used.x >= fr || ur <= f.x || used.y >= fb || ub <= f.y) {
                free_[kept++] = f;
                continue;
            }
            auto part = [&](int x, int y, int w, int h) {
                if (w >= minW && h >= minH) parts_.push_back({x, y, w, h});
            };
            if (used.x > f.x) part(f.x, f.y, used.x - f.x, f.h);
            if (ur < fr) part(ur, f.y, fr - ur, f.h);
            if (used.y > f.y) part(f.x, f.y, f.w, used.y - f.y);
            if (ub < fb) part(f.x, ub, f.w, fb - ub);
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
        maxW_ = maxH_ = 0;
        for (const Rect& f : free_) {
            maxW_ = std::max(maxW_, f.w);
            maxH_ = std::max(maxH_, f.h);
        }
    }

private:
    std::vector<Rect> free_;
    std::vector<Rect> parts_;
    int maxW_ = 0, maxH_ = 0;
};

struct Layout {
    std::vector<RectPlacement> placements;
    std::vector<RectSize> pages;
    std::int64_t pageArea = 0;
};

// Sets this large are shared among threads; smaller ones are packed on the caller's.
constexpr std::size_t kManySprites = 256;
constexpr std::size_t kManyPixels = std::size_t{8} << 20;

// The alpha bytes of two RGBA pixels read as one 64-bit word.
constexpr std::uint64_t kAlphaPair =
    std::endian::native == std::endian::little ? 0xFF000000FF000000ull : 0x000000FF000000FFull;

// A transparent page. (Asking the kernel for huge pages makes filling a large page
// faster on average, but a cold start then sometimes waits tens of milliseconds for
// the kernel to find one: plain pages it is.)
RgbaImage blankPage(int w, int h) { return RgbaImage::blank(w, h); }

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
    // The least cell width and height from each place in the order on (either side, when
    // a cell may be turned), so free rectangles too small for any of them can go.
    std::vector<RectSize> least(order.size() + 1, {std::numeric_limits<int>::max(), std::numeric_limits<int>::max()});
    for (std::size_t k = order.size(); k-- > 0;) {
        const RectSize s = sizes[order[k]];
        least[k] = least[k + 1];
        if (s.width <= 0 || s.height <= 0) continue;
        const int w = s.width + border, h = s.height + border;
        const int lw = o.allowRotation ? std::min(w, h) : w, lh = o.allowRotation ? std::min(w, h) : h;
        least[k] = {std::min(least[k].width, lw), std::min(least[k].height, lh)};
    }
    for (std::size_t k = 0; k < order.size(); ++k) {
        const std::size_t i = order[k];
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
        pages[static_cast<std::size_t>(page)].place(at, least[k + 1].width, least[k + 1].height);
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
    for (int row = y; row < y + h; ++row) {
        std::uint8_t* p = page.pixel(x, row);
        std::uint32_t first, last;
        std::memcpy(&first, p, 4);
        std::memcpy(&last, p + rowBytes - 4, 4);
        for (int k = 1; k <= n; ++k) {
            std::memcpy(p - k * 4, &first, 4);
            std::memcpy(p + rowBytes - 4 + k * 4, &last, 4);
        }
    }
    // The rows above and below copy the first and last rows with their side pixels.
    const std::size_t wide = rowBytes + static_cast<std::size_t>(2 * n) * 4;
    for (int k = 1; k <= n; ++k) {
        std::memcpy(page.pixel(x - n, y - k), page.pixel(x - n, y), wide);
        std::memcpy(page.pixel(x - n, y + h - 1 + k), page.pixel(x - n, y + h - 1), wide);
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
    const int w = image.width;
    // Eight pixels at a time: their alpha bytes OR-ed together from two 16-byte words.
    auto rowOpaque = [&](int y) {
        const std::uint8_t* p = image.pixel(0, y);
        int x = 0;
        for (; x + 8 <= w; x += 8) {
            std::uint64_t q[4];
            std::memcpy(q, p + x * 4, sizeof q);
            if (((q[0] | q[1] | q[2] | q[3]) & kAlphaPair) != 0) return true;
        }
        for (; x < w; ++x)
            if (p[x * 4 + 3] != 0) return true;
        return false;
    };
    int top = 0;
    while (top < image.height && !rowOpaque(top)) ++top;
    if (top == image.height) return {};
    int bottom = image.height - 1;
    while (!rowOpaque(bottom)) --bottom;
    // Rows between: only the pixels left of the leftmost and right of the rightmost
    // opaque pixel found so far are looked at.
    int left = w, right = -1;
    for (int y = top; y <= bottom && (left > 0 || right < w - 1); ++y) {
        const std::uint8_t* p = image.pixel(0, y);
        for (int x = 0; x < left; ++x)
            if (p[x * 4 + 3] != 0) {
                left = x;
                break;
            }
        for (int x = w - 1; x > right; --x)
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
    // The rules are tried side by side, each on its own thread.
    std::vector<Layout> tried(rules.size());
    // (Only for a large set: a helper thread a busy machine is slow to run would
    // otherwise cost more than it saves.)
    parallelFor(
        rules.size(),
        [&](std::size_t r) { tried[r] = layoutWith(rules[r], sizes, order, o, o.pageWidth, o.pageHeight); },
        sizes.size() >= kManySprites ? 2 : 1);
    Layout best;
    bool have = false;
    PackRule bestRule = rules.front();
    for (std::size_t r = 0; r < rules.size(); ++r) {
        const PackRule rule = rules[r];
        Layout& l = tried[r];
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
        if (empty) continue;
        trims[i] = TrimRect{0, 0, image.width, image.height};
    }
    // Trimming reads the images' borders: for a large set a few threads share them, in
    // blocks; filling pages is shared the same way.
    std::size_t pixels = 0;
    for (const auto& item : images) pixels += item.second.rgba.size() / 4;
    const std::size_t threads = images.size() >= kManySprites || pixels >= kManyPixels ? 4 : 1;
    constexpr std::size_t kBlock = 64;
    if (o.trim)
        parallelFor((images.size() + kBlock - 1) / kBlock,
                    [&](std::size_t b) {
                        for (std::size_t i = b * kBlock; i < std::min(images.size(), (b + 1) * kBlock); ++i)
                            if (trims[i].width > 0) trims[i] = opaqueBounds(images[i].second);
                    },
                    threads);
    for (std::size_t i = 0; i < images.size(); ++i) sizes[i] = {trims[i].width, trims[i].height};
    PageLayout layout = layoutRects(sizes, o, names);

    Atlas atlas;
    atlas.sprites.reserve(images.size());
    std::vector<std::vector<std::size_t>> onPage(layout.pages.size());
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
            onPage[static_cast<std::size_t>(at.page)].push_back(i);
        }
        atlas.sprites.push_back(std::move(s));
    }
    // Each page is filled on its own thread: made, then its sprites copied and extruded.
    atlas.pages.resize(layout.pages.size());
    parallelFor(
        layout.pages.size(),
        [&](std::size_t p) {
            RgbaImage page = blankPage(layout.pages[p].width, layout.pages[p].height);
            for (std::size_t i : onPage[p]) {
                const PackedSprite& s = atlas.sprites[i];
                copyInto(page, images[i].second, trims[i], layout.placements[i]);
                if (o.extrude > 0) extrude(page, s.x, s.y, s.pageWidth(), s.pageHeight(), o.extrude);
            }
            atlas.pages[p] = std::move(page);
        },
        threads);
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
