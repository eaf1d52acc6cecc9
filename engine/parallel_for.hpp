#pragma once

// Runs fn(0) ... fn(count - 1) on up to `maxThreads` threads, this one among them.
// Helpers are started detached and nobody waits for them to start: on a busy machine a
// helper may be scheduled late, and this thread then takes the remaining tasks itself;
// it waits only for the tasks a helper has begun. Where no thread can be made (a
// browser build without threads) everything runs here. The first exception a task
// throws is thrown again here once every begun task is done.

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace engine {

template <class Fn>
void parallelFor(std::size_t count, Fn&& fn, std::size_t maxThreads = 4) {
    if (count == 0) return;
    // What the helpers share lives as long as the last of them: one that starts after
    // this call has returned only finds that nothing is left to do.
    struct State {
        std::atomic<std::size_t> next{0};
        std::size_t count = 0;
        std::function<void(std::size_t)> task;
        std::mutex mutex;
        std::condition_variable finished;
        std::size_t done = 0;
        std::exception_ptr failure;
        void work() {
            for (std::size_t i = next++; i < count; i = next++) {
                std::exception_ptr thrown;
                try {
                    task(i);
                } catch (...) {
                    thrown = std::current_exception();
                }
                std::lock_guard<std::mutex> lock(mutex);
                if (thrown && !failure) failure = thrown;
                if (++done == count) finished.notify_all();
            }
        }
    };
    auto state = std::make_shared<State>();
    state->count = count;
    state->task = [&fn](std::size_t i) { fn(i); };
#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
    const std::size_t helpers =
        std::min<std::size_t>({count, maxThreads, std::max(1u, std::thread::hardware_concurrency())}) - 1;
    for (std::size_t t = 0; t < helpers; ++t) try {
            std::thread([state] { state->work(); }).detach();
        } catch (const std::system_error&) {
            break;  // fewer helpers, same result
        }
#endif
    state->work();
    std::unique_lock<std::mutex> lock(state->mutex);
    state->finished.wait(lock, [&] { return state->done == state->count; });
    if (state->failure) std::rethrow_exception(state->failure);
}

}  // namespace engine
