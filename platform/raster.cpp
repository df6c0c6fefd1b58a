#include "platform/raster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace sk {

namespace {

// Segments longer than this are first clipped to a margin around the screen, so that a figure
// drawn far outside costs no more than one drawn on it.
constexpr long kLongSegment = 1 << 16;

bool clipToMargin(const Screen& screen, double& x1, double& y1, double& x2, double& y2) {
    const double left = -2, top = -2, right = screen.width() + 1, bottom = screen.height() + 1;
    double t0 = 0, t1 = 1;
    const double dx = x2 - x1, dy = y2 - y1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1 - left, right - x1, y1 - top, bottom - y1};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    x2 = x1 + t1 * dx;
    y2 = y1 + t1 * dy;
    x1 += t0 * dx;
    y1 += t0 * dy;
    return true;
}

bool onScreen(const Screen& screen, int x, int y) {
    return static_cast<unsigned>(x) < static_cast<unsigned>(screen.width()) &&
           static_cast<unsigned>(y) < static_cast<unsigned>(screen.height());
}

// Walks the segment, calling plot(x, y) for each of its pixels in order.
template <typename Plot>
void walkSegment(int x1, int y1, int x2, int y2, Plot plot) {
    const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int error = dx + dy;
    while (true) {
        plot(x1, y1);
        if (x1 == x2 && y1 == y2) break;
        const int doubled = 2 * error;
        if (doubled >= dy) {
            error += dy;
            x1 += sx;
        }
        if (doubled <= dx) {
            error += dx;
            y1 += sy;
        }
    }
}

long bresenham(Screen& screen, int x1, int y1, int x2, int y2, int colour) {
    long written = 0;
    if (onScreen(screen, x1, y1) && onScreen(screen, x2, y2)) {
        // Both ends on the screen: so is every pixel between, and no pixel needs a check.
        screen.rowsWritten(std::min(y1, y2), std::max(y1, y2));
        walkSegment(x1, y1, x2, y2, [&](int x, int y) {
            screen.setPixelInside(x, y, colour);
            ++written;
        });
    } else {
        walkSegment(x1, y1, x2, y2,
                    [&](int x, int y) { written += screen.setPixel(x, y, colour); });
    }
    return written;
}

}  // namespace

long drawSegment(Screen& screen, int x1, int y1, int x2, int y2, int colour) {
    // Level and upright segments, the most common in the game's figures, are filled as rows.
    if (y1 == y2 || x1 == x2) return drawFilledBox(screen, x1, y1, x2, y2, colour);
    const long length =
        std::max(std::labs(static_cast<long>(x2) - x1), std::labs(static_cast<long>(y2) - y1));
    if (length <= kLongSegment) return bresenham(screen, x1, y1, x2, y2, colour);
    double ax = x1, ay = y1, bx = x2, by = y2;
    if (!clipToMargin(screen, ax, ay, bx, by)) return 0;
    return bresenham(screen, static_cast<int>(std::lround(ax)), static_cast<int>(std::lround(ay)),
                     static_cast<int>(std::lround(bx)), static_cast<int>(std::lround(by)), colour);
}

long drawBox(Screen& screen, int x1, int y1, int x2, int y2, int colour) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    long written = screen.fillRect(x1, y1, x2, y1, colour);
    if (y2 != y1) written += screen.fillRect(x1, y2, x2, y2, colour);
    if (y2 - y1 > 1) {
        written += screen.fillRect(x1, y1 + 1, x1, y2 - 1, colour);
        if (x2 != x1) written += screen.fillRect(x2, y1 + 1, x2, y2 - 1, colour);
    }
    return written;
}

long drawFilledBox(Screen& screen, int x1, int y1, int x2, int y2, int colour) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    return screen.fillRect(x1, y1, x2, y2, colour);
}

bool ellipseReach(float radiusX, float radiusY, int& reachX, int& reachY) {
    const double rx = std::fabs(radiusX), ry = std::fabs(radiusY);
    if (rx > 4096 || ry > 4096) return false;
    reachX = static_cast<int>(std::lround(rx));
    reachY = static_cast<int>(std::lround(ry));
    return true;
}

long drawEllipse(Screen& screen, int cx, int cy, float radiusX, float radiusY, int colour) {
    const double rx = std::fabs(radiusX), ry = std::fabs(radiusY);
    int lastX = 0, lastY = 0;
    if (!ellipseReach(radiusX, radiusY, lastX, lastY)) return 0;
    long written = 0;
    auto plotFour = [&](int dx, int dy) {
        written += screen.setPixel(cx + dx, cy + dy, colour);
        if (dx != 0) written += screen.setPixel(cx - dx, cy + dy, colour);
        if (dy != 0) written += screen.setPixel(cx + dx, cy - dy, colour);
        if (dx != 0 && dy != 0) written += screen.setPixel(cx - dx, cy - dy, colour);
    };
    // Walk both axes so that steep and flat parts of the curve are both without gaps; a pixel
    // reached from both sides is simply written twice.
    for (int dx = 0; dx <= lastX; ++dx) {
        const double f = rx == 0 ? 0 : std::min(1.0, static_cast<double>(dx) / rx);
        plotFour(dx, static_cast<int>(std::lround(ry * std::sqrt(1 - f * f))));
    }
    for (int dy = 0; dy <= lastY; ++dy) {
        const double f = ry == 0 ? 0 : std::min(1.0, static_cast<double>(dy) / ry);
        plotFour(static_cast<int>(std::lround(rx * std::sqrt(1 - f * f))), dy);
    }
    return written;
}

}  // namespace sk
