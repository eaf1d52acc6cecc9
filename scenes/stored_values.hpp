#pragma once

// Loads the coin balance and the unlocked-match count from the preference store when a
// scene is created, as each menu and in-game controller does. Stands in for that
// controller (UIHandler) until it lands.

#include "engine/object.hpp"

namespace game {

class StoredValues : public engine::Component {
public:
    void awake() override;
};

}  // namespace game
