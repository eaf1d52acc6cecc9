/*
 * Drives one game from set-up to result through the shared Singleton state. The player and
 * scoreboard are made in start; after that update watches shotMoving and scoopShot, which select
 * one of two flights for the struck ball. CountRuns adds a fresh hit to the score once, update
 * then moves the ball frame by frame, and DestroyBall ends the flight and schedules the request
 * for the next delivery. When a top match reaches its target, CountRuns sets game_over, and
 * GameWon follows a second later to unlock the next match and show the result.
 */
#include "match/GameData.hpp"

#include <algorithm>
#include <limits>

#include "engine/anim/animator.hpp"
#include "engine/log.hpp"
#include "match/BallBehaviour.hpp"
#include "match/InningsSummary.hpp"
#include "match/Singleton.hpp"
#include "menus/TopMatches.hpp"
#include "platform/services.hpp"
#include "services/LorietManager.hpp"
#include "services/VarnelManager.hpp"

namespace game {

engine::Ref<engine::GameObject> GameData::Player;
int GameData::coins = 0;

namespace {
void setText(const engine::Ref<engine::Text>& label, std::string text) {
    if (auto* t = label.get()) t->text = std::move(text);
}
void savePref(const char* key, int value) { platform::Services::get().prefs().setInt(key, value); }
}  // namespace

GameData::GameData() {
    // The names given here are the ones passed to invoke for delayed calls, so a renamed operation
    // must be changed in both places.
    defineOperation("GameWon", [this] { GameWon(); });
    defineOperation("GetReadyForNextBall", [this] { GetReadyForNextBall(); });
    defineOperation("DestroyBall", [this] { DestroyBall(); });
}

// ---------------------------------------------------------------- coins

void GameData::SaveCoins() { savePref("coins", coins); }

void GameData::AddCoins(int delta) {
    // Saturates: a balance at the top of the range (an edited prefs file) stays there
    // instead of wrapping to a negative one.
    long long sum = static_cast<long long>(coins) + delta;
    coins =
        static_cast<int>(std::clamp<long long>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    SaveCoins();
}

void GameData::EarnFromRuns(int runs) {
    auto& s = *Singleton::instance;
    s.coins_counter += runs;
    // The test is strictly greater than 5. A counter of 4 plus a six makes 10, which pays one coin
    // and leaves 5; those 5 pay nothing until another run arrives, when 6 pays a coin and leaves
    // 1.
    if (s.coins_counter > 5) {
        s.coins_counter -= 5;
        AddCoins(1);
    }
}

// ---------------------------------------------------------------- set-up

void GameData::awake() {
    // Blanks the labels until there is something to show. The target line is filled in start for
    // top matches, and the wicket line stays blank until the first runs are counted.
    setText(txt_score, "");
    setText(txt_toWin, "");
    setText(txt_lastWicketScore, "");
    setText(txt_teamName, "");
    if (auto* ads = VarnelManager::Instance.get()) ads->ShowInGameBannerAds();
}

// The position in this list is the team number minus 1, so team 3 wears KKR. team_names and
// teamLogos are indexed the same way, and a team added or moved here must be added or moved there
// too. The kits are copied, so later changes to the named ones do not reach team_colors.
void GameData::AddTeamColors() {
    team_colors = {DD, GL, KKR, KXIP, MI, RCB, RPS, SRH, CSK, RR,  PRACTICE, IND, AUS, PAK, ENG,
                   SA, WI, BAN, SRI,  NZ, ZIM, AFG, SCO, UAE, IRE, NEP,      NET, CAN, KEN};
}

void GameData::start() {
    auto& s = *Singleton::instance;
    // Whatever way led here (a start, a restart, the next match, a retry from a board),
    // the game begins with no delivery, flight or shot of the game before.
    s.ClearDelivery();
    BallBehaviour::hitBall = nullptr;
    // Must come before SetTeam, which returns without dressing the player while team_colors is
    // empty.
    AddTeamColors();
    world().setTargetFrameRate(60);

    const engine::Template* empty1 = world().findTemplate("Empty1");
    if (!empty1) {
        engine::log::error("GameData: no player template named Empty1");
        return;
    }
    Player = world().instantiate(*empty1, player_pos);
    // Also sets curr_teamName, which the scoreboard and the screen name below read.
    SetTeam(*Player);
    s.player_loaded = true;
    shot_speed = 25;
    setText(txt_score, std::to_string(s.score) + "/");

    engine::log::info("selected team: " + std::to_string(s.selected_team));
    // Team number 0 means no team was chosen, and the default logo and name are used.
    if (s.selected_team != 0) {
        auto i = static_cast<std::size_t>(s.selected_team - 1);
        if (auto* logo = img_teamLogo.get(); logo && s.selected_team > 0 && i < teamLogos.size())
            logo->sprite = teamLogos[i];
        setText(txt_teamName, s.curr_teamName);
    } else {
        if (auto* logo = img_teamLogo.get()) logo->sprite = defautTeamLogo;
        setText(txt_teamName, "MOX");
    }

    // Joined part-way through an over: placeholders keep entry k of the list aligned
    // with ball k + 1. They are never shown.
    for (int k = 0; k < s.noOfBalls; ++k) s.score_list.push_back(std::to_string(world().random().range(1, 5)));
    engine::log::info("score list size: " + std::to_string(s.score_list.size()));

    if (s.isThisTopMatch) setText(txt_toWin, TargetText(s));

    std::string name;
    if (s.isThisPractise)
        name = "Practice Mode";
    else if (s.isThisTopMatch)
        name = "Top Matches -  Match -  " + std::to_string(s.currMatchId);
    else
        name = s.curr_teamName + " - " + std::to_string(s.wicket_limit) + " wickets";
    engine::log::info("active screen name: " + name);
    if (auto* analytics = LorietManager::Instance.get()) analytics->SetActiveScreenTeamProperty(name);
}

void GameData::SetTeam(engine::GameObject& player) {
    auto& s = *Singleton::instance;
    int n = s.selected_team;
    // A number outside the table leaves both the player's colours and curr_teamName as they were.
    if (n < 1 || n > static_cast<int>(team_colors.size())) return;
    auto team = static_cast<std::size_t>(n - 1);
    if (team < team_names.size()) s.curr_teamName = team_names[team];
    auto renderers = player.getComponentsInChildren<engine::SpriteRenderer>();
    const Kit& kit = team_colors[team];
    // Kit colours start at the third renderer: kit[0] goes to renderers[2] and kit[4] to
    // renderers[6], while the first two keep their own colours. All five need at least seven
    // renderers, and the order of the player's child objects decides which part gets which colour.
    for (std::size_t j = 0; j < 5 && j < kit.size() && j + 2 < renderers.size(); ++j) {
        renderers[j + 2]->color = kit[j];
        const auto& c = kit[j];
        engine::log::info("kit colour " + std::to_string(j) + " on " + renderers[j + 2]->gameObject().name() + ": " +
                          std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
                          std::to_string(c.a));
    }
}

// ---------------------------------------------------------------- the innings step

std::string GameData::TargetText(const Singleton& s) {
    // Past the target the subtraction would go negative: 52 runs against a target of 50 would read
    // "need -2".
    if (s.score > s.target_score) return "need 0 runs in " + std::to_string(s.balls_left);
    return "need " + std::to_string(s.target_score - s.score) + " runs in " + std::to_string(s.balls_left);
}

const GameData::RunZone* GameData::ZoneFor(int runs) const {
    switch (runs) {
        case 1: return &run1;
        case 2: return &run2;
        case 3: return &run3;
        case 4: return &run4;
        case 6: return &run6;
        // Other values, such as 0 or 5, have no run points, and update then neither moves nor ends
        // the flight.
        default: return nullptr;
    }
}

engine::GameObject* GameData::PopupFor(int runs) const {
    switch (runs) {
        case 1: return scr1.get();
        case 2: return scr2.get();
        case 3: return scr3.get();
        case 4: return scr4.get();
        case 6: return scr6.get();
        default: return nullptr;
    }
}

void GameData::PlayClip(const engine::AudioClipRef& clip) {
    if (auto* source = gameObject().getComponent<engine::AudioSource>(); source && clip) source->playOneShot(clip);
}

void GameData::CountRuns(bool scoop) {
    auto& s = *Singleton::instance;
    // Cleared first because update runs again on later frames of the same flight and would
    // otherwise add the runs each time.
    s.count_score = false;
    s.score += s.shot_score;
    s.currWicket_score += s.shot_score;
    if (scoop) {
        setText(txt_score, std::to_string(s.score) + "/");
        setText(txt_lastWicketScore, "Curr Wicket Score: " + std::to_string(s.currWicket_score));
        PlayClip(clip2);
        // A scoop shows its pop-up as soon as the runs are counted, with anything but a six using
        // the four's. Other shots show theirs when the ball reaches its run point.
        if (auto* pop = s.shot_score == 6 ? scr6.get() : scr4.get()) pop->setActive(true);
    }
    // Reaching the target is enough to win. Setting game_over here stops further bowling at once,
    // while the result waits a second.
    if (s.score >= s.target_score && s.isThisTopMatch) {
        s.game_over = true;
        engine::setActive(btn_hit, false);
        engine::log::info("You Won");
        if (!scoop) savePref("unlockedMatches", TopMatches::unlockedMatches);
        SaveCoins();
        invoke("GameWon", 1.0);
    }
    if (!scoop) {
        setText(txt_score, std::to_string(s.score) + "/");
        setText(txt_lastWicketScore, "Curr Wicket Score: " + std::to_string(s.currWicket_score));
    }
    // One entry per delivery keeps the list in step with the balls of the over; BehindWicket adds
    // the "0" for a ball that was missed.
    s.score_list.push_back(std::to_string(s.shot_score));
    ShowOverResult(scoreText_list);
    // Once the match is won there is nothing left to need.
    if (s.isThisTopMatch)
        setText(txt_toWin, s.game_over ? "won with " + std::to_string(s.balls_left) + " balls left" : TargetText(s));
}

void GameData::update() {
    auto& s = *Singleton::instance;
    setText(txt_coins, std::to_string(coins));

    if (s.shotMoving) {
        if (s.count_score) {
            PlayClip(clip1);
            CountRuns(false);
        }
        const RunZone* zone = ZoneFor(s.shot_score);
        engine::GameObject* ball = BallBehaviour::hitBall.get();
        // A negative shot_point becomes a huge unsigned value and fails the size check below, so
        // it cannot index the zone.
        auto point = static_cast<std::size_t>(s.shot_point);
        if (zone && ball && point < zone->size()) {
            engine::Vec2 target = (*zone)[point];
            // The exact comparison depends on moveTowards ending on the target itself instead of
            // stepping over it. Arrival is noticed on the frame after the last move.
            if (ball->position() == target) {
                // No pop-up over a result panel already shown.
                bool resultShown = panel_gameOverTopMatch && panel_gameOverTopMatch->activeSelf();
                if (auto* pop = PopupFor(s.shot_score); pop && !resultShown) pop->setActive(true);
                if (s.shot_score == 4 || s.shot_score == 6) PlayClip(clip2);
                int runs = s.shot_score;
                DestroyBall();
                EarnFromRuns(runs);
            } else {
                // Speeds are in units per second. With shot_speed at 25, a four flies at 30, a six
                // at 35 and a plate-shot single at 15; the rest keep 25.
                float speed = static_cast<float>(shot_speed);
                if (s.shot_score == 1 && s.plateShot)
                    speed = 15.0f;
                else if (s.shot_score == 4)
                    speed = static_cast<float>(shot_speed + 5);
                else if (s.shot_score == 6)
                    speed = static_cast<float>(shot_speed + 10);
                ball->setPosition(engine::Vec2::moveTowards(ball->position(), target,
                                                            speed * static_cast<float>(world().deltaTime())));
            }
        }
    }

    // The scoop flight ignores shot_point and always heads for behindRun at the plain shot_speed.
    if (s.scoopShot) {
        if (s.count_score) CountRuns(true);
        if (engine::GameObject* ball = BallBehaviour::hitBall.get()) {
            if (ball->position() == behindRun)
                DestroyBall();
            else
                ball->setPosition(engine::Vec2::moveTowards(
                    ball->position(), behindRun,
                    static_cast<float>(shot_speed) * static_cast<float>(world().deltaTime())));
        }
    }
}

void GameData::DestroyBall() {
    auto& s = *Singleton::instance;
    // Both flight flags must drop here, or update would go on treating the finished shot as being
    // in flight.
    s.shotMoving = false;
    s.scoopShot = false;
    s.plateShot = false;
    world().destroy(BallBehaviour::hitBall.get());
    // The one-second delay also keeps the run pop-up visible, since GetReadyForNextBall is what
    // hides it.
    invoke("GetReadyForNextBall", 1.0);
}

void GameData::HidePopups() {
    for (auto* p : {scr1.get(), scr2.get(), scr3.get(), scr4.get(), scr6.get()})
        if (p) p->setActive(false);
}

void GameData::GetReadyForNextBall() {
    // A won match's last shot still arrives, but asks for no ball after the end.
    auto& s = *Singleton::instance;
    if (!s.game_over) s.startBall = true;
    HidePopups();
}

void GameData::GameWon() {
    auto& s = *Singleton::instance;
    if (auto* p = Player.get())
        if (auto* anim = p->getComponent<engine::Animator>()) anim->stopPlayback();
    // After the last row there is no next match to offer: the panel says the schedule
    // is complete instead.
    bool scheduleDone = s.currMatchId >= static_cast<int>(s.list.size());
    // Match ids count from 1. In a list of 10, winning match 3 offers the next button, while
    // winning match 10 shows the schedule text in its place.
    if (auto* panel = panel_gameOverTopMatch.get() ? panel_gameOverTopMatch->find("panel") : nullptr) {
        for (auto [name, on] : {std::pair{"Win", true},
                                {"Loose", false},
                                {"btn_next", !scheduleDone},
                                {"btn_restart", false},
                                {"txt_scheduleComplete", scheduleDone}})
            if (auto* c = panel->find(name)) c->setActive(on);
    }
    // The row after the one just won sits at position currMatchId; a won last row (or a
    // match id outside the catalogue) unlocks nothing.
    if (s.currMatchId >= 0 && s.currMatchId < static_cast<int>(s.list.size())) {
        // Because ids start at 1 and positions at 0, currMatchId is already the index of the
        // following row: after match 3, index 3 is the fourth match.
        auto& next = s.list[static_cast<std::size_t>(s.currMatchId)];
        // Only a locked row is opened and counted, so winning an earlier match again does not
        // raise unlockedMatches twice.
        if (next.lock_status == 0) {
            next.lock_status = 1;
            TopMatches::unlockedMatches += 1;
            savePref("unlockedMatches", TopMatches::unlockedMatches);
        }
    }
    s.currWicket_score = 0;
    HidePopups();  // the result panel shows alone
    ShowInnings(panel_gameOverTopMatch.get());
    // Shown last, once its contents are set. From then on update sees the panel as active and
    // holds back the run pop-up of a shot still in flight.
    engine::setActive(panel_gameOverTopMatch, true);
}

}  // namespace game
