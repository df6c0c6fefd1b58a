// The game in the browser: the page starts a game, and its test mode runs key scripts unpaced.
#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "app/play.h"
#include "platform/host/headless_host.h"
#include "platform/host/web_host.h"
#include "platform/key_script.h"
#include "platform/machine.h"

// What the page does for the game (page.js).
// The stored score text (malloc'd), or null when none is stored.
EM_JS(char*, webStoredScores, (), { return Skordavane.storedScoresCopy(); });
EM_JS(void, webStoreScores, (const char* text), { Skordavane.storeScores(UTF8ToString(text)); });
EM_JS(void, webGameEnded, (int exitCode, const char* failure),
      { Skordavane.gameEnded(exitCode, UTF8ToString(failure)); });
EM_JS(int, webLocalTimeOfDay, (), {
    const now = new Date();
    return now.getHours() * 3600 + now.getMinutes() * 60 + now.getSeconds();
});

namespace {

using namespace sk;

// The score file as the game sees it; the browser's storage keeps its text between visits.
constexpr const char* kScoreFile = "SPSav.dat";

void restoreScoreFile() {
    std::filesystem::remove(kScoreFile);
    char* stored = webStoredScores();
    if (!stored) return;
    std::ofstream(kScoreFile, std::ios::binary) << stored;
    std::free(stored);
}

// Keeps the score file's text as it is after the game, byte for byte, and only when there is one.
void keepScoreFile() {
    std::ifstream in(kScoreFile, std::ios::binary);
    if (!in) return;
    std::ostringstream text;
    text << in.rdbuf();
    webStoreScores(text.str().c_str());
}

// The usual file-creation mask: the browser's file system does not start with it, and the score
// file saved without it cannot be read back.
void setFileCreationMask() {
    ::umask(022);
}

// "MS:PATH,MS:PATH" as the test mode gives the screenshots it wants.
std::vector<ScreenshotRequest> screenshotRequests(const std::string& list) {
    std::vector<ScreenshotRequest> requests;
    std::istringstream items(list);
    std::string item;
    while (std::getline(items, item, ',')) {
        const auto colon = item.find(':');
        if (colon == std::string::npos) continue;
        requests.push_back({std::stoll(item.substr(0, colon)), item.substr(colon + 1)});
    }
    return requests;
}

}  // namespace

extern "C" {

// One game with the player at the page, paced to the wall clock; `clockSeconds` below zero
// takes the local time of day. The sound comes through the speaker `flatSpeaker` chooses, at
// `volume` (0 to 100). The page learns the end through Skordavane.gameEnded.
EMSCRIPTEN_KEEPALIVE int skordavane_play(int clockSeconds, int flatSpeaker, int volume) {
    setFileCreationMask();
    restoreScoreFile();
    GameEnd end;
    {
        Speaker speaker;
        const SoundSettings sound{flatSpeaker ? SpeakerModel::Flat : SpeakerModel::Cone, volume};
        auto host = makeWebHost(speaker, sound);
        MachineSetup setup;
        setup.clockSeconds = clockSeconds >= 0 ? clockSeconds : webLocalTimeOfDay();
        Machine machine(*host, speaker, std::move(setup));
        end = play(machine, kScoreFile, false);
    }
    keepScoreFile();
    webGameEnded(end.exitCode, end.failure.c_str());
    return end.exitCode;
}

// What `--headless --keys KEYS --screenshot ... --audio-out AUDIO --score-file SCORES --stop-at
// MS` does, for the tests: unpaced, with the screenshots as bare framebuffers. Empty paths and a
// negative stopAtMs are left out.
EMSCRIPTEN_KEEPALIVE int skordavane_test_run(const char* keysPath, const char* screenshots,
                                             const char* scoreFile, const char* audioPath,
                                             double stopAtMs) {
    setFileCreationMask();
    MachineSetup setup;
    try {
        const KeyScript script = loadKeyScript(keysPath);
        setup.clockSeconds = script.clockSeconds.value_or(0);
        setup.keys = script.events;
        setup.screenshots = screenshotRequests(screenshots);
        if (*audioPath) setup.audioOutPath = audioPath;
        if (stopAtMs >= 0) setup.stopAtMillisecond = static_cast<std::int64_t>(stopAtMs);
        setup.switchOffAfterLastKey = true;
    } catch (const std::exception& error) {
        std::cerr << "skordavane: " << error.what() << "\n";
        return kExitUsage;
    }
    try {
        Speaker speaker;
        HeadlessHost host;
        Machine machine(host, speaker, std::move(setup));
        return play(machine, scoreFile, false).exitCode;
    } catch (const std::runtime_error& error) {
        std::cerr << "skordavane: " << error.what() << "\n";
        return kExitUsage;
    }
}

}  // extern "C"
