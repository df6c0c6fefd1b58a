/*
 * Makes text printable byte by byte; the limit counts input bytes, so escapes can make the result
 * longer.
 */
#include "platform/excerpt.h"

#include <cstdio>

namespace sk {

std::string excerpt(std::string_view text, std::size_t longest) {
    std::string shown;
    for (std::size_t i = 0; i < text.size() && i < longest; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The backslash is escaped too, so a literal \x41 in the text cannot pass for an escaped
        // byte.
        if (c >= ' ' && c < 127 && c != '\\') {
            shown += static_cast<char>(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            shown += escaped;
        }
    }
    if (text.size() > longest) shown += "...";
    return shown;
}

}  // namespace sk
