#pragma once

// A page-snapping scroll control: of the live children of its object (the pages) only
// the current one shows. Previous and next buttons flip pages; a rebuild of the pages
// keeps the page number within range.

#include <functional>

#include "engine/object.hpp"
#include "engine/ui/widgets.hpp"

namespace game {

class PageScroll : public engine::Component {
public:
    int currentPage = 0;
    engine::Ref<engine::Text> pageLabel;  // "2 / 3"
    // The previous and next buttons: not pressable, and dimmed, at the first and last page.
    engine::Ref<engine::GameObject> prevButton, nextButton;
    // The page to show each time the list opens (0 when not set).
    std::function<int()> startPage;

    PageScroll();
    void onEnable() override;
    void update() override { Snap(); }

    void NextPage();
    void PreviousPage();
    int PageCount() const;
    void Snap();

private:
    static void EnableArrow(engine::GameObject* arrow, bool on);
};

}  // namespace game
