#include "engine/backend/web/scene_drawing.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "engine/render/static_layer.hpp"
#include "engine/ui/widgets.hpp"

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

struct WorldItem {
    int order;
    const SpriteRenderer* renderer;
};

void drawItems(std::vector<WorldItem>& items, const Camera& cam, WebPainter& painter) {
    // Creation order breaks ties: objects() is in creation order and the sort is stable.
    std::stable_sort(items.begin(), items.end(),
                     [](const WorldItem& a, const WorldItem& b) { return a.order < b.order; });
    for (const WorldItem& item : items) {
        const GameObject& o = item.renderer->gameObject();
        Vec2 s = o.lossyScale();
        Vec2 size{item.renderer->size.x * s.x, item.renderer->size.y * s.y};
        WebPlacement at = WebPlacement::world(painter.box(), cam, o.position(), size, o.rotation());
        if (!painter.visible(at)) continue;
        if (item.renderer->sprite)
            painter.sprite(*item.renderer->sprite, at, item.renderer->color, item.renderer->flipX);
        else
            painter.shape(item.renderer->shape, at, item.renderer->color);
    }
}

void drawInputField(WebPainter& painter, const GameObject& o, const InputField& field, bool focused) {
    CanvasRect r = canvasRect(o);
    WebPlacement inner = WebPlacement::canvas(painter.box(), r.center, {r.size.x - 16, r.size.y}, o.rotation());
    int px = static_cast<int>(std::lround(std::min(r.size.y * 0.55f, 30.0f) * painter.box().scale));
    bool empty = field.text.empty();
    std::string shown = empty ? field.placeholder : field.text;
    if (focused && (o.world().frameCount() / 30) % 2 == 0) shown += "|";  // a blinking caret
    painter.text(inner, shown, px, empty ? Color{0.45f, 0.45f, 0.45f, 1} : Color::black(), TextAlign::Left, false,
                 false);
}

void drawUiObject(WebPainter& painter, const GameObject& o, const GameObject* focusedField) {
    for (auto& c : o.components()) {
        if (!c->enabled()) continue;
        if (auto* img = dynamic_cast<const Image*>(c.get())) {
            CanvasRect r = canvasRect(o);
            WebPlacement at = WebPlacement::canvas(painter.box(), r.center, r.size, o.rotation());
            if (!painter.visible(at)) continue;
            if (img->sprite)
                painter.sprite(*img->sprite, at, img->color);
            else
                painter.shape(img->shape, at, img->color);
        } else if (auto* txt = dynamic_cast<const Text*>(c.get())) {
            CanvasRect r = canvasRect(o);
            WebPlacement at = WebPlacement::canvas(painter.box(), r.center, r.size, o.rotation());
            // The glyphs are made at the label's own size and drawn at its current scale.
            float scaleY = std::abs(o.lossyScale().y);
            int px = static_cast<int>(std::lround(txt->fontSize * painter.box().scale));
            // A line may run past its rectangle: off screen means a view's width away
            // sideways and a line's height up or down.
            float line = static_cast<float>(px) * std::max(scaleY, 1.0f) * 1.5f;
            if (!painter.visible(at, painter.box().width, line)) continue;
            painter.text(at, txt->text, px, txt->color, txt->align, txt->bold, r.size.x > 0, scaleY);
        } else if (auto* field = dynamic_cast<const InputField*>(c.get())) {
            // A field with a label of its own shows it; a bare field shows its text here.
            bool hasLabel = false;
            for (auto* ch : o.children())
                if (ch->getComponent<Text>()) hasLabel = true;
            if (!hasLabel) drawInputField(painter, o, *field, &o == focusedField);
        }
    }
}

}  // namespace

void drawWorld(World& world, WebPainter& painter) {
    UiMembership ui;
    LayerMembership layers;
    std::vector<WorldItem> items, layered;
    // What the layers' canvas was drawn for: the view's size and every layer's version.
    std::uint64_t key =
        static_cast<std::uint64_t>(painter.box().width) * 1000003u + static_cast<std::uint64_t>(painter.box().height);
    for (auto& o : world.objects()) {
        if (o->isDestroyed() || !o->activeInHierarchy()) continue;
        if (auto* layer = o->getComponent<StaticLayer>(); layer && layer->enabled())
            key = key * 1099511628211u + reinterpret_cast<std::uintptr_t>(layer) * 31u + layer->version();
        for (auto& c : o->components()) {
            auto* r = dynamic_cast<const SpriteRenderer*>(c.get());
            if (!r || !r->enabled() || ui.isUi(o.get())) continue;
            if (layers.layerOf(o.get()))
                layered.push_back({r->sortingOrder, r});
            else
                items.push_back({r->sortingOrder, r});
        }
    }
    const Camera& cam = world.camera();
    if (!layered.empty()) painter.staticLayers(key, [&] { drawItems(layered, cam, painter); });
    drawItems(items, cam, painter);
}

void drawCanvases(World& world, WebPainter& painter, const GameObject* focusedField) {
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
