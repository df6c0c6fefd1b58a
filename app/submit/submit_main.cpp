// skordavane-submit RUN URL NAME: what `skordavane --submit RUN --board URL --name NAME` runs,
// once the game has read its command line.
#include <iostream>

#include "app/submit/board_submit.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: skordavane-submit RUN BOARD-URL NAME (skordavane --submit runs it)\n";
        return 2;
    }
    return sk::submitToBoard({argv[1], argv[2], argv[3]}, std::cout, std::cerr);
}
