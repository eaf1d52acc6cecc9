// Art in the window: SVG drawings rasterised at the window's scale, packed into the
// atlas and drawn from it where a sprite names them; static layers drawn from their
// cached texture.

#include <SDL.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <thread>

#include "engine/backend/sdl/art_atlas.hpp"
#include "engine/backend/sdl/sdl_backend.hpp"
#include "engine/render/static_layer.hpp"
#include "engine/sprite/svg_size.hpp"
#include "engine/ui/widgets.hpp"
#include "engine/world.hpp"
#include "tests/window/backend_fixture.hpp"
#include "tests/window/window_fixture.hpp"

namespace {

using namespace window_test;
using engine::Color;
using engine::Vec2;

namespace fs = std::filesystem;

const fs::path kFixtures = ART_FIXTURES;
const Rgb kRed{0xd0, 0x20, 0x20}, kBlue{0x20, 0x40, 0xe0}, kWhite{255, 255, 255};
const Color kGrass = Color::rgb(40, 140, 50);
const Rgb kGrassRgb{40, 140, 50};
const Vec2 kExactAt{-300, -200};  // canvas units; at scale 1 the badge's pixels are whole

engine::SpriteRef artSprite(const std::string& image, Color fallback) {
    auto s = std::make_shared<engine::Sprite>();
    s->image = image;
    s->shapes.push_back({engine::ShapeKind::Rect, {0, 0}, {1, 1}, fallback, {}});
    return s;
}

class Art : public BackendTest {
protected:
    Art() : BackendTest("art_test_") {}

    void SetUp() override {
        BackendTest::SetUp();
        fs::create_directories(dir / "art");
        for (const char* f : {"badge.svg", "dot.svg", "broken.svg"}) fs::copy_file(kFixtures / f, dir / "art" / f);
        // A link is never followed, even to a good drawing.
        fs::create_symlink(dir / "art" / "badge.svg", dir / "art" / "alias.svg");
        engine::WindowOptions options;
        options.audio = false;
        options.artDirectory = (dir / "art").string();
        backend = std::make_unique<engine::SdlBackend>(world, options);
        build();
        startDrawing();
    }
    engine::SpriteRenderer& sprite(const char* name, Vec2 at, Vec2 size, engine::SpriteRef s, int order,
                                   engine::GameObject* parent = nullptr) {
        engine::GameObject& o = world.create(name, parent);
        o.localPosition = at;
        auto& r = o.addComponent<engine::SpriteRenderer>();
        r.size = size;
        r.sprite = std::move(s);
        r.sortingOrder = order;
        return r;
    }
    void build() {
        using namespace engine;
        GameObject& backdrop = world.create("Backdrop");
        layer = &backdrop.addComponent<StaticLayer>();
        grass = &sprite("Grass", {0, 0}, {30, 14}, nullptr, 50, &backdrop);
        grass->color = kGrass;
        // 60 px a world unit: the badge's 120 x 80 reference pixels are 2 x 4/3 units.
        const Vec2 badge{2.0f, 4.0f / 3.0f};
        sprite("Badge", {-5, 2}, badge, artSprite("badge", Color::black()), 0);
        sprite("Mirrored", {0, 2}, badge, artSprite("badge", Color::black()), 0).flipX = true;
        sprite("Tinted", {5, 2}, badge, artSprite("badge", Color::black()), 0).color = Color{0.5f, 1, 1, 1};
        // Half as large again as it was rasterised: stretched (and, from its second frame
        // on, drawn from a stretched copy of its own).
        sprite("Stretched", {-8, 4.2f}, {3, 2}, artSprite("badge", Color::black()), 0).flipX = true;
        sprite("Missing", {-5, -2}, {1, 1}, artSprite("no_such_drawing", Color::rgb(250, 250, 0)), 0);
        sprite("Linked", {0, -2}, {1, 1}, artSprite("alias", Color::rgb(250, 0, 250)), 0);
        sprite("Unsized", {5, -2}, {1, 1}, artSprite("broken", Color::rgb(0, 250, 250)), 0);
        // Below the backdrop by order, drawn over it all the same: the backdrop is the bottom.
        sprite("Low", {3, -4}, {1, 1}, nullptr, -100).color = Color::rgb(10, 10, 10);

        GameObject& canvas = world.create("UI");
        canvas.addComponent<Canvas>();
        GameObject& exact = world.create("Exact", &canvas);
        exact.localPosition = kExactAt;
        exact.size = {120, 80};
        exact.addComponent<Image>().sprite = artSprite("badge", Color::black());
    }
    Rgb atWorld(const Png& png, Vec2 p) {
        Vec2 px = backend->letterbox().worldToPixel(world.camera(), p);
        return png.at(static_cast<int>(px.x), static_cast<int>(px.y));
    }

