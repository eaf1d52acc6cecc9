#pragma once

// A page-snapping scroll control: of the live children of its object (the pages) only
// the current one shows. Previous and next buttons flip pages; a rebuild of the pages
// keeps the page number within range.

#include "engine/object.hpp"
#include "engine/ui/widgets.hpp"

namespace game {

class PageScroll : public engine::Component {
public:
    int currentPage = 0;
    engine::Ref<engine::Text> pageLabel;  // "2 / 3"

    PageScroll();
    void onEnable() override;
    void update() override { Snap(); }

    void NextPage();
    void PreviousPage();
    int PageCount() const;
    void Snap();
};

}  // namespace game
