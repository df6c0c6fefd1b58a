/*
 * Opens an SDL window and draws the emulated screen in it. The constructor makes the window, then
 * its renderer, then reads the refresh rate, each step using what the one before made; a missing
 * video system, window or renderer ends in NoDisplay. For each picture, show() paints the screen
 * into a streaming texture, lays it out for the current output size and draws it, by way of an
 * enlarged copy when the layout calls for one. Both textures are kept between frames and remade
 * only when their size changes.
 */
#include "platform/host/sdl_display.h"

#include <SDL.h>

#include <string>

#include "platform/host/sdl_frame_pixels.h"

namespace sk {

namespace {

constexpr const char* kTitle = "SKORDAVANE PELVOX ZEVIDOZO$!!!";
// Displays that do not say their refresh rate are taken to run at this.
constexpr int kUsualRefreshHz = 60;

// Call this straight after the SDL call that failed, since SDL_GetError() gives the latest error
// message.
[[noreturn]] void noDisplay(const std::string& what) {
    throw NoDisplay("no display to open the window on (" + what + ": " + SDL_GetError() +
                    "); use --headless to run without a window");
}

// Tries the area left free by taskbars and docks, then the full desktop mode, then twice the base
// window. Each struct is read only after its call has succeeded.
PixelSize desktopSize() {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) return {usable.w, usable.h};
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0) return {mode.w, mode.h};
    return {kBaseWindow.width * 2, kBaseWindow.height * 2};
}

PixelSize startingSize(const WindowOptions& options) {
    if (options.scale > 0) {
        return {options.scale * kBaseWindow.width, options.scale * kBaseWindow.height};
    }
    return defaultWindowSize(desktopSize());
}

}  // namespace

void SdlDeleter::operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
void SdlDeleter::operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
void SdlDeleter::operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }

// If this throws, the destructor does not run, so SDL_QuitSubSystem is called only for a start
// that succeeded.
VideoSubsystem::VideoSubsystem() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) noDisplay("no video");
}

VideoSubsystem::~VideoSubsystem() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

SdlDisplay::SdlDisplay(const WindowOptions& options) : integerScaling_(options.integerScaling) {
    openWindow(options);
    openRenderer();
    readRefreshRate();
    SDL_StartTextInput();
    if (options.fullscreen) SDL_ShowCursor(SDL_DISABLE);
}

void SdlDisplay::openWindow(const WindowOptions& options) {
    const PixelSize size = startingSize(options);
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_.reset(SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   size.width, size.height, flags));
    if (!window_) noDisplay("no window");
    SDL_SetWindowMinimumSize(window_.get(), kBaseWindow.width, kBaseWindow.height);
}

void SdlDisplay::openRenderer() {
    renderer_.reset(SDL_CreateRenderer(window_.get(), -1,
                                       SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE));
    // Second try with no flags: a renderer without vsync or render targets is better than none,
    // and enlarge() copes without targets.
    if (!renderer_) renderer_.reset(SDL_CreateRenderer(window_.get(), -1, 0));
    if (!renderer_) noDisplay("no renderer");
    SDL_RendererInfo info;
    vsync_ = SDL_GetRendererInfo(renderer_.get(), &info) == 0 &&
             (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
}

void SdlDisplay::readRefreshRate() {
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(window_.get());
    const bool known = display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 &&
                       mode.refresh_rate > 0;
    // A whole second divided by the rate: 60 Hz gives about 16.67 ms. The division drops any
    // fraction of a clock tick.
    framePeriod_ = std::chrono::seconds(1);
    framePeriod_ /= known ? mode.refresh_rate : kUsualRefreshHz;
}

bool SdlDisplay::minimised() const {
    return (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_MINIMIZED) != 0;
}

void SdlDisplay::toggleFullscreen() {
    // SDL_WINDOW_FULLSCREEN_DESKTOP includes this bit, so the test holds for desktop fullscreen
    // too.
    const bool fullscreen = (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(window_.get(), fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_ShowCursor(fullscreen ? SDL_ENABLE : SDL_DISABLE);
}

void SdlDisplay::upload(const Screen& screen, bool withCursor) {
    const PixelSize size{screen.width(), screen.height()};
    // The null test also retries after a failed creation, when frameSize_ already equals the size.
    if (!frame_ || frameSize_ != size) {
        frame_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888,
                                       SDL_TEXTUREACCESS_STREAMING, size.width, size.height));
        frameSize_ = size;
        SDL_SetTextureScaleMode(frame_.get(), SDL_ScaleModeNearest);
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(frame_.get(), nullptr, &pixels, &pitch) != 0) return;
    // SDL gives the pitch in bytes and paintFrame takes pixels: 1280 bytes are 320 pixels. A row
    // may be longer than the picture is wide.
    paintFrame(screen, withCursor, static_cast<std::uint32_t*>(pixels),
               pitch / static_cast<int>(sizeof(std::uint32_t)));
    SDL_UnlockTexture(frame_.get());
}

// Copies the frame at whole-number factors, so 320x200 at 3 by 4 becomes 960x800, with nearest
// sampling keeping pixel edges hard. The linear mode set here applies later, when show() draws the
// result at its final size.
SDL_Texture* SdlDisplay::enlarge(const PictureLayout& layout, const ModeGeometry& mode) {
    const PixelSize size{layout.factorX * mode.width, layout.factorY * mode.height};
    if (!enlarged_ || enlargedSize_ != size) {
        enlarged_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888,
                                          SDL_TEXTUREACCESS_TARGET, size.width, size.height));
        enlargedSize_ = size;
        SDL_SetTextureScaleMode(enlarged_.get(), SDL_ScaleModeLinear);
    }
    // Without a render target the picture is still shown, only not as sharply.
    if (!enlarged_ || SDL_SetRenderTarget(renderer_.get(), enlarged_.get()) != 0) {
        return frame_.get();
    }
    SDL_RenderCopy(renderer_.get(), frame_.get(), nullptr, nullptr);
    // Back to the window, or show() would draw into this texture.
    SDL_SetRenderTarget(renderer_.get(), nullptr);
    return enlarged_.get();
}

void SdlDisplay::show(const Screen& screen, bool withCursor) {
    upload(screen, withCursor);
    PixelSize output;
    // Asked for in pixels every frame: on a high-DPI display the window's own size can be smaller,
    // and the user may have resized it.
    SDL_GetRendererOutputSize(renderer_.get(), &output.width, &output.height);
    const PictureLayout layout = layoutPicture(output, screen.geometry(), integerScaling_);
    SDL_Texture* picture = layout.reduced ? enlarge(layout, screen.geometry()) : frame_.get();
    SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, SDL_ALPHA_OPAQUE);
    // Clears the whole output, so that what the picture leaves uncovered is black.
    SDL_RenderClear(renderer_.get());
    const SDL_Rect target{layout.picture.x, layout.picture.y, layout.picture.width,
                          layout.picture.height};
    SDL_RenderCopy(renderer_.get(), picture, nullptr, &target);
    SDL_RenderPresent(renderer_.get());
}

}  // namespace sk
