/*
 * Checks what show_help prints: the layout of its two parts, the pause between them, the terms and
 * the line width. The fixture resets the headless machine, a test queues keys, show_help runs, and
 * the captured output is cut at the prompt or split by lines_of for the checks.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "control/control.h"
#include "platform/headless/headless_platform.h"

namespace {

// A final newline ends the last line and does not add an empty one: "a\n" gives one line, "a\n\n"
// gives two.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

class HelpScreen : public ::testing::Test {
protected:
    void SetUp() override { headless_reset(); }

    // The whole help screen, its pause answered by one key.
    static const std::string& shown_help() {
        // Queued before the call, because show_help reads its key while it runs.
        headless_push_key('x');
        show_help();
        return headless_output();
    }
};

TEST_F(HelpScreen, FirstPageTakesTwentyThreeLinesAndEndsWithThePrompt) {
    const std::string& output = shown_help();
    const std::string prompt = "\nPress any key to continue.\n\n";
    const std::size_t pause = output.find(prompt);
    // Stops here if the prompt is missing, as the sum below would wrap around on npos.
    ASSERT_NE(pause, std::string::npos);
    const std::string first_page = output.substr(0, pause + prompt.size());
    // Eight lines of instructions with their empty one, nine of background, three of price, then
    // an empty line, the prompt and another empty line make 23.
    EXPECT_EQ(lines_of(first_page).size(), 23u);

    const std::string instructions =
        "VORTA is a 'game' designed to hold the attention of anyone who is old\n"
        "enough to be able to bang the keyboard with his/her hands. Anytime you\n"
        "press a key, something interesting happens! Nothing could be easier!\n"
        "Instructions: Space      = a random effect\n"
        "              Enter      = clear screen\n"
        "              Each of the other keys have their own effects.\n"
        "              Type three question marks (? ? ?) to exit.\n"
        "\n";
    EXPECT_EQ(output.substr(0, instructions.size()), instructions);

    // The background text: eight lines and an empty one; the price: three.
    const std::vector<std::string> page = lines_of(first_page);
    // Counted from 0: the instructions take 0 to 7 and the background text 8 to 15.
    EXPECT_EQ(page[16], "") << "empty line after the background text";
    EXPECT_NE(page[17], "") << "the price text follows at once";
    EXPECT_EQ(page[20], "");
    EXPECT_EQ(page[21], "Press any key to continue.");
}

TEST_F(HelpScreen, NoticeFollowsThePauseInTenLines) {
    const std::string& output = shown_help();
    const std::string prompt = "Press any key to continue.\n\n";
    const std::string notice = output.substr(output.find(prompt) + prompt.size());
    const std::vector<std::string> lines = lines_of(notice);
    // Must hold before the lines are indexed below.
    ASSERT_EQ(lines.size(), 10u);
    // The prompt's own empty line is already cut off, so this is a further one that opens the
    // notice.
    EXPECT_EQ(lines[0], "");
    EXPECT_NE(lines[1].find("VORTA.EXE"), std::string::npos);
    EXPECT_NE(lines[1].find("1.0"), std::string::npos);
    EXPECT_EQ(lines[2], "");
    // lines_of gives the same result with or without a final newline, so it is checked on the text
    // itself.
    EXPECT_EQ(notice.back(), '\n');
}

// The seven lines of terms say what LICENSE says (the MIT licence), under the
// one rights holder that LICENSE names.
TEST_F(HelpScreen, NoticeGrantsWhatTheLicenceGrants) {
    const std::string& output = shown_help();
    const std::string copyright = "copyright (C) the VORTA developers.";
    const std::size_t copyright_at = output.find(copyright);
    ASSERT_NE(copyright_at, std::string::npos);
    std::string terms = output.substr(copyright_at + copyright.size());
    EXPECT_EQ(lines_of(terms).size(), 9u) << "the rest of its line, an empty one and seven";
    // Joins the lines so that a phrase is found even where it wraps. This has to come after the
    // line count, which needs the newlines.
    for (char& c : terms) {
        if (c == '\n') c = ' ';
    }
    for (const char* says :
         {"use, copy, change and pass on VORTA freely", "keeps the copyright line above",
          "without warranty of any kind", "the VORTA developers cannot be held liable"}) {
        EXPECT_NE(terms.find(says), std::string::npos) << says;
    }
    // What no free licence says, and a second name for the rights holder.
    for (const char* never : {"unchanged", "no money", "VORTA team"}) {
        EXPECT_EQ(terms.find(never), std::string::npos) << never;
    }
}

// A tab counts as one character here but may fill several columns, so the length check means
// something only if there are none.
TEST_F(HelpScreen, FitsAnEightyColumnScreenWithoutTabs) {
    for (const std::string& line : lines_of(shown_help())) {
        EXPECT_LE(line.size(), 76u) << line;
        EXPECT_EQ(line.find('\t'), std::string::npos) << line;
    }
}

TEST_F(HelpScreen, PauseReadsExactlyOneKeyWhateverItIs) {
    // Two keys are queued and one must be left: the pause takes the 0 and leaves 59. Treating 0 as
    // no key, or reading the pair as one key, would leave none.
    headless_push_key(0);  // the first half of an extended key is a key too
    headless_push_key(59);
    show_help();
    EXPECT_EQ(headless_keys_pending(), 1u);
    // Would be above zero if the pause had asked for more keys than were queued.
    EXPECT_EQ(headless_reads_past_script(), 0u);
}

}  // namespace
