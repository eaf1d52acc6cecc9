// Templates and per-run values belong to their world: two worlds in one process do not
// see each other's.

#include <gtest/gtest.h>

#include "engine/world.hpp"

namespace {

struct Switch {
    bool on = false;
};

struct Count {
    int n = 0;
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
    // Each use reaches the one kept value, and each type has its own.
    ++a.state<Count>().n;
    ++a.state<Count>().n;
    EXPECT_EQ(a.state<Count>().n, 2);
    EXPECT_EQ(b.state<Count>().n, 0);
    EXPECT_TRUE(a.state<Switch>().on);
}

}  // namespace
