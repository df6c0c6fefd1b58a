#include "platform/host/window/sdl_window_manager.h"

#include <SDL.h>
#include <SDL_syswm.h>

#ifdef SKORDAVANE_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace sk {

bool hasWindowManager(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info)) return true;
#ifdef SKORDAVANE_HAVE_X11
    if (info.subsystem == SDL_SYSWM_X11) {
        // A window manager that follows the desktop's conventions names its own window here.
        Display* display = info.info.x11.display;
        const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
        if (check == None) return false;
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* value = nullptr;
        const int status =
            XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                               &type, &format, &count, &after, &value);
        const bool found = status == Success && type == XA_WINDOW && count == 1;
        if (value) XFree(value);
        return found;
    }
#endif
    return true;  // Wayland and the others always have a compositor that does it
}

}  // namespace sk
