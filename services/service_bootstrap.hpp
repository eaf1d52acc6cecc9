#pragma once

// The start-up shared by the service components: each exists once per process and
// survives scene loads. The menu scene builds a copy on every return to the menu; the
// copy finds the registered instance and removes its own scene object, and the caller
// decides what such a copy still does in the same creation step.

#include "engine/object.hpp"
#include "engine/ref.hpp"
#include "engine/world.hpp"

namespace game {

// True when `self` is (now) the registered instance; false when it is a copy that has
// asked for its own scene object to be destroyed.
template <class T>
bool registerService(T& self, engine::Ref<T>& instance) {
    if (instance && instance.get() != &self) {
        self.world().destroy(self.gameObject());
        return false;
    }
    instance = &self;
    self.world().dontDestroyOnLoad(self.gameObject());
    return true;
}

}  // namespace game
