#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/sdl_host.h"
#include "platform/host/shared/picture_layout.h"
#include "platform/host/shared/sharp_scaler.h"
#include "platform/host/shared/wall_clock.h"
#include "platform/screen.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace sk {

// Frees what SDL made.
struct SdlDeleter {
    void operator()(SDL_Window* window) const;
    void operator()(SDL_Renderer* renderer) const;
    void operator()(SDL_Texture* texture) const;
};

// Keeps SDL's video running while it lives; throws NoDisplay when there is no display.
class VideoSubsystem {
  public:
    VideoSubsystem();
    ~VideoSubsystem();
    VideoSubsystem(const VideoSubsystem&) = delete;
    VideoSubsystem& operator=(const VideoSubsystem&) = delete;
};

// The window and its picture: the screen as a 4:3 monitor shows it, sharp, with black bars
// where the window's shape differs. The window keeps its size when the screen mode changes.
class SdlDisplay {
  public:
    // Opens the window; throws NoDisplay when no window can be opened.
    explicit SdlDisplay(const WindowOptions& options);

    // Shows the screen. With vsync this returns at the display's next refresh.
    void show(const Screen& screen, bool withCursor);
    void toggleFullscreen();
    // Shows `note` after the game's name in the window's title.
    void setTitleNote(const std::string& note);
    bool minimised() const;
    // Time between two refreshes of the display the window is on.
    WallTime framePeriod() const { return framePeriod_; }
    // Reads the refresh rate again (the window moved to another display).
    void readRefreshRate();

  private:
    // A texture that is remade when the size it must have changes.
    struct SizedTexture {
        std::unique_ptr<SDL_Texture, SdlDeleter> texture;
        PixelSize size;
    };

    void openWindow(const WindowOptions& options);
    void openRenderer();
    SDL_Texture* texture(SizedTexture& texture, PixelSize size, int access, bool smooth);
    SDL_Texture* scaleOnGraphicsCard(const Screen& screen, bool withCursor,
                                     const PictureLayout& layout);
    SDL_Texture* scaleOnProcessor(const Screen& screen, bool withCursor,
                                  const PictureLayout& layout);

    VideoSubsystem video_;
    std::unique_ptr<SDL_Window, SdlDeleter> window_;
    std::unique_ptr<SDL_Renderer, SdlDeleter> renderer_;
    SizedTexture frame_;     // the screen, one texel a pixel
    SizedTexture enlarged_;  // its whole-number enlargement, reduced smoothly when drawn
    SizedTexture picture_;   // the finished picture, from the processor's scaler
    bool integerScaling_ = false;
    bool processorScaling_ = false;  // the renderer draws with the processor
    WallTime framePeriod_{};
    SharpScaler scaler_;
    std::vector<std::uint32_t> screenPixels_;
};

}  // namespace sk
