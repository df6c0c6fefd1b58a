#include "platform/host/window/sdl_lost_display.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <utility>

#ifdef SKORDAVANE_HAVE_X11
#include <X11/Xlib.h>
#endif

namespace sk {

namespace {

// The display library keeps one handler for the whole process, and the game has one window.
std::function<int()> lastWordsToSay;
bool displayLost = false;

#ifdef SKORDAVANE_HAVE_X11
XIOErrorHandler previousHandler = nullptr;

// Never returns: the display library would end the process when its handler returns.
int onLostDisplay(Display*) {
    displayLost = true;
    std::cerr << "skordavane: the connection to the display is lost; the game ends\n";
    const std::function<int()> lastWords = std::exchange(lastWordsToSay, {});
    const int code = lastWords ? lastWords() : 1;
    std::fflush(nullptr);
    ::_exit(code);
}
#endif

}  // namespace

LostDisplayWatch::LostDisplayWatch(std::function<int()> lastWords) {
    lastWordsToSay = std::move(lastWords);
    displayLost = false;
#ifdef SKORDAVANE_HAVE_X11
    previousHandler = XSetIOErrorHandler(onLostDisplay);
#endif
}

LostDisplayWatch::~LostDisplayWatch() {
#ifdef SKORDAVANE_HAVE_X11
    XSetIOErrorHandler(previousHandler);
#endif
    lastWordsToSay = {};
}

bool LostDisplayWatch::lost() const {
    return displayLost;
}

}  // namespace sk
