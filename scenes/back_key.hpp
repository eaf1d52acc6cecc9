#pragma once

// The back key (Escape on the desktop, the phone's back button): closes the open
// native dialog, else presses what "back" means on the screen shown: Resume on the
// pause panel, the screen's Back button, or Pause during play.

#include "engine/world.hpp"

namespace game {

class BackKey : public engine::Component {
public:
    void update() override;
};

// Puts a BackKey into every scene as it loads.
void installBackKey(engine::World& world);

}  // namespace game
