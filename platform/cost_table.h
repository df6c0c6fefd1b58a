#pragma once

#include "platform/machine_time.h"

namespace sk {

// What each thing the machine does costs in machine time, modelled on one reference PC of the
// late nineties running the game. Only the ratios matter to the game: the speed measurement at
// start-up counts how many of its cheap passes fit in a second, and the arena then runs one
// update per 60 % of that many of its own, far more expensive, passes. The table is tuned so
// that the measurement gives a speed factor near 40 and the arena, with nothing special
// happening, about 60 updates per machine second.
struct CostTable {
    MachineTime operation;      // any call into the machine: argument checks, dispatch
    MachineTime pixel;          // each pixel written by a drawing operation
    MachineTime spriteCommand;  // each command of a sprite string interpreted
    MachineTime character;      // each character painted, on top of its cell's pixels
    MachineTime scroll;         // moving the whole text area up by one row
    MachineTime keyPoll;        // asking the keyboard for a key
    MachineTime modeChange;     // reprogramming the display for a new mode
    MachineTime keyWaitStep;    // one look at the keyboard while waiting for a key
};

inline constexpr CostTable kCosts{
    .operation = 3 * kMicrosecond,
    .pixel = 100,           // nanoseconds
    .spriteCommand = 1100,  // nanoseconds
    .character = 20 * kMicrosecond,
    .scroll = 22 * kMillisecond,
    .keyPoll = 5 * kMicrosecond,
    .modeChange = 30 * kMillisecond,
    .keyWaitStep = kMillisecond,
};

}  // namespace sk
