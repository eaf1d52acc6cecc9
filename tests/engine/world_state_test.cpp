// Templates and per-run values belong to their world: two worlds in one process do not
// see each other's.

#include <gtest/gtest.h>

#include "engine/world.hpp"

namespace {

struct Switch {
    bool on = false;
};

TEST(WorldState, TemplatesAndValuesAreEachWorldsOwn) {
    engine::World a, b;
    a.registerTemplate("Box", [](engine::World& w) -> engine::GameObject& { return w.create("Box"); });
    ASSERT_NE(a.findTemplate("Box"), nullptr);
    EXPECT_EQ(b.findTemplate("Box"), nullptr);
    EXPECT_EQ((*a.findTemplate("Box"))(a).name(), "Box");

    EXPECT_FALSE(a.state<Switch>().on);  // made on first use
    a.state<Switch>().on = true;
    EXPECT_TRUE(a.state<Switch>().on);
    EXPECT_FALSE(b.state<Switch>().on);
    EXPECT_EQ(&a.state<Switch>(), &a.state<Switch>());
}

}  // namespace