    engine::StaticLayer* layer = nullptr;
    engine::SpriteRenderer* grass = nullptr;
};

TEST_F(Art, DrawingsComeFromTheAtlasTrimmedMirroredAndTinted) {
    // The two good drawings are in; the link and the drawing without a size are not.
    const engine::ArtAtlas& art = backend->art();
    EXPECT_NE(art.find("badge"), nullptr);
    EXPECT_NE(art.find("dot"), nullptr);
    EXPECT_EQ(art.find("alias"), nullptr);
    EXPECT_EQ(art.find("broken"), nullptr);
    EXPECT_FLOAT_EQ(art.scale(), 1.0f);
    const engine::PackedSprite& badge = art.find("badge")->sprite;
    EXPECT_EQ(badge.offsetX, 10);
    EXPECT_EQ(badge.width, 90);

    Png png(shot("art.png"));
    ASSERT_TRUE(png.ok());
    // Left red, right blue, white in the middle, the trimmed border shows the grass.
    EXPECT_TRUE(looksLike(atWorld(png, {-5.6f, 2}), kRed, 8));
    EXPECT_TRUE(looksLike(atWorld(png, {-4.5f, 2}), kBlue, 8));
    EXPECT_TRUE(looksLike(atWorld(png, {-5.08f, 2}), kWhite, 8));
    EXPECT_TRUE(looksLike(atWorld(png, {-5.0f + 0.75f, 2}), kGrassRgb, 8));  // 20 px of border at the right
    // Mirrored: blue on the left, red on the right, the wide border now on the left.
    EXPECT_TRUE(looksLike(atWorld(png, {0.6f, 2}), kRed, 8));
    EXPECT_TRUE(looksLike(atWorld(png, {-0.5f, 2}), kBlue, 8));
    EXPECT_TRUE(looksLike(atWorld(png, {-0.75f, 2}), kGrassRgb, 8));
    // Tinted: the colour multiplies what is drawn.
    EXPECT_TRUE(looksLike(atWorld(png, {4.4f, 2}), {0x68, 0x20, 0x20}, 8));
    EXPECT_TRUE(looksLike(atWorld(png, {5.5f, 2}), {0x10, 0x40, 0xe0}, 8));
    // Stretched and mirrored: blue from its left edge, red to the right.
    EXPECT_TRUE(looksLike(atWorld(png, {-8.7f, 4.2f}), kBlue, 8));
    EXPECT_TRUE(looksLike(atWorld(png, {-7.4f, 4.2f}), kRed, 8));
    EXPECT_TRUE(looksLike(atWorld(png, {-9.4f, 4.2f}), kGrassRgb, 8));
    // Not in the atlas: the sprite's shapes.
    EXPECT_TRUE(looksLike(atWorld(png, {-5, -2}), {250, 250, 0}, 8));
    EXPECT_TRUE(looksLike(atWorld(png, {0, -2}), {250, 0, 250}, 8));
    EXPECT_TRUE(looksLike(atWorld(png, {5, -2}), {0, 250, 250}, 8));
}

TEST_F(Art, ADrawingAtItsOwnSizeShowsExactlyItsRasterisedPixels) {
    // The drawing rasterised on its own, composited over the grass, is what the screen
    // shows where the untrimmed drawing lies.
    auto originals = engine::rasteriseSvgFolder((dir / "art").string(), 1.0f).images;
    const engine::RgbaImage* badge = nullptr;
    for (const auto& [name, img] : originals)
        if (name == "badge") badge = &img;
    ASSERT_NE(badge, nullptr);
    ASSERT_EQ(badge->width, 120);
    ASSERT_EQ(badge->height, 80);
    Png png(shot("exact.png"));
    ASSERT_TRUE(png.ok());
    Vec2 topLeft = backend->letterbox().canvasToPixel({kExactAt.x - 60, kExactAt.y + 40});
    int differ = 0;
    for (int y = 0; y < badge->height; ++y)
        for (int x = 0; x < badge->width; ++x) {
            const std::uint8_t* p = badge->pixel(x, y);
            auto mix = [&](int c, int bg) { return (c * p[3] + bg * (255 - p[3]) + 127) / 255; };
            Rgb want{mix(p[0], kGrassRgb.r), mix(p[1], kGrassRgb.g), mix(p[2], kGrassRgb.b)};
            if (!png.at(static_cast<int>(topLeft.x) + x, static_cast<int>(topLeft.y) + y).near(want, 3)) ++differ;
        }
    EXPECT_EQ(differ, 0) << "of " << badge->width * badge->height << " pixels";
}

TEST_F(Art, ADrawingKeptAtAnotherSizeIsRasterisedAgainAtThatSize) {
    // The stretched badge (180 x 120 pixels, mirrored) asks for a copy at its size; once
    // that is in, the screen shows exactly the drawing rasterised at that size: no
    // stretching, no fringe where its edges meet the grass. The copy is made off the main
    // thread, so a loaded machine may take a while: frames run until it is in (10 s at most).
    frames(12);
    const engine::ArtImage* copy = backend->art().sized("badge", 180, 120);
    for (auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         copy == nullptr && std::chrono::steady_clock::now() < giveUp; copy = backend->art().sized("badge", 180, 120)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        frames(1);
    }
    frames(1);  // the frame that draws with the copy
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->sprite.sourceWidth, 180);
    EXPECT_EQ(copy->sprite.offsetX, 15);  // the 10 px border, half as large again
    // Within a pixel each way the copy serves too; two pixels off it does not.
    for (auto [w, h] : {std::pair{181, 121}, {179, 120}, {180, 119}})
        EXPECT_EQ(backend->art().sized("badge", w, h), copy) << w << "x" << h;
    for (auto [w, h] : {std::pair{182, 120}, {180, 122}, {178, 119}})
        EXPECT_EQ(backend->art().sized("badge", w, h), nullptr) << w << "x" << h;
    fs::create_directories(dir / "big");
    {
        std::ifstream in(dir / "art" / "badge.svg");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream(dir / "big" / "badge.svg") << *engine::svgResized(text, 180, 120);
    }
    auto drawn = engine::rasteriseSvgFolder((dir / "big").string(), 1.0f).images;
    ASSERT_EQ(drawn.size(), 1u);
    const engine::RgbaImage& badge = drawn[0].second;
    ASSERT_EQ(badge.width, 180);
    Png png(shot("resized.png"));
    ASSERT_TRUE(png.ok());
    Vec2 center = backend->letterbox().worldToPixel(world.camera(), {-8, 4.2f});
    const int left = static_cast<int>(center.x) - 90, top = static_cast<int>(center.y) - 60;
    int differ = 0;
    for (int y = 0; y < badge.height; ++y)
        for (int x = 0; x < badge.width; ++x) {
            const std::uint8_t* p = badge.pixel(badge.width - 1 - x, y);  // mirrored
            auto mix = [&](int c, int bg) { return (c * p[3] + bg * (255 - p[3]) + 127) / 255; };
            Rgb want{mix(p[0], kGrassRgb.r), mix(p[1], kGrassRgb.g), mix(p[2], kGrassRgb.b)};
            if (!png.at(left + x, top + y).near(want, 3)) ++differ;
        }
    EXPECT_EQ(differ, 0) << "of " << badge.width * badge.height << " pixels";
}

