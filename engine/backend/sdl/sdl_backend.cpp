#include "engine/backend/sdl/sdl_backend.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "engine/backend/sdl/art_atlas.hpp"
#include "engine/backend/sdl/mixer_audio.hpp"
#include "engine/backend/sdl/painter.hpp"
#include "engine/backend/sdl/scene_drawing.hpp"
#include "engine/backend/sdl/screen_record.hpp"
#include "engine/backend/sdl/static_backdrop.hpp"
#include "engine/backend/sdl/text_cache.hpp"
#include "engine/log.hpp"
#include "engine/ui/raycast.hpp"
#include "engine/ui/widgets.hpp"
#include "engine/world.hpp"

namespace engine {

namespace {

// The view behind the world, for the parts of the screen the scene leaves bare.
constexpr SDL_Color kViewBackground{18, 32, 24, 255};

Key toKey(SDL_Keycode code) {
    switch (code) {
        case SDLK_SPACE: return Key::Space;
        case SDLK_UP: return Key::Up;
        case SDLK_DOWN: return Key::Down;
        case SDLK_LEFT: return Key::Left;
        case SDLK_RIGHT: return Key::Right;
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:  // the phone's back button
            return Key::Escape;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return Key::Return;
        case SDLK_BACKSPACE: return Key::Backspace;
        default: return Key::Other;
    }
}

// Without a GPU, GL is drawn in software by Mesa (llvmpipe): SDL's own software renderer
// draws this game's flat shapes with a fraction of the CPU time and memory and has no
// shader compiler to load at start. A Linux machine has a GPU when it has a DRM render
// node or NVIDIA's device. SDL_RENDER_DRIVER, when set, decides instead.
bool lacksGpu() {
#ifdef __linux__
    if (SDL_GetHint(SDL_HINT_RENDER_DRIVER)) return false;
    const char* video = SDL_GetCurrentVideoDriver();
    if (!video || (std::strcmp(video, "x11") != 0 && std::strcmp(video, "wayland") != 0)) return false;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
        if (entry.path().filename().string().rfind("renderD", 0) == 0) return false;
    return !std::filesystem::exists("/dev/nvidiactl", ec);
#else
    return false;
#endif
}

}  // namespace

SdlBackend::SdlBackend(World& world, const WindowOptions& options) : world_(world) {
    // Fingers are handled as fingers: no mouse events made from them reach the UI (they
    // carry SDL_TOUCH_MOUSEID and are skipped) and no finger events made from the mouse.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        throw WindowError(std::string("no display: ") + SDL_GetError());
    // The art is rasterised while the window and renderer are made and the first scene is
    // built, at the scale of the window asked for (again below if the renderer has another
    // size); the first frame waits for it. Not before SDL_Init: that may fork a helper
    // (the session bus's launcher), and a child forked while other threads allocate can
    // hang on an allocator lock they held.
    art_ = std::make_unique<ArtAtlas>();
    artDirectory_ = options.artDirectory;
    if (!artDirectory_.empty()) art_->begin(artDirectory_, Letterbox::fit(options.width, options.height).scale);
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                               options.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        std::string why = SDL_GetError();
        SDL_Quit();
        throw WindowError("cannot open a window: " + why);
    }
    // Below half the reference view the smallest labels (22 reference pixels) would be
    // drawn under 11 pixels high: the window does not shrink further.
    SDL_SetWindowMinimumSize(window_, 640, 360);
    if (lacksGpu()) {
        // Straight to the window's pixels, not through a GL texture.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    Uint32 flags = SDL_RENDERER_ACCELERATED;
    if (options.vsync) flags |= SDL_RENDERER_PRESENTVSYNC;
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, flags);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
        std::string why = SDL_GetError();
        SDL_DestroyWindow(window_);
        SDL_Quit();
        throw WindowError("cannot draw in the window: " + why);
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    log::info("window: drawing with the " + rendererName() + " renderer");
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    // Desktop SDL starts with text input on; it is turned on only while a field has focus,
    // which on a phone is what brings up the keyboard.
    SDL_StopTextInput();

