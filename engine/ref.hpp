#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <type_traits>
#include <utility>

namespace engine {

// A weak handle to a game object or component. It reads as null once its target has
// been destroyed (at the end of the frame of the destroy call), so game code never
// holds a pointer that can dangle. T must expose lifeToken().
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : ptr_(target) {
        if (target) life_ = target->lifeToken();
    }
    Ref(T& target) : Ref(&target) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(other.get()) {}

    T* get() const { return life_.expired() ? nullptr : ptr_; }
    // For a target that must be there: an empty Ref here is a fault in how the scene
    // was built, and stops the program in every build type rather than reading memory.
    T* operator->() const {
        T* p = get();
        if (!p) {
            std::fputs("fatal: dereferenced a null or destroyed Ref\n", stderr);
            std::abort();
        }
        return p;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return get() != nullptr; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }
    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    void reset() { *this = Ref(); }

private:
    T* ptr_ = nullptr;
    std::weak_ptr<const void> life_;
};

// A callable that runs `member` on the target while the target lives and does nothing
// once it is gone: for button actions and callbacks that can outlive what they call.
template <class T, class C, class... Args>
requires std::is_base_of_v<C, T>
auto callIfAlive(Ref<T> target, void (C::*member)(Args...)) {
    return [target = std::move(target), member](Args... args) {
        if (T* p = target.get()) (p->*member)(std::forward<Args>(args)...);
    };
}
template <class T, class C, class... Args>
requires std::is_base_of_v<C, T>
auto callIfAlive(T& target, void (C::*member)(Args...)) { return callIfAlive(Ref<T>(target), member); }

}  // namespace engine
