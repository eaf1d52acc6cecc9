#pragma once

// The window front end on SDL2: draws the world and its canvases letterboxed into a
// resizable window with vsync, turns mouse clicks and finger taps into UI clicks, keys
// into input buttons and typed text into the focused input field, plays sound through
// SDL_mixer, and reports the app going to the background so the game can save.
// The game never includes this header; the app picks the backend.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/backend/backend.hpp"
#include "engine/backend/overlay.hpp"
#include "engine/ref.hpp"
#include "engine/render/letterbox.hpp"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Rect;
union SDL_Event;

namespace engine {

class Painter;
class TextCache;
class MixerAudio;
class ArtAtlas;
class StaticBackdrop;

struct WindowOptions {
    std::string title = "Cricket";
    int width = 1280;
    int height = 720;
    bool vsync = true;
    bool audio = true;
    // Every *.svg in this folder is rasterised at the window's scale, packed into atlas
    // pages and drawn where a Sprite names it (Sprite::image = the file stem); again
    // when the window's size changes. The SVG's own width and height are its size in
    // the 1280 x 720 reference view. Empty: no art, sprites draw their shapes.
    std::string artDirectory;
};

// No window could be opened (no display, say).
class WindowError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SdlBackend : public Backend {
public:
    // Opens the window on `world` and becomes its audio device. Throws WindowError.
    SdlBackend(World& world, const WindowOptions& options = {});
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;
    ~SdlBackend() override;

    bool pumpEvents(World& world) override;
    void render(World& world) override;
    bool screenshot(World& world, const std::string& path, std::string& error) override;
    bool realtime() const override { return true; }

    // Painted above every canvas each frame (dialogs, share sheet, ad placeholders).
    void setOverlay(OverlayPaint paint) { overlay_ = std::move(paint); }

    // Handles one event as pumpEvents does; false when it asks to quit. Tests feed
    // synthetic events through SDL's queue or straight through here.
    bool handleEvent(World& world, const SDL_Event& event);
    // A tap at a point in renderer pixels: overlay buttons first, then the UI.
    GameObject* tapAtPixel(World& world, float x, float y);
    // Where a canvas point is in window coordinates (what the mouse reports).
    Vec2 canvasToWindow(Vec2 canvasPoint) const;
    Letterbox letterbox() const;

    SDL_Window* window() const { return window_; }
    std::string rendererName() const;  // SDL's name of the renderer in use ("opengl", "software")
    const MixerAudio* audio() const { return audio_.get(); }
    std::uint64_t framesDrawn() const { return framesDrawn_; }
    // The art drawn from the atlas (empty without an art folder), and the drawing of the
    // last frame: untextured triangles and texture copies.
    const ArtAtlas& art() const { return *art_; }
    std::uint64_t lastFrameTriangles() const { return lastTriangles_; }
    std::uint64_t lastFrameTextureCopies() const { return lastCopies_; }
    std::uint64_t lastFrameScaledDraws() const { return lastScaled_; }
    // Of the last frame, drawn only where it changed: the drawing operations carried out
    // and the pixels they were clipped to, and the pixels sent to the window. A frame
    // drawn whole counts every operation and pixel.
    std::uint64_t lastFrameOperationsDrawn() const;
    std::int64_t lastFramePixelsDrawn() const;
    std::int64_t lastFramePixelsShown() const { return lastShownPixels_; }
    // Off: every frame is drawn and shown whole even where the window keeps its pixels
    // (to compare the two; on by default where it can be).
    void setPartialDrawing(bool on);
    // Draws the frame just shown again, whole, and counts the pixels that differ from
    // what drawing only its changes had left in the window: 0 when that drawing holds.
    // -1 when the window cannot be read.
    std::int64_t pixelsOffWholeDrawing(World& world);

private:
    // `again`: the last frame drawn again, with the art and cached copies it had.
    void draw(World& world, bool again = false);
    void present();
    void buildArt(float scale);
    void keepArtAtScale(float scale);
    void focus(World& world, GameObject* clicked);
    InputField* focusedField() const;
    void endEdit();
    Vec2 windowToPixel(Vec2 windowPoint) const;

    World& world_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<TextCache> text_;
    std::unique_ptr<Painter> painter_;
    std::unique_ptr<MixerAudio> audio_;
    std::unique_ptr<ArtAtlas> art_;
    std::unique_ptr<StaticBackdrop> backdrop_;
    std::string artDirectory_;
    float pendingScale_ = 0;  // a new window scale, and for how many frames it has held
    int pendingFrames_ = 0;
    std::uint64_t lastTriangles_ = 0, lastCopies_ = 0, lastScaled_ = 0;
    std::vector<SDL_Rect> changed_;  // drawn since the last present
    bool showWhole_ = false;         // the window lost what it showed
    std::int64_t lastShownPixels_ = 0;
    OverlayPaint overlay_;
    std::vector<TapRegion> taps_;
    bool blocking_ = false;
    Ref<GameObject> focused_;
    std::uint64_t framesDrawn_ = 0;
    bool quit_ = false;
};

}  // namespace engine
