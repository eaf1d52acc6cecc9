#pragma once

// The draws that decide a shot, on the game's one seeded random source: the kind of a
// delivery, which special swing a kind-1 delivery gets, and the runs a contact is worth. Kept apart from the
// batting component so the odds can be checked over many draws without playing them.

#include "engine/random.hpp"

namespace game {

// A delivery: its kind, 1 to 4 (a quarter each), and which of the kind's two balls is
// bowled (2 * (kind - 1) or the one after it, half each).
struct Delivery {
    int kind;
    int ball;
};
Delivery drawDelivery(engine::Random& random);

// How the bat met the ball.
enum class Contact { Ordinary, Plate, Scoop, Helicopter };

const char* contactName(Contact c);  // "ordinary", "plate", "scoop", "helicopter"

// The swing of a kind-1 delivery: plate, scoop or helicopter, a third each.
Contact drawKindOneSwing(engine::Random& random);

// The runs of a contact: an ordinary one gives 1, 2, 3 or 4 at 20/20/20/40 %, a scoop
// or helicopter 4 or 6 at 2/3 and 1/3, a plate always 1 (drawing nothing).
int drawRuns(engine::Random& random, Contact c);

}  // namespace game
