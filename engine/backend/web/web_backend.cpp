/*
 * Runs the game in a web page: pumpEvents() drains the page's event queue into taps, keys and text
 * edits, and render() draws the world, the canvases and then the overlay. Taps are tested against
 * the overlay regions and the blocking flag left by the last render(), so they match what was on
 * screen. The field being edited is held as a reference that can go dead between frames, which
 * focusedField() checks. waitingForArt() and keepArtAtScale() both poll the art and hand a
 * finished build to the painter.
 */
#include "engine/backend/web/web_backend.hpp"

#include <cmath>
#include <cstdlib>
#include <emscripten.h>

#include "engine/backend/web/scene_drawing.hpp"
#include "engine/backend/web/web_art.hpp"
#include "engine/backend/web/web_audio.hpp"
#include "engine/backend/web/web_painter.hpp"
#include "engine/input/input.hpp"
#include "engine/log.hpp"
#include "engine/ui/raycast.hpp"
#include "engine/ui/widgets.hpp"
#include "engine/world.hpp"

// clang-format off
EM_JS(int, cricket_backend_init, (const char* selector), {
  try { Module.cricketBackend.init(UTF8ToString(selector)); return 1; }
  catch (e) { console.error(e); return 0; }
});
EM_JS(int, cricket_canvas_width, (), { return Module.cricketBackend.width(); });
EM_JS(int, cricket_canvas_height, (), { return Module.cricketBackend.height(); });
// With no canvas, or one of zero width, the factor is 1, which avoids a division by zero.
EM_JS(double, cricket_css_per_pixel, (), {
  var c = Module.cricketBackend.canvas();
  return c && c.width ? c.getBoundingClientRect().width / c.width : 1;
});
// The next queued event: its kind (0 when none), two numbers and, for typed text, a string.
EM_JS(int, cricket_next_event, (float* numbers, char** text), {
  var e = Module.cricketBackend.nextEvent();
  if (!e) return 0;
  if (typeof e[1] === "string") {
    // One byte is added for the terminating zero. The C++ side owns this block: pumpEvents() frees
    // it after handling the event.
    var n = lengthBytesUTF8(e[1]) + 1, p = _malloc(n);
    stringToUTF8(e[1], p, n);
    // The heap views are indexed in 4-byte elements, so a byte address is shifted right by two:
    // address 1024 is element 256.
    HEAP32[text >> 2] = p;
  } else {
    HEAPF32[numbers >> 2] = e[1];
    HEAPF32[(numbers >> 2) + 1] = e[2];
  }
  return e[0];
});
EM_JS(void, cricket_begin_frame, (float x, float y, float w, float h, int r, int g, int b), {
  Module.cricketBackend.beginFrame(x, y, w, h, r, g, b);
});
EM_JS(void, cricket_end_frame, (), { Module.cricketBackend.endFrame(); });
EM_JS(void, cricket_show_field, (float x, float y, float w, float h, const char* text, int limit), {
  Module.cricketBackend.showField(x, y, w, h, UTF8ToString(text), limit);
});
EM_JS(void, cricket_place_field, (float x, float y, float w, float h), {
  Module.cricketBackend.placeField(x, y, w, h);
});
EM_JS(void, cricket_hide_field, (), { Module.cricketBackend.hideField(); });
// clang-format on

