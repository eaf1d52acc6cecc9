// The atlas packer: placement (no overlap, inside the page, as few pages as fit), trimming
// that keeps where a sprite is drawn, extrusion, padding and the refusal of what cannot fit.

#include "engine/sprite/atlas_packer.hpp"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

#include "engine/sprite/svg_size.hpp"

using namespace engine;

namespace {

// An image of random opaque-ish pixels with a transparent border of the given widths,
// so that trimming has something to cut and every trimmed edge holds an opaque pixel.
RgbaImage speckled(std::mt19937& rng, int w, int h, int left, int top, int right, int bottom) {
    // Only the inner rectangle is written, the border keeps the blank image's pixels. A 40 x 30
    // image with borders 7, 3, 2 and 11 holds 31 x 16 speckled pixels.
    RgbaImage img = RgbaImage::blank(w, h);
    // Drawn as int and narrowed when stored, since the standard distribution is not defined for
    // byte types.
    std::uniform_int_distribution<int> byte(0, 255);
    for (int y = top; y < h - bottom; ++y)
        for (int x = left; x < w - right; ++x) {
            std::uint8_t* p = img.pixel(x, y);
            for (int c = 0; c < 4; ++c) p[c] = static_cast<std::uint8_t>(byte(rng));
            // An alpha of 0 at the edge of the rectangle could be trimmed away with the border,
            // and the offsets the tests expect would no longer hold.
            if (p[3] == 0) p[3] = 1;
        }
    return img;
}

struct Box {
    int x0, y0, x1, y1;  // half-open
    // With half-open ranges, boxes that share an edge do not overlap: one ending at x 4 and one
    // starting at x 4 have no pixel in common.
    bool overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

// The sprite's pixels with their extrusion, in page pixels.
Box extruded(const PackedSprite& s, int e) {
    // A sprite at 5, 7 that takes 10 x 4 pixels on the page, with an extrusion of 1, gives the box
    // from 4, 6 to 16, 12.
    return {s.x - e, s.y - e, s.x + s.pageWidth() + e, s.y + s.pageHeight() + e};
}

bool samePixel(const std::uint8_t* a, const std::uint8_t* b) {
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
}

// Everything the packer promises about a packed set.
void checkAtlas(const Atlas& atlas, const std::vector<std::pair<std::string, RgbaImage>>& originals,
                const PackOptions& o, const std::string& label) {
    // A failed ASSERT returns from this function only; the calling test carries on. It stands
    // first because the loop below pairs sprites and originals by index.
    ASSERT_EQ(atlas.sprites.size(), originals.size()) << label;
    for (const RgbaImage& page : atlas.pages) {
        EXPECT_LE(page.width, o.pageWidth) << label;
        EXPECT_LE(page.height, o.pageHeight) << label;
    }
    // Pointers into atlas.sprites, grouped by page, because only sprites of the same page can
    // collide.
    std::vector<std::vector<const PackedSprite*>> onPage(atlas.pages.size());
    for (std::size_t i = 0; i < atlas.sprites.size(); ++i) {
        const PackedSprite& s = atlas.sprites[i];
        EXPECT_EQ(s.name, originals[i].first) << label;
        // A page below zero marks a sprite with no visible pixel. It has no place on a page, so
        // none of the checks below apply to it.
        if (s.page < 0) continue;
        ASSERT_LT(static_cast<std::size_t>(s.page), atlas.pages.size()) << label;
        const RgbaImage& page = atlas.pages[static_cast<std::size_t>(s.page)];
        Box b = extruded(s, o.extrude);
        EXPECT_TRUE(b.x0 >= 0 && b.y0 >= 0 && b.x1 <= page.width && b.y1 <= page.height)
            << label << ": " << s.name << " leaves its page";
        // Drawn from the page at its source size, the sprite is its original image.
        RgbaImage back = unpackSprite(atlas, s);
        EXPECT_EQ(back.rgba, originals[i].second.rgba) << label << ": " << s.name << " differs from its image";
        onPage[static_cast<std::size_t>(s.page)].push_back(&s);
    }
    for (std::size_t p = 0; p < onPage.size(); ++p) {
        const RgbaImage& page = atlas.pages[p];
        // One flag per page pixel, all zero at first and set for each sprite with its extrusion.
        // What is still zero at the end must be empty space.
        std::vector<std::uint8_t> covered(static_cast<std::size_t>(page.width) * static_cast<std::size_t>(page.height));
        for (std::size_t i = 0; i < onPage[p].size(); ++i) {
            const PackedSprite& a = *onPage[p][i];
            Box ba = extruded(a, o.extrude);
            // Padding apart: a's box grown by the padding on every side misses b's box.
            Box grown{ba.x0 - o.padding, ba.y0 - o.padding, ba.x1 + o.padding, ba.y1 + o.padding};
            // Starting at i + 1 looks at each pair once, and growing one of the two boxes is
            // enough. With a padding of 2, a box ending at 10 grows to 12: a neighbour starting at
            // 12 passes, one at 11 does not.
            for (std::size_t j = i + 1; j < onPage[p].size(); ++j)
                EXPECT_FALSE(grown.overlaps(extruded(*onPage[p][j], o.extrude)))
                    << label << ": " << a.name << " and " << onPage[p][j]->name << " overlap or touch";
            // The page bounds were checked with EXPECT, which does not stop the function, so the
            // loop limits keep the index inside covered even after such a failure.
            for (int y = std::max(ba.y0, 0); y < std::min(ba.y1, page.height); ++y)
                for (int x = std::max(ba.x0, 0); x < std::min(ba.x1, page.width); ++x)
                    covered[static_cast<std::size_t>(y) * static_cast<std::size_t>(page.width) +
                            static_cast<std::size_t>(x)] = 1;
            // Each extruded pixel repeats the nearest pixel of the sprite's edge.
            const int w = a.pageWidth(), h = a.pageHeight();
            for (int y = ba.y0; y < ba.y1; ++y)
                for (int x = ba.x0; x < ba.x1; ++x) {
                    // Clamping leaves a pixel of the sprite itself unchanged, and those are
                    // skipped. Outside it gives the nearest edge pixel, corners included: for a
                    // sprite at x 5 that is 10 wide, x 4 maps to 5 and x 15 to 14.
                    int ex = std::clamp(x, a.x, a.x + w - 1), ey = std::clamp(y, a.y, a.y + h - 1);
                    if (ex == x && ey == y) continue;
                    ASSERT_TRUE(samePixel(page.pixel(x, y), page.pixel(ex, ey)))
                        << label << ": " << a.name << " extrusion at " << x << "," << y;
                }
        }
        // Padding and unused space stay transparent.
        for (int y = 0; y < page.height; ++y)
            for (int x = 0; x < page.width; ++x)
                if (!covered[static_cast<std::size_t>(y) * static_cast<std::size_t>(page.width) +
                             static_cast<std::size_t>(x)]) {
                    ASSERT_EQ(page.pixel(x, y)[3], 0) << label << ": stray pixel at " << x << "," << y;
                }
    }
}

}  // namespace

TEST(AtlasPacker, RandomSetsPackWithoutOverlapInsideTheirPages) {
    // The seed decides the options as well as the images, so the label of a failure tells which
    // combination to run again. Seed 8, for example, means padding 2, no extrusion, rotation,
    // PackRule::Best, shrunk pages and trimming.
    for (unsigned seed = 1; seed <= 24; ++seed) {
        std::mt19937 rng(seed);
        PackOptions o;
        o.pageWidth = 256;
        o.pageHeight = 192;
        o.padding = static_cast<int>(seed % 3);
        // Equal to the padding, except for seeds divisible by 4, which combine their padding with
        // no extrusion.
        o.extrude = static_cast<int>(seed % 4 == 0 ? 0 : seed % 3);
        o.allowRotation = seed % 2 == 0;
        o.rule = seed % 5 == 1 ? PackRule::BestShortSideFit : seed % 5 == 2 ? PackRule::BestAreaFit : PackRule::Best;
        o.shrinkPages = seed % 6 != 0;
        o.trim = seed % 8 != 3;
        // The largest drawing an empty page can take. Padding is not subtracted, as it is needed
        // only between sprites; with an extrusion of 2 the limit is 252 x 188.
        const int maxW = o.pageWidth - 2 * o.extrude, maxH = o.pageHeight - 2 * o.extrude;
        std::vector<std::pair<std::string, RgbaImage>> images;
        std::uniform_int_distribution<int> count(1, 120), kind(0, 9), border(0, 3);
        const int n = count(rng);
        for (int i = 0; i < n; ++i) {
            int w, h;
            // Three kinds in ten are extremes: a single pixel, a drawing that fills a page alone,
            // and a strip one pixel high. The other seven are ordinary sizes up to 60.
            switch (kind(rng)) {
                case 0: w = h = 1; break;
                case 1: w = maxW, h = maxH; break;  // exactly a page
                case 2: w = std::uniform_int_distribution<int>(1, maxW)(rng), h = 1; break;
                default:
                    w = std::uniform_int_distribution<int>(1, 60)(rng);
                    h = std::uniform_int_distribution<int>(1, 60)(rng);
            }
            // Borders are at most 3 a side and used only from 7 pixels up, so at least 7 - 3 - 3 =
            // 1 visible pixel remains in each direction.
            int l = w > 6 ? border(rng) : 0, r = w > 6 ? border(rng) : 0;
            int t = h > 6 ? border(rng) : 0, b = h > 6 ? border(rng) : 0;
            images.emplace_back("s" + std::to_string(i), speckled(rng, w, h, l, t, r, b));
        }
        // Happens for seeds 7, 14 and 21, all of which trim: a drawing with nothing visible has to
        // keep its entry without getting a place.
        if (seed % 7 == 0) images.emplace_back("blank", RgbaImage::blank(5, 4));
        // The images are moved into the packer on the next line, so the comparison needs its own
        // copy.
        auto originals = images;
        Atlas atlas = packAtlas(std::move(images), o);
        checkAtlas(atlas, originals, o, "seed " + std::to_string(seed));
    }
}

TEST(AtlasPacker, TrimmingKeepsWhereTheSpriteIsDrawn) {
    std::mt19937 rng(5);
    struct Case {
        int w, h, left, top, right, bottom;
    };
    // No border, four different borders, a single pixel, and one visible pixel in the far corner
    // of a 64 x 8 image.
    const Case cases[] = {{40, 30, 0, 0, 0, 0}, {40, 30, 7, 3, 2, 11}, {1, 1, 0, 0, 0, 0}, {64, 8, 63, 7, 0, 0}};
    for (const Case& k : cases) {
        RgbaImage img = speckled(rng, k.w, k.h, k.left, k.top, k.right, k.bottom);
        for (bool rotate : {false, true}) {
            PackOptions o;
            o.pageWidth = o.pageHeight = 128;
            o.allowRotation = rotate;
            Atlas atlas = packAtlas({{"ball", img}}, o);
            const PackedSprite* s = atlas.find("ball");
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->offsetX, k.left);
            EXPECT_EQ(s->offsetY, k.top);
            // Width and height are those of the trimmed drawing before any turning, so the same
            // values are expected with and without rotation.
            EXPECT_EQ(s->width, k.w - k.left - k.right);
            EXPECT_EQ(s->height, k.h - k.top - k.bottom);
            EXPECT_EQ(s->sourceWidth, k.w);
            EXPECT_EQ(s->sourceHeight, k.h);
            EXPECT_EQ(unpackSprite(atlas, *s).rgba, img.rgba);
            // One sprite: the page is cut down to it and its extrusion.
            ASSERT_EQ(atlas.pages.size(), 1u);
            // The default extrusion adds one pixel on each side. Areas are compared, not sides,
            // because a turned sprite swaps the page's width and height: 31 x 16 gives 33 * 18 =
            // 594 either way.
            EXPECT_EQ(atlas.pages[0].width * atlas.pages[0].height, (s->width + 2) * (s->height + 2));
        }
    }
    // Nothing visible means no page at all, yet the sprite stays listed with its source size.
    Atlas none = packAtlas({{"air", RgbaImage::blank(9, 9)}});
    EXPECT_EQ(none.sprites[0].page, -1);
    EXPECT_EQ(none.sprites[0].sourceWidth, 9);
    EXPECT_TRUE(none.pages.empty());
    EXPECT_EQ(none.find("missing"), nullptr);
}

