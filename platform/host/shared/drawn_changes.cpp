#include "platform/host/shared/drawn_changes.h"

namespace sk {

bool DrawnChanges::changed(const Screen& screen) {
    bool changed = !looked_ || screen.mode() != mode_;
    // Only the text screen shows the cursor.
    if (screen.mode() == ScreenMode::Text)
        changed = changed || screen.cursorRow != cursorRow_ || screen.cursorColumn != cursorColumn_;
    // A row written since the last look carries a later version than the screen had then, even
    // before the screen counts the change.
    for (int y = 0; !changed && y < screen.height(); ++y)
        changed = screen.rowWrittenSince(y, version_);
    looked_ = true;
    version_ = screen.version();
    mode_ = screen.mode();
    cursorRow_ = screen.cursorRow;
    cursorColumn_ = screen.cursorColumn;
    return changed;
}

}  // namespace sk
