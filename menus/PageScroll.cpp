/*
 * Treats the live children as pages and gathers them afresh in each Snap, so there is no page list
 * to keep in step with a rebuild. The navigation methods just move currentPage; Snap then brings
 * it into range, shows that page and updates the label and arrows.
 */
#include "menus/PageScroll.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace game {

namespace {
std::vector<engine::GameObject*> livePages(const engine::GameObject& content) {
    std::vector<engine::GameObject*> pages;
    for (auto* child : content.children())
        if (!child->isDestroyed()) pages.push_back(child);
    return pages;
}
}  // namespace

PageScroll::PageScroll() {
    defineOperation("NextPage", [this] { NextPage(); });
    defineOperation("PreviousPage", [this] { PreviousPage(); });
}

void PageScroll::onEnable() {
    // startPage may answer a number out of range, as Snap clamps it.
    currentPage = startPage ? startPage() : 0;
    Snap();
}

int PageScroll::PageCount() const { return static_cast<int>(livePages(gameObject()).size()); }

void PageScroll::NextPage() {
    ++currentPage;
    Snap();
}

void PageScroll::PreviousPage() {
    --currentPage;
    Snap();
}

void PageScroll::Snap() {
    auto pages = livePages(gameObject());
    int count = static_cast<int>(pages.size());
    // The inner max keeps the upper bound at 0 when there are no pages, since clamp needs a range
    // that is not reversed. With 3 pages, index 3 becomes 2.
    currentPage = std::clamp(currentPage, 0, std::max(0, count - 1));
    for (int i = 0; i < count; ++i) pages[static_cast<std::size_t>(i)]->setActive(i == currentPage);
    if (auto* label = pageLabel.get())
        label->text = count == 0 ? "" : std::to_string(currentPage + 1) + " / " + std::to_string(count);
    EnableArrow(prevButton.get(), currentPage > 0);
    EnableArrow(nextButton.get(), currentPage + 1 < count);
}

void PageScroll::EnableArrow(engine::GameObject* arrow, bool on) {
    auto* button = arrow ? arrow->getComponent<engine::Button>() : nullptr;
    // Snap runs every frame, so an arrow already in the wanted state is left alone and its colours
    // change just on a switch.
    if (!button || button->interactable == on) return;
    button->interactable = on;
    if (auto* image = arrow->getComponent<engine::Image>()) image->color.a = on ? 1.0f : 0.3f;
    if (auto* caption = arrow->getComponentInChildren<engine::Text>()) caption->color.a = on ? 1.0f : 0.3f;
}

}  // namespace game
