#pragma once

// The back key (Escape on the desktop, the phone's back button) closes the topmost
// thing: the open native dialog, else the settings or more-coins panel, a board, the
// exit dialog ("Stay") or the name box; on a result panel it goes home; on a screen
// with a Back button it presses it; on the intro and the modes it opens the exit
// dialog; in a match it pauses, and resumes when paused. Under a full-screen ad it
// does nothing.

#include "engine/world.hpp"

namespace game {

class BackKey : public engine::Component {
public:
    void update() override;
};

// Puts a BackKey into every scene as it loads.
void installBackKey(engine::World& world);

}  // namespace game
