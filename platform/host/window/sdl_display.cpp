/*
 * Opens the game's window, moves it in and out of fullscreen, and draws the machine's screen into
 * it. show() is the entry for each picture: it first finishes window work left over from opening,
 * then gathers the rows that changed, and passes them to showWithRenderer() if the player named a
 * renderer or to showOnWindowImage() otherwise. changed_ and wholeWindow_ carry what is still owed
 * to the window from one picture to the next, and are settled only when a picture got there. The
 * constructor's order matters: SDL's video, the hint about the window's image, the window, and
 * then the renderer that draws in it.
 */
#include "platform/host/window/sdl_display.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>
#include <utility>

#include "platform/host/shared/frame_pixels.h"
#include "platform/host/shared/window_fit.h"
#include "platform/host/window/sdl_window_manager.h"

namespace sk {

namespace {

constexpr const char* kTitle = "Skordavane";
constexpr const char* kNoDisplay = "no display to open the window on";
constexpr const char* kUseHeadless = "use --headless to run without a window";
// How many pictures the window waits for its window manager's frame before it stops asking.
constexpr int kFrameChecks = 120;
// Displays that do not say their refresh rate are taken to run at this.
constexpr int kUsualRefreshHz = 60;

// SDL_GetError() gives the latest message SDL left, so this must be called straight after the call
// that failed, before another SDL call can replace it.
[[noreturn]] void noDisplay(const std::string& what) {
    throw NoDisplay(std::string(kNoDisplay) + " (" + what + ": " + SDL_GetError() + "); " +
                    kUseHeadless);
}

// Measures display 0. The usable bounds leave out task bars and the like; if SDL cannot tell them,
// the full desktop mode serves, and failing that twice the base window, so that callers get a size
// to work with in every case.
PixelSize desktopSize() {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) return {usable.w, usable.h};
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0) return {mode.w, mode.h};
    return {kBaseWindow.width * 2, kBaseWindow.height * 2};
}

// A --scale larger than the desktop would put the window partly off it: the largest that fits,
// with the window manager's frame around it once that is known.
int fittingScale(int asked, PixelSize desktop, WindowFrame frame) {
    const int scale = scaleThatFits(asked, desktop, frame);
    if (scale != asked) {
        // An all-zero frame means that it is not known yet, so the message then speaks of the
        // scale alone.
        const bool framed = frame.top + frame.left + frame.bottom + frame.right > 0;
        std::cerr << "skordavane: --scale " << asked << (framed ? " with the window's frame" : "")
                  << " is larger than the desktop (" << desktop.width << "x" << desktop.height
                  << "); the window is --scale " << scale << " instead\n";
    }
    return scale;
}

// A scale wins over a remembered size, and without either the desktop decides. A size with a zero
// or negative side counts as none.
PixelSize startingSize(const WindowOptions& options) {
    const PixelSize desktop = desktopSize();
    if (options.scale > 0) {
        const int scale = fittingScale(options.scale, desktop, {});
        return {scale * kBaseWindow.width, scale * kBaseWindow.height};
    }
    if (options.size.width > 0 && options.size.height > 0) {
        // std::clamp needs its upper bound to be no less than its lower one. On a desktop smaller
        // than the base window the std::max makes both bounds equal, and the window gets the base
        // size.
        return {std::clamp(options.size.width, kBaseWindow.width,
                           std::max(desktop.width, kBaseWindow.width)),
                std::clamp(options.size.height, kBaseWindow.height,
                           std::max(desktop.height, kBaseWindow.height))};
    }
    return defaultWindowSize(desktop);
}

// SDL falls back on drivers that show nothing when no real display answers; those count only
// when the player asks for one by name (SDL_VIDEODRIVER).
bool showsNothing(const char* driver) {
    // A driver asked for by name passes even if it shows nothing; the names below are compared
    // only when SDL chose by itself.
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (asked && *asked) return false;
    for (const char* invisible : {"offscreen", "dummy", "evdev"}) {
        if (driver && std::strcmp(driver, invisible) == 0) return true;
    }
    return false;
}

}  // namespace

