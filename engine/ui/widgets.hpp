#pragma once

// UI widgets on a canvas. A Canvas root holds UI objects whose local positions and
// sizes are in canvas units (reference resolution 1280 x 720, origin at the centre,
// y up). Later siblings draw over earlier ones; canvases draw by sort order.

#include <functional>
#include <string>
#include <vector>

#include "engine/color.hpp"
#include "engine/object.hpp"
#include "engine/render/sprite.hpp"

namespace engine {

// The object's position on the UI canvas (origin at the centre, y up) and its rectangle.
struct CanvasRect {
    Vec2 center;
    Vec2 size;
    bool contains(Vec2 p) const {
        return p.x >= center.x - size.x / 2 && p.x <= center.x + size.x / 2 && p.y >= center.y - size.y / 2 &&
               p.y <= center.y + size.y / 2;
    }
};

class Canvas : public Component {
public:
    static constexpr float kWidth = 1280.0f;
    static constexpr float kHeight = 720.0f;
    int sortOrder = 0;
};

// Something the pointer can hit.
class Graphic : public Component {
public:
    Color color;
    bool raycastTarget = true;
};

class Image : public Graphic {
public:
    SpriteRef sprite;
    ShapeKind shape = ShapeKind::Rect;  // drawn when no sprite is set
};

enum class TextAlign { Left, Center, Right };

class Text : public Graphic {
public:
    Text() {
        raycastTarget = false;
        color = Color::black();
    }
    std::string text;
    float fontSize = 28.0f;
    TextAlign align = TextAlign::Center;
    bool bold = false;
};

class Button : public Component {
public:
    bool interactable = true;
    std::vector<std::function<void()>> onClick;
    // Runs the click actions; a non-interactable button swallows the click.
    void click();
    int clicks() const { return clicks_; }

private:
    int clicks_ = 0;
};

class InputField : public Component {
public:
    std::string text;
    std::string placeholder;
    int characterLimit = 0;  // in characters (UTF-8 code points); 0: no limit
    bool focused = false;
    std::function<void(const std::string&)> onValueChanged;
    std::function<void(const std::string&)> onEndEdit;

    // Replaces the text (trimmed to the limit) and fires the edit callback.
    void setTextAndNotify(std::string value);
    // Typing: appends (within the limit) and fires the callback.
    void typeText(const std::string& more);
    void backspace();
};

// The canvas rectangle of a UI object (centre and size in canvas units).
CanvasRect canvasRect(const GameObject& object);
bool isUIObject(const GameObject& object);
bool isOnScreen(const GameObject& object);

}  // namespace engine
