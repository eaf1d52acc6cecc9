/*
 * Creates the SDL window backend for a world, then connects it to the platform services, which
 * must already exist at that point for the overlay, clipboard and URL opener to be attached.
 */
#include "app/window_backend.hpp"

#include <SDL.h>

#include "app/heap_settings.hpp"
#include "app/platform_overlay.hpp"
#include "engine/backend/sdl/sdl_backend.hpp"
#include "engine/log.hpp"
#include "engine/resources/resources_dir.hpp"
#include "platform/services.hpp"

namespace app {

std::unique_ptr<engine::Backend> makeWindowBackend(engine::World& world) {
    keepHeapCompact();
    std::unique_ptr<engine::SdlBackend> window;
    engine::WindowOptions options;
    // The drawings live with the other resources.
    options.artDirectory = engine::resourcePath("art").string();
    // Only a WindowError turns into the null result that callers must check for; any other
    // exception passes through to them.
    try {
        window = std::make_unique<engine::SdlBackend>(world, options);
    } catch (const engine::WindowError& e) {
        engine::log::warning(std::string(e.what()) + ": running headless");
        return nullptr;
    }
    // Without services the window is still returned, just with none of these hooks.
    if (platform::Services::exists()) {
        platform::Services& services = platform::Services::get();
        window->setOverlay(platformOverlay(services));
        services.share().setClipboardSink([](const std::string& text) { SDL_SetClipboardText(text.c_str()); });
        // The device checks the address first; SDL hands it to the system's opener.
        services.device().setOpener([](const std::string& url) {
            // SDL_OpenURL returns 0 on success and -1 on failure, so the result is turned into the
            // bool the opener reports.
            if (SDL_OpenURL(url.c_str()) == 0) return true;
            engine::log::error(std::string("cannot open the address: ") + SDL_GetError());
            return false;
        });
    }
    return window;
}

}  // namespace app
