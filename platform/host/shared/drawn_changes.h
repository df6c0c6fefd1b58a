#pragma once

#include <cstdint>

#include "platform/screen.h"

namespace sk {

// Notices whether the machine drew anything that may show (a row written, a new mode, the text
// cursor moved), cheaply enough to ask every machine millisecond: a host that lets the machine
// run ahead of the wall clock while nothing shows stops it at the first drawing.
class DrawnChanges {
  public:
    // Whether anything that may show was drawn since the last call (at the first call: yes).
    bool changed(const Screen& screen);

  private:
    bool looked_ = false;
    std::uint64_t version_ = 0;
    ScreenMode mode_ = ScreenMode::Text;
    int cursorRow_ = 0;
    int cursorColumn_ = 0;
};

}  // namespace sk
