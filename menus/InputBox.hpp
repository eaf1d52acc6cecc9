#pragma once

// The name box of the player-name panel: the field where the player types the name to
// register, a continue control shown once the name is long enough and a notice shown
// while it is too short. The typed name, lower-cased, waits in DataGame::m_userName for
// the registration request. One persistent instance.

#include <string>
#include <string_view>

#include "engine/object.hpp"
#include "engine/ui/widgets.hpp"

namespace game {

class DataGame;

class InputBox : public engine::Component {
public:
    static inline engine::Ref<InputBox> Instance;

    engine::Ref<engine::GameObject> ipText;        // holds the input field
    engine::Ref<engine::GameObject> continueButn;  // shown from 3 characters
    engine::Ref<engine::GameObject> requiredText;  // shown below 3 characters
    engine::Ref<engine::Text> welcometext;
    DataGame* dataGame = nullptr;

    void awake() override;
    void onDestroy() override;

    // The field's edit callback; the text is read from ipText.
    void onClickedInputBox(const engine::InputField* field);
    // Fills the welcome label, title-cased and cut to maxNameLength, in the menu only.
    void ShowUserName(const std::string& name);
    static std::string FirstCharToUpper(std::string_view input);
};

}  // namespace game
