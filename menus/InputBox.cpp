#include "menus/InputBox.hpp"

#include "engine/world.hpp"
#include "menus/LowerCase.hpp"
#include "platform/device.hpp"
#include "services/DataGame.hpp"

namespace game {

namespace {

// Length in characters (UTF-8 code points), as the player counts them.
std::size_t characterCount(std::string_view text) {
    std::size_t n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// The first `count` characters of a UTF-8 text.
std::string firstCharacters(std::string_view text, std::size_t count) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (seen == count) return std::string(text.substr(0, i));
            ++seen;
        }
    }
    return std::string(text);
}

}  // namespace

void InputBox::awake() {
    if (Instance && Instance.get() != this) {
        world().destroy(gameObject());
        return;
    }
    Instance = this;
    world().dontDestroyOnLoad(gameObject().root());
}

void InputBox::onDestroy() {
    if (Instance.get() == this) Instance.reset();
}

void InputBox::onClickedInputBox(const engine::InputField* /*field*/) {
    engine::GameObject* box = ipText.get();
    auto* input = box ? box->getComponentInChildren<engine::InputField>(true) : nullptr;
    if (!input) return;
    std::string name = LowerCase(input->text);
    bool longEnough = characterCount(name) > 2;
    if (auto* o = continueButn.get()) o->setActive(longEnough);
    if (auto* o = requiredText.get()) o->setActive(!longEnough);
    DataGame& record = dataGame ? *dataGame : DataGame::shared();
    record.m_userName = name;
}

void InputBox::ShowUserName(const std::string& name) {
    if (world().activeScene() != "MenuScene") return;
    std::string shown = FirstCharToUpper(name);
    int limit = (dataGame ? *dataGame : DataGame::shared()).maxNameLength;
    if (limit >= 0 && characterCount(shown) > static_cast<std::size_t>(limit))
        shown = firstCharacters(shown, static_cast<std::size_t>(limit)) + "..";
    if (auto* label = welcometext.get()) label->text = shown;
}

std::string InputBox::FirstCharToUpper(std::string_view input) { return platform::Device::titleCase(input); }

}  // namespace game
