#include "platform/host/page/web_display.h"

#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>

#include "platform/four_by_three.h"
#include "platform/host/shared/frame_pixels.h"
#include "platform/palette.h"

// What the page does for the game (page.js).
EM_JS(void, webPresent,
      (const std::uint32_t* picture, int first, int count, int x, int y, int width, int height,
       int columns, int rows),
      { Skordavane.present(picture, first, count, x, y, width, height, columns, rows); });
EM_JS(void, webOfferScreenshot,
      (const std::uint32_t* frame, int width, int height, int fourByThree),
      { Skordavane.offerScreenshot(frame, width, height, !!fourByThree); });
EM_JS(int, webWholeNumbersOnly, (), { return Skordavane.wholeNumbersOnly() ? 1 : 0; });

namespace sk {

namespace {

// The black area the picture is centred in.
constexpr const char* kMonitor = "#monitor";
// Changed bands of picture rows at most this far apart are drawn as one.
constexpr int kJoinedGap = 48;

// The monitor's size on the page in device pixels, so that the picture is sharp on any screen.
PixelSize monitorDevicePixels(double ratio) {
    double width = 0, height = 0;
    emscripten_get_element_css_size(kMonitor, &width, &height);
    return {std::max(1, static_cast<int>(std::floor(width * ratio))),
            std::max(1, static_cast<int>(std::floor(height * ratio)))};
}

// Browsers place a canvas on whole CSS pixels: with several device pixels to one, a picture
// that starts or ends between two would be stretched by a pixel and blurred. So a smoothly
// reduced picture keeps to whole CSS pixels, at most a device pixel or two from 4:3.
PictureLayout onWholeCssPixels(PictureLayout layout, double ratio) {
    const int perCssPixel = static_cast<int>(std::lround(ratio));
    if (perCssPixel <= 1 || perCssPixel != ratio || !layout.reduced) return layout;
    PictureRect& r = layout.picture;
    const auto whole = [perCssPixel](int pixels) { return pixels - pixels % perCssPixel; };
    const int width = std::max(perCssPixel, whole(r.width));
    const int height = std::max(perCssPixel, whole(r.height));
    r = {whole(r.x + (r.width - width) / 2), whole(r.y + (r.height - height) / 2), width, height};
    return layout;
}

// Rows first..last of the screen as the canvas reads pixels: 8 bits a channel, red first
// (paintRow gives 0xAARRGGBB); with `notes` over them, if any.
void paintForCanvas(const Screen& screen, bool withCursor, const PictureNotes* notes, int first,
                    int last, std::uint32_t* pixels) {
    const int width = screen.width();
    for (int y = first; y <= last; ++y) {
        std::uint32_t* row = pixels + static_cast<std::size_t>(y) * width;
        paintRow(screen, withCursor, y, row);
        if (notes) notes->paintRow(y, row);
        for (std::uint32_t* pixel = row; pixel != row + width; ++pixel) {
            *pixel = (*pixel & 0xFF00FF00u) | (*pixel >> 16 & 0xFFu) | (*pixel & 0xFFu) << 16;
        }
    }
}

}  // namespace

void WebDisplay::show(const Screen& screen, bool withCursor, const PictureNotes& notes,
                      RowSpan notesChanged) {
    const PixelSize screenSize{screen.width(), screen.height()};
    if (!page_) {
        const double ratio = emscripten_get_device_pixel_ratio();
        page_ = PageSize{monitorDevicePixels(ratio), ratio, webWholeNumbersOnly() != 0};
    }
    const PictureLayout layout = onWholeCssPixels(
        layoutPicture(page_->monitor, screen.geometry(), page_->wholeNumbersOnly), page_->ratio);
    screenPixels_.resize(screen.pixels().size());
    if (!(layout == layout_)) {
        layout_ = layout;
        changed_.forget();
    }
    const int changed = changed_.take(screen, withCursor);
    const bool notesMoved = notesChanged.first <= notesChanged.last;
    if (notesMoved) changed_.add(notesChanged.first, notesChanged.last);
    if (changed == 0 && !notesMoved) return;
    for (int y = 0; y < screenSize.height; ++y) {
        if (changed_.changed(y))
            paintForCanvas(screen, withCursor, &notes, y, y, screenPixels_.data());
    }
    const PictureRect& r = layout.picture;
    picturePixels_.resize(static_cast<std::size_t>(r.width) * r.height);
    scaler_.configure(screenSize, layout);
    bands_.clear();
    scaler_.scaleRows(
        screenPixels_.data(), screenSize.width, picturePixels_.data(), r.width,
        [&](int row) { return changed_.changed(row); },
        [&](int first, int count) {
            // Bands close together go to the page as one: each costs the page a call.
            if (!bands_.empty() && first - bands_.back().end <= kJoinedGap)
                bands_.back().end = first + count;
            else
                bands_.push_back({first, first + count});
        });
    for (const Band& band : bands_) {
        webPresent(picturePixels_.data(), band.first, band.end - band.first, r.x, r.y, r.width,
                   r.height, screenSize.width, screenSize.height);
    }
}

void WebDisplay::saveScreenshot(const Screen& screen) {
    std::vector<std::uint32_t> frame(screen.pixels().size());
    paintForCanvas(screen, false, nullptr, 0, screen.height() - 1, frame.data());
    webOfferScreenshot(frame.data(), screen.width(), screen.height(), 0);
    const FourByThreePicture picture = fourByThree(screen);
    const auto& palette = vgaPalette();
    frame.resize(picture.pixels.size());
    // The canvas reads bytes red, green, blue, alpha.
    std::transform(picture.pixels.begin(), picture.pixels.end(), frame.begin(),
                   [&palette](std::uint8_t index) {
                       const Rgb& c = palette[index];
                       return 0xFF000000u | std::uint32_t{c.b} << 16 | std::uint32_t{c.g} << 8 |
                              c.r;
                   });
    webOfferScreenshot(frame.data(), picture.width, picture.height, 1);
}

}  // namespace sk
