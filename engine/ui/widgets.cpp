/*
 * Runs button clicks and text edits, and works out where objects lie. Typing and backspace build
 * the whole new text and pass it through one setter, so limit and callback apply to both.
 */
#include "engine/ui/widgets.hpp"

#include <algorithm>

#include "engine/utf8.hpp"
#include "engine/world.hpp"

namespace engine {

void Button::click() {
    if (!interactable) return;
    ++clicks_;
    auto actions = onClick;  // an action may change the list
    for (auto& a : actions)
        if (a) a();
}

void InputField::setTextAndNotify(std::string value) {
    // The limit counts characters, not bytes, so a name is never cut inside a letter.
    if (characterLimit > 0) value.resize(utf8::prefix(value, static_cast<std::size_t>(characterLimit)).size());
    // Stored before the callback, which may read the field.
    text = std::move(value);
    if (onValueChanged) onValueChanged(text);
}

void InputField::typeText(const std::string& more) { setTextAndNotify(text + more); }

// Removes a whole code point: "aé" is three bytes and becomes "a". Empty text fires no callback.
void InputField::backspace() {
    if (text.empty()) return;
    setTextAndNotify(text.substr(0, utf8::lastCharacterStart(text)));
}

CanvasRect canvasRect(const GameObject& object) {
    Vec2 s = object.lossyScale();
    // A mirrored object has negative scale; without abs its size would be negative and contain no
    // point.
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
        // Partial overlap counts: centre 700 and width 200 reach back to 600, inside the 640 edge.
        return r.center.x + r.size.x / 2 >= -Canvas::kWidth / 2 && r.center.x - r.size.x / 2 <= Canvas::kWidth / 2 &&
               r.center.y + r.size.y / 2 >= -Canvas::kHeight / 2 && r.center.y - r.size.y / 2 <= Canvas::kHeight / 2;
    }
    const Camera& cam = object.world().camera();
    // Outside a canvas only the position is tested, not the size.
    Vec2 p = object.position() - cam.center;
    return std::abs(p.x) <= cam.halfHeight * cam.aspect && std::abs(p.y) <= cam.halfHeight;
}

}  // namespace engine
