#pragma once

// A front end drives the World: it supplies frame times, input and a picture.
// The headless one advances in exact 1/60 s steps only when told; the window one
// (backend/sdl) runs in real time with vsync.

#include <string>

namespace engine {

class World;

class Backend {
public:
    virtual ~Backend() = default;
    // Handles pending window and device events; false once the user asked to quit.
    virtual bool pumpEvents(World& world) = 0;
    // Draws the current frame (called from the World's render step).
    virtual void render(World& world) = 0;
    // Writes the last drawn frame to a PNG; false with a reason when it cannot.
    virtual bool screenshot(World& world, const std::string& path, std::string& error) = 0;
    virtual bool realtime() const = 0;
    // The app is going to the background or ending (the preference store flushes then).
    virtual void setLifecycleHandler(void (*handler)(void*), void* context) {
        lifecycleHandler_ = handler;
        lifecycleContext_ = context;
    }

protected:
    void notifyLifecycle() {
        if (lifecycleHandler_) lifecycleHandler_(lifecycleContext_);
    }

private:
    void (*lifecycleHandler_)(void*) = nullptr;
    void* lifecycleContext_ = nullptr;
};

}  // namespace engine