// The window, renderer and textures are held by pointers that call these. SdlDisplay declares its
// video first, then window, renderer and textures, and members are destroyed in reverse: textures
// go before their renderer, the renderer before its window, and SDL's video last. Keep that order
// when adding members.
void SdlDeleter::operator()(SDL_Window* window) const {
    SDL_DestroyWindow(window);
}
void SdlDeleter::operator()(SDL_Renderer* renderer) const {
    SDL_DestroyRenderer(renderer);
}
void SdlDeleter::operator()(SDL_Texture* texture) const {
    SDL_DestroyTexture(texture);
}

VideoSubsystem::VideoSubsystem() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) noDisplay("no video");
    if (showsNothing(SDL_GetCurrentVideoDriver())) {
        // A constructor that throws gets no destructor call, so the video started above has to be
        // stopped here by hand.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw NoDisplay(std::string(kNoDisplay) + "; " + kUseHeadless);
    }
}

VideoSubsystem::~VideoSubsystem() {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

SdlDisplay::SdlDisplay(const WindowOptions& options, WindowState& state)
    : state_(state), integerScaling_(options.integerScaling) {
    state_.fullscreen = options.fullscreen;
    // The size as asked is what is remembered, not the one the window gets; sizeChanged() replaces
    // it once the window takes a size other than the one it opened with.
    state_.windowedSize = options.size;
    askedSize_ = options.size;
    const char* chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    // Without a renderer of the player's choice the window's image is filled by the processor;
    // SDL is told not to put a graphics library behind it.
    if (!chosen || !*chosen) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    openWindow(options);
    setIcon(options.icon);
    if (chosen && *chosen) openChosenRenderer();
    readRefreshRate();
    // SDL reports typed characters as text events only while text input is on.
    SDL_StartTextInput();
}

// The window is created hidden, then asked whether something manages it, made fullscreen if so,
// and only then shown. Fullscreen without a manager is left to the first show() through
// coverPending_.
void SdlDisplay::openWindow(const WindowOptions& options) {
    const PixelSize size = startingSize(options);
    openedSize_ = size;
    // Hidden until a window manager has it fullscreen, if it is to be, so that it is never seen
    // in between. Without one, X moves a window only once its showing has been answered: it
    // covers the display when the first picture is due.
    const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
    window_.reset(SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   size.width, size.height, flags));
    if (!window_) noDisplay("no window");
    title_ = kTitle;
    SDL_SetWindowMinimumSize(window_.get(), kBaseWindow.width, kBaseWindow.height);
    managed_ = hasWindowManager(window_.get());
    if (options.fullscreen && managed_) setFullscreen(true);
    SDL_ShowWindow(window_.get());
    coverPending_ = options.fullscreen && !managed_;
    if (options.scale > 0 && managed_ && !options.fullscreen) {
        // The scale is worked out from the size the window really got: if --scale 6 was lowered to
        // 4 to fit the desktop, 4 is what the frame is checked against. The division is exact,
        // since that size is a multiple of the base window.
        scaleToFrame_ = size.width / kBaseWindow.width;
        frameChecksLeft_ = kFrameChecks;
    }
}

