#include "runs/run_services.h"

#include <cstdio>

namespace sk {

namespace {

// The scores as a score file's line that the machine reads back as exactly these floats: nine
// significant digits always do, even through the double the machine reads them into.
std::string exactScoreLine(const std::array<float, kMinigameCount>& scores) {
    std::string line;
    for (float score : scores) {
        char text[32];
        std::snprintf(text, sizeof text, "%.9g", static_cast<double>(score));
        line += (line.empty() ? "" : ",") + std::string(text);
    }
    return line + "\r\n";
}

}  // namespace

ReplayServices::ReplayServices(SessionServices& inner, const RunHeader& header)
    : ForwardingServices(inner), scores_(exactScoreLine(header.bestScores)) {}

}  // namespace sk
