#include "scenes/menu_art.hpp"

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "scenes/teams.hpp"

namespace game::art {

namespace {

using engine::Color;
using engine::Shape;
using engine::ShapeKind;

// A sprite with no image name, made of its shapes alone; the match flags use it.
engine::SpriteRef sprite(std::string name, std::vector<Shape> shapes) {
    auto s = std::make_shared<engine::Sprite>();
    s->name = std::move(name);
    s->shapes = std::move(shapes);
    return s;
}

// The drawing `image` of resources/art (by default the sprite's name), with `shapes` as
// its stand-in.
engine::SpriteRef drawn(const std::string& name, std::vector<Shape> shapes, const std::string& image = {}) {
    auto s = std::make_shared<engine::Sprite>();
    s->name = name;
    // The name and the image can differ: the coin sprite is called "icon_coin" but asks for the
    // drawing "coin".
    s->image = image.empty() ? name : image;
    s->shapes = std::move(shapes);
    return s;
}

// In these helpers x and y give the centre, in units of the sprite's own size: a rect at 0, 0
// sized 1 by 1 fills it. Shapes are listed from back to front.
Shape rect(float x, float y, float w, float h, Color c) { return {ShapeKind::Rect, {x, y}, {w, h}, c, {}}; }
// The size is a diameter, so 1.0 touches the edges of the sprite.
Shape circle(float x, float y, float d, Color c) { return {ShapeKind::Circle, {x, y}, {d, d}, c, {}}; }
Shape tri(float x, float y, float w, float h, Color c) { return {ShapeKind::Triangle, {x, y}, {w, h}, c, {}}; }
Shape text(float x, float y, float w, float h, Color c, std::string t) {
    return {ShapeKind::Text, {x, y}, {w, h}, c, std::move(t)};
}

const Color kWhite = Color::white();
const Color kGold = Color::rgb(250, 200, 40);

// The disc has to stay the first shape, because soundOffIcon recolours shapes[0]. The list is
// returned by value, so each icon extends its own copy.
std::vector<Shape> speaker() {
    return {circle(0, 0, 1.0f, Color::rgb(30, 90, 170)), rect(-0.22f, 0, 0.16f, 0.24f, kWhite),
            tri(-0.08f, 0, 0.3f, 0.5f, kWhite)};
}

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979;

// Mixes decaying sine notes with white noise. With noise between 0 and 1 the mix stays within -1
// to 1, so level is the peak sample value and must fit 16 bits. noteSeconds must not be zero when
// notes are given.
engine::AudioClipRef synth(const char* name, double seconds, const std::vector<double>& notes, double noteSeconds,
                           double noise, double level) {
    auto clip = std::make_shared<engine::AudioClip>();
    clip->name = name;
    clip->sampleRate = kRate;
    auto n = static_cast<std::size_t>(seconds * kRate);
    clip->samples.resize(n);
    // The fixed seed makes the noise come out the same on every run. The unsigned arithmetic below
    // wraps around by definition.
    std::uint32_t lcg = 777;
    for (std::size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kRate;
        lcg = lcg * 1664525u + 1013904223u;
        // Takes the upper 24 bits, as the low bits of such a generator repeat quickly, and divides
        // by 2 to the 24th to get 0 up to just under 1, then stretches that to -1 up to just under
        // 1.
        double white = (static_cast<double>(lcg >> 8) / 16777216.0) * 2.0 - 1.0;
        double tone = 0;
        if (!notes.empty()) {
            // Picks the note for this moment and starts over after the last. With four notes of
            // 0.5 s, t = 2.2 gives 4, which wraps to note 0, and local is 0.2 s into it.
            auto k = static_cast<std::size_t>(t / noteSeconds) % notes.size();
            double local = std::fmod(t, noteSeconds);
            // The decay restarts with each note; after one second a note is down to about 5
            // percent.
            tone = std::sin(2 * kPi * notes[k] * t) * std::exp(-3.0 * local);
        }
        double v = tone * (1 - noise) + white * noise;
        clip->samples[i] = static_cast<std::int16_t>(v * level);
    }
    return clip;
}

}  // namespace

engine::SpriteRef soundOnIcon() {
    static const auto s = [] {
        auto shapes = speaker();
        shapes.push_back(rect(0.22f, 0, 0.06f, 0.22f, kWhite));
        shapes.push_back(rect(0.32f, 0, 0.06f, 0.36f, kWhite));
        return drawn("icon_soundOn", shapes);
    }();
    return s;
}

engine::SpriteRef soundOffIcon() {
    static const auto s = [] {
        auto shapes = speaker();
        // Greys the disc, which is the first shape speaker() returns.
        shapes[0].color = Color::rgb(120, 120, 130);
        shapes.push_back(text(0.26f, 0, 0.3f, 0.4f, Color::rgb(230, 50, 40), "X"));
        return drawn("icon_soundOff", shapes);
    }();
    return s;
}

engine::SpriteRef coinIcon() {
    static const auto s = drawn("icon_coin",
                                {circle(0, 0, 1.0f, Color::rgb(200, 140, 20)), circle(0, 0, 0.8f, kGold),
                                 text(0, 0, 0.6f, 0.6f, Color::rgb(150, 90, 10), "C")},
                                "coin");
    return s;
}

engine::SpriteRef gearIcon() {
    static const auto s =
        drawn("icon_gear", {circle(0, 0, 1.0f, Color::rgb(60, 70, 90)), rect(0, 0, 0.9f, 0.18f, kWhite),
                            rect(0, 0, 0.18f, 0.9f, kWhite), circle(0, 0, 0.55f, kWhite),
                            circle(0, 0, 0.25f, Color::rgb(60, 70, 90))});
    return s;
}

engine::SpriteRef trophyIcon() {
    static const auto s =
        drawn("icon_trophy", {circle(0, 0, 1.0f, Color::rgb(120, 40, 140)), rect(0, 0.12f, 0.44f, 0.36f, kGold),
                              rect(0, -0.16f, 0.1f, 0.24f, kGold), rect(0, -0.3f, 0.36f, 0.08f, kGold)});
    return s;
}

engine::SpriteRef lockIcon() {
    static const auto s = drawn(
        "icon_lock",
        {circle(0, 0.18f, 0.56f, Color::rgb(200, 200, 210)), circle(0, 0.18f, 0.34f, Color::rgb(30, 30, 40)),
         rect(0, -0.18f, 0.8f, 0.6f, Color::rgb(220, 180, 50)), circle(0, -0.14f, 0.14f, Color::rgb(60, 40, 10))});
    return s;
}

const std::vector<engine::SpriteRef>& matchFlags() {
    static const std::vector<engine::SpriteRef> flags = [] {
        std::vector<engine::SpriteRef> out;
        const Color tints[] = {Color::rgb(20, 90, 160),  Color::rgb(150, 30, 60), Color::rgb(20, 120, 70),
                               Color::rgb(170, 90, 20),  Color::rgb(80, 40, 140), Color::rgb(20, 120, 130),
                               Color::rgb(130, 110, 20), Color::rgb(60, 60, 80)};
        int i = 1;
        for (Color tint : tints) {
            // The stripe is the tint at 70 percent brightness: a channel of 0.5 becomes 0.35.
            Color stripe{tint.r * 0.7f, tint.g * 0.7f, tint.b * 0.7f, 1};
            out.push_back(
                sprite("flag_" + std::to_string(i++),
                       {rect(0, 0, 1, 1, tint), rect(0, 0.38f, 1, 0.14f, stripe), rect(0, -0.42f, 1, 0.06f, kGold)}));
        }
        return out;
    }();
    return flags;
}

const std::vector<engine::SpriteRef>& teamLogos() {
    static const std::vector<engine::SpriteRef> logos = [] {
        std::vector<engine::SpriteRef> out;
        // Teams count from 1, so team n lands at index n - 1.
        for (int n = 1; n <= kTeamCount; ++n) out.push_back(teamLogo(n));
        return out;
    }();
    return logos;
}

engine::AudioClipRef crowdLoop() {
    // No notes and a noise share of 1 give pure noise, so the note length has no effect. Three
    // seconds make 66150 samples, and a peak of 1500 out of 32767 keeps it quiet.
    static const auto c = synth("crowd", 3.0, {}, 1.0, 1.0, 1500);
    return c;
}

}  // namespace game::art
