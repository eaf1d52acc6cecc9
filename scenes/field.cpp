/*
 * Lays out the ground as flat drawings and shapes under one static layer object. Positions are
 * world units, and the last number of each call sets the layering, from the outfield at -100 up to
 * the far bails at -87. Neighbouring pieces share edges, so moving or resizing one means checking
 * those around it.
 */
#include "scenes/field.hpp"

#include <string>

#include "engine/render/static_layer.hpp"
#include "scenes/art.hpp"
#include "scenes/templates/shapes.hpp"
#include "scenes/templates/timing.hpp"

namespace game {

namespace {
using engine::Color;
using engine::ShapeKind;
using engine::Vec2;

constexpr float kRopeY = 4.45f;
constexpr float kLeft = -12.0f;
constexpr float kRight = 14.0f;
}  // namespace

engine::GameObject& makeField(engine::World& w) {
    using art::addDrawing;
    using art::image;
    auto& field = w.create("Field");
    field.addComponent<engine::StaticLayer>();

    // Outfield: the light across the grass, with mown stripes over it.
    addDrawing(w, "outfield", &field, image("field", ShapeKind::Rect, Color::rgb(58, 146, 62)), {1.0f, -1.0f},
               {kRight - kLeft, 11.0f}, -100);
    // Each stripe is half as wide as the 3.8 spacing, so mown and plain grass alternate evenly.
    // The centres run from -10.2 to 12.6, which keeps the stripes within the outfield.
    for (int i = 0; i < 7; ++i)
        addShape(w, "stripe" + std::to_string(i), &field, ShapeKind::Rect, {-10.2f + 3.8f * i, -1.0f}, {1.9f, 11.0f},
                 Color{1, 1, 1, 0.05f}, -99);

    // Beyond the rope: boards, then the stands up to the top of the view.
    for (int i = 0; i < 7; ++i) {
        // Tiles 4 units wide stand edge to edge: the centres go from -10 to 14, so they cover -12
        // to 16 and run past kRight. In height the boards end at 4.91, just where the stands
        // begin.
        float x = kLeft + 2.0f + 4.0f * i;
        // The stands in shade, so the labels over them read well.
        addDrawing(w, "stand" + std::to_string(i), &field, image("crowd", ShapeKind::Rect, Color::rgb(70, 70, 86)),
                   {x, 5.76f}, {4.0f, 1.7f}, -98, Color::rgb(190, 190, 200));
        addDrawing(w, "boards" + std::to_string(i), &field, image("boards", ShapeKind::Rect, Color::rgb(30, 60, 150)),
                   {x, 4.73f}, {4.0f, 0.36f}, -96);
        addDrawing(w, "rope" + std::to_string(i), &field, image("rope", ShapeKind::Rect), {x, kRopeY}, {4.0f, 0.14f},
                   -95);
    }
    addShape(w, "roof", &field, ShapeKind::Rect, {1.0f, 6.75f}, {kRight - kLeft, 0.3f}, Color::rgb(48, 52, 64), -97);
    // Its foot at 4.9 tucks just behind the top of the boards, which are drawn over it.
    addDrawing(w, "sightscreen", &field, image("sightscreen", ShapeKind::Rect, Color::rgb(250, 250, 250)),
               {11.2f, 5.7f}, {2.6f, 1.6f}, -97);

    // The pitch and its creases.
    addDrawing(w, "pitch", &field, image("pitch", ShapeKind::Rect, Color::rgb(196, 164, 108)), {1.0f, -3.5f},
               {19.0f, 1.6f}, -90);
    addShape(w, "poppingCrease", &field, ShapeKind::Rect, {-6.95f, -3.5f}, {0.06f, 1.6f}, Color::white(), -89);
    // Takes its x from kStumpsPos, so the line follows the stumps if they are moved.
    addShape(w, "bowlingCrease", &field, ShapeKind::Rect, {kStumpsPos.x, -3.5f}, {0.06f, 1.6f}, Color::white(), -89);
    addShape(w, "returnCrease", &field, ShapeKind::Rect, {-7.2f, -4.25f}, {1.2f, 0.06f}, Color::white(), -89);
    addShape(w, "farCrease", &field, ShapeKind::Rect, {9.4f, -3.5f}, {0.06f, 1.6f}, Color::white(), -89);
    addShape(w, "farBowlingCrease", &field, ShapeKind::Rect, {10.1f, -3.5f}, {0.06f, 1.6f}, Color::white(), -89);
    // The far stumps: three stumps and their bails, as at the batsman's end.
    for (int i = 0; i < 3; ++i)
        addDrawing(w, "farStump" + std::to_string(i), &field,
                   image("stump", ShapeKind::Rect, Color::rgb(240, 230, 200)), {9.98f + 0.12f * i, -2.8f}, {0.1f, 1.4f},
                   -88);
    // The bails rest on the stumps' tops at y = -2.1. Their width of 0.34 spans the three stumps
    // exactly, from 9.93 to 10.27.
    addDrawing(w, "farBails", &field, image("bail", ShapeKind::Rect, Color::rgb(240, 230, 200)), {10.1f, -2.07f},
               {0.34f, 0.06f}, -87);
    return field;
}

}  // namespace game