// The window manager frames the window some time after it is shown; until then SDL knows no
// frame. The window is made smaller once if --scale's window and its frame do not fit.
void SdlDisplay::fitFrame() {
    // Called by show() for each picture while scaleToFrame_ is above 0. A frame whose four sides
    // add up to 0 counts as not known yet; after 120 such pictures, 2 seconds at 60 a second, the
    // check is given up.
    WindowFrame frame;
    const bool known = SDL_GetWindowBordersSize(window_.get(), &frame.top, &frame.left,
                                                &frame.bottom, &frame.right) == 0 &&
                       frame.top + frame.left + frame.bottom + frame.right > 0;
    if (!known) {
        if (--frameChecksLeft_ <= 0) scaleToFrame_ = 0;
        return;
    }
    const int scale = fittingScale(scaleToFrame_, desktopSize(), frame);
    // The player may have gone fullscreen while the frame was awaited; the window is then left
    // alone, and the check still ends.
    if (scale < scaleToFrame_ && !fullscreen()) {
        // openedSize_ moves along with the resize, so that sizeChanged() takes the new size for
        // the program's doing and not for the player's wish.
        openedSize_ = {scale * kBaseWindow.width, scale * kBaseWindow.height};
        SDL_SetWindowSize(window_.get(), openedSize_.width, openedSize_.height);
        SDL_SetWindowPosition(window_.get(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
    scaleToFrame_ = 0;
}

void SdlDisplay::openChosenRenderer() {
    renderer_.reset(SDL_CreateRenderer(window_.get(), -1,
                                       SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE));
    // The second try asks for neither vsync nor render targets, so that a plainer renderer will
    // do. scaleOnGraphicsCard() copes without targets.
    if (!renderer_) renderer_.reset(SDL_CreateRenderer(window_.get(), -1, 0));
    if (!renderer_) noDisplay("no renderer");
}

void SdlDisplay::readRefreshRate() {
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(window_.get());
    // SDL gives a refresh rate of 0 when it does not know it; testing for that also keeps the
    // division below from dividing by zero.
    const bool known =
        display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0;
    framePeriod_ = std::chrono::seconds(1);
    framePeriod_ /= known ? mode.refresh_rate : kUsualRefreshHz;
}

bool SdlDisplay::minimised() const {
    return (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_MINIMIZED) != 0;
}

void SdlDisplay::setIcon(const std::vector<std::uint32_t>& icon) {
    // The icon comes as a bare list of pixels, so its side is the rounded root of their number.
    // 1024 pixels give 32 and pass; 1000 also round to 32, but 32 x 32 is not 1000, so that list
    // is dropped. An empty one gives side 0 and is dropped too.
    const int side = static_cast<int>(std::lround(std::sqrt(static_cast<double>(icon.size()))));
    if (side == 0 || static_cast<std::size_t>(side * side) != icon.size()) return;
    // SDL copies the pixels; the surface only lends them.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint32_t*>(icon.data()), side, side, 32,
        side * static_cast<int>(sizeof(std::uint32_t)), SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return;  // a window without an icon still plays
    SDL_SetWindowIcon(window_.get(), surface);
    SDL_FreeSurface(surface);
}

// Covering by hand is unknown to SDL's flags, so it is tracked apart. A cover still pending counts
// as fullscreen already: sizes reported before the first picture are not remembered, and a toggle
// in that time calls it off.
bool SdlDisplay::fullscreen() const {
    return coversDisplay_ || coverPending_ ||
           (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN) != 0;
}

void SdlDisplay::toggleFullscreen() {
    setFullscreen(!fullscreen());
}

void SdlDisplay::setFullscreen(bool on) {
    // Has to come before fullscreen() is read below, which would otherwise still report the
    // pending cover. It also makes show() do the covering only once.
    coverPending_ = false;
    if (managed_)
        SDL_SetWindowFullscreen(window_.get(), on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    else
        coverDisplay(on);
    SDL_ShowCursor(on ? SDL_DISABLE : SDL_ENABLE);
    // Read back instead of taken from `on`, because the change may have failed: coverDisplay()
    // gives up when the display's bounds cannot be had.
    state_.fullscreen = fullscreen();
}

// Fullscreen by hand: a window without borders over the whole display, and back again.
void SdlDisplay::coverDisplay(bool on) {
    SDL_Window* window = window_.get();
    // Covering twice would save the covering window's own place in windowed_, and the way back
    // would be lost.
    if (on == coversDisplay_) return;
    if (on) {
        SDL_Rect bounds;
        // SDL answers -1 when it cannot tell the display; the first one is then used.
        const int display = std::max(SDL_GetWindowDisplayIndex(window), 0);
        if (SDL_GetDisplayBounds(display, &bounds) != 0) return;
        // The place and size must be saved before the border goes and the window grows.
        SDL_GetWindowPosition(window, &windowed_.x, &windowed_.y);
        SDL_GetWindowSize(window, &windowed_.w, &windowed_.h);
        SDL_SetWindowBordered(window, SDL_FALSE);
        SDL_SetWindowSize(window, bounds.w, bounds.h);
        SDL_SetWindowPosition(window, bounds.x, bounds.y);
    } else {
        SDL_SetWindowBordered(window, SDL_TRUE);
        SDL_SetWindowSize(window, windowed_.w, windowed_.h);
        SDL_SetWindowPosition(window, windowed_.x, windowed_.y);
    }
    coversDisplay_ = on;
}

void SdlDisplay::sizeChanged() {
    if (fullscreen()) return;
    PixelSize size;
    SDL_GetWindowSize(window_.get(), &size.width, &size.height);
    // The whole display is fullscreen on its way in or out, or a maximised window: neither is a
    // size to start with next time.
    SDL_Rect bounds;
    const int display = SDL_GetWindowDisplayIndex(window_.get());
    if (display >= 0 && SDL_GetDisplayBounds(display, &bounds) == 0 && size.width >= bounds.w &&
        size.height >= bounds.h)
        return;
    // A window still at its opening size keeps the remembered wish. If a larger size was cut down
    // to fit this desktop, or --scale chose another for this run, the size remembered before
    // stays. Any other size replaces it.
    state_.windowedSize = size == openedSize_ ? askedSize_ : size;
}

void SdlDisplay::showTitle(const PictureNotes& notes, WallTime now) {
    std::string title = notes.title(kTitle, now);
    // Runs often with the same text, so the window system is bothered only when the title differs.
    if (title == title_) return;
    title_ = std::move(title);
    SDL_SetWindowTitle(window_.get(), title_.c_str());
}

SDL_Texture* SdlDisplay::texture(SizedTexture& texture, PixelSize size, int access, bool smooth) {
    // A failed creation also records its size, but leaves the pointer null, so the next call tries
    // again.
    if (texture.texture && texture.size == size) return texture.texture.get();
    texture.texture.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_RGB888, access,
                                            size.width, size.height));
    texture.size = size;
    if (texture.texture) {
        SDL_SetTextureScaleMode(texture.texture.get(),
                                smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    }
    return texture.texture.get();
}

// Paints the screen into a texture of one texel a pixel. If the layout is not a reduced one, that
// texture is the result. Otherwise it is first enlarged by whole factors with hard edges, and the
// caller's copy to the window shrinks that smoothly: 320x200 with factors 4 and 5 goes through a
// 1280x1000 texture. Null means that there is nothing to show.
SDL_Texture* SdlDisplay::scaleOnGraphicsCard(const Screen& screen, bool withCursor,
                                             const PictureNotes& notes,
                                             const PictureLayout& layout) {
    const ModeGeometry& mode = screen.geometry();
    SDL_Texture* frame =
        texture(frame_, {mode.width, mode.height}, SDL_TEXTUREACCESS_STREAMING, false);
    void* pixels = nullptr;
    int pitch = 0;
    // Locking does not promise the texture's earlier pixels, so the whole frame is painted again,
    // not only the rows that changed.
    if (!frame || SDL_LockTexture(frame, nullptr, &pixels, &pitch) != 0) return nullptr;
    // SDL counts the pitch in bytes, and it may be longer than a row: 1280 bytes are 320 pixels.
    // Rows must be stepped by this and not by the mode's width.
    const int pitchPixels = pitch / static_cast<int>(sizeof(std::uint32_t));
    auto* frameRows = static_cast<std::uint32_t*>(pixels);
    paintFrame(screen, withCursor, frameRows, pitchPixels);
    for (int y = 0; y < mode.height; ++y) notes.paintRow(y, frameRows + y * pitchPixels);
    SDL_UnlockTexture(frame);
    if (!layout.reduced) return frame;
    const PixelSize size{layout.factorX * mode.width, layout.factorY * mode.height};
    SDL_Texture* enlarged = texture(enlarged_, size, SDL_TEXTUREACCESS_TARGET, true);
    // Without a render target the picture is still shown, only not as sharply.
    if (!enlarged || SDL_SetRenderTarget(renderer_.get(), enlarged) != 0) return frame;
    SDL_RenderCopy(renderer_.get(), frame, nullptr, nullptr);
    // Drawing must go back to the window before the caller clears it and copies the picture.
    SDL_SetRenderTarget(renderer_.get(), nullptr);
    return enlarged;
}

// Nothing is drawn here. The mark stays set until a picture has reached the window, so a failed
// attempt does not lose the request.
void SdlDisplay::redraw() {
    changed_.forget();
    wholeWindow_ = true;
}

bool SdlDisplay::show(const Screen& screen, bool withCursor, const PictureNotes& notes,
                      RowSpan notesChanged) {
    // Both steps can change the window's size, so they come before the picture is laid out.
    if (coverPending_) setFullscreen(true);
    if (scaleToFrame_ > 0) fitFrame();
    const bool wasWhole = wholeWindow_;
    const int changed = changed_.take(screen, withCursor);
    // A span whose first row lies after its last is empty: no note changed.
    const bool notesMoved = notesChanged.first <= notesChanged.last;
    if (notesMoved) changed_.add(notesChanged.first, notesChanged.last);
    if (changed == 0 && !notesMoved && !wasWhole) return false;
    const bool reached = renderer_ ? showWithRenderer(screen, withCursor, notes)
                                   : showOnWindowImage(screen, withCursor, notes);
    // Rows count as shown only once they are in the window: the next picture brings them.
    if (!reached) {
        changed_.notShown();
        return false;
    }
    wholeWindow_ = false;
    return true;
}

bool SdlDisplay::showWithRenderer(const Screen& screen, bool withCursor,
                                  const PictureNotes& notes) {
    // The output size is in real pixels, which on a high-density display are more than the
    // window's own units. Every picture is cleared and drawn whole, since a renderer need not keep
    // the last one after presenting; changed rows only decide whether to draw at all.
    PixelSize output;
    SDL_GetRendererOutputSize(renderer_.get(), &output.width, &output.height);
    const PictureLayout layout = layoutPicture(output, screen.geometry(), integerScaling_);
    SDL_Texture* picture = scaleOnGraphicsCard(screen, withCursor, notes, layout);
    SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, SDL_ALPHA_OPAQUE);
    SDL_RenderClear(renderer_.get());
    const SDL_Rect target{layout.picture.x, layout.picture.y, layout.picture.width,
                          layout.picture.height};
    if (picture) SDL_RenderCopy(renderer_.get(), picture, nullptr, &target);
    SDL_RenderPresent(renderer_.get());
    // Without a picture a black window was presented; false makes show() try again.
    return picture != nullptr;
}

void SdlDisplay::addBand(int first, int count) {
    // Joins a band that starts right where the last one ended: rows 10 to 13 followed by 14 and 15
    // become one band of 6 from row 10. A gap starts a new band, so fewer rectangles go to the
    // window.
    if (!bands_.empty() && bands_.back().first + bands_.back().count == first)
        bands_.back().count += count;
    else
        bands_.push_back({first, count});
}

bool SdlDisplay::showOnWindowImage(const Screen& screen, bool withCursor,
                                   const PictureNotes& notes) {
    // The image belongs to the window and a resize makes the old one invalid, so it is fetched for
    // each picture and never kept or freed here.
    SDL_Surface* image = SDL_GetWindowSurface(window_.get());
    if (!image) return false;
    const PixelSize screenSize{screen.width(), screen.height()};
    const PictureLayout layout =
        layoutPicture({image->w, image->h}, screen.geometry(), integerScaling_);
    // A new layout or screen size moves the picture and its black bars, so what the window holds
    // no longer fits and all of it is redone.
    if (!(layout == imageLayout_) || !(screenSize == imageScreen_)) {
        imageLayout_ = layout;
        imageScreen_ = screenSize;
        wholeWindow_ = true;
    }
    if (wholeWindow_) changed_.add(0, screenSize.height - 1);
    const int width = screenSize.width;
    // The buffer lives on between pictures: rows skipped below keep the colours painted earlier.
    // When the screen's size changes, every row is marked above and painted anew.
    screenPixels_.resize(static_cast<std::size_t>(width * screenSize.height));
    for (int y = 0; y < screenSize.height; ++y) {
        if (!changed_.changed(y)) continue;
        std::uint32_t* row = screenPixels_.data() + y * width;
        paintRow(screen, withCursor, y, row);
        notes.paintRow(y, row);
    }
    if (SDL_MUSTLOCK(image) && SDL_LockSurface(image) != 0) return false;
    // Blackens the bars, and must precede the scaling, which may write straight into this image.
    if (wholeWindow_) SDL_FillRect(image, nullptr, SDL_MapRGB(image->format, 0, 0, 0));
    // The picture goes straight into the window's image when that holds 32-bit pixels as the
    // scaler makes them; otherwise through a copy of its own, converted band by band.
    const Uint32 format = image->format->format;
    // Both formats keep red, green and blue in the same bits; only the top byte differs.
    const bool direct = format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
    const int pictureWidth = layout.picture.width;
    std::uint32_t* picture = nullptr;
    int picturePitch = pictureWidth;
    if (direct) {
        picturePitch = image->pitch / static_cast<int>(sizeof(std::uint32_t));
        // Points at the picture's top left corner within the image: with a pitch of 1280 pixels
        // and the picture at x 80, y 10, that is 10 * 1280 + 80 = 12880 pixels in.
        picture = static_cast<std::uint32_t*>(image->pixels) +
                  static_cast<std::size_t>(layout.picture.y) * picturePitch + layout.picture.x;
    } else {
        picturePixels_.resize(static_cast<std::size_t>(pictureWidth * layout.picture.height));
        picture = picturePixels_.data();
    }
    scaler_.configure(screenSize, layout);
    bands_.clear();
    // Only rows that changed are scaled. The scaler reports the picture rows it wrote, and these
    // become the bands to convert and send.
    scaler_.scaleRows(
        screenPixels_.data(), width, picture, picturePitch,
        [&](int y) { return changed_.changed(y); },
        [&](int first, int count) { addBand(first, count); });
    std::vector<SDL_Rect> rects;
    for (const Band& band : bands_) {
        const SDL_Rect rect{layout.picture.x, layout.picture.y + band.first, pictureWidth,
                            band.count};
        rects.push_back(rect);
        if (direct) continue;
        // Counted in bytes, since the window's pixels need not be 4 bytes wide here. The target is
        // offset by the bars, while the picture's own copy has none and starts at its first row.
        auto* target = static_cast<std::uint8_t*>(image->pixels) + rect.y * image->pitch +
                       rect.x * image->format->BytesPerPixel;
        SDL_ConvertPixels(rect.w, rect.h, SDL_PIXELFORMAT_ARGB8888,
                          picture + static_cast<std::size_t>(band.first) * pictureWidth,
                          pictureWidth * static_cast<int>(sizeof(std::uint32_t)), format, target,
                          image->pitch);
    }
    // SDL wants the image unlocked before it is sent to the window.
    if (SDL_MUSTLOCK(image)) SDL_UnlockSurface(image);
    // The rectangles cover only the picture, so after the bars were blackened the whole image has
    // to go.
    if (wholeWindow_)
        SDL_UpdateWindowSurface(window_.get());
    else if (!rects.empty())
        SDL_UpdateWindowSurfaceRects(window_.get(), rects.data(), static_cast<int>(rects.size()));
    return true;
}

}  // namespace sk
