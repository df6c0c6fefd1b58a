#pragma once

#include <array>
#include <string_view>

#include "arena/round.h"
#include "games/bounce_for_me_baby.h"
#include "games/bullet_pong.h"
#include "games/bullet_tsunami.h"
#include "games/got_cheese.h"
#include "games/lantern_blast.h"
#include "games/matress_hopping.h"
#include "games/missile_demand.h"
#include "games/reraver.h"
#include "state/minigame_count.h"

namespace sk {

// The minigames' own values that the arena does not hold; they live for the whole run, so what
// a minigame leaves there is still there at its next round.
struct MinigameValues {
    BulletTsunamiValues bulletTsunami;
    BounceForMeBabyValues bounceForMeBaby;
    GotCheeseValues gotCheese;
    MissileDemandValues missileDemand;
    ReraverValues reraver;
    LanternBlastValues lanternBlast;
};

// One minigame: its title as the menu lists it, its frame routine working on its own values,
// and what the arena must know of it.
struct Minigame {
    std::string_view title;
    FrameRoutine (*frameRoutine)(MinigameValues& values);
    MinigameRules rules;
};

namespace minigame_binding {

// A frame routine that keeps nothing of its own.
template <RoundStatus (*frame)(Round&)>
FrameRoutine alone(MinigameValues&) {
    return frame;
}

// A frame routine given its own values, the member `own` of the run's values.
template <auto own, auto frame>
FrameRoutine with(MinigameValues& values) {
    return [&mine = values.*own](Round& round) { return frame(round, mine); };
}

inline RoundStatus bareArenaFrame(Round&) {
    return RoundStatus::Playing;
}

}  // namespace minigame_binding

// Entry n is minigame n as the menu numbers it; entry 0 is the bare arena, the round of a game
// number that names no minigame, whose frame routine does nothing.
inline constexpr PerMinigame<Minigame> kMinigames = [] {
    using namespace minigame_binding;
    using V = MinigameValues;
    return PerMinigame<Minigame>{{
        {"", alone<bareArenaFrame>, {}},
        {"Vurorud Ovodizi", alone<matressHoppingFrame>, {.thrusts = false}},
        {"Zazada Deveraz", with<&V::bulletTsunami, bulletTsunamiFrame>, {}},
        {"Zoriraz Evazod", with<&V::missileDemand, missileDemandFrame>, {}},
        {"Reraver", with<&V::reraver, reraverFrame>, {}},
        {"Zizevad Oraza!", with<&V::lanternBlast, lanternBlastFrame>, {}},
        {"Vidida Duzu", alone<bulletPongFrame>, {}},
        {"Dareze zod uv Odaz", with<&V::bounceForMeBaby, bounceForMeBabyFrame>, {}},
        // Three pieces fly in at the start and the first update counts them as missed.
        {"Div Iruzuv?", with<&V::gotCheese, gotCheeseFrame>, {.startingScore = 3}},
    }};
}();

// The rules of every minigame, as the arena takes them.
inline constexpr ArenaRules kArenaRules = [] {
    ArenaRules rules;
    for (std::size_t n = 0; n < kMinigames.size(); ++n) rules[n] = kMinigames[n].rules;
    return rules;
}();

// The frame routine of minigame `currentGame`, working on its own values among `values`.
FrameRoutine frameRoutineFor(float currentGame, MinigameValues& values);

}  // namespace sk
