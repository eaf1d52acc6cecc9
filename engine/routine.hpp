#pragma once

// Routines: C++20 coroutines owned by a component.
//
// A routine is move-only and has a single resumer, the World's frame loop. It runs at
// once up to its first co_await when started, then the frame loop resumes it once per
// frame when what it waits for is ready:
//   co_await wait(1.2);        // 1.2 seconds of scaled time (frozen while timeScale is 0)
//   co_await nextFrame();      // the next frame
//   T v = co_await completion; // an outside completion (an HTTP reply, say), resumed
//                              // on the main thread in a frame after it completed
// A routine stops, and its frame is destroyed, when its object is deactivated or destroyed.

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace engine {

class World;

class Routine {
public:
    struct promise_type {
        World* world = nullptr;
        double resumeAt = -1.0;       // scaled time to resume at, when waiting on time
        std::function<bool()> ready;  // resume once true, when waiting on a condition
        std::exception_ptr failure;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { failure = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { destroy(); }

    bool valid() const { return static_cast<bool>(handle_); }
    bool done() const { return !handle_ || handle_.done(); }
    Handle handle() const { return handle_; }

private:
    void destroy() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

// Scaled scene time, read by the wait awaitable; defined by the World.
double routineTime(World& world);

struct WaitSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        auto& p = h.promise();
        p.ready = nullptr;
        p.resumeAt = routineTime(*p.world) + seconds;
    }
    void await_resume() const noexcept {}
};
inline WaitSeconds wait(double seconds) { return {seconds}; }

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        h.promise().resumeAt = -1.0;
        h.promise().ready = [] { return true; };
    }
    void await_resume() const noexcept {}
};
inline NextFrame nextFrame() { return {}; }

struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const { return false; }
    void await_suspend(Routine::Handle h) const {
        h.promise().resumeAt = -1.0;
        h.promise().ready = condition;
    }
    void await_resume() const noexcept {}
};
inline WaitUntil waitUntil(std::function<bool()> condition) { return {std::move(condition)}; }

// A value that something outside the routine produces later (a network reply, a dialog
// answer). The producer keeps a copy and calls complete(); a routine co_awaits it.
// Single-threaded: complete() is called on the main thread.
template <class T>
class Completion {
public:
    Completion() : state_(std::make_shared<State>()) {}

    void complete(T value) const {
        if (!state_->value) state_->value = std::move(value);
    }
    bool done() const { return state_->value.has_value(); }
    const T& value() const { return *state_->value; }

    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        auto state = state_;
        h.promise().resumeAt = -1.0;
        h.promise().ready = [state] { return state->value.has_value(); };
    }
    T await_resume() const { return *state_->value; }

private:
    struct State {
        std::optional<T> value;
    };
    std::shared_ptr<State> state_;
};

}  // namespace engine
