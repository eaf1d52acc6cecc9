/*
 * Maps draws from the passed random source to deliveries, swings and runs. Adding or reordering
 * draws changes what a given seed produces.
 */
#include "match/ShotDraw.hpp"

namespace game {

const char* contactName(Contact c) {
    switch (c) {
        case Contact::Plate: return "plate";
        case Contact::Scoop: return "scoop";
        case Contact::Helicopter: return "helicopter";
        case Contact::Ordinary: break;
    }
    return "ordinary";
}

// The upper bound of range is excluded, so r is 0 to 3. For example, r = 2 gives kind 3 and draws
// ball 4 or 5.
Delivery drawDelivery(engine::Random& random) {
    int r = random.range(0, 4);
    int ball = random.range(2 * r, 2 * r + 2);
    return {r + 1, ball};
}

// 2 is plate, 1 is scoop and 0 is helicopter.
Contact drawKindOneSwing(engine::Random& random) {
    int r = random.range(0, 3);
    return r == 2 ? Contact::Plate : r == 1 ? Contact::Scoop : Contact::Helicopter;
}

int drawRuns(engine::Random& random, Contact c) {
    switch (c) {
        case Contact::Plate: return 1;
        case Contact::Scoop:
        case Contact::Helicopter: {
            // 4, 5 or 6 with the 5 counted as a 4.
            int r = random.range(4, 7);
            return r == 5 ? 4 : r;
        }
        case Contact::Ordinary: break;
    }
    // 1 to 5 with the 5 counted as a 4.
    int r = random.range(1, 6);
    return r == 5 ? 4 : r;
}

}  // namespace game
