// Every key a host can hand the machine has a name in key scripts: recorded and replayed, it is
// the same key; a key without one is an error that names it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/host/shared/key_input.h"
#include "platform/key_feed.h"
#include "platform/key_script.h"
#include "services/file_services.h"
#include "services/screenshot_raw.h"
#include "tests/support/temporary_path.h"

namespace sk {
namespace {

// What a window's keyboard can deliver: every named key and every printable character typed.
std::vector<std::string> everyDeliverableKey() {
    KeyInput input;
    int physicalKey = 0;
    for (const NamedKey named :
         {NamedKey::Enter, NamedKey::Escape, NamedKey::Backspace, NamedKey::Tab, NamedKey::Up,
          NamedKey::Down, NamedKey::Left, NamedKey::Right}) {
        input.pressed(++physicalKey, named, WallTime{});
        input.released(physicalKey);
    }
    for (char c = ' '; c <= '~'; ++c) {
        input.pressed(++physicalKey, std::nullopt, WallTime{});
        input.textTyped(std::string(1, c));
        input.released(physicalKey);
    }
    std::vector<std::string> keys;
    input.takeTyped(keys);
    return keys;
}

TEST(KeyRoundTrip, EveryKeyAHostDeliversIsRecordedAndReplayedAsItself) {
    const std::vector<std::string> keys = everyDeliverableKey();
    ASSERT_EQ(keys.size(), 8u + 95u);
    const std::string recording = test::temporaryPath("every-key.keys");
    Speaker speaker;
    FileServices files(speaker, {.recordPath = recording}, writeRawScreenshot);
    KeyFeed feed;
    feed.recordTo(files, 12 * 3600);
    Keyboard keyboard;
    std::vector<std::string> delivered;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const MachineTime now = static_cast<MachineTime>(i + 1) * kMillisecond;
        feed.typed(keys[i], now);
        feed.deliver(now, keyboard);
        delivered.push_back(keyboard.take());
    }
    EXPECT_EQ(delivered, keys);
    std::ifstream file(recording);
    std::stringstream text;
    text << file.rdbuf();
    const KeyScript replay = parseKeyScript(text.str(), recording);
    ASSERT_EQ(replay.events.size(), keys.size()) << text.str();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(replay.events[i].key, keys[i]) << "key " << i;
        EXPECT_EQ(replay.events[i].millisecond, static_cast<std::int64_t>(i + 1));
    }
}

TEST(KeyRoundTrip, AKeyWithoutANameIsAnErrorNamingIt) {
    KeyFeed feed;
    Keyboard keyboard;
    feed.typed(std::string("\0;", 2), 0);  // F1, which no host delivers
    try {
        feed.deliver(0, keyboard);
        FAIL() << "an unnamed key was taken";
    } catch (const UnnamedKey& error) {
        EXPECT_NE(std::string(error.what()).find("\\x00;"), std::string::npos) << error.what();
    }
    EXPECT_TRUE(keyboard.empty());
}

}  // namespace
}  // namespace sk
