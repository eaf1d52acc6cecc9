/*
 * Connects the finished game scene's buttons to one UIHandler, which it creates together with the
 * crowd sound. Objects are found by name, so the names must match those given when the scene was
 * built, and a missing button is in most cases logged or passed over. Handlers hold engine
 * references and check them at the click, since a panel or handler may be gone by then. The
 * more-coins panel and the second sound button are built here as well.
 */
#include "scenes/game_buttons.hpp"

#include <functional>
#include <string>

#include "engine/audio/audio.hpp"
#include "engine/log.hpp"
#include "engine/ui/widgets.hpp"
#include "match/GameData.hpp"
#include "menus/UIHandler.hpp"
#include "menus/UserInput.hpp"
#include "scenes/canvas/buttons.hpp"
#include "scenes/canvas/images.hpp"
#include "scenes/canvas/labels.hpp"
#include "scenes/canvas/panels.hpp"
#include "scenes/menu_art.hpp"
#include "scenes/service_objects.hpp"
#include "services/DataGame.hpp"

namespace game {

namespace {

using engine::Color;
using engine::GameObject;

// Some of the objects wanted, such as panel_pause and loadingText, are already switched off at
// this point, so the search has to reach inactive ones too.
GameObject* findAny(engine::World& w, const char* name) { return w.findByName(name, true); }

// A button's click actions replaced by one handler.
void wire(GameObject* button, std::function<void()> fn, const char* what) {
    // A null button is accepted, so callers can pass the result of a find directly; it is logged
    // and the rest of the wiring goes on.
    auto* b = button ? button->getComponent<engine::Button>() : nullptr;
    if (!b) {
        engine::log::error(std::string("game scene: no button ") + what);
        return;
    }
    // btn_hit, for one, comes with an action that calls the batsman's Hitter. Left in place, it
    // would run on each press beside the new one.
    b->onClick.clear();
    b->onClick.push_back(std::move(fn));
}

// The sound button's icon must be its child 0: the caption moves behind a new icon.
GameObject& addIcon(engine::World& w, GameObject& button, engine::SpriteRef icon) {
    // The caption is taken off before the icon is added, so the icon becomes child 0, and is put
    // back after it. Then it is hidden, as the icon replaces it.
    GameObject* caption = button.child(0);
    if (caption) caption->setParent(nullptr);
    auto& picture = addImage(w, "icon", button, {0, 0}, button.size, Color::white(), engine::ShapeKind::Circle);
    imageOf(picture).sprite = std::move(icon);
    // The icon covers the whole button and must let the click through to it.
    noRaycast(picture);
    if (caption) {
        caption->setParent(&button);
        caption->setActive(false);
    }
    return picture;
}

GameObject& addMoreCoinsPanel(engine::World& w, GameObject& canvas, UIHandler& h) {
    auto& panel = addImage(w, "panel_moreCoins", canvas, {0, 0}, {1280, 720}, Color{0, 0, 0, 0.6f});
    auto& box = dressImage(addImage(w, "box", panel, {0, 0}, {560, 380}, Color::rgb(34, 56, 110)));
    addLabel(w, "title", box, {0, 130}, {520, 70}, "More coins", 48, Color::rgb(250, 200, 40)).bold = true;
    auto& coins = addLabel(w, "txt_moreCoins", box, {0, 60}, {300, 50}, std::to_string(GameData::coins), 36);
    auto& video =
        addButton(w, "btn_watch_video_coins", box, {0, -30}, {380, 80}, "Watch a video: +20", Color::rgb(40, 160, 70));
    attachRewardedVideo(video, /*isInapp=*/true, &coins);
    engine::Ref<GameObject> panelRef(&panel);
    addButton(w, "CloseMoreCoins", box, {0, -135}, {240, 64}, "Close", Color::rgb(90, 95, 120),
              [panelRef, hr = engine::Ref<UIHandler>(&h)] {
                  // The panel closes even if the handler no longer exists.
                  engine::setActive(panelRef, false);
                  if (auto* x = hr.get()) x->CloseMoreCoins();
              });
    // Starts hidden; the more-coins button shows it.
    panel.setActive(false);
    return panel;
}

}  // namespace

// Call it once the canvas and its panels exist: the lookups are made here and not repeated later.
void buildGameButtons(engine::World& w) {
    auto& object = w.create("GameUIHandler");
    auto& h = object.addComponent<UIHandler>();
    auto& crowd = object.addComponent<engine::AudioSource>();
    crowd.clip = art::crowdLoop();
    crowd.loop = true;
    crowd.playOnAwake = true;
    // A plain pointer: the audio source sits on the same object as the handler.
    h.aud = &crowd;
    h.dataGame = &DataGame::shared(w);
    h.soundOn = art::soundOnIcon();
    h.soundOff = art::soundOffIcon();

    h.btn_hit = findAny(w, "btn_hit");
    h.panel_pause = findAny(w, "panel_pause");
    // The handler's panel_gameOver is the challenge panel; the top-match result panel is looked up
    // separately below.
    h.panel_gameOver = findAny(w, "panel_gameOverteamSupport");
    h.btn_more_coins = findAny(w, "btn_more_coins");
    h.loadingText = findAny(w, "loadingText");

    wire(h.btn_hit.get(), engine::callIfAlive(h, &UIHandler::Hit), "btn_hit");
    wire(findAny(w, "Pause"), engine::callIfAlive(h, &UIHandler::Pause), "Pause");
    if (GameObject* pause = h.panel_pause.get()) {
        wire(pause->find("Resume"), engine::callIfAlive(h, &UIHandler::Resume), "Resume");
        wire(pause->find("GoToMainMenu"), engine::callIfAlive(h, &UIHandler::GoToMainMenu), "pause GoToMainMenu");
        // A second sound button on the pause panel.
        auto& sound2 = addButton(w, "soundBtn2", *pause, {0, -200}, {80, 80}, "", Color{1, 1, 1, 0.01f}, {},
                                 engine::ShapeKind::Circle);
        // Begins with the sound-on picture, like the main sound button; both call the same
        // Soundhandler.
        addIcon(w, sound2, h.soundOn);
        wire(&sound2, engine::callIfAlive(h, &UIHandler::Soundhandler), "soundBtn2");
        h.soundBtn2 = sound2;
    }
    if (GameObject* sound = findAny(w, "soundBtn")) {
        addIcon(w, *sound, h.soundOn);
        wire(sound, engine::callIfAlive(h, &UIHandler::Soundhandler), "soundBtn");
        h.soundBtn = sound;
    }

    if (GameObject* top = findAny(w, "panel_gameOverTopMatch")) {
        if (GameObject* next = top->find("panel/btn_next")) {
            // The next match is started by a UserInput on the button itself, not by the UIHandler.
            auto& input = next->addComponent<UserInput>();
            wire(
                next,
                [ref = engine::Ref<UserInput>(&input)] {
                    if (auto* u = ref.get()) u->NextMatch();
                },
                "btn_next");
        }
        wire(top->find("panel/btn_restart"), engine::callIfAlive(h, &UIHandler::Restart), "btn_restart");
        wire(top->find("panel/GoToMainMenu"), engine::callIfAlive(h, &UIHandler::GoToMainMenu), "result GoToMainMenu");
    }
    if (GameObject* support = h.panel_gameOver.get()) {
        wire(support->find("panel/PayCoins"), engine::callIfAlive(h, &UIHandler::PayCoins), "PayCoins");
        // The rewarded video: a finished one continues through this scene's UIHandler.
        if (GameObject* video = support->find("panel/WatchVideoAdd")) {
            // wire() does not fit here because attachRewardedVideo supplies the action; the old
            // ones are cleared first. The object must have a Button, as the result is used
            // unchecked.
            video->getComponent<engine::Button>()->onClick.clear();
            attachRewardedVideo(*video, /*isInapp=*/false);
        }
        wire(support->find("panel/panel_gameOverteamSupport_btnHome"), engine::callIfAlive(h, &UIHandler::GoToMainMenu),
             "btnHome");
        wire(support->find("panel/panel_gameOverteamSupport_btnRestart"), engine::callIfAlive(h, &UIHandler::Restart),
             "btnRestart");
        wire(support->find("panel/panel_gameOverteamSupport_btnClose"),
             engine::callIfAlive(h, &UIHandler::GameOverCloseButton), "btnClose");
    }

    if (GameObject* coinsButton = h.btn_more_coins.get()) {
        // The panel goes on the button's own parent, so the button has to be a direct child of the
        // canvas.
        GameObject* canvas = coinsButton->parent();
        GameObject& panel = addMoreCoinsPanel(w, *canvas, h);
        engine::Ref<GameObject> panelRef(&panel);
        wire(
            coinsButton,
            [panelRef, hr = engine::Ref<UIHandler>(&h)] {
                if (auto* p = panelRef.get()) {
                    p->setActive(true);
                    // The label was filled when the panel was built; the balance may have changed
                    // since, so it is written again at each opening.
                    if (auto* coins = p->find("box/txt_moreCoins"))
                        coins->getComponent<engine::Text>()->text = std::to_string(GameData::coins);
                }
                if (auto* x = hr.get()) {
                    x->OpenMoreCoins();
                    x->InAppScreenLorietLog();
                }
            },
            "btn_more_coins");
    }
}

}  // namespace game
