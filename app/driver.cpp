/*
 * Plays the game from text commands: run reads a line, execute hands it to the port, and the
 * answer is written before the next line is read. registerCommands puts the handlers into the
 * port's table; each one captures the driver, so the entries kept in commands_ must not outlive
 * it. Of these handlers only run and frames step the world, through stepFrame, while the rest act
 * on it as it stands. A handler reports failure by throwing CommandError. resolve turns a typed
 * name into an object for those that need one, and the quit flag ends both the reading loop and a
 * long advance.
 */
#include "app/driver.hpp"

#include <cmath>
#include <iostream>

#include "engine/backend/headless/headless_backend.hpp"
#include "engine/ui/raycast.hpp"
#include "engine/ui/widgets.hpp"
#include "platform/automation.hpp"
#include "platform/services.hpp"

namespace app {

using platform::CommandArgs;
using platform::CommandError;
using platform::Json;

Driver::Driver(engine::World& world, engine::Backend& backend, platform::Automation& port)
    : world_(world), backend_(backend), port_(port) {
    registerCommands();
}

Driver::Driver(engine::World& world, engine::Backend& backend)
    : Driver(world, backend, platform::Services::get().port()) {}

// Events are pumped before the step, so what they change in the world is there for this same
// frame.
void Driver::stepFrame() {
    backend_.pumpEvents(world_);
    world_.step(engine::HeadlessBackend::kFrame);
}

std::string Driver::execute(const std::string& line) { return port_.execute(line); }

// A driver can be built on a port of its own with no platform services, so exists() is tested
// before get() is called.
bool Driver::quitRequested() const {
    return quit_ || (platform::Services::exists() && platform::Services::get().device().quitRequested());
}

int Driver::run(std::istream& in, std::ostream& out) {
    std::string line;
    // The quit test comes before getline: after a quit the loop ends at once instead of waiting
    // for one more line.
    while (!quitRequested() && std::getline(in, line)) {
        // A blank line gets no answer at all, so a client that counts answers must not count it.
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        out << execute(line) << '\n';
        // The client may wait for this answer before it sends more; left in the buffer of a pipe,
        // the answer would stall both sides.
        out.flush();
    }
    return 0;
}

// "A/B/C": C under B under the first active object named A; a plain name: the first
// active object of that name (or, when `requireActive` is false, any object of that name).
engine::GameObject& Driver::resolve(const std::string& name, bool requireActive) const {
    if (name.empty()) throw CommandError("missing object name");
    auto slash = name.find('/');
    // Without a slash, find gives npos and substr takes the whole name as the head.
    std::string head = name.substr(0, slash);
    engine::GameObject* o = world_.findByName(head);
    // An active object wins over an inactive one of the same name; the wider search runs only when
    // the first finds nothing.
    if (!o && !requireActive) o = world_.findByName(head, true);
    if (!o) throw CommandError("no " + std::string(requireActive ? "active " : "") + "object named " + head);
    if (slash != std::string::npos) {
        // For "A/B/C" the head is "A" and the child path handed to find is "B/C".
        engine::GameObject* c = o->find(name.substr(slash + 1));
        if (!c || c->isDestroyed()) throw CommandError("no object at " + name);
        o = c;
    }
    // The head was found active, but the child reached through the path may not be, so the final
    // object is tested again.
    if (requireActive && !o->activeInHierarchy()) throw CommandError(name + " is not active");
    return *o;
}

namespace {
// Six decimals keep answers short and free of binary fractions: 1/60 comes out as 0.016667.
double rounded(double v) { return std::round(v * 1e6) / 1e6; }
}  // namespace

void Driver::registerCommands() {
    auto add = [this](std::string name, platform::CommandHandler handler, std::string usage) {
        commands_.push_back(port_.addCommand(std::move(name), std::move(handler), std::move(usage)));
    };

    auto frameAnswer = [this] {
        Json j = Json::object();
        j["frame"] = world_.frameCount();
        j["time"] = rounded(world_.unscaledTime());
        j["scene"] = world_.activeScene();
        return j;
    };

    add(
        "run",
        [this, frameAnswer](const CommandArgs& a) {
            double seconds = a.number(0, "seconds");
            // The bound is checked before the conversion to frames. 86400 s at 60 frames each is
            // 5184000, the same limit that the frames command has.
            if (seconds < 0 || seconds > 86400)
                throw CommandError("seconds out of range (0 to 86400): " + a.at(0, "seconds"));
            // Rounds to the nearest whole frame: 0.5 s gives 30 frames, 0.01 s gives 1 and 0.005 s
            // gives none.
            auto frames = static_cast<long long>(std::llround(seconds * 60.0));
            // A quit during the advance stops it early, so the frame count in the answer, not the
            // request, tells how far the game got.
            for (long long i = 0; i < frames && !quitRequested(); ++i) stepFrame();
            return frameAnswer();
        },
        "run S: advance S seconds in frames of 1/60 s");

    add(
        "frames",
        [this, frameAnswer](const CommandArgs& a) {
            long long n = a.integer(0, "frame count");
            if (n < 0 || n > 5'184'000)
                throw CommandError("frame count out of range (0 to 5184000): " + a.at(0, "frame count"));
            for (long long i = 0; i < n && !quitRequested(); ++i) stepFrame();
            return frameAnswer();
        },
        "frames N: advance N frames");

    add(
        "tap",
        [this](const CommandArgs& a) {
            // A native dialog and a full-screen ad are modal: as in the window, nothing under
            // them takes a tap.
            if (platform::Services::exists()) {
                auto& services = platform::Services::get();
                if (const auto* open = services.dialogs().current())
                    throw CommandError("a dialog is open (\"" + open->title + "\"): answer it first");
                if (auto ad = services.fullScreenAd()) throw CommandError("a full-screen ad is showing: " + *ad);
            }
            // The whole rest of the line is the name, so object names with spaces work here,
            // unlike in type, where the name is a single word.
            engine::GameObject& o = resolve(a.rest, true);
            if (!engine::isUIObject(o)) throw CommandError(a.rest + " is not a UI object");
            if (!engine::isOnScreen(o)) throw CommandError(a.rest + " is not on screen");
            // The click goes to a point, not to the named object: whatever takes clicks at that
            // centre gets it, which is why the answer reports the target.
            engine::GameObject* target = engine::click(world_, engine::canvasRect(o).center);
            if (!target) throw CommandError("nothing takes a click at " + a.rest);
            // The answer names the button whose handler ran (the raycast target itself when no
            // button is at or above it): a tap on a button's caption or icon names the button.
            for (engine::GameObject* up = target; up; up = up->parent())
                if (auto* b = up->getComponent<engine::Button>(); b && b->enabled()) {
                    target = up;
                    break;
                }
            Json j = Json::object();
            j["target"] = target->name();
            return j;
        },
        "tap NAME|A/B/C: click at the centre of an active UI object");

    add(
        "press",
        [this](const CommandArgs& a) {
            const std::string& button = a.at(0, "button");
            if (!world_.input().hasButton(button)) throw CommandError("unknown input button: " + button);
            world_.input().press(button);
            return Json::object();
        },
        "press BUTTON: the input button goes down in the next physics step");

    add(
        "type",
        [this](const CommandArgs& a) {
            const std::string& name = a.at(0, "input field name");
            // Skips the name and one separator: for "Name Bob Lee" the text starts at index 5 and
            // is "Bob Lee", inner spaces kept. With the name alone the text is empty, which clears
            // the field.
            std::string text = a.rest.size() > name.size() ? a.rest.substr(name.size() + 1) : std::string();
            engine::GameObject& o = resolve(name, true);
            auto* field = o.getComponentInChildren<engine::InputField>();
            if (!field) throw CommandError(name + " has no input field");
            field->setTextAndNotify(text);
            return Json::object();
        },
        "type NAME TEXT...: replace an input field's text and fire its edit callback");

    add(
        "text",
        [this](const CommandArgs& a) {
            engine::GameObject& o = resolve(a.rest, false);
            auto* label = o.getComponentInChildren<engine::Text>(true);
            if (!label) throw CommandError(a.rest + " has no text label");
            Json j = Json::object();
            j["text"] = label->text;
            return j;
        },
        "text NAME: the text of a label or of the label among its children");

    add(
        "find",
        [this](const CommandArgs& a) {
            Json j = Json::object();
            engine::GameObject* o = nullptr;
            try {
                o = &resolve(a.rest, false);
            } catch (const CommandError&) {
                // A missing object is a normal answer here, with all three values false. Only a
                // command without a name stays an error.
                if (a.rest.empty()) throw;
            }
            j["exists"] = o != nullptr;
            j["active"] = o && o->activeInHierarchy();
            j["on_screen"] = o && engine::isOnScreen(*o);
            return j;
        },
        "find NAME: whether it exists, is active in the hierarchy and is on screen");

    add(
        "state",
        [this](const CommandArgs&) {
            Json j = Json::object();
            j["scene"] = world_.activeScene();
            j["time_scale"] = world_.timeScale();
            // Kept in a local so that the sections outlive the loop that walks over them.
            Json sections = port_.state();
            // Sections are written after the built-in keys, so one called "scene" or "time_scale"
            // would replace the value set above.
            for (auto& [k, v] : sections.items()) j[k] = v;
            return j;
        },
        "state: scene, time scale and the game's state");

    add(
        "screenshot",
        [this](const CommandArgs& a) {
            std::string error;
            if (!backend_.screenshot(world_, a.at(0, "file"), error)) throw CommandError(error);
            return Json::object();
        },
        "screenshot FILE: a PNG of the last frame (window mode)");

    add(
        "quit",
        [this](const CommandArgs&) {
            // Only sets the flag: the answer to this command is still written, and run stops at
            // its next test.
            quit_ = true;
            return Json::object();
        },
        "quit: exit 0");
}

}  // namespace app
