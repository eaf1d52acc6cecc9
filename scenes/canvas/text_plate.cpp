/*
 * Ties a card's visibility to a label's text, checked on every update. addPlateFor makes the card
 * hidden, and showPlateWhileText links the two once the label exists.
 */
#include "scenes/canvas/text_plate.hpp"

#include "scenes/canvas/panels.hpp"

namespace game {

void PlateWhileText::update() {
    engine::GameObject* p = plate.get();
    engine::Text* t = label.get();
    if (!p || !t) return;
    bool want = !t->text.empty();
    // Switches the plate only when its state has to change.
    if (p->activeSelf() != want) p->setActive(want);
}

engine::GameObject& addPlateFor(engine::World& w, engine::GameObject& parent, engine::Vec2 pos, engine::Vec2 size,
                                engine::Color tint) {
    engine::GameObject& plate = addCard(w, "textPlate", parent, pos, size, tint);
    plate.setActive(false);
    return plate;
}

void showPlateWhileText(engine::GameObject& plate, engine::Text& label) {
    // The component sits on the label's object, so hiding the plate does not switch it off.
    auto& follow = label.gameObject().addComponent<PlateWhileText>();
    follow.label = engine::Ref<engine::Text>(label);
    follow.plate = engine::Ref<engine::GameObject>(plate);
}

}  // namespace game