    text_ = std::make_unique<TextCache>(renderer_);
    painter_ = std::make_unique<Painter>(renderer_, *text_);
    // SDL's software renderer draws into the window's own pixels, which stay from one
    // present to the next: a frame is drawn and shown only where it changed. A GL back
    // buffer is undefined after a swap and is drawn whole. (The software renderer is
    // never asked for vsync here, so SDL's present has no wait of its own to keep.)
    setPartialDrawing(true);
    art_->setRenderer(renderer_);
    Uint32 windowFormat = SDL_GetWindowPixelFormat(window_);
    if (windowFormat == SDL_PIXELFORMAT_UNKNOWN || SDL_ISPIXELFORMAT_INDEXED(windowFormat))
        windowFormat = SDL_PIXELFORMAT_ARGB8888;
    backdrop_ = std::make_unique<StaticBackdrop>(renderer_, windowFormat);
    if (!artDirectory_.empty() && std::abs(letterbox().scale - art_->scale()) >= 0.001f)
        art_->begin(artDirectory_, letterbox().scale);
    if (options.audio) {
        audio_ = std::make_unique<MixerAudio>();
        world.setAudioDevice(audio_.get());
        audio_->setPaused(world.audioPaused());
    }
}

SdlBackend::~SdlBackend() {
    if (world_.audioDevice() == audio_.get()) world_.setAudioDevice(nullptr);
    audio_.reset();
    backdrop_.reset();
    painter_.reset();
    art_.reset();
    text_.reset();
    IMG_Quit();
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    SDL_Quit();
}

void SdlBackend::buildArt(float scale) {
    pendingScale_ = 0;
    pendingFrames_ = 0;
    if (!art_->pending()) art_->begin(artDirectory_, scale);
    if (art_->finish()) {
        const ArtBuildStats& st = art_->stats();
        char line[200];
        std::snprintf(line, sizeof line,
                      "art: %d drawings at %.2f px a unit in %d page(s), %.0f%% full: rasterised in %.1f ms, packed in "
                      "%.1f ms, uploaded in %.1f ms",
                      st.files, static_cast<double>(art_->scale()), st.pages, st.occupancy * 100, st.rasteriseMs,
                      st.packMs, st.uploadMs);
        log::info(line);
        painter_->setArt(art_.get());
    } else {
        log::warning("art: nothing to draw from " + artDirectory_ + "; sprites keep their shapes");
        painter_->setArt(nullptr);
    }
}

// The art is drawn for one window scale. When the window settles at another (a resize
// sends many sizes in a row) it is rasterised again; meanwhile the old art is stretched.
void SdlBackend::keepArtAtScale(float scale) {
    if (art_->pending()) buildArt(art_->scale());  // the build begun at start-up
    if (artDirectory_.empty() || std::abs(scale - art_->scale()) < 0.001f) {
        pendingFrames_ = 0;
        return;
    }
    if (std::abs(scale - pendingScale_) >= 0.001f) {
        pendingScale_ = scale;
        pendingFrames_ = 0;
    }
    if (++pendingFrames_ >= 10) buildArt(scale);
}

void SdlBackend::setPartialDrawing(bool on) {
    SDL_RendererInfo info;
    const bool keeps = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0 &&
                       SDL_GetWindowSurface(window_) != nullptr;
    painter_->screen().setKeepsPixels(on && keeps);
    painter_->screen().invalidate();
}

std::uint64_t SdlBackend::lastFrameOperationsDrawn() const {
    const ScreenRecord& screen = painter_->screen();
    return screen.keepsPixels() ? screen.operationsDrawn() : lastCopies_ + lastTriangles_;
}

std::int64_t SdlBackend::lastFramePixelsDrawn() const {
    if (painter_->screen().keepsPixels()) return painter_->screen().pixelsDrawn();
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return static_cast<std::int64_t>(w) * h;
}

std::string SdlBackend::rendererName() const {
    SDL_RendererInfo info;
    return SDL_GetRendererInfo(renderer_, &info) == 0 ? info.name : "unknown";
}

Letterbox SdlBackend::letterbox() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return Letterbox::fit(w, h);
}

