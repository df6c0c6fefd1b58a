/*
 * Keys join at the back and leave from the front; one typed while fifteen wait is dropped.
 */
#include "platform/keyboard.h"

namespace sk {

void Keyboard::type(std::string key) {
    if (queue_.size() < kCapacity) queue_.push_back(std::move(key));
}

std::string Keyboard::take() {
    if (queue_.empty()) return {};
    std::string key = std::move(queue_.front());
    queue_.pop_front();
    return key;
}

}  // namespace sk
