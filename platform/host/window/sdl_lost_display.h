#pragma once

#include <functional>

namespace sk {

// What the program does when the connection to the window system breaks (the X server ends or
// goes away). The display library would end the process there and then, so the program's last
// words run inside its call: `lastWords` (saving what must be kept, without the window) returns
// the exit code, and the process ends with it. Without a connection to X this does nothing.
class LostDisplayWatch {
  public:
    // Watches from now on; `lastWords` runs at most once.
    explicit LostDisplayWatch(std::function<int()> lastWords);
    ~LostDisplayWatch();
    LostDisplayWatch(const LostDisplayWatch&) = delete;
    LostDisplayWatch& operator=(const LostDisplayWatch&) = delete;

    // Whether the display is gone: nothing may ask it anything any more.
    bool lost() const;
};

}  // namespace sk
