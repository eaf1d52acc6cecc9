#pragma once

// Components that exist once per world and survive scene loads. A scene that is loaded
// again builds a fresh copy of such a component; the copy finds the registered one,
// removes its own object, and the caller decides what the copy still does in the same
// creation step.

#include "engine/object.hpp"
#include "engine/ref.hpp"
#include "engine/world.hpp"

namespace engine {

// Called from `self`'s awake: true when `self` is (now) the registered instance, its
// object kept across scene loads; false when it is a copy that has asked for its own
// object to be destroyed.
template <class T>
bool registerInstance(T& self, Ref<T>& instance) {
    if (instance && instance.get() != &self) {
        self.world().destroy(self.gameObject());
        return false;
    }
    instance = &self;
    self.world().dontDestroyOnLoad(self.gameObject());
    return true;
}

}  // namespace engine