TEST(AtlasPacker, FillsAPageCompletelyWhenTheSetTilesIt) {
    // Pieces from a quarter down to a sixty-fourth of a 256 x 256 page, shuffled: MaxRects must tile
    // them into one full page with each rule.
    std::mt19937 rng(3);
    std::vector<std::pair<std::string, RgbaImage>> images;
    int i = 0;
    auto add = [&](int w, int h, int n) {
        // The counter is shared by all calls, so the names run on from t0 to t21 without a repeat.
        for (int k = 0; k < n; ++k) images.emplace_back("t" + std::to_string(i++), speckled(rng, w, h, 0, 0, 0, 0));
    };
    // The areas add up to 65536 pixels, exactly 256 x 256: 32768 for the first three pieces, 12288
    // for the 64 squares, 8192 for the two kinds of half squares and 12288 for the small ones.
    add(128, 128, 1);
    add(128, 64, 1);
    add(64, 128, 1);
    add(64, 64, 3);
    add(64, 32, 2);
    add(32, 64, 2);
    add(32, 32, 12);
    std::shuffle(images.begin(), images.end(), rng);
    for (PackRule rule : {PackRule::BestShortSideFit, PackRule::BestAreaFit, PackRule::Best}) {
        PackOptions o;
        o.pageWidth = o.pageHeight = 256;
        // There is no pixel to spare, so any padding or extrusion would force a second page.
        o.padding = 0;
        o.extrude = 0;
        o.rule = rule;
        auto originals = images;
        // Passed as a copy, because the next rule has to start from the same shuffled set.
        Atlas atlas = packAtlas(images, o);
        EXPECT_EQ(atlas.pages.size(), 1u) << static_cast<int>(rule);
        EXPECT_DOUBLE_EQ(atlas.occupancy(), 1.0) << static_cast<int>(rule);
        checkAtlas(atlas, originals, o, "tiles");
    }
}

