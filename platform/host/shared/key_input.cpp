/*
 * Gathers key strings from presses, typed text and repeats into one list, in order, until the loop
 * takes them. A press of a text key queues nothing itself: it waits with an empty string, and the
 * text that follows fills in both the queue and what a repeat will type. Two flags link the text
 * to the press before it, so each press sets both.
 */
#include "platform/host/shared/key_input.h"

#include "platform/pc_keys.h"

namespace sk {

std::string namedKeyString(NamedKey key) {
    switch (key) {
        case NamedKey::Enter:
            return std::string(pc_key::kEnter);
        case NamedKey::Escape:
            return std::string(pc_key::kEscape);
        case NamedKey::Backspace:
            return std::string(pc_key::kBackspace);
        case NamedKey::Tab:
            return std::string(pc_key::kTab);
        case NamedKey::Up:
            return std::string(pc_key::kUp);
        case NamedKey::Down:
            return std::string(pc_key::kDown);
        case NamedKey::Left:
            return std::string(pc_key::kLeft);
        case NamedKey::Right:
            return std::string(pc_key::kRight);
    }
    return {};
}

void KeyInput::pressed(int physicalKey, std::optional<NamedKey> named, WallTime now) {
    if (named) return pressedTyping(physicalKey, namedKeyString(*named), now);
    held_ = HeldKey{physicalKey, std::string(), now + kRepeatDelay};
    textBelongsToHeld_ = true;
    dropText_ = false;
}

void KeyInput::pressedTyping(int physicalKey, const std::string& key, WallTime now) {
    held_ = HeldKey{physicalKey, key, now + kRepeatDelay};
    typed_.push_back(key);
    textBelongsToHeld_ = false;
    dropText_ = false;
}

void KeyInput::pressedForWindow() {
    held_.reset();
    textBelongsToHeld_ = false;
    dropText_ = true;
}

void KeyInput::released(int physicalKey) {
    // Releasing some other key leaves the held one repeating.
    if (held_ && held_->physicalKey == physicalKey) held_.reset();
    textBelongsToHeld_ = false;
    dropText_ = false;
}

void KeyInput::textTyped(std::string_view text) {
    if (dropText_) {
        // Only one piece of text is dropped for each press the window keeps.
        dropText_ = false;
        return;
    }
    for (const char c : text) {
        // Bytes of multibyte UTF-8 characters fail one of these tests whether char is signed or
        // not.
        if (c < ' ' || c > '~') continue;
        typed_.emplace_back(1, c);
        if (held_ && textBelongsToHeld_) held_->key = typed_.back();
    }
}

void KeyInput::releaseAll() {
    held_.reset();
    textBelongsToHeld_ = false;
}

void KeyInput::repeat(WallTime now, bool queueEmpty) {
    // A held key whose text has not arrived has nothing to repeat.
    if (!held_ || held_->key.empty() || now < held_->nextRepeat || !queueEmpty) return;
    typed_.push_back(held_->key);
    // Counting from the due time keeps the rate even. A key pressed at 0 repeats from 500 ms; if
    // that repeat only goes out at 600 ms, 533 ms is already past and the next is set to about 633
    // ms.
    held_->nextRepeat += kRepeatInterval;
    // A repeat held back by a full queue comes alone, not with the ones missed meanwhile.
    if (held_->nextRepeat <= now) held_->nextRepeat = now + kRepeatInterval;
}

void KeyInput::takeTyped(std::vector<std::string>& keys) {
    for (auto& key : typed_) keys.push_back(std::move(key));
    // Moving the strings out leaves emptied entries behind, which must go too.
    typed_.clear();
}

}  // namespace sk