// Mouse and finger positions come in window coordinates; on a high-density screen the
// renderer has more pixels than the window has points.
Vec2 SdlBackend::windowToPixel(Vec2 p) const {
    int ww = 1, wh = 1, pw = 1, ph = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetRendererOutputSize(renderer_, &pw, &ph);
    return {p.x * static_cast<float>(pw) / static_cast<float>(ww),
            p.y * static_cast<float>(ph) / static_cast<float>(wh)};
}

Vec2 SdlBackend::canvasToWindow(Vec2 canvasPoint) const {
    int ww = 1, wh = 1, pw = 1, ph = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetRendererOutputSize(renderer_, &pw, &ph);
    Vec2 px = letterbox().canvasToPixel(canvasPoint);
    return {px.x * static_cast<float>(ww) / static_cast<float>(pw),
            px.y * static_cast<float>(wh) / static_cast<float>(ph)};
}

bool SdlBackend::pumpEvents(World& world) {
    SDL_Event e;
    while (SDL_PollEvent(&e))
        if (!handleEvent(world, e)) quit_ = true;
    // Once asked, always: a close seen while the port steps frames still ends the loop.
    return !quit_;
}

bool SdlBackend::handleEvent(World& world, const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT: return false;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_TERMINATING: notifyLifecycle(); break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            backdrop_->invalidate();
            painter_->screen().invalidate();
            break;
        case SDL_WINDOWEVENT:
            // A new size gives the renderer a new window surface, with none of the old
            // pixels; uncovered, the X server has lost what was shown there.
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)
                painter_->screen().invalidate();
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
                e.window.event == SDL_WINDOWEVENT_RESTORED)
                showWhole_ = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
                Vec2 px = windowToPixel({static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
                tapAtPixel(world, px.x, px.y);
            }
            break;
        case SDL_FINGERDOWN: {
            // Finger positions are fractions of the window.
            int ww = 1, wh = 1;
            SDL_GetWindowSize(window_, &ww, &wh);
            Vec2 px = windowToPixel({e.tfinger.x * static_cast<float>(ww), e.tfinger.y * static_cast<float>(wh)});
            tapAtPixel(world, px.x, px.y);
            break;
        }
        case SDL_TEXTINPUT:
            if (InputField* field = focusedField()) field->typeText(e.text.text);
            break;
        case SDL_KEYDOWN: {
            if (e.key.repeat) break;
            Key key = toKey(e.key.keysym.sym);
            if (InputField* field = focusedField()) {
                // While a field has focus the keys edit it and reach no game button.
                if (key == Key::Backspace) field->backspace();
                if (key == Key::Return || key == Key::Escape) endEdit();
                break;
            }
            if (key != Key::Other) world.input().keyDown(key);
            break;
        }
        default: break;
    }
    return true;
}

GameObject* SdlBackend::tapAtPixel(World& world, float x, float y) {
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
    focus(world, target);
    return target;
}

InputField* SdlBackend::focusedField() const {
    GameObject* o = focused_.get();
    if (!o || !o->activeInHierarchy()) return nullptr;
    return o->getComponent<InputField>();
}

void SdlBackend::endEdit() {
    InputField* field = focusedField();
    focused_.reset();
    SDL_StopTextInput();
    if (!field) return;
    field->focused = false;
    if (field->onEndEdit) field->onEndEdit(field->text);
}

void SdlBackend::focus(World&, GameObject* clicked) {
    GameObject* fieldObject = nullptr;
    for (GameObject* o = clicked; o; o = o->parent())
        if (o->getComponent<InputField>()) {
            fieldObject = o;
            break;
        }
    if (fieldObject && fieldObject == focused_.get()) return;
    if (focused_.get()) endEdit();
    if (!fieldObject) return;
    focused_ = fieldObject->ref();
    fieldObject->getComponent<InputField>()->focused = true;
    SDL_StartTextInput();
}

