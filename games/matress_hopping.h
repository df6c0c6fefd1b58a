#pragma once

#include "arena/round.h"

namespace sk {

// "Vurorud Ovodizi": the figure only falls, towards the spikes; a shot through the wall's gap
// cuts the rope, the mattress drops and the next stage falls faster through a narrower gap.
// Runs as the last step of every update.
RoundStatus matressHoppingFrame(Round& round);

}  // namespace sk
