#include "engine/ui/widgets.hpp"

#include <algorithm>

#include "engine/world.hpp"

namespace engine {

void Button::click() {
    if (!interactable) return;
    ++clicks_;
    auto actions = onClick;  // an action may change the list
    for (auto& a : actions)
        if (a) a();
}

namespace {
// Keeps the first `limit` characters. The limit counts UTF-8 code points, not bytes, so a
// name is never cut inside a letter.
std::string clip(std::string value, int limit) {
    if (limit <= 0) return value;
    int count = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        bool startsCharacter = (static_cast<unsigned char>(value[i]) & 0xC0) != 0x80;
        if (startsCharacter && ++count > limit) {
            value.resize(i);
            break;
        }
    }
    return value;
}
}  // namespace

void InputField::setTextAndNotify(std::string value) {
    text = clip(std::move(value), characterLimit);
    if (onValueChanged) onValueChanged(text);
}

void InputField::typeText(const std::string& more) { setTextAndNotify(text + more); }

void InputField::backspace() {
    if (text.empty()) return;
    // Drop one UTF-8 code point.
    std::size_t n = text.size() - 1;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    setTextAndNotify(text.substr(0, n));
}

CanvasRect canvasRect(const GameObject& object) {
    Vec2 s = object.lossyScale();
    return {object.position(), {std::abs(object.size.x * s.x), std::abs(object.size.y * s.y)}};
}

bool isUIObject(const GameObject& object) {
    for (const GameObject* o = &object; o; o = o->parent())
        if (o->getComponent<Canvas>()) return true;
    return false;
}

bool isOnScreen(const GameObject& object) {
    if (object.isDestroyed() || !object.activeInHierarchy()) return false;
    if (isUIObject(object)) {
        CanvasRect r = canvasRect(object);
        return r.center.x + r.size.x / 2 >= -Canvas::kWidth / 2 && r.center.x - r.size.x / 2 <= Canvas::kWidth / 2 &&
               r.center.y + r.size.y / 2 >= -Canvas::kHeight / 2 && r.center.y - r.size.y / 2 <= Canvas::kHeight / 2;
    }
    const Camera& cam = object.world().camera();
    Vec2 p = object.position() - cam.center;
    return std::abs(p.x) <= cam.halfHeight * cam.aspect && std::abs(p.y) <= cam.halfHeight;
}

}  // namespace engine
