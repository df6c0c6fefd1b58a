// The score file's text as the file services read it: bounded, and nothing for a missing file.
#include "services/number_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/support/temporary_path.h"

namespace sk {
namespace {

TEST(NumberFile, ReadsNoFurtherThanAsked) {
    const std::string path = test::temporaryPath("SPSav.dat");
    const std::string text = "1,2,3,4,5,6,7,8\r\n" + std::string(200'000, ' ');
    std::ofstream(path, std::ios::binary) << text;
    EXPECT_EQ(readNumberFile(path, 65'537), text.substr(0, 65'537));
    EXPECT_EQ(readNumberFile(path, 1'000'000), text);
}

TEST(NumberFile, AMissingFileIsNoText) {
    EXPECT_EQ(readNumberFile(test::temporaryPath("SPSav.dat"), 100), std::nullopt);
}

}  // namespace
}  // namespace sk
