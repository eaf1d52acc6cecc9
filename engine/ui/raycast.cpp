/*
 * Finds what the pointer hits by walking the canvases in the order they are drawn, overwriting the
 * answer at each match, so the walk can't stop at the first hit. A click then climbs from that
 * object through its parents to a button.
 */
#include "engine/ui/raycast.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/ui/widgets.hpp"
#include "engine/world.hpp"

namespace engine {

GameObject* raycast(const World& world, Vec2 point) {
    std::vector<std::pair<int, GameObject*>> canvases;
    for (auto& o : world.objects()) {
        if (o->isDestroyed() || !o->activeInHierarchy()) continue;
        if (auto* c = o->getComponent<Canvas>()) canvases.emplace_back(c->sortOrder, o.get());
    }
    std::stable_sort(canvases.begin(), canvases.end(), [](auto& a, auto& b) { return a.first < b.first; });
    GameObject* top = nullptr;
    for (auto& [order, canvas] : canvases) {
        std::vector<GameObject*> stack{canvas};
        while (!stack.empty()) {
            GameObject* o = stack.back();
            stack.pop_back();
            // The object's own flag is enough: the canvas was already active in the hierarchy, and
            // skipping an object here leaves its children unpushed.
            if (o->isDestroyed() || !o->activeSelf()) continue;
            if (o != canvas && o->getComponent<Canvas>()) continue;  // nested canvases draw by their own order
            for (auto& c : o->components()) {
                auto* g = dynamic_cast<Graphic*>(c.get());
                if (g && g->enabled() && g->raycastTarget && canvasRect(*o).contains(point)) top = o;
            }
            // Pushed in reverse so the first child is popped first and a later sibling wins an
            // overlap.
            for (auto it = o->children().rbegin(); it != o->children().rend(); ++it) stack.push_back(*it);
        }
    }
    return top;
}

GameObject* click(World& world, Vec2 point) {
    GameObject* target = raycast(world, point);
    if (!target) return nullptr;
    for (GameObject* o = target; o; o = o->parent()) {
        // A disabled button is passed over, but an enabled one ends the climb even when not
        // interactable.
        if (auto* b = o->getComponent<Button>(); b && b->enabled()) {
            b->click();
            break;
        }
    }
    return target;
}

}  // namespace engine