void SdlBackend::draw(World& world, bool again) {
    Letterbox box = letterbox();
    if (!again) {
        keepArtAtScale(box.scale);
        art_->updateSizes();
    }
    painter_->setRepeating(again);
    // The bars (if the window is not 16:9) are painted black; the view takes its
    // background in drawWorld, unless what the world draws first covers it anyway.
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_Rect view{static_cast<int>(box.x), static_cast<int>(box.y), static_cast<int>(box.width + 0.5f),
                  static_cast<int>(box.height + 0.5f)};
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    const SDL_Rect bars[4] = {{0, 0, w, view.y},
                              {0, view.y + view.h, w, h - view.y - view.h},
                              {0, view.y, view.x, view.h},
                              {view.x + view.w, view.y, w - view.x - view.w, view.h}};
    for (const SDL_Rect& bar : bars)
        if (bar.w > 0 && bar.h > 0)
            painter_->screen().fillRect({static_cast<float>(bar.x), static_cast<float>(bar.y),
                                         static_cast<float>(bar.w), static_cast<float>(bar.h)});
    SDL_RenderSetClipRect(renderer_, &view);

    painter_->begin(box);
    drawWorld(world, *painter_, backdrop_.get(), kViewBackground, art_->layersVersion());
    GameObject* focused = focusedField() ? focused_.get() : nullptr;
    drawCanvases(world, *painter_, focused);
    if (overlay_) overlay_(*painter_);
    lastTriangles_ = painter_->trianglesDrawn();
    lastCopies_ = painter_->texturesDrawn();
    lastScaled_ = painter_->scaledDraws();
    // Drawn before the painter's caches let go of what this frame used.
    painter_->flush();
    for (const SDL_Rect& r : painter_->screen().finish(w, h)) changed_.push_back(r);
    painter_->endFrame();
    taps_ = painter_->takeTapRegions();
    blocking_ = painter_->blocking();
    SDL_RenderSetClipRect(renderer_, nullptr);
}

void SdlBackend::present() {
    ScreenRecord& screen = painter_->screen();
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    if (!screen.keepsPixels()) {
        SDL_RenderPresent(renderer_);
        changed_.clear();
        lastShownPixels_ = static_cast<std::int64_t>(w) * h;
        return;
    }
    // Only what changed goes to the window; nothing at all when nothing did.
    SDL_RenderFlush(renderer_);
    if (showWhole_) changed_.assign(1, SDL_Rect{0, 0, w, h});
    if (!changed_.empty()) SDL_UpdateWindowSurfaceRects(window_, changed_.data(), static_cast<int>(changed_.size()));
    lastShownPixels_ = 0;
    for (const SDL_Rect& r : changed_) lastShownPixels_ += static_cast<std::int64_t>(r.w) * r.h;
    changed_.clear();
    showWhole_ = false;
}

void SdlBackend::render(World& world) {
    draw(world);
    present();
    ++framesDrawn_;
}

namespace {
bool readRgb(SDL_Renderer* renderer, std::vector<std::uint8_t>& rgb) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    rgb.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
    return SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB24, rgb.data(), w * 3) == 0;
}
}  // namespace

std::int64_t SdlBackend::pixelsOffWholeDrawing(World& world) {
    std::vector<std::uint8_t> partial, whole;
    if (!readRgb(renderer_, partial)) return -1;
    painter_->screen().invalidate();
    draw(world, true);
    const bool read = readRgb(renderer_, whole);
    present();
    if (!read || whole.size() != partial.size()) return -1;
    std::int64_t differ = 0;
    for (std::size_t i = 0; i < whole.size(); i += 3)
        if (whole[i] != partial[i] || whole[i + 1] != partial[i + 1] || whole[i + 2] != partial[i + 2]) ++differ;
    return differ;
}

bool SdlBackend::screenshot(World& world, const std::string& path, std::string& error) {
    if (path.empty()) {
        error = "screenshot needs a file name";
        return false;
    }
    // What was presented is gone from the back buffer: draw the same frame again (the
    // world has not moved since) and read it back before it is shown.
    draw(world);
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
    if (!shot) {
        error = std::string("cannot make the picture: ") + SDL_GetError();
        return false;
    }
    bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB24, shot->pixels, shot->pitch) == 0;
    if (!ok) error = std::string("cannot read the frame: ") + SDL_GetError();
    if (ok && IMG_SavePNG(shot, path.c_str()) != 0) {
        ok = false;
        error = "cannot write " + path + ": " + IMG_GetError();
    }
    SDL_FreeSurface(shot);
    present();
    return ok;
}

}  // namespace engine
