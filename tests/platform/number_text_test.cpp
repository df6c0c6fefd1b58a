// The score file's text read as numbers: what is refused, with which message, and the bound on
// how far it is read.
#include "platform/number_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/failure.h"

namespace sk {
namespace {

TEST(NumbersInText, ReadsTheFirstNumbersAndRefusesWhatIsNotThem) {
    struct Case {
        std::string text;
        std::vector<float> numbers;  // empty: refused
        std::string message;         // part of the refusal's message
    };
    const std::string padding(kNumberTextLimit - 20, ' ');
    const std::vector<Case> cases = {
        {"1,2,3\r\n", {1, 2, 3}, ""},
        {"007,-0.5 , 1e3,junk after", {7, -0.5f, 1000}, ""},
        {"1,2", {}, "Input past end of file: S.dat holds 2 of its 3 numbers"},
        {"1,x,3", {}, "S.dat: item 2 (\"x\") is not a number"},
        {"1,1e39,3", {}, "S.dat: item 2 (\"1e39\") is a number too large for the game"},
        {"0." + std::string(100, '0') + "1,2,3", {}, "S.dat: item 1 (\"0.0000"},
        {"0." + std::string(100, '0') + "1,2,3", {}, "is too long to be a number"},
        // Only the start of a long file counts: numbers there read, numbers beyond do not.
        {"4,5,6" + std::string(kNumberTextLimit, ' '), {4, 5, 6}, ""},
        {padding + "1,2,3" + std::string(100, ' '), {1, 2, 3}, ""},
        {std::string(kNumberTextLimit, ' ') + "1,2,3",
         {},
         "S.dat: no three numbers in its first 65536 bytes"},
        // A number cut off at the limit is not known whole.
        {std::string(kNumberTextLimit - 4, ' ') + "1,2,3456789", {}, "S.dat: no three numbers"},
    };
    for (const Case& c : cases) {
        const std::string shown = c.text.substr(0, 30) + " (" + std::to_string(c.text.size()) + ")";
        try {
            EXPECT_EQ(numbersInText(c.text, "S.dat", 3), c.numbers) << shown;
            EXPECT_TRUE(c.message.empty()) << shown;
        } catch (const MachineFailure& failure) {
            EXPECT_TRUE(c.numbers.empty()) << shown << ": " << failure.what();
            EXPECT_NE(std::string(failure.what()).find(c.message), std::string::npos)
                << shown << ": " << failure.what();
        }
    }
}

TEST(NumbersLine, IsOneLineOfTheNumbersAsPrinted) {
    EXPECT_EQ(numbersLine({0, 2.5f, -3, 12345678}), "0,2.5,-3,1.234568E+07\r\n");
    EXPECT_EQ(numbersInText(numbersLine({0, 2.5f, -3}), "S.dat", 3),
              (std::vector<float>{0, 2.5f, -3}));
}

}  // namespace
}  // namespace sk
