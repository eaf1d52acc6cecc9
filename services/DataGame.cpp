/*
 * Holds the game's settings and promotion entries as one record per world. The record starts from
 * built-in values, has the configured ones laid over it on first use, and is then shared by
 * reference, so a change made by one caller is seen by the others in that world. The numbered
 * accessors and the field list reach the same members by two routes: by entry number and by name.
 */
#include "services/DataGame.hpp"

#include <optional>
#include <stdexcept>

#include "engine/world.hpp"
#include "platform/automation.hpp"
#include "platform/fields.hpp"
#include "platform/services.hpp"

namespace game {

namespace {

// Describes a sprite by size alone: null when there is no sprite, [0, 0] when it has no picture,
// otherwise [width, height]. The two empty cases stay distinguishable to a reader.
platform::Json pictureSize(const engine::SpriteRef& sprite) {
    if (!sprite) return nullptr;
    if (!sprite->picture) return platform::Json::array({0, 0});
    return platform::Json::array({sprite->picture->width, sprite->picture->height});
}

// Returns a reference to the chosen member itself, so the accessors built on it serve for both
// reading and assigning. An entry outside 0 to 4 throws rather than falling back to a neighbour; 5
// gives "promotion entry 5 is not 0 to 4".
template <class T>
T& pick(int entry, T& e0, T& e1, T& e2, T& e3, T& e4) {
    switch (entry) {
        case 0: return e0;
        case 1: return e1;
        case 2: return e2;
        case 3: return e3;
        case 4: return e4;
    }
    throw std::out_of_range("promotion entry " + std::to_string(entry) + " is not 0 to 4");
}

}  // namespace

// Serves both as the base that shared builds on and as the reset that registerSettings hands over,
// so a default changed here changes in both places. Members not assigned below keep what a new
// DataGame starts with.
DataGame DataGame::shipped() {
    // Values in force until the feed arrives, and the only ones when it never does.
    // docs/config.md lists them.
    DataGame d;
    d.rateUsCount = 3;
    d.inGameOn = 0;  // no pictures ship with the app, so nothing to promote offline
    d.Banneringameon = 1;
    d.Banneroutgameon = 1;
    d.Intertialfrequency = 3;
    d.IntertialfrequencyGameOver = 2;
    d.NativeAdsExitOn = 1;
    d.TovexAdsIsOn = 0;
    d.maxNameLength = 20;
    return d;
}

namespace {
// The optional tells a world whose record is not yet built from one whose record holds default
// values.
struct WorldRecord {
    std::optional<DataGame> record;
};
}  // namespace

DataGame& DataGame::shared(engine::World& world) {
    std::optional<DataGame>& slot = world.state<WorldRecord>().record;
    if (!slot) {
        // The order matters: defaults first, then the configured fields over them. The slot is
        // filled only once both steps are through, so if applyFields throws, it stays empty and
        // the next call starts again. Later calls skip this block and do not apply the
        // configuration anew.
        DataGame d = shipped();
        platform::Services::get().config().applyFields("DataGame", d);
        slot = std::move(d);
    }
    return *slot;
}

void DataGame::registerSettings(platform::Config& config) {
    // The name must match the one given to applyFields in shared. The callback replaces the whole
    // record, so values set during play are lost with it.
    config.registerFields<DataGame>("DataGame", [](DataGame& d) { d = shipped(); });
}

// Entry 0 is the member without a number and entries 1 to 4 are the numbered ones: image(3) is
// inGameImage3. The four accessors below keep the same order, so one entry number gives the
// picture, name and links that belong together.
engine::SpriteRef& DataGame::image(int entry) {
    return pick(entry, inGameImage, inGameImage1, inGameImage2, inGameImage3, inGameImage4);
}
std::string& DataGame::name(int entry) {
    return pick(entry, inGameName, inGameName1, inGameName2, inGameName3, inGameName4);
}
std::string& DataGame::imageLink(int entry) {
    return pick(entry, inGameImageLink, inGameImageLink1, inGameImageLink2, inGameImageLink3, inGameImageLink4);
}
std::string& DataGame::linkAndroid(int entry) {
    return pick(entry, inGameLink_Andoid, inGameLink_Andoid1, inGameLink_Andoid2, inGameLink_Andoid3,
                inGameLink_Andoid4);
}
std::string& DataGame::linkIOS(int entry) {
    return pick(entry, inGameLink_iOS, inGameLink_iOS1, inGameLink_iOS2, inGameLink_iOS3, inGameLink_iOS4);
}

// Pairs each member with the name it is known by outside the class. The strings repeat the
// members' spelling, "Andoid" and "Curent" included; correcting one alone would change the name
// that readers of these fields must use.
void DataGame::fields(platform::Fields& f) {
    f.field("rateUsCount", rateUsCount);
    f.field("rateUsCurentCount", rateUsCurentCount);
    f.field("inGameCurentCount", inGameCurentCount);
    f.field("inGameCount", inGameCount);
    f.field("inGameOn", inGameOn);
    f.field("inGameLinkToBeopenedInAndroid", inGameLinkToBeopenedInAndroid);
    f.field("inGameLinkToBeopenedInIOS", inGameLinkToBeopenedInIOS);
    f.field("Banneringameon", Banneringameon);
    f.field("Banneroutgameon", Banneroutgameon);
    f.field("IntertialfrequencyCurentCount", IntertialfrequencyCurentCount);
    f.field("Intertialfrequency", Intertialfrequency);
    f.field("NativeAdsExitOn", NativeAdsExitOn);
    f.field("IntertialfrequencyGameOverCurentCount", IntertialfrequencyGameOverCurentCount);
    f.field("IntertialfrequencyGameOver", IntertialfrequencyGameOver);
    f.field("TovexAdsIsOn", TovexAdsIsOn);
    f.field("b_editName", b_editName);
    f.field("m_userName", m_userName);
    f.field("GAME_SCORE_NEW", GAME_SCORE_NEW);
    f.field("maxNameLength", maxNameLength);
    // Pictures are given as sizes worked out at this moment, so nothing can be written back to a
    // sprite through them.
    f.readOnly("inGameImage", pictureSize(inGameImage));
    f.readOnly("inGameImage1", pictureSize(inGameImage1));
    f.readOnly("inGameImage2", pictureSize(inGameImage2));
    f.readOnly("inGameImage3", pictureSize(inGameImage3));
    f.readOnly("inGameImage4", pictureSize(inGameImage4));
    // This picture has no entry number, so image cannot return it.
    f.readOnly("inGameImageOffline", pictureSize(inGameImageOffline));
    f.field("inGameName", inGameName);
    f.field("inGameName1", inGameName1);
    f.field("inGameName2", inGameName2);
    f.field("inGameName3", inGameName3);
    f.field("inGameName4", inGameName4);
    f.field("inGameImageLink", inGameImageLink);
    f.field("inGameImageLink1", inGameImageLink1);
    f.field("inGameImageLink2", inGameImageLink2);
    f.field("inGameImageLink3", inGameImageLink3);
    f.field("inGameImageLink4", inGameImageLink4);
    f.field("inGameLink_Andoid", inGameLink_Andoid);
    f.field("inGameLink_Andoid1", inGameLink_Andoid1);
    f.field("inGameLink_Andoid2", inGameLink_Andoid2);
    f.field("inGameLink_Andoid3", inGameLink_Andoid3);
    f.field("inGameLink_Andoid4", inGameLink_Andoid4);
    f.field("inGameLink_iOS", inGameLink_iOS);
    f.field("inGameLink_iOS1", inGameLink_iOS1);
    f.field("inGameLink_iOS2", inGameLink_iOS2);
    f.field("inGameLink_iOS3", inGameLink_iOS3);
    f.field("inGameLink_iOS4", inGameLink_iOS4);
    f.field("inGameDisplaySequenceCounter", inGameDisplaySequenceCounter);
}

}  // namespace game
