#include "engine/render/letterbox.hpp"

#include <gtest/gtest.h>

namespace {

using engine::Letterbox;
using engine::Vec2;

// The 16:9 view in windows of other shapes: bars on the long side, corners mapping to
// the canvas corners and back.
TEST(Letterbox, FitsAnyWindowAndMapsBothWays) {
    struct Case {
        int w, h;
        float x, y, width, height;
    } cases[] = {
        {1280, 720, 0, 0, 1280, 720},            // the reference size
        {1920, 1080, 0, 0, 1920, 1080},          // same shape, larger
        {1000, 1000, 0, 218.75f, 1000, 562.5f},  // square: bars above and below
        {2000, 720, 360, 0, 1280, 720},          // wide: bars left and right
        {720, 1280, 0, 437.5f, 720, 405},        // a phone held upright
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        Letterbox b = Letterbox::fit(c.w, c.h);
        EXPECT_FLOAT_EQ(b.x, c.x);
        EXPECT_FLOAT_EQ(b.y, c.y);
        EXPECT_FLOAT_EQ(b.width, c.width);
        EXPECT_FLOAT_EQ(b.height, c.height);
        // Top-left pixel of the view is the canvas's top-left corner; bottom-right likewise.
        Vec2 tl = b.pixelToCanvas({b.x, b.y});
        Vec2 br = b.pixelToCanvas({b.x + b.width, b.y + b.height});
        EXPECT_NEAR(tl.x, -640, 1e-3);
        EXPECT_NEAR(tl.y, 360, 1e-3);
        EXPECT_NEAR(br.x, 640, 1e-3);
        EXPECT_NEAR(br.y, -360, 1e-3);
        Vec2 p{123.0f, -45.0f};
        Vec2 back = b.pixelToCanvas(b.canvasToPixel(p));
        EXPECT_NEAR(back.x, p.x, 1e-3);
        EXPECT_NEAR(back.y, p.y, 1e-3);
        EXPECT_FALSE(b.contains({b.x - 1, b.y + 1}));
        EXPECT_FALSE(b.contains({b.x + 1, b.y + b.height + 1}));
    }
}

TEST(Letterbox, WorldCameraFillsTheViewHeight) {
    Letterbox b = Letterbox::fit(1280, 720);
    engine::Camera cam;  // half-height 6: 60 pixels a unit at 720 pixels
    EXPECT_FLOAT_EQ(b.pixelsPerUnit(cam), 60.0f);
    Vec2 p = b.worldToPixel(cam, {3, 2});
    EXPECT_FLOAT_EQ(p.x, 640 + 180);
    EXPECT_FLOAT_EQ(p.y, 360 - 120);
    cam.center = {1, 1};
    p = b.worldToPixel(cam, {1, 1});
    EXPECT_FLOAT_EQ(p.x, 640);
    EXPECT_FLOAT_EQ(p.y, 360);
}

}  // namespace
