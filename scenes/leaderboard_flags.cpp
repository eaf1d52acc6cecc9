/*
 * Holds the two team tables and turns one entry into a sprite that shows a badge and a name. A
 * caller picks a table, then passes each entry to flagSprite with the size of the image that will
 * show it. The sprite is laid out in fractions of that image, with the centre at 0, the edges at
 * -0.5 and 0.5, and y pointing up. The size is needed only for its proportions, which keep the
 * badge square.
 */
#include "scenes/leaderboard_flags.hpp"

#include <algorithm>
#include <memory>

#include "scenes/teams.hpp"

namespace game {

namespace {
using engine::Color;

Color rgb(int r, int g, int b) { return Color::rgb(r, g, b); }

const Color kWhite = Color::white();
const Color kBlack = Color::black();

}  // namespace

// Codes as the team badges show them on every other screen (scenes/teams.cpp).
const std::vector<TeamFlag>& leagueFlags() {
    // Built on the first call and kept for the rest of the run, so callers may hold on to the
    // reference. The order matters as well as the names, since a board takes its placeholder teams
    // from the front of the list.
    static const std::vector<TeamFlag> flags{
        {"Delhi", "DD", {rgb(0, 51, 153), rgb(220, 30, 40)}},
        {"Gujarat", "GL", {rgb(20, 40, 80), rgb(200, 170, 90)}},
        {"Kolkata", "KKR", {rgb(70, 30, 120), rgb(230, 190, 60)}},
        {"Punjab", "KXIP", {rgb(220, 30, 40), rgb(200, 200, 210)}},
        {"Mumbai", "MI", {rgb(0, 75, 160), rgb(215, 170, 50)}},
        {"Bangalore", "RCB", {rgb(200, 20, 30), kBlack, rgb(210, 170, 60)}},
        {"Pune", "RPS", {rgb(120, 40, 150), rgb(240, 100, 170)}},
        {"Hyderabad", "SRH", {rgb(245, 120, 30), kBlack}},
        {"Chennai", "CSK", {rgb(250, 210, 30), rgb(20, 60, 150)}},
        {"Rajasthan", "RR", {rgb(235, 60, 150), rgb(20, 50, 130)}},
    };
    return flags;
}

const std::vector<TeamFlag>& worldCupFlags() {
    // A stripe colour may appear twice in one entry, as in white, red, white, because each band is
    // drawn as its own stripe of equal height.
    static const std::vector<TeamFlag> flags{
        {"India", "IND", {rgb(255, 153, 51), kWhite, rgb(19, 136, 8)}},
        {"Australia", "AUS", {rgb(0, 40, 104), rgb(255, 205, 0)}},
        {"Pakistan", "PAK", {rgb(1, 65, 28), kWhite}},
        {"England", "ENG", {kWhite, rgb(206, 17, 36), kWhite}},
        {"South Africa", "SA", {rgb(222, 56, 49), rgb(0, 122, 77), rgb(0, 35, 149)}},
        {"West Indies", "WI", {rgb(123, 0, 28), rgb(250, 200, 40)}},
        {"Bangladesh", "BAN", {rgb(0, 106, 78), rgb(244, 42, 65), rgb(0, 106, 78)}},
        {"Sri Lanka", "SRI", {rgb(255, 190, 41), rgb(141, 21, 58)}},
        {"New Zealand", "NZ", {kBlack, kWhite}},
        {"Zimbabwe", "ZIM", {rgb(0, 150, 60), rgb(255, 210, 0), rgb(210, 16, 52), kBlack}},
        {"Afghanistan", "AFG", {kBlack, rgb(210, 16, 52), rgb(0, 122, 54)}},
        {"Scotland", "SCO", {rgb(0, 94, 184), kWhite, rgb(0, 94, 184)}},
        {"UAE", "UAE", {rgb(0, 115, 47), kWhite, kBlack}},
        {"Ireland", "IRE", {rgb(22, 155, 98), kWhite, rgb(255, 136, 62)}},
        {"Nepal", "NEP", {rgb(220, 20, 60), rgb(0, 56, 147)}},
        {"Netherlands", "NET", {rgb(174, 28, 40), kWhite, rgb(33, 70, 139)}},
        {"Canada", "CAN", {rgb(216, 6, 33), kWhite, rgb(216, 6, 33)}},
        {"Kenya", "KEN", {kBlack, rgb(187, 0, 0), rgb(0, 102, 0)}},
    };
    return flags;
}

engine::SpriteRef flagSprite(const TeamFlag& flag, engine::Vec2 rowSize) {
    auto sprite = std::make_shared<engine::Sprite>();
    sprite->name = flag.name;
    // The team's drawn badge, square at the left end of the row; the name fills the rest.
    const float badge = rowSize.x > 0 ? std::min(1.0f, rowSize.y / rowSize.x) : 0.25f;
    // Puts the badge's left edge on the row's left edge. For a 378 by 46 row the badge is 46 / 378
    // = 0.122 wide, so its centre lies at -0.439.
    const float badgeCenter = -0.5f + badge / 2;
    sprite->image = "logo_" + flag.code;
    sprite->imageCenter = {badgeCenter, 0.0f};
    sprite->imageSize = {badge, 1.0f};
    // Without the drawing: the flag's stripes in the badge's place.
    const float bandHeight = 0.8f / static_cast<float>(flag.bands.size());
    // The stripes fill the span from 0.4 down to -0.4. Three bands are 0.267 high each, with tops
    // at 0.4, 0.133 and -0.133.
    for (std::size_t i = 0; i < flag.bands.size(); ++i) {
        float top = 0.4f - bandHeight * static_cast<float>(i);
        sprite->shapes.push_back(
            {engine::ShapeKind::Rect, {badgeCenter, top - bandHeight / 2}, {badge, bandHeight}, flag.bands[i], {}});
    }
    // Added after the stripes so that it lies over them. The ribbon's width is scaled by the
    // badge's share of the row, but its height is not, because the badge is as high as the row.
    sprite->shapes.push_back({engine::ShapeKind::Rect,
                              {badgeCenter, kCodeRibbon.center.y},
                              {badge * kCodeRibbon.size.x, kCodeRibbon.size.y},
                              Color{0.06f, 0.09f, 0.17f, 0.92f},
                              {}});
    // The code on the badge's ribbon, the name beside it.
    sprite->overlay.push_back(
        {engine::ShapeKind::Text, {badgeCenter, kCodeRibbon.center.y}, {badge * 0.74f, 0.2f}, kWhite, flag.code});
    // Leaves a gap of 0.03 after the badge. With a badge of 0.122 the name starts at -0.348 and
    // gets the remaining 0.848 of the width.
    const float nameLeft = -0.5f + badge + 0.03f;
    sprite->overlay.push_back(
        {engine::ShapeKind::Text, {(nameLeft + 0.5f) / 2, 0.0f}, {0.5f - nameLeft, 0.7f}, kWhite, flag.name});
    return sprite;
}

}  // namespace game
