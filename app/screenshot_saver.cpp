/*
 * Builds a callback that saves a screen; it keeps its own folder path, so it can outlive the
 * caller's.
 */
#include "app/screenshot_saver.h"

#include <exception>
#include <iostream>

#include "services/numbered_screenshot.h"

namespace sk {

std::function<void(const Screen&)> screenshotSaver(std::filesystem::path folder) {
    return [folder = std::move(folder)](const Screen& screen) {
        try {
            // Inside the try, so a folder that cannot be made ends as a message too.
            std::filesystem::create_directories(folder);
            const NumberedScreenshot shot = saveNumberedScreenshot(screen, folder);
            std::cerr << "skordavane: screenshot " << shot.exact.string()
                      << " (4:3: " << shot.fourByThree.filename().string() << ")\n";
        } catch (const std::exception& error) {
            std::cerr << "skordavane: no screenshot: " << error.what() << "\n";
        }
    };
}

}  // namespace sk