namespace engine {

namespace {

// The view behind the world, for the parts of the screen the scene leaves bare.
constexpr int kBackground[3] = {18, 32, 24};
// The longest the first frame waits for the art.
constexpr double kArtWaitMs = 5000;

// These values must match the kinds the page puts first in its events. kNone ends the loop in
// pumpEvents().
enum EventKind { kNone = 0, kPointer = 1, kKey = 2, kHidden = 3, kFieldText = 4, kFieldDone = 5 };

// Codes outside 1 to 8 become Key::Other, which pumpEvents() does not pass on to the game's input.
Key keyFromCode(int code) {
    switch (code) {
        case 1: return Key::Space;
        case 2: return Key::Up;
        case 3: return Key::Down;
        case 4: return Key::Left;
        case 5: return Key::Right;
        case 6: return Key::Escape;
        case 7: return Key::Return;
        case 8: return Key::Backspace;
        default: return Key::Other;
    }
}

}  // namespace

// The page's canvas is taken first because letterbox(), and so the art's scale, depends on its
// size. A failure there is logged and construction goes on. The audio device copies the world's
// pause state, which may have been set before this backend existed.
WebBackend::WebBackend(World& world, const std::string& canvasSelector, const std::string& artDirectory)
    : world_(world),
      painter_(std::make_unique<WebPainter>()),
      audio_(std::make_unique<WebAudio>()),
      art_(std::make_unique<WebArt>()),
      artDirectory_(artDirectory) {
    if (!cricket_backend_init(canvasSelector.c_str())) log::error("page: no canvas " + canvasSelector + " to draw on");
    world.setAudioDevice(audio_.get());
    audio_->setPaused(world.audioPaused());
    if (!artDirectory_.empty()) {
        art_->begin(artDirectory_, letterbox().scale);
        artWaitStartedMs_ = emscripten_get_now();
    }
}

// False as soon as no build is running or some art has already been finished, so a later rebuild
// for another scale does not hold back drawing.
bool WebBackend::waitingForArt() {
    if (art_->poll()) painter_->setArt(art_->empty() ? nullptr : art_.get());
    if (!art_->pending() || art_->generation() > 0) return false;
    // A browser that never answers (or a very slow one) gets the shapes after a while.
    return emscripten_get_now() - artWaitStartedMs_ < kArtWaitMs;
}

// The art is drawn for one view scale. When the canvas settles at another (a turn of the
// phone, the whole screen taken) it is rasterised again; meanwhile the old art is
// stretched.
void WebBackend::keepArtAtScale(float scale) {
    if (art_->poll()) painter_->setArt(art_->empty() ? nullptr : art_.get());
    if (artDirectory_.empty() || art_->pending() || std::abs(scale - art_->scale()) < 0.001f) {
        pendingFrames_ = 0;
        return;
    }
    // A new scale restarts the count, so only one that holds for ten frames in a row starts a
    // build. If the scale goes from 2 to 3 and stays, the first frame counts 1 and the tenth calls
    // begin(); while a window is being dragged to new sizes the count keeps starting over.
    if (std::abs(scale - pendingScale_) >= 0.001f) {
        pendingScale_ = scale;
        pendingFrames_ = 0;
    }
    if (++pendingFrames_ >= 10) {
        pendingFrames_ = 0;
        art_->begin(artDirectory_, scale);
    }
}

// Detaches only if the world still uses this audio device, leaving a replacement alone. It runs
// before the members are destroyed, so the world is not left pointing at a dead device.
WebBackend::~WebBackend() {
    if (world_.audioDevice() == audio_.get()) world_.setAudioDevice(nullptr);
}

Letterbox WebBackend::letterbox() const { return Letterbox::fit(cricket_canvas_width(), cricket_canvas_height()); }

// Goes through canvas pixels to CSS pixels. With a canvas 1200 pixels wide shown 400 CSS pixels
// wide the factor is 1/3, so pixel 600 lands at 200.
Vec2 WebBackend::canvasToPage(Vec2 canvasPoint) const {
    Vec2 px = letterbox().canvasToPixel(canvasPoint);
    auto css = static_cast<float>(cricket_css_per_pixel());
    return {px.x * css, px.y * css};
}

bool WebBackend::pumpEvents(World& world) {
    float numbers[2] = {0, 0};
    char* text = nullptr;
    while (int kind = cricket_next_event(numbers, &text)) {
        switch (kind) {
            case kPointer: tapAtPixel(world, numbers[0], numbers[1]); break;
            case kKey: {
                Key key = keyFromCode(static_cast<int>(numbers[0]));
                if (InputField* field = focusedField()) {
                    if (key == Key::Return || key == Key::Escape) endEdit();
                    (void)field;
                    break;  // while a field has focus the keys edit it and reach no game button
                }
                if (key != Key::Other) world.input().keyDown(key);
                break;
            }
            case kHidden: notifyLifecycle(); break;
            case kFieldText:
                if (InputField* field = focusedField()) field->setTextAndNotify(text ? text : "");
                break;
            case kFieldDone: endEdit(); break;
            default: break;
        }
        // Freeing null does nothing, so events without text are fine here. The reset to null keeps
        // the next event from freeing the same block again.
        std::free(text);
        text = nullptr;
    }
    return true;
}

// Returns the object the UI click hit, or null when an overlay button took the tap, the overlay
// blocks, or the point is outside the view. In those three cases the focused field keeps its
// focus.
GameObject* WebBackend::tapAtPixel(World& world, float x, float y) {
    Letterbox box = letterbox();
    Vec2 point = box.pixelToCanvas({x, y});
    // Overlays are above every canvas: their buttons come first, the last drawn on top.
    for (auto it = taps_.rbegin(); it != taps_.rend(); ++it) {
        if (it->rect.contains(point)) {
            auto action = it->onTap;  // the action may repaint the overlays
            if (action) action();
            return nullptr;
        }
    }
    if (blocking_ || !box.contains({x, y})) return nullptr;
    GameObject* target = engine::click(world, point);
    // Called for a null target too: a tap on nothing ends the edit in progress.
    focus(target);
    return target;
}

// Null when nothing has focus, when the object is gone, or when it or a parent is inactive.
InputField* WebBackend::focusedField() const {
    GameObject* o = focused_.get();
    if (!o || !o->activeInHierarchy()) return nullptr;
    return o->getComponent<InputField>();
}

// The field is looked up before the reference is cleared, since the lookup depends on it. The
// page's text box is hidden even if the field is gone, but onEndEdit runs only for a live, active
// field, and last, once the focus is already cleared.
void WebBackend::endEdit() {
    InputField* field = focusedField();
    focused_.reset();
    cricket_hide_field();
    if (!field) return;
    field->focused = false;
    if (field->onEndEdit) field->onEndEdit(field->text);
}

void WebBackend::focus(GameObject* clicked) {
    GameObject* fieldObject = nullptr;
    // The click may land on a child of the field, so the search climbs the parents to the nearest
    // InputField.
    for (GameObject* o = clicked; o; o = o->parent())
        if (o->getComponent<InputField>()) {
            fieldObject = o;
            break;
        }
    // Tapping the field already being edited changes nothing, so its text box stays open and
    // onEndEdit does not run.
    if (fieldObject && fieldObject == focused_.get()) return;
    if (focused_.get()) endEdit();
    if (!fieldObject) return;
    focused_ = fieldObject->ref();
    auto* field = fieldObject->getComponent<InputField>();
    field->focused = true;
    fieldRect_ = fieldPixels(*fieldObject);
    cricket_show_field(fieldRect_[0], fieldRect_[1], fieldRect_[2], fieldRect_[3], field->text.c_str(),
                       field->characterLimit);
}

// Canvas y grows upward and pixel y downward, so the top edge is the centre plus half the height.
// A 200 by 40 field centred at (0, 100) has its top left at (-100, 120), and at scale 2 it
// measures 400 by 80 pixels.
std::array<float, 4> WebBackend::fieldPixels(const GameObject& o) const {
    CanvasRect r = canvasRect(o);
    Letterbox box = letterbox();
    Vec2 topLeft = box.canvasToPixel({r.center.x - r.size.x / 2, r.center.y + r.size.y / 2});
    return {topLeft.x, topLeft.y, r.size.x * box.scale, r.size.y * box.scale};
}

void WebBackend::render(World& world) {
    Letterbox box = letterbox();
    if (waitingForArt()) return;
    keepArtAtScale(box.scale);
    cricket_begin_frame(box.x, box.y, box.width, box.height, kBackground[0], kBackground[1], kBackground[2]);
    painter_->begin(box);
    drawWorld(world, *painter_);
    GameObject* focused = focusedField() ? focused_.get() : nullptr;
    if (focused_.get() && !focused) endEdit();  // the field went away (its panel closed)
    if (focused) {
        // The text box follows the field when the view moves under it.
        std::array<float, 4> at = fieldPixels(*focused);
        if (at != fieldRect_) {
            fieldRect_ = at;
            cricket_place_field(at[0], at[1], at[2], at[3]);
        }
    }
    drawCanvases(world, *painter_, focused);
    if (overlay_) overlay_(*painter_);
    painter_->endFrame();
    cricket_end_frame();
    // Taken after the overlay has painted, since its buttons register their regions while drawing.
    // pumpEvents() uses them until the next drawn frame.
    taps_ = painter_->takeTapRegions();
    blocking_ = painter_->blocking();
    ++framesDrawn_;
}

bool WebBackend::screenshot(World&, const std::string&, std::string& error) {
    error = "screenshot: in the browser the page's own screenshot shows the canvas";
    return false;
}

}  // namespace engine
