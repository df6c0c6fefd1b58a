#pragma once

#include "arena/round.h"

namespace sk {

// The burst of red and black rings over the figure and "GAME-OVER"; sets gameOver to 1.
void gameOverSequence(Round& round);

// "GAME-OVER" in red in the middle of the screen.
void printGameOver(Machine& machine);

// The common round end of minigame `game`: a score strictly above the best is announced at row
// 10, `column` and `stored` becomes the new best; then the game waits for Enter.
void roundEnd(Round& round, int game, float offered, float stored, int column);

// The last step of a frame routine: the round end once the game is over (Over), otherwise
// nothing (Playing).
RoundStatus endRoundIfOver(Round& round, int game, float offered, float stored, int column);

}  // namespace sk
