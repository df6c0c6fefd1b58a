#include "platform/pass_memo.h"

namespace sk {

void PassMemo::diverge() {
    if (!repeating_) return;
    // From here this pass is a new one: bring the screen up to date, then draw as usual.
    keepMatchedAsDrawn();
    repeating_ = false;
}

void PassMemo::keepMatchedAsDrawn() {
    paintHeldBack();
    current_.assign(previous_.begin(), previous_.begin() + static_cast<long>(matched_));
}

void PassMemo::drawn(const DrawCommand& command, const DrawResult& result) {
    if (!enabled_) return;
    if (current_.size() < kLongestPass)
        current_.push_back({command, result});
    else
        overlong_ = true;
}

void PassMemo::paintHeldBack() {
    if (painted_ == matched_) return;
    for (; painted_ < matched_; ++painted_)
        drawCommand(screen_, previous_[painted_].command, trace_);
    screen_.touch();
}

void PassMemo::passEnded() {
    if (!enabled_) return;
    if (repeating_ && matched_ == previous_.size()) {
        // A whole repeat leaves the screen as it was, unless part of it was painted for a look:
        // then the rest is painted too, and the screen is again what the previous pass left.
        if (painted_ > 0) paintHeldBack();
    } else {
        if (repeating_) {
            // The pass stopped short of the previous one: what it drew is a pass of its own.
            keepMatchedAsDrawn();
        }
        previous_.swap(current_);
        if (overlong_) previous_.clear();
    }
    current_.clear();
    matched_ = painted_ = 0;
    repeating_ = true;
    overlong_ = false;
}

void PassMemo::screenReset() {
    paintHeldBack();
    previous_.clear();
    current_.clear();
    matched_ = painted_ = 0;
    repeating_ = false;
    overlong_ = false;
}

}  // namespace sk
