#pragma once

// The browser front end: draws the world and its canvases letterboxed into the page's
// canvas at the screen's own pixel density, turns pointer presses (finger, mouse or pen:
// one tap each) into UI clicks, keys into input buttons, edits a focused input field
// through a text box laid over it (which brings up a phone's keyboard), plays sound
// through Web Audio, and reports the page being hidden so the game can save.
// The game never includes this header; the page's main picks the backend.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/backend/backend.hpp"
#include "engine/backend/overlay.hpp"
#include "engine/ref.hpp"
#include "engine/render/letterbox.hpp"

namespace engine {

class WebPainter;
class WebAudio;
class WebArt;
class InputField;

class WebBackend : public Backend {
public:
    // Takes the canvas matched by `canvasSelector` and becomes the world's audio device;
    // starts rasterising the drawings of `artDirectory` (empty: no art, sprites draw
    // their shapes).
    WebBackend(World& world, const std::string& canvasSelector, const std::string& artDirectory = {});
    WebBackend(const WebBackend&) = delete;
    WebBackend& operator=(const WebBackend&) = delete;
    ~WebBackend() override;

    bool pumpEvents(World& world) override;
    void render(World& world) override;
    bool screenshot(World& world, const std::string& path, std::string& error) override;
    bool realtime() const override { return true; }

    // Painted above every canvas each frame (dialogs, share sheet, ad placeholders).
    void setOverlay(OverlayPaint paint) { overlay_ = std::move(paint); }

    // A tap at a point in canvas pixels: overlay buttons first, then the UI.
    GameObject* tapAtPixel(World& world, float x, float y);
    // Where a canvas point is on the page, in CSS pixels from the canvas's top-left.
    Vec2 canvasToPage(Vec2 canvasPoint) const;
    Letterbox letterbox() const;
    std::uint64_t framesDrawn() const { return framesDrawn_; }
    // Nothing is drawn until the first art is ready (or has failed, or taken too long),
    // so the first frame shows the game as it looks.
    bool waitingForArt();
    const WebArt& art() const { return *art_; }
    const WebAudio& audio() const { return *audio_; }

private:
    void focus(GameObject* clicked);
    InputField* focusedField() const;
    void endEdit();
    void keepArtAtScale(float scale);
    // A field's rectangle in canvas pixels: left, top, width, height.
    std::array<float, 4> fieldPixels(const GameObject& field) const;

    World& world_;
    std::unique_ptr<WebPainter> painter_;
    std::unique_ptr<WebAudio> audio_;
    std::unique_ptr<WebArt> art_;
    std::string artDirectory_;
    double artWaitStartedMs_ = 0;
    float pendingScale_ = 0;
    int pendingFrames_ = 0;
    OverlayPaint overlay_;
    std::vector<TapRegion> taps_;
    bool blocking_ = false;
    Ref<GameObject> focused_;
    std::array<float, 4> fieldRect_{};
    std::uint64_t framesDrawn_ = 0;
};

}  // namespace engine
