#include "engine/render/scene_walk.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace engine {

namespace {

// Whether an object lies under a canvas, remembered per frame along the parent chain.
class UiMembership {
public:
    bool isUi(const GameObject* o) {
        if (!o) return false;
        if (auto it = memo_.find(o); it != memo_.end()) return it->second;
        bool ui = o->getComponent<Canvas>() != nullptr || isUi(o->parent());
        memo_.emplace(o, ui);
        return ui;
    }

private:
    std::unordered_map<const GameObject*, bool> memo_;
};

// The enabled static layer an object is under (on it or an ancestor), remembered per frame.
class LayerMembership {
public:
    const StaticLayer* layerOf(const GameObject* o) {
        if (!o) return nullptr;
        if (auto it = memo_.find(o); it != memo_.end()) return it->second;
        const StaticLayer* layer = o->getComponent<StaticLayer>();
        if (layer && !layer->enabled()) layer = nullptr;
        if (!layer) layer = layerOf(o->parent());
        memo_.emplace(o, layer);
        return layer;
    }

private:
    std::unordered_map<const GameObject*, const StaticLayer*> memo_;
};

void sortItems(std::vector<WorldItem>& items) {
    // Creation order breaks ties: objects() is in creation order and the sort is stable.
    std::stable_sort(items.begin(), items.end(),
                     [](const WorldItem& a, const WorldItem& b) { return a.order < b.order; });
}

void drawInputField(ScenePainter& painter, const GameObject& o, const InputField& field, bool focused) {
    CanvasRect r = canvasRect(o);
    Placement inner = Placement::canvas(painter.box(), r.center, {r.size.x - 16, r.size.y}, o.rotation());
    int px = static_cast<int>(std::lround(std::min(r.size.y * 0.55f, 30.0f) * painter.box().scale));
    bool empty = field.text.empty();
    // A blinking caret where typing goes: after the text, or before the placeholder.
    bool caret = focused && (o.world().frameCount() / 30) % 2 == 0;
    std::string shown = empty ? (caret ? "|" : "") + field.placeholder : field.text + (caret ? "|" : "");
    painter.text(inner, shown, px, empty ? Color{0.45f, 0.45f, 0.45f, 1} : Color::black(), TextAlign::Left, false,
                 false, 1.0f);
}

void drawUiObject(ScenePainter& painter, const GameObject& o, const GameObject* focusedField) {
    for (auto& c : o.components()) {
        if (!c->enabled()) continue;
        if (auto* img = dynamic_cast<const Image*>(c.get())) {
            CanvasRect r = canvasRect(o);
            Placement at = Placement::canvas(painter.box(), r.center, r.size, o.rotation());
            if (!painter.visible(at)) continue;
            if (img->sprite)
                painter.sprite(*img->sprite, at, img->color, false);
            else
                painter.shape(img->shape, at, img->color);
        } else if (auto* txt = dynamic_cast<const Text*>(c.get())) {
            CanvasRect r = canvasRect(o);
            Placement at = Placement::canvas(painter.box(), r.center, r.size, o.rotation());
            // The glyphs are made at the label's own size and drawn at its current scale.
            float scaleY = std::abs(o.lossyScale().y);
            int px = static_cast<int>(std::lround(txt->fontSize * painter.box().scale));
            // A line may run past its rectangle (unwrapped, or one long word): off screen
            // means a view's width away sideways and a line's height up or down.
            float line = static_cast<float>(px) * std::max(scaleY, 1.0f) * 1.5f;
            if (!painter.visible(at, painter.box().width, line)) continue;
            painter.text(at, txt->text, px, txt->color, txt->align, txt->bold, r.size.x > 0, scaleY);
        } else if (auto* field = dynamic_cast<const InputField*>(c.get())) {
            // A field with a label of its own shows it; a bare field shows its text here.
            bool hasLabel = false;
            for (auto* ch : o.children())
                if (ch->getComponent<Text>()) hasLabel = true;
            CanvasRect r = canvasRect(o);
            if (!hasLabel && painter.visible(Placement::canvas(painter.box(), r.center, r.size, o.rotation())))
                drawInputField(painter, o, *field, &o == focusedField);
        }
    }
}

}  // namespace

WorldDrawList collectWorld(World& world, bool splitLayers) {
    UiMembership ui;
    LayerMembership layers;
    WorldDrawList list;
    for (auto& o : world.objects()) {
        if (o->isDestroyed() || !o->activeInHierarchy()) continue;
        if (splitLayers)
            if (auto* layer = o->getComponent<StaticLayer>(); layer && layer->enabled()) list.layers.push_back(layer);
        for (auto& c : o->components()) {
            auto* r = dynamic_cast<const SpriteRenderer*>(c.get());
            if (!r || !r->enabled() || ui.isUi(o.get())) continue;
            if (splitLayers && layers.layerOf(o.get()))
                list.layered.push_back({r->sortingOrder, r});
            else
                list.items.push_back({r->sortingOrder, r});
        }
    }
    sortItems(list.items);
    sortItems(list.layered);
    return list;
}

Placement placementOf(const SpriteRenderer& r, const Camera& cam, const Letterbox& box) {
    const GameObject& o = r.gameObject();
    Vec2 s = o.lossyScale();
    Vec2 size{r.size.x * s.x, r.size.y * s.y};
    return Placement::world(box, cam, o.position(), size, o.rotation());
}

void drawItems(const std::vector<WorldItem>& items, const Camera& cam, ScenePainter& painter) {
    for (const WorldItem& item : items) {
        Placement at = placementOf(*item.renderer, cam, painter.box());
        if (!painter.visible(at)) continue;
        if (item.renderer->sprite)
            painter.sprite(*item.renderer->sprite, at, item.renderer->color, item.renderer->flipX);
        else
            painter.shape(item.renderer->shape, at, item.renderer->color);
    }
}

void drawCanvases(World& world, ScenePainter& painter, const GameObject* focusedField) {
    std::vector<std::pair<int, GameObject*>> canvases;
    for (auto& o : world.objects()) {
        if (o->isDestroyed() || !o->activeInHierarchy()) continue;
        if (auto* c = o->getComponent<Canvas>(); c && c->enabled()) canvases.emplace_back(c->sortOrder, o.get());
    }
    std::stable_sort(canvases.begin(), canvases.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<GameObject*> stack;
    for (auto& [order, canvas] : canvases) {
        stack.assign(1, canvas);
        while (!stack.empty()) {
            GameObject* o = stack.back();
            stack.pop_back();
            if (o->isDestroyed() || !o->activeSelf()) continue;
            if (o != canvas && o->getComponent<Canvas>()) continue;  // drawn by its own sort order
            drawUiObject(painter, *o, focusedField);
            for (auto it = o->children().rbegin(); it != o->children().rend(); ++it) stack.push_back(*it);
        }
    }
}

}  // namespace engine
