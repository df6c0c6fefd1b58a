// Draws the game's icon: the player's figure, drawn by the machine itself, enlarged to the usual
// icon sizes, on a transparent background. Usage: make_icon DIRECTORY (writes skordavane-16.png
// ... skordavane-256.png).
#include <cstdio>
#include <exception>
#include <string>

#include "app/figure_icon.h"
#include "platform/palette.h"
#include "services/png_file.h"

int main(int argc, char** argv) {
    using namespace sk;
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_icon DIRECTORY\n");
        return 2;
    }
    try {
        for (const int factor : {1, 2, 3, 4, 8, 16}) {
            const int side = kIconSide * factor;
            const std::string path =
                std::string(argv[1]) + "/skordavane-" + std::to_string(side) + ".png";
            writeIndexedPng(path, side, side, figureIcon(factor).data(), vgaPalette(), 1, 1,
                            kClearPixel);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_icon: %s\n", error.what());
        return 1;
    }
    return 0;
}
