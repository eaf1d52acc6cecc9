#pragma once

// The remote settings and cross-promotion feed. Once per process, when the first menu
// scene starts while the device is online, it POSTs to the feed address, reads the
// switches, frequencies and up to five promoted games into its working fields, copies
// them into the shared record, then downloads the five pictures one after another.
// The menu shows one promoted game at a time and moves on to the next entry each time
// the menu is shown; a tap opens that game's store page.
//
// The feed and the picture addresses come from the network: a picture address that is
// not http(s) is skipped, pictures are decoded by the size-capped PictureDecoder, and
// store links only reach the URL opener, which takes http, https and store schemes.

#include <string>
#include <string_view>

#include "engine/object.hpp"
#include "engine/routine.hpp"
#include "platform/automation.hpp"

namespace platform {
class Fields;
}

namespace game {

class DataGame;

class inGamePromotion : public engine::Component {
public:
    // The feed document's members into the working fields, by the feed's reading rules.
    void ReadFeed(const platform::Json& document);
    static engine::Ref<inGamePromotion> Instance;

    DataGame* dataGame = nullptr;  // copied from the menu controller at start
    std::string url;
    std::string url_iOS;
    std::string url_android;

    // Working copies of the feed's values.
    int inGameOn = 0;
    int inGameCount = 0;
    int Banneringameon = 0;
    int Banneroutgameon = 0;
    int Intertialfrequency = 0;
    int IntertialfrequencyGameOver = 0;
    int NativeAdsExitOn = 0;
    int TovexAdsIsOn = 0;
    int RateUsCount = 0;
    std::string inGameName, inGameName1, inGameName2, inGameName3, inGameName4;
    std::string inGameImageLink, inGameImageLink1, inGameImageLink2, inGameImageLink3, inGameImageLink4;
    std::string inGameLink_Andoid, inGameLink_Andoid1, inGameLink_Andoid2, inGameLink_Andoid3, inGameLink_Andoid4;
    std::string inGameLink_iOS, inGameLink_iOS1, inGameLink_iOS2, inGameLink_iOS3, inGameLink_iOS4;

    inGamePromotion();
    void awake() override;
    void start() override;

    engine::Routine LoadInGamePromotion();
    void SetUpAndDisplayInGamePromotion();
    void SetInGamePromotionUI(int index);
    void InGameClickHandler();
    static std::string escape(std::string_view str);

    // Opens the store link of the entry on screen for this platform (Android's on a
    // platform that is neither); shared with the menu controller's handler of that name.
    static void OpenPromotionLink(const DataGame& record);

    // The settings of the scene object: the two feed addresses.
    void fields(platform::Fields& f);

private:
    void CopyToRecord();
    std::string& name(int entry);
    std::string& imageLink(int entry);
    std::string& linkAndroid(int entry);
    std::string& linkIOS(int entry);
};

}  // namespace game
