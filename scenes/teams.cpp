/*
 * Holds the team table and turns it into logos and into the director's data. Three things run in
 * parallel by index: kTeams, kKitFields and the cached logo list, so team n is entry n - 1 in
 * each. Logos are built from the table once, at first use, and the same sprites are then shared by
 * teamLogo and applyTeams. applyTeams walks the table and copies kits, names and logos into the
 * director, replacing its former names and logos.
 */
#include "scenes/teams.hpp"

#include <memory>
#include <string>
#include <vector>

#include "match/GameData.hpp"

namespace game {

namespace {
using engine::Color;
constexpr Color c(int r, int g, int b) { return Color::rgb(r, g, b); }
// One pad colour serves the whole table, so changing it changes the fourth kit entry of each team.
constexpr Color kPads = c(245, 245, 245);

// Names are spelled as the leaderboard service spells its teams (docs/leaderboard-service.md):
// the side's name is what a challenge submits and what marks its row on the board.
const std::array<Team, kTeamCount> kTeams{{
    {"DD", "Delhi", {c(200, 30, 40), c(20, 60, 160), c(20, 60, 160), kPads, c(200, 30, 40)}},
    {"GL", "Gujarat", {c(240, 120, 30), c(250, 140, 40), c(30, 40, 90), kPads, c(250, 200, 50)}},
    {"KKR", "Kolkata", {c(60, 30, 110), c(80, 40, 140), c(60, 30, 110), kPads, c(220, 180, 60)}},
    {"KXIP", "Punjab", {c(200, 20, 30), c(220, 30, 40), c(190, 190, 190), kPads, c(200, 160, 40)}},
    {"MI", "Mumbai", {c(0, 70, 160), c(0, 90, 190), c(0, 60, 140), kPads, c(220, 180, 40)}},
    {"RCB", "Bangalore", {c(180, 20, 20), c(200, 30, 30), c(20, 20, 20), kPads, c(220, 180, 60)}},
    {"RPS", "Pune", {c(120, 40, 140), c(140, 50, 160), c(40, 40, 60), kPads, c(240, 200, 60)}},
    {"SRH", "Hyderabad", {c(240, 110, 20), c(250, 130, 30), c(20, 20, 20), kPads, c(250, 210, 40)}},
    {"CSK", "Chennai", {c(250, 210, 20), c(255, 220, 40), c(30, 60, 140), kPads, c(30, 60, 140)}},
    {"RR", "Rajasthan", {c(230, 60, 140), c(30, 70, 160), c(230, 60, 140), kPads, c(230, 190, 60)}},
    {"PRACTICE", "PRACTICE", {c(60, 60, 60), c(240, 240, 240), c(240, 240, 240), kPads, c(120, 120, 120)}},
    {"IND", "India", {c(20, 40, 120), c(40, 110, 210), c(20, 50, 130), kPads, c(250, 140, 30)}},
    {"AUS", "Australia", {c(20, 90, 50), c(250, 200, 20), c(20, 90, 50), kPads, c(20, 90, 50)}},
    {"PAK", "Pakistan", {c(10, 90, 40), c(20, 130, 60), c(10, 90, 40), kPads, c(240, 240, 240)}},
    {"ENG", "England", {c(10, 30, 90), c(30, 80, 170), c(10, 30, 90), kPads, c(200, 30, 40)}},
    {"SA", "South Africa", {c(20, 100, 60), c(30, 140, 70), c(250, 200, 30), kPads, c(250, 200, 30)}},
    {"WI", "West Indies", {c(110, 20, 40), c(130, 30, 50), c(110, 20, 40), kPads, c(250, 200, 40)}},
    {"BAN", "Bangladesh", {c(0, 100, 60), c(0, 120, 70), c(200, 30, 40), kPads, c(200, 30, 40)}},
    {"SRI", "Sri Lanka", {c(20, 50, 140), c(30, 70, 170), c(250, 190, 30), kPads, c(250, 190, 30)}},
    {"NZ", "New Zealand", {c(20, 20, 20), c(30, 30, 30), c(20, 20, 20), kPads, c(200, 200, 200)}},
    {"ZIM", "Zimbabwe", {c(200, 30, 40), c(250, 200, 30), c(20, 120, 60), kPads, c(20, 20, 20)}},
    {"AFG", "Afghanistan", {c(20, 60, 150), c(30, 90, 190), c(200, 30, 40), kPads, c(20, 140, 70)}},
    {"SCO", "Scotland", {c(40, 30, 100), c(60, 40, 130), c(40, 30, 100), kPads, c(240, 240, 240)}},
    {"UAE", "UAE", {c(20, 120, 60), c(200, 30, 40), c(20, 20, 20), kPads, c(240, 240, 240)}},
    {"IRE", "Ireland", {c(20, 120, 50), c(30, 150, 70), c(20, 120, 50), kPads, c(250, 140, 30)}},
    {"NEP", "Nepal", {c(30, 50, 140), c(200, 30, 50), c(30, 50, 140), kPads, c(240, 240, 240)}},
    {"NET", "Netherlands", {c(240, 110, 20), c(250, 130, 30), c(30, 50, 140), kPads, c(240, 240, 240)}},
    {"CAN", "Canada", {c(200, 20, 30), c(220, 30, 40), c(240, 240, 240), kPads, c(240, 240, 240)}},
    {"KEN", "Kenya", {c(20, 20, 20), c(20, 110, 50), c(180, 20, 30), kPads, c(240, 240, 240)}},
}};

// The director's kit fields in the order of the table.
using KitField = GameData::Kit GameData::*;
// Entry i must name the field of team i in kTeams, since applyTeams pairs them by index alone. A
// swapped pair would compile and dress two teams in each other's kit, and a missing entry would
// leave a null member pointer at the end. Insert a new team at the same place in both tables and
// raise kTeamCount.
const std::array<KitField, kTeamCount> kKitFields{
    &GameData::DD,  &GameData::GL,  &GameData::KKR, &GameData::KXIP, &GameData::MI,       &GameData::RCB,
    &GameData::RPS, &GameData::SRH, &GameData::CSK, &GameData::RR,   &GameData::PRACTICE, &GameData::IND,
    &GameData::AUS, &GameData::PAK, &GameData::ENG, &GameData::SA,   &GameData::WI,       &GameData::BAN,
    &GameData::SRI, &GameData::NZ,  &GameData::ZIM, &GameData::AFG,  &GameData::SCO,      &GameData::UAE,
    &GameData::IRE, &GameData::NEP, &GameData::NET, &GameData::CAN,  &GameData::KEN};

// The larger circle comes first and the smaller one on top of it, which leaves a rim of (0.9 -
// 0.76) / 2 = 0.07 showing in the ring colour.
engine::SpriteRef badge(const std::string& code, Color ring, Color field) {
    return logoSprite(code, {{engine::ShapeKind::Circle, {0, 0}, {0.9f, 0.9f}, ring, {}},
                             {engine::ShapeKind::Circle, {0, 0}, {0.76f, 0.76f}, field, {}}});
}

// Built at the first call and kept for the rest of the run, in table order. The ring takes the
// glove colour, kit[4], and the field the shirt colour, kit[1]: Mumbai gets a blue disc in a gold
// ring.
const std::vector<engine::SpriteRef>& logos() {
    static const std::vector<engine::SpriteRef> all = [] {
        std::vector<engine::SpriteRef> v;
        for (const Team& t : kTeams) v.push_back(badge(t.kitField, t.kit[4], t.kit[1]));
        return v;
    }();
    return all;
}
}  // namespace

// Without an image the name comes from the code, so "MI" gives "logo_MI" for both the sprite's
// name and its image. The default badge passes "logo_default" because its code, "MOX", is not part
// of its image name. The shapes are taken by value and moved in, and the ribbon must be added
// after them to lie over the circles.
engine::SpriteRef logoSprite(const std::string& code, std::vector<engine::Shape> fallback, std::string image) {
    auto s = std::make_shared<engine::Sprite>();
    s->name = image.empty() ? "logo_" + code : image;
    s->image = s->name;
    s->shapes = std::move(fallback);
    // The drawn badges leave a dark ribbon across the middle for the code (drawn by
    // scripts/art/draw_art.py); the stand-in gets the same ribbon.
    s->shapes.push_back(
        {engine::ShapeKind::Rect, kCodeRibbon.center, kCodeRibbon.size, Color{0.06f, 0.09f, 0.17f, 0.92f}, {}});
    s->overlay.push_back({engine::ShapeKind::Text, kCodeRibbon.center, {0.74f, 0.2f}, Color::white(), code});
    return s;
}

const std::array<Team, kTeamCount>& teams() { return kTeams; }

// Team numbers start at 1: 12 reads index 11, India, and 29 reads the last entry, Kenya. Numbers
// such as 0 or 30 get the default badge instead of reading outside the list.
engine::SpriteRef teamLogo(int n) {
    if (n < 1 || n > kTeamCount) return defaultTeamLogo();
    return logos()[static_cast<std::size_t>(n - 1)];
}

engine::SpriteRef defaultTeamLogo() {
    static const engine::SpriteRef s =
        logoSprite("MOX",
                   {{engine::ShapeKind::Circle, {0, 0}, {0.9f, 0.9f}, c(250, 250, 250), {}},
                    {engine::ShapeKind::Circle, {0, 0}, {0.76f, 0.76f}, c(40, 120, 60), {}}},
                   "logo_default");
    return s;
}

// Can be called again on the same director: the name and logo lists are emptied first, so they
// never grow past one entry per team, and the kits are assigned anew.
void applyTeams(GameData& director) {
    director.team_names.clear();
    director.teamLogos.clear();
    for (std::size_t i = 0; i < kTeams.size(); ++i) {
        // Reaches the kit field through its member pointer and builds a new Kit from the five
        // colours, in the table's order of helmet, shirt, trousers, pads and gloves.
        director.*kKitFields[i] = GameData::Kit(kTeams[i].kit.begin(), kTeams[i].kit.end());
        director.team_names.emplace_back(kTeams[i].name);
        director.teamLogos.push_back(logos()[i]);
    }
    director.defautTeamLogo = defaultTeamLogo();
}

}  // namespace game
