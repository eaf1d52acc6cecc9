/*
 * Composes a simple kit-coloured figure for a named frame, hands it to art::image and keeps the
 * resulting sprite for later calls.
 */
#include "scenes/figures/fielding_kit.hpp"

#include <map>

#include "scenes/art.hpp"

namespace game {

engine::SpriteRef fieldingFrame(const std::string& name, engine::Vec2 box, float feetBelow, bool ball,
                                engine::Vec2 hand) {
    // Asked for every frame: made once per name.
    static std::map<std::string, engine::SpriteRef, std::less<>> made;
    // The name alone is the key: box, feet, ball and hand count only in the first call, so a frame
    // with the ball needs a different name from one without.
    if (auto it = made.find(name); it != made.end()) return it->second;
    using engine::Color;
    using engine::ShapeKind;
    // For a fielder -2.25 / 5.1 = -0.44, where the box runs from -0.5 to 0.5. Widths and heights
    // are divided separately, which keeps circles round in a box that is not square.
    const float f = -feetBelow / box.y;  // the feet, in the unit square
    const float h = 4.2f / box.y;        // the figure's height
    const float wx = 1.0f / box.x;
    std::vector<engine::Shape> s{
        {ShapeKind::Rect, {0, f + 0.23f * h}, {0.6f * wx, 0.46f * h}, Color::rgb(24, 80, 56), {}},
        {ShapeKind::Rect, {0, f + 0.62f * h}, {0.8f * wx, 0.34f * h}, Color::rgb(22, 104, 70), {}},
        {ShapeKind::Circle, {0, f + 0.87f * h}, {0.7f * wx, 0.7f / box.y}, Color::rgb(196, 140, 98), {}},
        {ShapeKind::Rect, {0, f + 0.94f * h}, {0.7f * wx, 0.06f * h}, Color::rgb(245, 200, 40), {}},
    };
    if (ball)
        s.push_back({ShapeKind::Circle,
                     {hand.x / box.x, hand.y / box.y},
                     {0.26f * wx, 0.26f / box.y},
                     Color::rgb(196, 28, 40),
                     {}});
    return made[name] = art::image(name, std::move(s));
}

}  // namespace game
