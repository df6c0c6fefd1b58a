#pragma once

namespace sk {

// The screens the program can go to next; each screen returns the one that follows it.
enum class NextScreen { Title, Menu, Arena, Credits, Quit };

}  // namespace sk