TEST(AtlasPacker, RefusesWhatCannotFitAnEmptyPageByName) {
    struct Case {
        int w, h;
        bool rotation;
        bool fits;
    };
    // With the default extrusion of 1 a side needs two pixels more than the drawing: 254 + 2 = 256
    // just fits, 255 + 2 = 257 does not.
    const Case cases[] = {
        {254, 254, false, true},  // a page less its extrusion
        {255, 10, false, false},  // the extrusion does not fit
        {10, 300, false, false},  // too tall
        {200, 250, false, true}, {250, 100, false, true},
        {100, 254, true, true},  {300, 100, true, false},  // too long either way
    };
    for (const Case& k : cases) {
        PackOptions o;
        o.pageWidth = o.pageHeight = 256;
        o.allowRotation = k.rotation;
        std::vector<std::pair<std::string, RgbaImage>> images;
        // A second image that fits, so the error has to pick out the right name.
        images.emplace_back("stumps", RgbaImage::blank(4, 4));
        std::mt19937 rng(1);
        images.emplace_back("sightscreen", speckled(rng, k.w, k.h, 0, 0, 0, 0));
        if (k.fits) {
            EXPECT_NO_THROW(packAtlas(images, o)) << k.w << "x" << k.h;
            continue;
        }
        try {
            packAtlas(images, o);
            // Reached only when nothing was thrown. An exception of another type is not caught
            // here and fails the test as well.
            ADD_FAILURE() << k.w << "x" << k.h << " was packed";
        } catch (const PackError& e) {
            EXPECT_NE(std::string(e.what()).find("\"sightscreen\""), std::string::npos) << e.what();
        }
    }
    // A pixel buffer that does not match its size is refused by name too.
    RgbaImage broken{8, 8, std::vector<std::uint8_t>(10)};
    // 8 x 8 pixels at four bytes each need 256 bytes and the buffer holds 10, so the packer has to
    // refuse it rather than read past its end.
    try {
        packAtlas({{"torn", broken}});
        ADD_FAILURE() << "a torn image was packed";
    } catch (const PackError& e) {
        EXPECT_NE(std::string(e.what()).find("\"torn\""), std::string::npos) << e.what();
    }
}

