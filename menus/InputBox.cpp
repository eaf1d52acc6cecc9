/*
 * Stores the name being typed, lower-cased, and switches the continue control and the notice by
 * its length; separately, it turns a name into the welcome text. Both paths use the record in
 * dataGame when it is set and the world's shared one otherwise.
 */
#include "menus/InputBox.hpp"

#include "engine/single_instance.hpp"
#include "engine/utf8.hpp"
#include "engine/world.hpp"
#include "leaderboards/ShortName.hpp"
#include "platform/device.hpp"
#include "services/DataGame.hpp"

namespace game {

void InputBox::awake() { engine::registerInstance(*this, Instance); }

void InputBox::onDestroy() {
    // The check keeps a duplicate's destruction from clearing a reference that points at another
    // instance.
    if (Instance.get() == this) Instance.reset();
}

void InputBox::onClickedInputBox(const engine::InputField* /*field*/) {
    engine::GameObject* box = ipText.get();
    auto* input = box ? box->getComponentInChildren<engine::InputField>(true) : nullptr;
    if (!input) return;
    std::string name = platform::Device::lowerCase(input->text);
    bool longEnough = engine::utf8::length(name) > 2;
    engine::setActive(continueButn, longEnough);
    engine::setActive(requiredText, !longEnough);
    DataGame& record = dataGame ? *dataGame : DataGame::shared(world());
    // Stored even when the name is too short; just the continue control is held back.
    record.m_userName = name;
}

void InputBox::ShowUserName(const std::string& name) {
    if (world().activeScene() != "MenuScene") return;
    std::string shown = FirstCharToUpper(name);
    int limit = (dataGame ? *dataGame : DataGame::shared(world())).maxNameLength;
    // A negative limit leaves the name uncut.
    if (limit >= 0) shown = shortName(shown, limit);
    if (auto* label = welcometext.get()) label->text = shown;
}

std::string InputBox::FirstCharToUpper(std::string_view input) { return platform::Device::titleCase(input); }

}  // namespace game
