/*
 * Takes the local time and writes it with its offset from UTC.
 */
#include "app/runs/run_recording.h"

#include <cstdio>
#include <ctime>

namespace sk {

std::tm localNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

std::string localDateTime(const std::tm& local) {
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    const long offset = local.tm_gmtoff / 60;
    // The sign is printed on its own, so the digits need the magnitude: -12600 seconds gives -210
    // minutes, then -03:30.
    const long minutes = offset < 0 ? -offset : offset;
    char zone[16];
    std::snprintf(zone, sizeof zone, "%c%02ld:%02ld", offset < 0 ? '-' : '+', minutes / 60 % 100,
                  minutes % 60);
    return std::string(text) + zone;
}

}  // namespace sk
