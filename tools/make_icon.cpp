// Draws the game's icon: the player's figure, drawn by the machine itself, enlarged to the usual
// icon sizes. Usage: make_icon DIRECTORY (writes skordavane-16.png ... skordavane-256.png).
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "arena/arena_sprites.h"
#include "platform/host/headless_host.h"
#include "platform/machine.h"
#include "platform/palette.h"
#include "platform/png_file.h"

namespace {

using namespace sk;

// The figure stands at (kFigureX, kFigureY); the icon is the 16 x 16 square around it.
constexpr int kFigureX = 100, kFigureY = 100;
constexpr int kLeft = kFigureX - 5, kTop = kFigureY - 8, kSide = 16;

std::vector<std::uint8_t> enlarged(const Screen& screen, int factor) {
    const int side = kSide * factor;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(side * side));
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            pixels[static_cast<std::size_t>(y * side + x)] =
                screen.pixel(kLeft + x / factor, kTop + y / factor);
    return pixels;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_icon DIRECTORY\n");
        return 2;
    }
    try {
        HeadlessHost host;
        Speaker speaker;
        Machine machine(host, speaker, MachineSetup{});
        machine.setScreenMode(13);
        machine.drawSpriteAt(kFigureX, kFigureY, kShooterSprite);
        for (const int factor : {1, 2, 3, 4, 8, 16}) {
            const int side = kSide * factor;
            const std::string path =
                std::string(argv[1]) + "/skordavane-" + std::to_string(side) + ".png";
            writeIndexedPng(path, side, side, enlarged(machine.screen(), factor).data(),
                            vgaPalette(), 1, 1);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_icon: %s\n", error.what());
        return 1;
    }
    return 0;
}
