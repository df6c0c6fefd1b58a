/*
 * Feeds short scripts to parseKeyScript and checks the optional clock, the timed keys in order,
 * and the file and line that a KeyScriptError names. The last test goes the other way: keyName
 * turns a key into its name, and the parser must read that name back as the same key.
 */
#include "platform/key_script.h"

#include <gtest/gtest.h>

namespace sk {
namespace {

TEST(KeyScript, ReadsTimesKeysNamesAndTexts) {
    const auto script = parseKeyScript(
        "# a comment\n"
        "clock 07:30:05\n"
        "\n"
        "100 n\n"
        "+50 Enter\n"
        "1500 \"ab c\"\n"
        "+0 Up\n"
        "2000 +\n",
        "tour.keys");
    ASSERT_TRUE(script.clockSeconds);
    EXPECT_EQ(*script.clockSeconds, 7 * 3600 + 30 * 60 + 5);
    // A time with + counts from the line before, so +50 after 100 gives 150. Quoted text becomes
    // one event per character, all at one time. Up starts with a zero character, hence the
    // explicit length.
    const std::vector<std::pair<std::int64_t, std::string>> expected = {
        {100, "n"},
        {150, "\r"},
        {1500, "a"},
        {1500, "b"},
        {1500, " "},
        {1500, "c"},
        {1500, std::string("\0H", 2)},
        {2000, "+"}};
    ASSERT_EQ(script.events.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(script.events[i].millisecond, expected[i].first) << i;
        EXPECT_EQ(script.events[i].key, expected[i].second) << i;
    }
}

TEST(KeyScript, NamesTheFileAndLineOfAMalformedLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"100 n\nabc Enter\n", "k.keys:2:"},
        {"100 Bogus\n", "k.keys:1: unknown key"},
        {"100\n", "k.keys:1:"},
        {"200 a\n100 b\n", "k.keys:2: the time goes back"},
        {"100 a\nclock 10:00:00\n", "k.keys:2:"},
        {"clock 25:00:00\n", "k.keys:1:"},
    };
    for (const auto& [text, message] : cases) {
        try {
            parseKeyScript(text, "k.keys");
            ADD_FAILURE() << "accepted: " << text;
        } catch (const KeyScriptError& error) {
            // A case that ends at the line number leaves the wording after it open.
            EXPECT_NE(std::string(error.what()).find(message), std::string::npos) << error.what();
        }
    }
}

TEST(KeyScript, NamesEveryKeyItCanRead) {
    for (const std::string key : {"\r", "\x1b", " ", "\b", "\t", "a", "+", "\""}) {
        const auto name = keyName(key);
        ASSERT_TRUE(name);
        std::string line = "5 ";  // built up in steps: GCC 12 misreads a chained concatenation
        line.append(*name).append("\n");
        const auto script = parseKeyScript(line, "names");
        ASSERT_EQ(script.events.size(), 1u);
        EXPECT_EQ(script.events[0].key, key);
    }
    // A key without a name gives an empty optional, so test the result before dereferencing it.
    EXPECT_FALSE(keyName(std::string("\0;", 2)));
}

}  // namespace
}  // namespace sk
