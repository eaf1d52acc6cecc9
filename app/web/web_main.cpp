// The game in a web page: the same world, platform services and scenes as `cricket`,
// on the browser backend. The data folder lives in the page's storage (each file the
// game replaces is stored at once), the leaderboard and feed addresses are those of the
// page's own origin, the frame loop follows the browser's display refresh, and the
// automation port is the page function `cricket.command(line)`.

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <emscripten.h>
#include <memory>
#include <string>
#include <unistd.h>

#include "app/driver.hpp"
#include "app/platform_overlay.hpp"
#include "app/web/page_commands.hpp"
#include "engine/backend/web/web_backend.hpp"
#include "engine/log.hpp"
#include "engine/resources/resources_dir.hpp"
#include "engine/world.hpp"
#include "platform/atomic_file.hpp"
#include "platform/fields.hpp"
#include "platform/services.hpp"
#include "scenes/install.hpp"

// clang-format off
// The files of the data folder kept in localStorage, written back into the page's file
// system before the game starts.
EM_JS(void, cricket_restore_data, (const char* dir), {
  var prefix = "cricket:" + UTF8ToString(dir) + "/";
  FS.mkdirTree(UTF8ToString(dir));
  try {
    for (var i = 0; i < localStorage.length; ++i) {
      var key = localStorage.key(i);
      if (key.indexOf(prefix) !== 0) continue;
      var name = key.substring(prefix.length);
      if (name.indexOf("/") >= 0 || name === "" || name === "." || name === "..") continue;
      FS.writeFile(prefix.substring(8) + name, localStorage.getItem(key));
    }
  } catch (e) { console.warn("cricket: stored progress unavailable: " + e); }
});
EM_JS(int, cricket_store_file, (const char* path, const char* content, int size), {
  try {
    var key = "cricket:" + UTF8ToString(path);
    if (content) localStorage.setItem(key, UTF8ToString(content, size));
    else localStorage.removeItem(key);
    return 1;
  } catch (e) { return 0; }
});
EM_JS(char*, cricket_page_origin, (), {
  var o = location.origin, n = lengthBytesUTF8(o) + 1, p = _malloc(n);
  stringToUTF8(o, p, n);
  return p;
});
EM_JS(int, cricket_art_wanted, (), { return Module.cricketArt === false ? 0 : 1; });
EM_JS(void, cricket_page_ready, (), { if (Module.cricketReady) Module.cricketReady(); });
EM_JS(void, cricket_share_text, (const char* text), {
  var t = UTF8ToString(text);
  if (navigator.share) navigator.share({text: t}).catch(function() {});
  else if (navigator.clipboard && navigator.clipboard.writeText) navigator.clipboard.writeText(t).catch(function() {});
});
EM_JS(int, cricket_open_window, (const char* url), {
  return window.open(UTF8ToString(url), "_blank", "noopener") ? 1 : 0;
});
// clang-format on

namespace {

constexpr const char* kDataDir = "/data";

// The service's endpoints, on the page's own origin.
platform::Json endpoints(const std::string& origin) {
    auto at = [&](const char* path) { return origin + path; };
    return {
        {"LeaderBoardManager",
         {{"link_update_score", at("/update_score")},
          {"link_get_leaderboard", at("/get_leaderboard")},
          {"link_update_score_CWC", at("/update_score_cwc")},
          {"link_get_leaderboard_CWC", at("/get_leaderboard_cwc")},
          {"link_update_score_personal", at("/update_score_personal")},
          {"link_get_leaderboard_personal", at("/get_leaderboard_personal")}}},
        {"RegesterUserScreen", {{"link_register_user", at("/register")}}},
        {"inGamePromotion", {{"url_android", at("/feed")}, {"url_iOS", at("/feed")}}},
    };
}

struct Page {
    std::unique_ptr<engine::World> world;
    std::unique_ptr<platform::Services> services;
    std::unique_ptr<engine::WebBackend> backend;
    std::unique_ptr<app::Driver> driver;
    std::unique_ptr<app::PageCommands> commands;
    double lastFrame = 0;
};

Page* page = nullptr;

void frame() {
    double now = emscripten_get_now();
    // A frame longer than this (a background tab, a debugger) counts as this long.
    double delta = page->lastFrame > 0 ? std::min((now - page->lastFrame) / 1000.0, 0.1) : 1.0 / 60.0;
    page->lastFrame = now;
    // The first frame waits for the art, and the game's time with it.
    if (page->backend->waitingForArt()) return;
    if (!page->commands->realtime()) return;
    page->backend->pumpEvents(*page->world);
    page->world->step(delta);
    page->commands->frameDone(emscripten_get_now() - now);
}

std::uint64_t randomSeed() {
    std::uint64_t seed = 0;
    if (::getentropy(&seed, sizeof seed) != 0)
        seed = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    return seed;
}

}  // namespace

