/*
 * Adds commands for a web page that drives the game, and keeps the frame timings behind one of
 * them. The constructor registers the handlers with the port of the platform services, which must
 * already exist. The handlers read the world and the backend, or change this object's own state:
 * realtime sets the flag returned by realtime(), and perf reads or clears the samples that
 * frameDone collects. frameDone also tells the page, one time, that the menu is on screen.
 */
#include "app/web/page_commands.hpp"

#include <algorithm>
#include <emscripten.h>

#include "engine/backend/web/web_art.hpp"
#include "engine/ui/widgets.hpp"
#include "platform/automation.hpp"
#include "platform/services.hpp"

// clang-format off
EM_JS(void, cricket_first_menu_frame, (), {
  Module.cricketFirstMenuFrameMs = performance.now();
  if (Module.cricketFirstFrame) Module.cricketFirstFrame(Module.cricketFirstMenuFrameMs);
});
// clang-format on

namespace app {

using platform::CommandArgs;
using platform::CommandError;
using platform::Json;

PageCommands::PageCommands(engine::World& world, engine::WebBackend& backend) : world_(world), backend_(backend) {
    auto& port = platform::Services::get().port();
    entries_.push_back(port.addCommand(
        "realtime",
        [this](const CommandArgs& a) {
            const std::string& w = a.at(0, "on|off");
            // Anything but the two exact words is refused, so a typing error cannot switch the
            // mode silently.
            if (w != "on" && w != "off") throw CommandError("realtime takes on or off, not: " + w);
            realtime_ = w == "on";
            return Json{{"realtime", realtime_}};
        },
        "realtime on|off: whether the browser's frames move the game"));
    entries_.push_back(port.addCommand(
        "locate",
        [this](const CommandArgs& a) {
            if (a.rest.empty()) throw CommandError("missing object name");
            engine::GameObject* o = world_.findByName(a.rest);
            if (!o || !o->activeInHierarchy()) throw CommandError("no active object named " + a.rest);
            if (!engine::isUIObject(*o)) throw CommandError(a.rest + " is not a UI object");
            engine::CanvasRect r = engine::canvasRect(*o);
            engine::Vec2 centre = backend_.canvasToPage(r.center);
            // The bottom right corner: y grows upwards on the canvas and downwards on the page, so
            // both differences below come out positive. An object of 200 by 80 shown at half scale
            // gives half sizes of 50 and 20.
            engine::Vec2 corner = backend_.canvasToPage({r.center.x + r.size.x / 2, r.center.y - r.size.y / 2});
            return Json{{"x", centre.x},
                        {"y", centre.y},
                        {"half_width", corner.x - centre.x},
                        {"half_height", corner.y - centre.y},
                        {"on_screen", engine::isOnScreen(*o)}};
        },
        "locate NAME: the page position (CSS pixels from the canvas's corner) of a UI object's centre"));
    entries_.push_back(port.addCommand(
        "field",
        [this](const CommandArgs& a) {
            if (a.rest.empty()) throw CommandError("missing input field name");
            engine::GameObject* o = world_.findByName(a.rest);
            // A missing object and an object without a field both end as null, and so share one
            // error.
            auto* field = o ? o->getComponentInChildren<engine::InputField>() : nullptr;
            if (!field) throw CommandError("no input field named " + a.rest);
            return Json{{"text", field->text}, {"focused", field->focused}, {"limit", field->characterLimit}};
        },
        "field NAME: an input field's text, whether it is being edited, and its length limit"));
    entries_.push_back(port.addCommand(
        "art",
        [this](const CommandArgs&) {
            const engine::WebArt& art = backend_.art();
            const engine::WebArtStats& st = art.stats();
            return Json{{"images", art.names()},          {"pages", st.pages},        {"scale", art.scale()},
                        {"generation", art.generation()}, {"pending", art.pending()}, {"rasterise_ms", st.rasteriseMs},
                        {"pack_ms", st.packMs},           {"upload_ms", st.uploadMs}};
        },
        "art: the drawings in the art atlas, its pages and scale, and how long it took to make"));
    entries_.push_back(port.addCommand(
        "perf",
        [this](const CommandArgs& a) {
            if (!a.words.empty() && a.words[0] == "reset") {
                frameMs_.clear();
                // The write position must go back together with the samples, or the refilled ring
                // would overwrite in the wrong order. After a reset the answer is just a count of
                // 0.
                next_ = 0;
            }
            // Sorts a copy: the ring itself must keep its order, since frameDone replaces the
            // oldest entry by position.
            std::vector<double> v = frameMs_;
            Json j{{"frames", v.size()}};
            if (v.empty()) return j;
            std::sort(v.begin(), v.end());
            // With an even count this is the upper of the two middle values: index 2 of 4.
            j["median_ms"] = v[v.size() / 2];
            // A full ring of 600 reads index 570, ten samples read index 9, and a single sample
            // reads index 0.
            j["p95_ms"] = v[std::min(v.size() - 1, v.size() * 95 / 100)];
            j["max_ms"] = v.back();
            return j;
        },
        "perf [reset]: CPU time of the recent real-time frames in ms (median, 95th percentile, most)"));
}

// entries_ is the last member with storage, so it is destroyed before the fields that the handlers
// use.
PageCommands::~PageCommands() = default;

void PageCommands::frameDone(double ms) {
    // While the ring fills, next_ moves along with the size and is back at 0 after 600 frames,
    // which is where the oldest sample lies when overwriting begins.
    if (frameMs_.size() < kFrames)
        frameMs_.push_back(ms);
    else
        frameMs_[next_] = ms;
    next_ = (next_ + 1) % kFrames;
    // An active menu scene alone is not enough, because it may be loaded before anything is drawn;
    // the backend must have drawn a frame too.
    if (!firstMenuFrame_ && world_.activeScene() == "MenuScene" && backend_.framesDrawn() > 0) {
        // Set before the page is called, so the message goes out once even though frames keep
        // coming.
        firstMenuFrame_ = true;
        cricket_first_menu_frame();
    }
}

}  // namespace app