TEST(SvgSize, ReadsTheDrawingsOwnSize) {
    struct Case {
        const char* svg;
        float w, h;  // 0: no size
    };
    // Plain numbers and px count as a size. Percentages fall back on the viewBox, whose last two
    // numbers are the size, whatever the origin: "-10 -10 80 20" gives 80 x 20. Zero, negative or
    // inch sizes with nothing to fall back on give none.
    const Case cases[] = {
        {R"(<svg xmlns="http://www.w3.org/2000/svg" width="120" height="40"><rect/></svg>)", 120, 40},
        {R"(<?xml version="1.0"?><svg width='64px' height = '32.5px' viewBox="0 0 10 5"></svg>)", 64, 32.5f},
        {R"(<svg viewBox="0,0 300 150"></svg>)", 300, 150},
        {R"(<svg width="50%" height="50%" viewBox="-10 -10 80 20"/>)", 80, 20},  // percentages: the viewBox
        {R"(<svg stroke-width="3" width="8" height="9"/>)", 8, 9},               // not fooled by stroke-width
        {R"(<svgx width="8" height="9"/>)", 0, 0},
        {R"(<svg width="0" height="9"/>)", 0, 0},
        {R"(<svg width="2in" height="1in"/>)", 0, 0},
        {R"(<svg viewBox="0 0 -4 4"/>)", 0, 0},
        {"", 0, 0},
    };
    for (const Case& k : cases) {
        auto size = svgDocumentSize(k.svg);
        if (k.w == 0) {
            EXPECT_FALSE(size.has_value()) << k.svg;
            continue;
        }
        // Must be an ASSERT, since the lines below read through the optional.
        ASSERT_TRUE(size.has_value()) << k.svg;
        EXPECT_FLOAT_EQ(size->width, k.w) << k.svg;
        EXPECT_FLOAT_EQ(size->height, k.h) << k.svg;
    }
}

TEST(SvgSize, ResizedDrawingDeclaresTheNewSizeAndStretchesToIt) {
    struct Case {
        const char* svg;
        const char* viewBox;  // the viewBox the result must carry
    };
    const Case cases[] = {
        {R"(<svg xmlns="http://www.w3.org/2000/svg" width="17" height="619" viewBox="0 0 16.9 618.8"><rect/></svg>)",
         R"(viewBox="0 0 16.9 618.8")"},
        // No viewBox: one is made from the declared size, so the content stretches with it.
        {R"(<svg stroke-width="3" width="120px" height='40' preserveAspectRatio="xMidYMid"><rect/></svg>)",
         R"(viewBox="0 0 120 40")"},
        {R"(<?xml version="1.0"?><svg viewBox="0 0 30 10"/>)", R"(viewBox="0 0 30 10")"},
    };
    for (const Case& k : cases) {
        auto resized = svgResized(k.svg, 1377, 582);
        ASSERT_TRUE(resized.has_value()) << k.svg;
        auto size = svgDocumentSize(*resized);
        ASSERT_TRUE(size.has_value()) << *resized;
        EXPECT_FLOAT_EQ(size->width, 1377) << *resized;
        EXPECT_FLOAT_EQ(size->height, 582) << *resized;
        // The viewBox keeps the drawing's own coordinates. Together with the new width and height
        // it is what scales the content.
        EXPECT_NE(resized->find(k.viewBox), std::string::npos) << *resized;
        // In SVG, "none" lets the two axes scale separately; other values keep the proportions and
        // would leave bands at the sides.
        EXPECT_NE(resized->find(R"(preserveAspectRatio="none")"), std::string::npos) << *resized;
        // The old value has to be replaced, not joined by a second one, because XML allows an
        // attribute only once in a tag.
        EXPECT_EQ(resized->find("xMidYMid"), std::string::npos) << *resized;
        // Only the opening tag changes: what comes before and after it is the same.
        const std::string original = k.svg;
        const std::size_t open = original.find("<svg"), close = original.find('>', open);
        EXPECT_EQ(resized->substr(0, open), original.substr(0, open));
        // What precedes the tag is unchanged, so open is the right offset in the result too; only
        // the closing bracket has moved.
        EXPECT_EQ(resized->substr(resized->find('>', open)), original.substr(close)) << *resized;
    }
    // This drawing has stroke-width in front of width, and setting the new width must not touch
    // it.
    std::string stroke = *svgResized(cases[1].svg, 10, 20);
    EXPECT_NE(stroke.find(R"(stroke-width="3")"), std::string::npos) << stroke;
    // Without a readable size or a viewBox there is nothing to make a viewBox from, so no drawing
    // comes back; a target width of zero is refused likewise.
    EXPECT_FALSE(svgResized(R"(<svg width="2in" height="1in"/>)", 10, 10).has_value());
    EXPECT_FALSE(svgResized(cases[0].svg, 0, 10).has_value());
}
