#pragma once

// The platform's screens the window draws over the game: the open native dialog, the
// ad placeholders of the local ad networks, and a note when the share sheet copied text.

#include "engine/backend/overlay.hpp"

namespace platform {
class Services;
}

namespace app {

engine::OverlayPaint platformOverlay(platform::Services& services);

}  // namespace app
