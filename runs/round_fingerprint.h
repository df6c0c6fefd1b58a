#pragma once

#include <string>

#include "state/round_controls.h"
#include "state/run_observer.h"

namespace sk {

// A round's fingerprint: what the round played from, what the player's keys did in it and what
// it came to, with no wall or machine time in it, so that the same game has the same
// fingerprint however its run is written or its keys are timed, and anyone can compute it
// again. It is the SHA-256, in lowercase hexadecimal, of this text, each line ending in a line
// feed:
//   skordavane round fingerprint 1
//   rules R              the rules version it was played under
//   minigame M level L
//   random X             the random sequence's state at the round's set-up, 16 hex digits
//   controls FURL...     each control that changed the play, in order (U, D thrusts, L, R
//                        nudges, F shots; nothing after "controls " for none)
//   random-after Y       the random sequence's state at its end: every number it drew
//   score S              as the run's summary writes it, or: left
// The run's header (its date, program, sound answer and starting best scores), its clock and the
// machine times of its keys are no part of it: they reach the round only through where the
// random sequence stands, or not at all. Neither are the updates each control came in and the
// round ran: a round's start falls on the menu's grid of passes, so keys moved together by a
// second can each land an update earlier or later and still play the round to the same end.
std::string roundFingerprintText(const RoundRecord& round, const RoundPlay& play);
std::string roundFingerprint(const RoundRecord& round, const RoundPlay& play);

}  // namespace sk
