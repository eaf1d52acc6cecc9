/*
 * Sends the same drawing calls through two ScreenRecord objects, one told that its target keeps
 * its pixels and one drawing straight away, and compares the two surfaces byte by byte. An Item
 * describes one call, drawItem and drawFrame turn items into SDL state and calls on the record,
 * and a Target owns the surface, renderer and textures of one side. The recording side needs
 * finish after the last call of a frame, and both renderers need a flush before their pixels are
 * read. A last test checks mergeRegions alone, on random and on fixed rectangles.
 */
#include "engine/backend/sdl/screen_record.hpp"

#include <SDL.h>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <vector>

// Drawing only what changed against drawing every frame whole, both with SDL's own
// software renderer into surfaces of the window's pixel format: the pictures must agree
// to the last pixel, frame after frame.

namespace {

using engine::ScreenRecord;

constexpr int kW = 320, kH = 200;

// A surface with its software renderer and the textures drawn from it.
struct Target {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    // Items name a texture by its index here, so both targets must add the same pictures in the
    // same order.
    std::vector<SDL_Texture*> textures;

    Target() {
        // The format has four bytes a pixel with one unused, which is why differingPixels steps by
        // x * 4 and compares three bytes.
        surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGB888);
        renderer = SDL_CreateSoftwareRenderer(surface);
        SDL_FillRect(surface, nullptr, 0);
    }
    ~Target() {
        // Textures go before their renderer, and the surface goes last because the renderer draws
        // into it.
        for (SDL_Texture* t : textures) SDL_DestroyTexture(t);
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    // A w x h texture: a translucent blob (alpha falling off from the middle), or opaque.
    SDL_Texture* add(int w, int h, std::uint32_t rgb, bool translucent) {
        std::vector<std::uint32_t> px(static_cast<std::size_t>(w * h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float dx = (x + 0.5f) / w - 0.5f, dy = (y + 0.5f) / h - 0.5f;
                // Alpha is 255 * (1 - 6.4 * (dx * dx + dy * dy)), held at zero: about full in the
                // middle, while near the middle of an edge, where dx is close to 0.5, the bracket
                // is about 1 - 1.6 and alpha is 0.
                auto a = static_cast<std::uint32_t>(std::max(0.0f, 1.0f - 3.2f * (dx * dx + dy * dy) * 2) * 255);
                // The low six bits vary from pixel to pixel, so a picture drawn a pixel off shows
                // up in the comparison.
                std::uint32_t shade = static_cast<std::uint32_t>((x * 7 + y * 3) & 0x3f);
                px[static_cast<std::size_t>(y * w + x)] = (translucent ? a : 255u) << 24 | (rgb ^ shade);
            }
        SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
        SDL_UpdateTexture(t, nullptr, px.data(), w * 4);
        SDL_SetTextureBlendMode(t, translucent ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
        textures.push_back(t);
        return t;
    }
    std::int64_t differingPixels(const Target& other) const {
        std::int64_t n = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                auto* a = static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch + x * 4;
                auto* b = static_cast<const std::uint8_t*>(other.surface->pixels) + y * other.surface->pitch + x * 4;
                if (a[0] != b[0] || a[1] != b[1] || a[2] != b[2]) ++n;
            }
        return n;
    }
};

// One thing drawn: a copy (plain, stretched, mirrored or turned), a fill or triangles.
struct Item {
    enum Kind { Copy, Stretched, Turned, Fill, Triangles } kind = Copy;
    int texture = 0;
    float x = 0, y = 0, w = 0, h = 0;
    double angle = 0;
    SDL_Color mod{255, 255, 255, 255};
};

// Colour, blend mode and modulation are set on the SDL renderer or texture and not passed to the
// record, so it has to take them as they stand at the call; the next item may change them.
void drawItem(ScreenRecord& screen, Target& t, const Item& it) {
    const SDL_FRect dst{it.x, it.y, it.w, it.h};
    if (it.kind == Item::Fill) {
        SDL_SetRenderDrawColor(t.renderer, it.mod.r, it.mod.g, it.mod.b, it.mod.a);
        SDL_SetRenderDrawBlendMode(t.renderer, it.mod.a < 255 ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
        screen.fillRect(dst);
        return;
    }
    if (it.kind == Item::Triangles) {
        const SDL_Vertex v[3] = {{{it.x, it.y}, it.mod, {0, 0}},
                                 {{it.x + it.w, it.y + it.h / 3}, it.mod, {0, 0}},
                                 {{it.x + it.w / 3, it.y + it.h}, it.mod, {0, 0}}};
        SDL_SetRenderDrawBlendMode(t.renderer, SDL_BLENDMODE_BLEND);
        screen.geometry(nullptr, v, 3, nullptr, 0);
        return;
    }
    SDL_Texture* tex = t.textures[static_cast<std::size_t>(it.texture)];
    SDL_SetTextureColorMod(tex, it.mod.r, it.mod.g, it.mod.b);
    SDL_SetTextureAlphaMod(tex, it.mod.a);
    int tw = 0, th = 0;
    SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
    if (it.kind == Item::Copy) {
        // A plain copy takes the texture's own size and ignores w and h, so an item of this kind
        // may leave them at 0.
        screen.copy(tex, nullptr, {it.x, it.y, static_cast<float>(tw), static_cast<float>(th)});
    } else if (it.kind == Item::Stretched) {
        const SDL_Rect src{1, 1, tw - 2, th - 2};
        screen.copy(tex, &src, dst);
    } else {
        screen.copyEx(tex, nullptr, dst, it.angle, it.angle == 0 ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
    }
}

// The frame as the game draws it: an opaque ground over the whole target (under a view
// clip, with bars beside it), then the items in order.
void drawFrame(ScreenRecord& screen, Target& t, const std::vector<Item>& items) {
    SDL_RenderSetClipRect(t.renderer, nullptr);
    SDL_SetRenderDrawColor(t.renderer, 0, 0, 0, 255);
    SDL_SetRenderDrawBlendMode(t.renderer, SDL_BLENDMODE_NONE);
    // This bar of 10 pixels and the ground of kW - 10 beside it cover the target with opaque
    // colour, so a whole frame depends on nothing left from the one before.
    screen.fillRect({0, 0, 10, kH});
    const SDL_Rect view{10, 0, kW - 10, kH};
    SDL_RenderSetClipRect(t.renderer, &view);
    SDL_SetTextureColorMod(t.textures[0], 255, 255, 255);
    SDL_SetTextureAlphaMod(t.textures[0], 255);
    screen.copy(t.textures[0], nullptr, {10, 0, kW - 10, kH});
    for (const Item& it : items) drawItem(screen, t, it);
    SDL_RenderSetClipRect(t.renderer, nullptr);
}

void makeTextures(Target& t) {
    t.add(kW - 10, kH, 0x305a30, false);  // the ground
    t.add(24, 40, 0xc04020, true);
    t.add(9, 9, 0xf0f0f0, true);
    t.add(60, 18, 0x2040c0, true);
    t.add(16, 16, 0x808000, false);
}

Item randomItem(std::mt19937& rng) {
    std::uniform_int_distribution<int> kind(0, 9), tex(1, 4), byte(0, 255);
    // Positions start at -30 and run to the target's width, so some items hang over an edge; y is
    // scaled by kH / kW and runs from about -19 to 200.
    std::uniform_real_distribution<float> pos(-30, kW), size(4, 90), frac(0, 1);
    Item it;
    const int k = kind(rng);
    it.kind = k < 5   ? Item::Copy
              : k < 6 ? Item::Stretched
              : k < 7 ? Item::Turned
              : k < 9 ? Item::Fill
                      : Item::Triangles;
    it.texture = tex(rng);
    it.x = pos(rng);
    it.y = pos(rng) * kH / kW;
    if (frac(rng) < 0.5f) it.x = std::floor(it.x), it.y = std::floor(it.y);  // whole pixels, as art is placed
    it.w = size(rng);
    it.h = size(rng);
    it.angle = frac(rng) < 0.3f ? 0 : frac(rng) * 360;
    if (frac(rng) < 0.4f)
        it.mod = {static_cast<Uint8>(byte(rng)), static_cast<Uint8>(byte(rng)), static_cast<Uint8>(byte(rng)),
                  static_cast<Uint8>(frac(rng) < 0.5f ? 255 : byte(rng))};
    return it;
}

TEST(ScreenRecord, DrawingOnlyTheChangesGivesTheFramesDrawnWhole) {
    Target partial, whole;
    makeTextures(partial);
    makeTextures(whole);
    ScreenRecord screen(partial.renderer), direct(whole.renderer);
    screen.setKeepsPixels(true);  // `direct` does not: it draws straight away

    std::mt19937 rng(20261224);
    std::vector<Item> items;
    for (int i = 0; i < 25; ++i) items.push_back(randomItem(rng));
    int partialFrames = 0;
    std::int64_t partialPixels = 0;
    for (int frame = 0; frame < 300; ++frame) {
        // A few things move, change, come, go or swap places, as in play; now and then
        // nothing changes at all.
        std::uniform_int_distribution<int> what(0, 9), which(0, static_cast<int>(items.size()) - 1);
        // Frames 0, 17, 34 and so on change nothing; the others try one to four changes, since 0
        // to 9 divided by 3 gives 0 to 3.
        const int changes = frame % 17 == 0 ? 0 : 1 + what(rng) / 3;
        for (int c = 0; c < changes && !items.empty(); ++c) {
            // Adding or erasing may move the elements, so this reference must not be used after
            // either; those cases leave the switch at once.
            Item& it = items[static_cast<std::size_t>(which(rng))];
            switch (what(rng)) {
                case 0: items.push_back(randomItem(rng)); break;
                case 1:
                    if (items.size() > 5) items.erase(items.begin() + which(rng) % static_cast<int>(items.size()));
                    break;
                case 2: std::swap(it, items[static_cast<std::size_t>(which(rng))]); break;
                case 3: it.mod.a = static_cast<Uint8>(what(rng) * 28); break;
                case 4: it.angle += 7; break;
                // The commonest change, five values in ten: x moves by -4 to 5 whole pixels and y
                // by -2.5 to 2 in half pixels, so ground the item uncovers must be drawn again.
                default: it.x += static_cast<float>(what(rng) - 4); it.y += static_cast<float>(what(rng) - 5) * 0.5f;
            }
            // The list may have grown or shrunk, and an index from the old range could fall
            // outside it.
            which = std::uniform_int_distribution<int>(0, static_cast<int>(items.size()) - 1);
        }
        drawFrame(screen, partial, items);
        const std::vector<SDL_Rect>& regions = screen.finish(kW, kH);
        drawFrame(direct, whole, items);
        // SDL may hold drawing commands in a batch; without the flush the surfaces could still
        // show an earlier state.
        SDL_RenderFlush(partial.renderer);
        SDL_RenderFlush(whole.renderer);
        ASSERT_EQ(partial.differingPixels(whole), 0) << "frame " << frame;
        // Frame 0 has no changes either, but nothing was drawn before it, so its regions are not
        // expected to be empty.
        if (changes == 0 && frame > 0) {
            EXPECT_TRUE(regions.empty()) << "frame " << frame;
        }
        if (screen.pixelsDrawn() < kW * kH) {
            ++partialFrames;
            partialPixels += screen.pixelsDrawn();
        }
    }
    // The frames were mostly drawn in part, each over a fraction of the target: the
    // comparison above checked the partial drawing, not whole frames.
    EXPECT_GT(partialFrames, 150);
    // The average must stay below a third of 64000 pixels; the max keeps the division valid when
    // no frame was partial, as the check above does not stop the test.
    EXPECT_LT(partialPixels / std::max(partialFrames, 1), kW * kH / 3);
}

// The item stays the same over all three frames, so only the texture behind index 5 can make the
// record draw again.
TEST(ScreenRecord, ATextureRemadeOrRedrawnIsDrawnAgain) {
    Target partial, whole;
    makeTextures(partial);
    makeTextures(whole);
    ScreenRecord screen(partial.renderer), direct(whole.renderer);
    screen.setKeepsPixels(true);
    const std::vector<Item> items = {{Item::Copy, 5, 40, 40, 0, 0, 0, {255, 255, 255, 255}}};
    auto frame = [&](std::uint32_t rgb, bool renewOnly) {
        for (Target* t : {&partial, &whole}) {
            // The first call finds just the five textures of makeTextures and adds the sixth; the
            // second destroys and replaces it; the third, with renewOnly, writes new pixels into
            // it.
            if (t->textures.size() > 5 && !renewOnly) {
                SDL_DestroyTexture(t->textures.back());  // its address is likely given to the next
                t->textures.pop_back();
            }
            if (t->textures.size() == 5) {
                t->add(30, 30, rgb, false);
            } else {
                std::vector<std::uint32_t> px(30 * 30, 0xff000000u | rgb);
                SDL_UpdateTexture(t->textures.back(), nullptr, px.data(), 30 * 4);
                // Pointer, size and place are as before, so the record is told of the new pixels
                // through this call.
                ScreenRecord::renew(t->textures.back());
            }
        }
        drawFrame(screen, partial, items);
        screen.finish(kW, kH);
        drawFrame(direct, whole, items);
        SDL_RenderFlush(partial.renderer);
        SDL_RenderFlush(whole.renderer);
        return partial.differingPixels(whole);
    };
    EXPECT_EQ(frame(0xff0000, false), 0);
    EXPECT_EQ(frame(0x0000ff, false), 0);  // another texture, perhaps where the first was
    EXPECT_EQ(frame(0x00ff00, true), 0);   // the same texture, drawn anew
    EXPECT_GT(screen.pixelsDrawn(), 0);
}

TEST(ScreenRecord, MergedRegionsAreDisjointAndCoverWhatWasAsked) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> pos(-20, 300), size(0, 60), count(0, 40);
    for (int round = 0; round < 200; ++round) {
        std::vector<SDL_Rect> asked;
        // The count may be 0 and so may a width or height, so empty lists and empty rectangles are
        // tried too.
        for (int i = count(rng); i-- > 0;) asked.push_back({pos(rng), pos(rng), size(rng), size(rng)});
        std::vector<SDL_Rect> merged = asked;
        engine::mergeRegions(merged);
        for (std::size_t i = 0; i < merged.size(); ++i) {
            EXPECT_GT(merged[i].w, 0);
            EXPECT_GT(merged[i].h, 0);
            for (std::size_t j = i + 1; j < merged.size(); ++j)
                EXPECT_FALSE(SDL_HasIntersection(&merged[i], &merged[j])) << "round " << round;
        }
        for (const SDL_Rect& a : asked) {
            if (a.w <= 0 || a.h <= 0) continue;
            bool held = false;
            for (const SDL_Rect& m : merged) {
                SDL_Rect both;
                // A rectangle counts as covered only if one merged region holds it whole; being
                // split between two would not do.
                held = held || (SDL_IntersectRect(&a, &m, &both) && SDL_RectEquals(&both, &a));
            }
            EXPECT_TRUE(held) << "round " << round;
        }
    }
    // Far apart they stay two; overlapping or touching they become one.
    std::vector<SDL_Rect> apart = {{0, 0, 10, 10}, {200, 100, 10, 10}};
    engine::mergeRegions(apart);
    EXPECT_EQ(apart.size(), 2u);
    std::vector<SDL_Rect> touching = {{0, 0, 10, 10}, {10, 0, 10, 10}, {5, 5, 2, 2}};
    engine::mergeRegions(touching);
    ASSERT_EQ(touching.size(), 1u);
    // The first two only share the edge at x = 10, yet they join into one region from 0 to 20,
    // which also holds the third.
    EXPECT_EQ(touching[0].w, 20);
}

}  // namespace