extern "C" {

// The automation port: one command line in, its JSON answer out (valid until the next call).
EMSCRIPTEN_KEEPALIVE const char* cricket_command(const char* line) {
    static std::string answer;
    answer = page ? page->driver->execute(line ? line : "")
                  : std::string(R"({"ok":false,"error":"the game has not started"})");
    return answer.c_str();
}

// The page is being closed: store what the game keeps.
EMSCRIPTEN_KEEPALIVE void cricket_flush() {
    if (page && page->services) page->services->flush();
}
}

int main() {
    // The resources are packed into the page's file system here.
    ::setenv("CRICKET_RESOURCES", "/resources", 1);
    cricket_restore_data(kDataDir);
    platform::setFileObserver([](const std::filesystem::path& path, const std::string_view* content) {
        if (path.parent_path() != kDataDir) return;
        if (!cricket_store_file(path.c_str(), content ? content->data() : nullptr,
                                content ? static_cast<int>(content->size()) : 0))
            engine::log::error("page: cannot store " + path.filename().string() + " in the browser's storage");
    });

    page = new Page;
    page->world = std::make_unique<engine::World>(randomSeed());
    // As the native start-up: every settings class known, the overrides (here the
    // service's addresses on this origin) loaded, then the services built from them.
    platform::Config config;
    platform::Services::registerSettings(config);
    game::registerSettings(config);
    char* origin = cricket_page_origin();
    config.load(endpoints(origin));
    std::free(origin);
    platform::Options options;
    options.dataDir = kDataDir;
    options.headless = false;
    try {
        page->services = std::make_unique<platform::Services>(*page->world, options, std::move(config));
    } catch (const std::exception& e) {
        engine::log::error(std::string("cannot start the platform services: ") + e.what());
        return 1;
    }
    platform::Services& services = *page->services;
    game::install(*page->world);

    page->backend = std::make_unique<engine::WebBackend>(
        *page->world, "#game", cricket_art_wanted() ? engine::resourcePath("art").string() : std::string());
    page->backend->setOverlay(app::platformOverlay(services));
    page->backend->setLifecycleHandler([](void*) { cricket_flush(); }, nullptr);
    services.share().setClipboardSink([](const std::string& text) { cricket_share_text(text.c_str()); });
    // The device checks the address first (http, https and store schemes only).
    services.device().setOpener([](const std::string& url) { return cricket_open_window(url.c_str()) != 0; });

    engine::World& world = *page->world;
    page->world->setRenderer([](engine::World& w) { page->backend->render(w); });
    world.loadScene("MenuScene");
    page->driver = std::make_unique<app::Driver>(world, *page->backend, services.port());
    page->commands = std::make_unique<app::PageCommands>(world, *page->backend);
    cricket_page_ready();
    // The browser calls frame() before each repaint; main returns to it here for good.
    emscripten_set_main_loop(frame, 0, 1);
    return 0;
}
