#pragma once

// The registration panel of the menu scene. On the first start it asks for a name (the
// name box inside the panel leaves it in DataGame::m_userName), sends the registration
// request and stores what the service returns: the signing key, the player's id and the
// name as the service keeps it. From then on the welcome label shows that name with an
// edit button; editing sends the same request again with the new name.
//
// The panel is the object that carries this component: shown at (0, 0), hidden at
// (10000, 10000); it stays active while hidden.

#include <string>

#include "engine/object.hpp"
#include "engine/routine.hpp"

namespace platform {
class Config;
class Fields;
}  // namespace platform

namespace game {

class DataGame;

class RegesterUserScreen : public engine::Component {
public:
    std::string filterStr = "Reg User";
    // The device identifier last sent in a registration request.
    std::string m_uID;
    std::string link_register_user;
    engine::Ref<engine::GameObject> EditButn;
    engine::Ref<engine::GameObject> WelcomeText;
    DataGame* dataGame = nullptr;

    RegesterUserScreen();
    void awake() override;
    void onDestroy() override;

    // The settings table (--config "RegesterUserScreen").
    void fields(platform::Fields& f);
    static void registerSettings(platform::Config& config);

    void SetUp();
    void m_RegisterGamer();
    void EditNameHanlder();
    // "Later": puts the name box away for this visit to the menu without registering, so
    // a player who is offline (or does not want to register yet) can still play. The
    // edit button stays to open it again; the next menu visit asks again.
    void RegisterLater();
    void ShowEnterNameBg_DJ();
    void HideEnterNameBg_DJ();
    void ShowUserName();
    void HideUserName();
    static std::string FirstCharToUpper(const std::string& input);

    bool isPanelShown() const;

    static constexpr const char* kOfflineTitle = "No Internet Connection";
    static constexpr const char* kRegisterOffline = "Please check your internet connection to register your name.";
    static constexpr const char* kEditOffline = "Please check your internet connection to edit your name.";

private:
    engine::Routine RegisterUser();
    void showOfflinePopup(const char* message);
    void onSceneLoaded(const std::string& scene);

    bool putOff_ = false;  // "Later" was pressed on this menu visit
    int sceneListener_ = 0;
};

}  // namespace game
