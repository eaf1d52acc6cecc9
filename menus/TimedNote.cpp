/*
 * Counts from the latest Restart, so calling it again while the note shows prolongs it.
 */
#include "menus/TimedNote.hpp"

#include "engine/world.hpp"

namespace game {

void TimedNote::Restart() { shownAt_ = world().unscaledTime(); }

void TimedNote::update() {
    if (world().unscaledTime() - shownAt_ >= seconds) gameObject().setActive(false);
}

}  // namespace game
