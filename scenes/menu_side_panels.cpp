/*
 * Builds the controls and panels around the menu screens and ties their buttons to UIHandler
 * methods. What the handler needs later is stored in its fields: the leaderboard and sound
 * buttons, the coin text, the settings animator and the two exit panels. Movement is made in code
 * as animation clips, driven by a bool parameter for the settings panel and kept as a named pair
 * on each leaderboard button. buildTopBar has to run before buildSettings, which finds the
 * OpenSettings button by name to make it show the veil.
 */
#include "scenes/menu_side_panels.hpp"

#include <memory>
#include <string>

#include "engine/anim/animator.hpp"
#include "engine/ui/widgets.hpp"
#include "menus/MenuLookups.hpp"
#include "menus/UIHandler.hpp"
#include "scenes/canvas/buttons.hpp"
#include "scenes/canvas/images.hpp"
#include "scenes/canvas/labels.hpp"
#include "scenes/canvas/palette.hpp"
#include "scenes/canvas/panels.hpp"
#include "scenes/menu_art.hpp"

namespace game {

using engine::Color;
using engine::GameObject;
using engine::ShapeKind;
using engine::Vec2;

namespace {

// The settings panel slides in from the right on the animator's "In" parameter.
engine::Animator& SettingsSlide(GameObject& panel) {
    // Two keys on a single PositionX track, so the clips leave the panel's height on the screen
    // alone.
    auto clip = [](const char* name, float from, float to, float length) {
        auto c = std::make_shared<engine::AnimationClip>();
        c->name = name;
        c->length = length;
        c->tracks.push_back({"", engine::AnimProperty::PositionX, {{0, from}, {length, to}}});
        return std::shared_ptr<const engine::AnimationClip>(c);
    };
    // Positions count from the canvas centre, so the right edge of the 1280 wide screen is at 640.
    // At 1000 the 520 wide panel begins at 1000 - 260 = 740, fully outside. buildSettings creates
    // the panel at the same x.
    constexpr float kOut = 1000, kIn = 0;
    auto& a = panel.addComponent<engine::Animator>();
    // Both keys are equal: this state just holds the panel off the screen.
    a.states["Hidden"] = clip("Hidden", kOut, kOut, 0.01f);
    a.states["In"] = clip("In", kOut, kIn, 0.3f);
    a.states["Out"] = clip("Out", kIn, kOut, 0.3f);
    // Starting in "Out" instead would sweep the panel across the screen once, since that clip
    // begins at kIn.
    a.defaultState = "Hidden";
    a.defaultParameters["In"] = false;
    // Nothing leads back to "Hidden": after its first closing the panel rests in "Out", which is
    // why "Out" needs its own way to "In".
    a.transitions.push_back({"Hidden", "In", {{"In", true}}, false});
    a.transitions.push_back({"Out", "In", {{"In", true}}, false});
    a.transitions.push_back({"In", "Out", {{"In", false}}, false});
    return a;
}

// The leaderboard buttons sit behind their toggle and slide down out of it.
void SlideClips(GameObject& button, const char* out, const char* back, Vec2 home, Vec2 shown) {
    // The two clips are each other's reverse, stored under the names given by the caller. Whoever
    // plays them must use exactly the same spelling.
    auto& clips = button.addComponent<engine::ClipAnimation>();
    auto make = [](const char* name, Vec2 from, Vec2 to) {
        auto c = std::make_shared<engine::AnimationClip>();
        c->name = name;
        c->length = 0.25f;
        c->tracks.push_back({"", engine::AnimProperty::PositionX, {{0, from.x}, {0.25f, to.x}}});
        c->tracks.push_back({"", engine::AnimProperty::PositionY, {{0, from.y}, {0.25f, to.y}}});
        // Folded away to nothing behind the toggle: neither seen nor tappable there.
        float s0 = from.y > to.y ? 0.0f : 1.0f, s1 = 1.0f - s0;
        // The direction of travel picks the scale. Going out from y 310 to 215 gives s0 = 0 and s1
        // = 1, so the button grows; coming back from 215 to 310 gives 1 and 0, so it shrinks. This
        // holds only while the shown place is lower than home.
        c->tracks.push_back({"", engine::AnimProperty::ScaleX, {{0, s0}, {0.25f, s1}}});
        c->tracks.push_back({"", engine::AnimProperty::ScaleY, {{0, s0}, {0.25f, s1}}});
        return std::shared_ptr<const engine::AnimationClip>(c);
    };
    clips.clips[out] = make(out, home, shown);
    clips.clips[back] = make(back, shown, home);
    // Matches the first key of the outward clip, so the button is already folded away before any
    // clip has played.
    button.localScale = {0, 0};
}

}  // namespace

void buildTopBar(engine::World& w, GameObject& bar, UIHandler& h) {
    auto& settings = addIconButton(w, "OpenSettings", bar, {425, 310}, 76, art::gearIcon());
    onClick(settings, engine::callIfAlive(h, &UIHandler::OpenSettings));
    // onClick appends, so this handler joins the one above and does not replace it.
    onClick(settings, engine::callIfAlive(h, &UIHandler::SettingsScreenLorietLog));

    // Shared by the toggle and the three folded buttons, which is what puts them behind it.
    const Vec2 home{340, 310};
    // One row per leaderboard button: out and back are clip names, whose mixed upper and lower
    // case is part of the key, and y is the height where the button comes to rest.
    struct Board {
        const char* name;
        const char* caption;
        const char* out;
        const char* back;
        void (UIHandler::*open)();
        float y;
    };
    const Board boards[] = {
        {"btn_ipl", "League", "Btn_Ipl_Move", "Btn_ipl_back", &UIHandler::LeaderboardHandler, 215},
        {"btn_cwc", "World Cup", "Btn_cwc_Move", "btn_cwc_back", &UIHandler::CWC_LeaderboardHandler, 140},
        {"btn_personal", "Personal", "Btn_personal_Move", "btn_personal_back", &UIHandler::Personal_LeaderboardHandler,
         65}};
    // Needs a slot for every row of boards, as the loop fills it without a bounds check. The
    // assignments after the loop go by row order, so moving a row would swap the handler's
    // buttons.
    GameObject* buttons[3];
    int i = 0;
    for (const Board& b : boards) {
        auto& o = addButton(w, b.name, bar, home, {170, 62}, b.caption, Color::rgb(120, 40, 140),
                            engine::callIfAlive(h, b.open));
        // Counts on addButton having put a Text under the button; the pointer is used untested.
        o.getComponentInChildren<engine::Text>(true)->fontSize = 22;
        SlideClips(o, b.out, b.back, home, {home.x, b.y});
        buttons[i++] = &o;
    }
    h.btn_ipl = buttons[0];
    h.btn_cwc = buttons[1];
    h.btn_personal = buttons[2];
    // Drawn over the three buttons it hides.
    auto& toggle = addIconButton(w, "MoveButtonWithAnimation", bar, home, 76, art::trophyIcon());
    onClick(toggle, engine::callIfAlive(h, &UIHandler::MoveButtonWithAnimation));

    auto& sound2 = addIconButton(w, "soundBtn2", bar, {510, 310}, 76, art::soundOnIcon());
    onClick(sound2, engine::callIfAlive(h, &UIHandler::Soundhandler));
    h.soundBtn2 = sound2;

    addButton(w, "ExitClickButton", bar, {595, 310}, {76, 76}, "X", Color::rgb(200, 50, 40),
              engine::callIfAlive(h, &UIHandler::ExitClickButton), ShapeKind::Circle);
}

GameObject& addCoinPanel(engine::World& w, GameObject& canvas, UIHandler& h) {
    // Right of the banner's place at the top centre, left of the top bar's buttons.
    auto& coins = dressImage(addImage(w, "coinPanel", canvas, {232, 310}, {140, 60}, kPanel));
    noRaycast(coins);
    auto& icon = addImage(w, "coin", coins, {-44, 0}, {46, 46}, Color::white(), ShapeKind::Circle);
    imageOf(icon).sprite = art::coinIcon();
    noRaycast(icon);
    // The coin spans x -67 to -21 and the number -23 to 67, within the panel's 70 either side. A
    // longer number has little room to spare.
    h.txt_coins = &addLabel(w, "txt_coins", coins, {22, 0}, {90, 50}, "0", 32, Color::white());
    return coins;
}

void buildSettings(engine::World& w, GameObject& canvas, UIHandler& h) {
    // While the panel is in, a veil over the menu takes every tap outside it: nothing
    // behind the panel can be pressed. Shown with the panel's open button, hidden by its
    // close button.
    auto& veil = addImage(w, "settingsVeil", canvas, {0, 0}, {1280, 720}, Color{0, 0, 0, 0.5f});
    veil.setActive(false);
    engine::Ref<GameObject> veilRef(&veil);
    // If the button is not found, the settings are still built but no click here ever shows the
    // veil.
    if (GameObject* open = w.findByName("OpenSettings", true))
        onClick(*open, [veilRef] { engine::setActive(veilRef, true); });
    // Opaque: the mode screen under it would show through its title and buttons.
    auto& panel = dressImage(addImage(w, "panel_settings", canvas, {1000, -30}, {520, 580}, Color::rgb(34, 56, 110)));
    addLabel(w, "title", panel, {0, 250}, {480, 70}, "SETTINGS", 48, kGold).bold = true;
    auto& sound = addIconButton(w, "soundBtn", panel, {-120, 150}, 96, art::soundOnIcon());
    addLabel(w, "caption", panel, {60, 150}, {240, 50}, "Sound", 34, Color::white());
    onClick(sound, engine::callIfAlive(h, &UIHandler::Soundhandler));
    h.soundBtn = sound;
    addButton(w, "ShareGameHandler", panel, {0, 50}, {360, 66}, "Share", kButton,
              engine::callIfAlive(h, &UIHandler::ShareGameHandler));
    addButton(w, "AddRatingsHadler", panel, {0, -30}, {360, 66}, "Rate us", kButton,
              engine::callIfAlive(h, &UIHandler::AddRatingsHadler));
    addButton(w, "MoreGamesHandler", panel, {0, -110}, {360, 66}, "More games", kButton,
              engine::callIfAlive(h, &UIHandler::MoreGamesHandler));
    auto& close = addButton(w, "CloseSettings", panel, {0, -230}, {240, 66}, "Close", kBack,
                            engine::callIfAlive(h, &UIHandler::CloseSettings));
    // Tied to the press itself, not to the end of the slide.
    onClick(close, [veilRef] { engine::setActive(veilRef, false); });
    // The handler keeps a plain pointer to the animator, which belongs to the panel.
    h.anim = &SettingsSlide(panel);
}

// Each dialog is a full-screen shade with its box as a child, so switching the shade on or off
// takes the whole dialog with it. The handler gets the shades, not the boxes.
void buildExitDialogs(engine::World& w, GameObject& canvas, UIHandler& h) {
    auto& withAd = addImage(w, "UIExitWithImagePanel", canvas, {0, 0}, {1280, 720}, Color{0, 0, 0, 0.6f});
    auto& box = dressImage(addImage(w, "dialog", withAd, {0, 0}, {640, 560}, kDialogCard));
    addLabel(w, "title", box, {0, 230}, {600, 60}, "Leaving already?", 40, kGold).bold = true;
    // The medium rectangle shows in the middle of the screen: this slot frames it.
    noRaycast(addImage(w, "adArea", box, {0, 0}, {300, 250}, Color{1, 1, 1, 0.08f}));
    // The slot above reaches from y -125 to 125. The title ends at 200 and the buttons begin at
    // -165, so a picture of that size covers neither.
    addButton(w, "ExitOkButton", box, {-140, -200}, {220, 70}, "Quit", Color::rgb(200, 50, 40),
              engine::callIfAlive(h, &UIHandler::ExitOkButton));
    // "Stay" brings back the name and its Edit button that the exit button put away.
    auto& stay = addButton(w, "ExitCloseButton", box, {140, -200}, {220, 70}, "Stay", kPlay,
                           engine::callIfAlive(h, &UIHandler::ExitCloseButton));
    onClick(stay, engine::callIfAlive(h, &UIHandler::ShowEditNameAndButton));
    h.UIExitWithImagePanel = withAd;

    auto& plain = addImage(w, "UIExitWithOutImagePanel", canvas, {0, 0}, {1280, 720}, Color{0, 0, 0, 0.6f});
    auto& small = dressImage(addImage(w, "dialog", plain, {0, 0}, {600, 300}, kDialogCard));
    addLabel(w, "title", small, {0, 80}, {560, 60}, "Do you want to quit?", 40, kGold).bold = true;
    addButton(w, "ExitWithOutImageOkButton", small, {-140, -60}, {220, 70}, "Quit", Color::rgb(200, 50, 40),
              engine::callIfAlive(h, &UIHandler::ExitWithOutImageOkButton));
    auto& stayPlain = addButton(w, "ExitWithOutImageCloseButton", small, {140, -60}, {220, 70}, "Stay", kPlay,
                                engine::callIfAlive(h, &UIHandler::ExitWithOutImageCloseButton));
    // Same pair of handlers as the other dialog's "Stay"; a change to one belongs in both.
    onClick(stayPlain, engine::callIfAlive(h, &UIHandler::ShowEditNameAndButton));
    h.UIExitWithOutImagePanel = plain;
}

}  // namespace game