TEST_F(Art, StaticLayerIsDrawnOnceUntilMarkedDirtyAndRedrawnForANewSize) {
    Png before(shot("before.png"));
    ASSERT_TRUE(before.ok());
    EXPECT_TRUE(looksLike(atWorld(before, {-7, -4}), kGrassRgb, 8));
    EXPECT_TRUE(looksLike(atWorld(before, {3, -4}), {10, 10, 10}, 8));  // the low sprite lies over it

    // A change under the layer waits for markDirty.
    grass->color = Color::rgb(200, 30, 200);
    frames(2);
    Png stale(shot("stale.png"));
    EXPECT_TRUE(looksLike(atWorld(stale, {-7, -4}), kGrassRgb, 8));
    layer->markDirty();
    frames(2);
    Png fresh(shot("fresh.png"));
    EXPECT_TRUE(looksLike(atWorld(fresh, {-7, -4}), {200, 30, 200}, 8));

    // A smaller window: the art is rasterised again for it once the size holds, and the
    // layer is drawn at the new size.
    SDL_SetWindowSize(backend->window(), 640, 360);
    frames(15);
    EXPECT_FLOAT_EQ(backend->art().scale(), 0.5f);
    Png small(shot("small.png"));
    ASSERT_EQ(small.width(), 640);
    EXPECT_TRUE(looksLike(atWorld(small, {-7, -4}), {200, 30, 200}, 8));
    EXPECT_TRUE(looksLike(atWorld(small, {-5.6f, 2}), kRed, 8));
    EXPECT_TRUE(looksLike(atWorld(small, {-4.5f, 2}), kBlue, 8));
}

}  // namespace
