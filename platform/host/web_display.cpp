#include "platform/host/web_display.h"

#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cmath>

#include "platform/host/shared/frame_pixels.h"

// What the page does for the game (page.js).
EM_JS(void, webPresent,
      (const std::uint32_t* frame, int width, int height, int x, int y, int pictureWidth,
       int pictureHeight, int factorX, int factorY),
      {
          Skordavane.present(frame, width, height, x, y, pictureWidth, pictureHeight, factorX,
                             factorY);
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

void WebDisplay::paint(const Screen& screen, bool withCursor) {
    frame_.resize(screen.pixels().size());
    paintFrame(screen, withCursor, frame_.data(), screen.width());
    // paintFrame gives 0xAARRGGBB; the canvas reads bytes red, green, blue, alpha.
    for (auto& pixel : frame_) {
        pixel = (pixel & 0xFF00FF00u) | (pixel >> 16 & 0xFFu) | (pixel & 0xFFu) << 16;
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
    }
    paint(screen, withCursor);
    const PictureRect& r = layout.picture;
    webPresent(frame_.data(), screen.width(), screen.height(), r.x, r.y, r.width, r.height,
               layout.factorX, layout.factorY);
}

void WebDisplay::saveScreenshot(const Screen& screen) {
    paint(screen, false);
    webOfferScreenshot(frame_.data(), screen.width(), screen.height());
}

}  // namespace sk
