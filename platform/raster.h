#pragma once

#include "platform/screen.h"

namespace sk {

// The machine's drawing primitives; all clip to the screen and return the pixels written.

// A straight segment, both ends included.
long drawSegment(Screen& screen, int x1, int y1, int x2, int y2, int colour);
// The outline of the rectangle with these corners.
long drawBox(Screen& screen, int x1, int y1, int x2, int y2, int colour);
// The rectangle with these corners, filled.
long drawFilledBox(Screen& screen, int x1, int y1, int x2, int y2, int colour);
// The outline of an ellipse with these radii: the pixels nearest the ideal curve, without gaps,
// symmetric about both axes through the centre.
long drawEllipse(Screen& screen, int cx, int cy, float radiusX, float radiusY, int colour);
// How far that outline reaches from its centre across and down; false when it is not drawn.
bool ellipseReach(float radiusX, float radiusY, int& reachX, int& reachY);

}  // namespace sk
