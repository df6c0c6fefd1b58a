#include "platform/host/web_display.h"

#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cmath>

#include "platform/host/shared/frame_pixels.h"

// What the page does for the game (page.js).
EM_JS(void, webPresent,
      (const std::uint32_t* frame, int width, int height, int first, int count, int x, int y,
       int pictureWidth, int pictureHeight, int factorX, int factorY),
      {
          Skordavane.present(frame, width, height, first, count, x, y, pictureWidth, pictureHeight,
                             factorX, factorY);
      });
EM_JS(void, webOfferScreenshot, (const std::uint32_t* frame, int width, int height),
      { Skordavane.offerScreenshot(frame, width, height); });

namespace sk {

namespace {

constexpr const char* kCanvas = "#screen";
// The black area the picture is centred in.
constexpr const char* kMonitor = "#monitor";

// The monitor's size on the page in device pixels, so that the picture is sharp on any screen.
PixelSize monitorDevicePixels() {
    double width = 0, height = 0;
    emscripten_get_element_css_size(kMonitor, &width, &height);
    const double ratio = emscripten_get_device_pixel_ratio();
    return {std::max(1, static_cast<int>(std::lround(width * ratio))),
            std::max(1, static_cast<int>(std::lround(height * ratio)))};
}

}  // namespace

void WebDisplay::paint(const Screen& screen, bool withCursor, int first, int last) {
    const int width = screen.width();
    frame_.resize(screen.pixels().size());
    for (int y = first; y <= last; ++y) {
        std::uint32_t* row = frame_.data() + static_cast<std::size_t>(y) * width;
        paintRow(screen, withCursor, y, row);
        // paintRow gives 0xAARRGGBB; the canvas reads bytes red, green, blue, alpha.
        for (std::uint32_t* pixel = row; pixel != row + width; ++pixel) {
            *pixel = (*pixel & 0xFF00FF00u) | (*pixel >> 16 & 0xFFu) | (*pixel & 0xFFu) << 16;
        }
    }
}

// The canvas holds the whole-number enlargement; the page's compositor reduces it smoothly to the
// picture's place, which costs the processor far less than a reduction drawn into the canvas.
void WebDisplay::show(const Screen& screen, bool withCursor) {
    const PictureLayout layout = layoutPicture(monitorDevicePixels(), screen.geometry(), false);
    const PixelSize canvas{screen.width() * layout.factorX, screen.height() * layout.factorY};
    if (canvas != canvas_) {
        emscripten_set_canvas_element_size(kCanvas, canvas.width, canvas.height);
        canvas_ = canvas;
        changed_.forget();
    }
    if (changed_.take(screen, withCursor) == 0) return;
    const PictureRect& r = layout.picture;
    // Each band of changed rows goes to the page on its own.
    for (int first = 0; first < screen.height(); ++first) {
        if (!changed_.changed(first)) continue;
        int last = first;
        while (last + 1 < screen.height() && changed_.changed(last + 1)) ++last;
        paint(screen, withCursor, first, last);
        webPresent(frame_.data(), screen.width(), screen.height(), first, last - first + 1, r.x,
                   r.y, r.width, r.height, layout.factorX, layout.factorY);
        first = last;
    }
}

void WebDisplay::saveScreenshot(const Screen& screen) {
    paint(screen, false, 0, screen.height() - 1);
    webOfferScreenshot(frame_.data(), screen.width(), screen.height());
}

}  // namespace sk
