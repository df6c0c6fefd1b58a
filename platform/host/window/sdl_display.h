#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/shared/changed_rows.h"
#include "platform/host/shared/frame_pixels.h"
#include "platform/host/shared/picture_layout.h"
#include "platform/host/shared/picture_notes.h"
#include "platform/host/shared/sharp_scaler.h"
#include "platform/host/shared/wall_clock.h"
#include "platform/host/window/sdl_host.h"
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
// Unless the player names a renderer (SDL_RENDER_DRIVER), the processor enlarges the rows that
// changed straight into the window's image and sends only those: no graphics library is loaded.
class SdlDisplay {
  public:
    // Opens the window; throws NoDisplay when no window can be opened.
    // `state` follows fullscreen and the size the player gives the window.
    SdlDisplay(const WindowOptions& options, WindowState& state);

    // Shows the screen as it is, with `notes` over it, when it differs from what the window
    // shows (the notes changed on `notesChanged`); returns whether it presented. With a renderer
    // and vsync this returns at the display's next refresh.
    bool show(const Screen& screen, bool withCursor, const PictureNotes& notes,
              RowSpan notesChanged);
    // The window lost its picture (exposed, resized, its renderer reset): show() paints it all.
    void redraw();
    void toggleFullscreen();
    // The window's size changed, by the player or by fullscreen.
    void sizeChanged();
    // The title says what `notes` say at wall time `now`: the pause, and the volume for as long
    // as the picture's corner shows it.
    void showTitle(const PictureNotes& notes, WallTime now);
    bool minimised() const;
    // Time between two refreshes of the display the window is on.
    WallTime framePeriod() const { return framePeriod_; }
    // Reads the refresh rate again (the window moved to another display).
    void readRefreshRate();
    SDL_Window* window() const { return window_.get(); }

  private:
    // A texture that is remade when the size it must have changes.
    struct SizedTexture {
        std::unique_ptr<SDL_Texture, SdlDeleter> texture;
        PixelSize size;
    };
    void openWindow(const WindowOptions& options);
    void fitFrame();
    void setIcon(const std::vector<std::uint32_t>& icon);
    bool fullscreen() const;
    void setFullscreen(bool on);
    void coverDisplay(bool on);
    void openChosenRenderer();
    SDL_Texture* texture(SizedTexture& texture, PixelSize size, int access, bool smooth);
    SDL_Texture* scaleOnGraphicsCard(const Screen& screen, bool withCursor,
                                     const PictureNotes& notes, const PictureLayout& layout);
    // Each returns whether the picture reached the window.
    bool showWithRenderer(const Screen& screen, bool withCursor, const PictureNotes& notes);
    bool showOnWindowImage(const Screen& screen, bool withCursor, const PictureNotes& notes);
    void addBand(int first, int count);

    VideoSubsystem video_;
    WindowState& state_;
    PixelSize askedSize_;         // the remembered size the window was asked to have
    PixelSize openedSize_;        // the size it opened with
    bool managed_ = true;         // a window manager makes it fullscreen when asked
    bool coversDisplay_ = false;  // fullscreen by hand, for want of a window manager
    bool coverPending_ = false;   // to cover the display at the first picture
    int scaleToFrame_ = 0;        // --scale's, to fit with the frame once it is known; 0: done
    int frameChecksLeft_ = 0;
    struct {
        int x = 0, y = 0, w = 0, h = 0;
    } windowed_;  // where the window was before it covered the display
    std::unique_ptr<SDL_Window, SdlDeleter> window_;
    std::string title_;                                   // what the window's title says
    std::unique_ptr<SDL_Renderer, SdlDeleter> renderer_;  // only when the player chose one
    SizedTexture frame_;                                  // the screen, one texel a pixel
    SizedTexture enlarged_;  // its whole-number enlargement, reduced smoothly when drawn
    bool integerScaling_ = false;
    WallTime framePeriod_{};
    ChangedRows changed_;
    bool wholeWindow_ = true;
    PictureLayout imageLayout_;
    PixelSize imageScreen_;
    SharpScaler scaler_;
    std::vector<std::uint32_t> screenPixels_;   // the screen in colours, one pixel a pixel
    std::vector<std::uint32_t> picturePixels_;  // the enlarged picture, when it must be converted
    // Rows of the picture to send to the window.
    struct Band {
        int first, count;
    };
    std::vector<Band> bands_;
};

}  // namespace sk
