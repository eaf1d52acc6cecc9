/*
 * Builds the painter that draws the platform's screens over each frame. Coordinates have their
 * origin at the centre of a 1280 by 720 canvas, with y going up, and each rectangle is a centre
 * and a size. Painting order is stacking order: ads first, then the share note, then the dialog on
 * top. Button actions keep references to the services, which must therefore outlive the painter
 * and its buttons.
 */
#include "app/platform_overlay.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

#include "platform/services.hpp"

namespace app {

namespace {

using engine::CanvasRect;
using engine::Color;
using engine::OverlayPainter;
using engine::TextAlign;

const Color kVeil{0, 0, 0, 0.55f};
const Color kPanel = Color::rgb(250, 250, 246);
const Color kInk = Color::rgb(30, 30, 36);
const Color kAccent = Color::rgb(0, 122, 255);

void drawDialog(OverlayPainter& p, platform::Dialogs& dialogs, const platform::DialogView& d) {
    p.fill({{0, 0}, {1280, 720}}, kVeil);
    p.fill({{0, 0}, {640, 340}}, kPanel);
    p.outline({{0, 0}, {640, 340}}, Color{0, 0, 0, 0.25f}, 2);
    p.text({{0, 120}, {580, 50}}, d.title, 32, kInk, TextAlign::Center, true);
    p.text({{0, 30}, {580, 120}}, d.message, 24, kInk, TextAlign::Center, false);
    // Counts at least one button, so the division below is defined for a dialog that has none.
    auto n = static_cast<float>(std::max<std::size_t>(d.buttons.size(), 1));
    // Buttons share 580 units with gaps of 16, at most 240 wide each: two would get 282 and are
    // held to 240, three get about 182.7.
    float width = std::min(240.0f, (580.0f - (n - 1) * 16.0f) / n);
    // Centre of the first button, chosen so that the row is centred: with two buttons of 240 the
    // centres are at -128 and 128.
    float left = -((n - 1) * (width + 16.0f)) / 2;
    for (std::size_t i = 0; i < d.buttons.size(); ++i) {
        // Copied into the button's action, which then does not depend on the dialog view still
        // being there when the tap comes.
        std::string label = d.buttons[i];
        p.button({{left + static_cast<float>(i) * (width + 16.0f), -115}, {width, 64}}, label, kAccent, Color::white(),
                 [&dialogs, label] { dialogs.answer(label); });
    }
    p.blockTaps();  // modal: the game under it takes no taps
}

void drawAd(OverlayPainter& p, platform::Services& s, const platform::AdPlaceholder& ad) {
    CanvasRect r{{ad.rect.x, ad.rect.y}, {ad.rect.width, ad.rect.height}};
    // Whole seconds left, rounded up; the small allowance keeps float drift from showing one too many.
    int seconds = static_cast<int>(std::ceil(std::max(ad.secondsLeft - 1e-6, 0.0)));
    // A banner leaves the game around it playable, so it does not block taps as the two
    // full-screen kinds do. A kind not listed here draws nothing.
    if (ad.kind == "banner") {
        p.fill(r, Color::rgb(236, 236, 228));
        p.outline(r, Color::rgb(120, 120, 110), 2);
        // Badge in the top left corner: its centre is 18 in and 10 down, and its size 32 by 18,
        // which leaves a margin of 2 at the side and 1 at the top.
        p.fill({{r.center.x - r.size.x / 2 + 18, r.center.y + r.size.y / 2 - 10}, {32, 18}}, Color::rgb(250, 190, 40));
        p.text({{r.center.x - r.size.x / 2 + 18, r.center.y + r.size.y / 2 - 10}, {32, 18}}, "Ad", 13, kInk,
               TextAlign::Center, true);
        // The text shrinks with the banner: a height of 40 gives size 14, and from about 52 up it
        // stays at 18.
        p.text(r, ad.label, std::min(18.0f, r.size.y * 0.35f), kInk, TextAlign::Center, false);
    } else if (ad.kind == "interstitial") {
        p.fill({{0, 0}, {1280, 720}}, Color::rgb(24, 28, 44));
        p.text({{0, 60}, {1100, 80}}, ad.label, 36, Color::white(), TextAlign::Center, true);
        p.text({{0, -20}, {1100, 50}}, "Closes in " + std::to_string(seconds) + " s", 26, Color::rgb(200, 200, 210),
               TextAlign::Center, false);
        p.button({{560, 310}, {120, 60}}, "Close", Color::rgb(70, 74, 90), Color::white(),
                 [&s] { s.localDisplayAds().closeInterstitial(); });
        p.blockTaps();
    } else if (ad.kind == "video") {
        p.fill({{0, 0}, {1280, 720}}, Color::black());
        p.fill({{0, 40}, {800, 450}}, Color::rgb(40, 40, 48));
        p.text({{0, 60}, {200, 160}}, "\u25B6", 120, Color::rgb(230, 230, 235), TextAlign::Center, false);
        p.text({{0, -120}, {780, 40}}, ad.label, 24, Color::rgb(200, 200, 210), TextAlign::Center, false);
        p.text({{0, -250}, {1100, 60}}, "Reward in " + std::to_string(seconds) + " s", 34, Color::white(),
               TextAlign::Center, true);
        p.blockTaps();
    }
}

}  // namespace

engine::OverlayPaint platformOverlay(platform::Services& services) {
    // Lives across frames behind a shared pointer, so the painter can change it without being
    // mutable and copies of the painter share one note.
    struct Toast {
        std::size_t sharedSeen = 0;
        std::string text;
        std::chrono::steady_clock::time_point until;
    };
    auto toast = std::make_shared<Toast>();
    return [&services, toast](OverlayPainter& p) {
        for (const auto& ad : services.localDisplayAds().placeholders()) drawAd(p, services, ad);
        for (const auto& ad : services.localVideoAds().placeholders()) drawAd(p, services, ad);

        // The desktop's share sheet is the clipboard: say so for a moment.
        const auto& shared = services.share().shared();
        auto now = std::chrono::steady_clock::now();
        // The list's growth is the signal for a new share. If several came since the last frame,
        // only the latest is shown.
        if (shared.size() > toast->sharedSeen) {
            toast->sharedSeen = shared.size();
            std::string t = shared.back().text;
            // Keeps 67 bytes and adds three dots, so a long text ends up at the limit of 70.
            if (t.size() > 70) t = t.substr(0, 67) + "...";
            toast->text = "Copied to the clipboard: " + t;
            // Uses the steady clock, not game time, so the note goes away even while the game is
            // paused.
            toast->until = now + std::chrono::milliseconds(2500);
        }
        if (now < toast->until) {
            p.fill({{0, -300}, {900, 56}}, Color{0.1f, 0.1f, 0.12f, 0.9f});
            p.text({{0, -300}, {880, 56}}, toast->text, 22, Color::white(), TextAlign::Center, false);
        }

        if (const platform::DialogView* d = services.dialogs().current()) drawDialog(p, services.dialogs(), *d);
    };
}

}  // namespace app
