#pragma once

// The shared settings record: the advertising switches and frequencies, the rate-us
// frequency, the five cross-promotion entries and the counters that run across screens.
// One record per world (DataGame::shared(world)); every component that holds a
// `dataGame` refers to it, so a change made by one is seen by all at once. Nothing writes it to
// storage: each launch starts again from the shipped values (and --config overrides).
//
// Switches are whole numbers compared with 1, not flags: any other value is off.

#include <string>

#include "engine/render/sprite.hpp"

namespace engine {
class World;
}  // namespace engine

namespace platform {
class Config;
class Fields;
}  // namespace platform

namespace game {

class DataGame {
public:
    // The world's record, made with the shipped values and the --config overrides on
    // first use, and kept until the world goes.
    static DataGame& shared(engine::World& world);
    // Registers the field table with --config and the "DataGame" section of `state`.
    static void registerSettings(platform::Config& config);
    // The values stored with the app.
    static DataGame shipped();

    int rateUsCount = 1;
    int rateUsCurentCount = 0;
    int inGameCurentCount = 0;
    int inGameCount = 0;
    int inGameOn = 0;
    // Store links of the promotion entry on screen; empty until an entry is displayed.
    std::string inGameLinkToBeopenedInAndroid;
    std::string inGameLinkToBeopenedInIOS;
    int Banneringameon = 0;
    int Banneroutgameon = 0;
    int IntertialfrequencyCurentCount = 0;
    int Intertialfrequency = 0;
    int NativeAdsExitOn = 0;
    int IntertialfrequencyGameOverCurentCount = 0;
    int IntertialfrequencyGameOver = 0;
    int TovexAdsIsOn = 0;
    bool b_editName = false;
    std::string m_userName;
    int GAME_SCORE_NEW = 0;
    int maxNameLength = 20;
    engine::SpriteRef inGameImage;
    engine::SpriteRef inGameImage1;
    engine::SpriteRef inGameImage2;
    engine::SpriteRef inGameImage3;
    engine::SpriteRef inGameImage4;
    engine::SpriteRef inGameImageOffline;
    std::string inGameName;
    std::string inGameName1;
    std::string inGameName2;
    std::string inGameName3;
    std::string inGameName4;
    std::string inGameImageLink;
    std::string inGameImageLink1;
    std::string inGameImageLink2;
    std::string inGameImageLink3;
    std::string inGameImageLink4;
    std::string inGameLink_Andoid;
    std::string inGameLink_Andoid1;
    std::string inGameLink_Andoid2;
    std::string inGameLink_Andoid3;
    std::string inGameLink_Andoid4;
    std::string inGameLink_iOS;
    std::string inGameLink_iOS1;
    std::string inGameLink_iOS2;
    std::string inGameLink_iOS3;
    std::string inGameLink_iOS4;
    int inGameDisplaySequenceCounter = 0;

    // Entry-indexed views of the five-field families (index 0 to 4).
    engine::SpriteRef& image(int entry);
    std::string& name(int entry);
    std::string& imageLink(int entry);
    std::string& linkAndroid(int entry);
    std::string& linkIOS(int entry);

    // The field table: every field by name; pictures read-only, as [width, height] or null.
    void fields(platform::Fields& f);
};

}  // namespace game
