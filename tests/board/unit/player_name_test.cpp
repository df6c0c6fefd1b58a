#include "board/player_name.h"

#include <gtest/gtest.h>

namespace board {
namespace {

struct NameCase {
    const char* given;
    const char* kept;  // nullptr: refused
};

TEST(PlayerName, KeepsLettersDigitsPunctuationAndSpacesTrimmed) {
    const NameCase cases[] = {
        {"Ann", "Ann"},
        {"  Ann Lee  ", "Ann Lee"},
        {"\xc3\x89lodie", "\xc3\x89lodie"},                        // É: a letter
        {"\xe5\xa4\xaa\xe9\x83\x8e", "\xe5\xa4\xaa\xe9\x83\x8e"},  // two CJK letters
        {"A\xc2\xa0"
         "B",
         "A\xc2\xa0"
         "B"},                     // a no-break space inside
        {"x&y\"z'!", "x&y\"z'!"},  // punctuation is text, never markup
        {"1234567890123456", "1234567890123456"},
        {"   1234567890123456   ", "1234567890123456"},
        {"", nullptr},
        {"     ", nullptr},
        {"12345678901234567", nullptr},
        {"<b>bold</b>", nullptr},  // < and > are symbols
        {"Ann\n", nullptr},
        {"A\tB", nullptr},
        {"A\x7f", nullptr},
        {"A\xe2\x80\x8b"
         "B",
         nullptr},  // a zero-width space: a format character
        {"A\xe2\x80\xae"
         "B",
         nullptr},                      // right-to-left override
        {"\xff\xfe", nullptr},          // not UTF-8
        {"\xc0\xaf", nullptr},          // an overlong slash
        {"\xf0\x9f\x98\x80", nullptr},  // an emoji is a symbol
    };
    for (const NameCase& c : cases) {
        NameCheck check = checkPlayerName(c.given);
        if (c.kept) {
            ASSERT_TRUE(check.name) << c.given << ": " << check.problem;
            EXPECT_EQ(*check.name, c.kept);
        } else {
            EXPECT_FALSE(check.name) << c.given;
            EXPECT_FALSE(check.problem.empty()) << c.given;
        }
    }
}

TEST(PlayerName, TenThousandCharactersAreRefusedAsTooLong) {
    NameCheck check = checkPlayerName(std::string(10000, 'a'));
    EXPECT_FALSE(check.name);
    EXPECT_EQ(check.problem, "the name is longer than 16 characters");
}

}  // namespace
}  // namespace board
