// The command line's help and messages as the program lays them out.
#include "app/help_layout.h"

#include <gtest/gtest.h>

#include <CLI/CLI.hpp>
#include <sstream>

namespace sk {
namespace {

std::string helpOf(CLI::App& app) {
    return app.help();
}

// Descriptions start after 24 columns, and the help is 79 columns wide.
TEST(HelpLayout, DescriptionsWrapInTheirColumnAndANameTooLongStandsAbove) {
    CLI::App app("A program.", "example");
    // Called before the options are added, so the layout has to reach options that come later.
    layOutCommandLine(app);
    bool shortFlag = false;
    app.add_flag("--short", shortFlag,
                 "one two three four five six seven eight nine ten eleven twelve");
    app.add_option("--a-very-long-option-name", "words")->type_name("VALUE");
    const std::string help = helpOf(app);
    EXPECT_NE(help.find("  -h, --help            print this help and exit\n"), std::string::npos)
        << help;
    // The description's column ends at the 79th: "eleven" just fits, "twelve" goes below.
    EXPECT_NE(help.find("  --short               one two three four five six seven eight nine "
                        "ten eleven\n                        twelve\n"),
              std::string::npos)
        << help;
    // Indent, name and VALUE take 2 + 25 + 6 = 33 columns, more than the 24 available, so the
    // description moves to its own line.
    EXPECT_NE(help.find("  --a-very-long-option-name VALUE\n                        words\n"),
              std::string::npos)
        << help;
}

TEST(HelpLayout, WhatAnOptionNeedsIsSaidUnlessItsDescriptionNamesIt) {
    CLI::App app("A program.", "example");
    layOutCommandLine(app);
    auto* board = app.add_option("--board", "where");
    app.add_option("--name", "the name to send")->needs(board);
    app.add_option("--url", "the --board's address")->needs(board);
    const std::string help = helpOf(app);
    EXPECT_NE(help.find("the name to send (needs --board)\n"), std::string::npos) << help;
    // The newline straight after the description shows that no "(needs --board)" was appended,
    // since the text already names it.
    EXPECT_NE(help.find("the --board's address\n"), std::string::npos) << help;
    // CLI11's own formatter would print a "Needs:" list; the layout must replace it, not add to
    // it.
    EXPECT_EQ(help.find("Needs"), std::string::npos) << help;
}

TEST(HelpLayout, ABadArgumentIsOneLineBegunWithTheProgramsName) {
    CLI::App app("A program.", "example");
    layOutCommandLine(app);
    const char* argv[] = {"example", "--nothing"};
    std::ostringstream out, err;
    try {
        app.parse(2, argv);
        // FAIL() records the failure and returns from the test, so the handler below sees only
        // parse errors.
        FAIL() << "--nothing was taken";
    } catch (const CLI::ParseError& error) {
        EXPECT_NE(app.exit(error, out, err), 0);
    }
    // The app and argv[0] both say "example", so the expected name must come from the layout.
    EXPECT_EQ(err.str(),
              "skordavane: the following argument was not expected: --nothing (see skordavane "
              "--help)\n");
    EXPECT_EQ(out.str(), "");
}

TEST(HelpLayout, ParagraphsWrapAtTheHelpsWidth) {
    const std::string word = "abcdefghi ";  // ten columns
    std::string text;
    for (int i = 0; i < 9; ++i) text += word;
    // Eight words fill 8 * 10 - 1 = 79 columns; a ninth would reach 89 and wraps. The space before
    // the line break is dropped, and the text gains a final newline.
    EXPECT_EQ(helpParagraphs(text + "\nshort"),
              "abcdefghi abcdefghi abcdefghi abcdefghi abcdefghi abcdefghi abcdefghi abcdefghi\n"
              "abcdefghi\nshort\n");
    // An empty line between paragraphs survives the wrapping.
    EXPECT_EQ(helpParagraphs("a\n\nb"), "a\n\nb\n");
}

}  // namespace
}  // namespace sk
