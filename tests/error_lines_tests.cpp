/*
 * Runs written bytes through the filter for error output and compares what it lets out with the
 * text expected to reach the parent. The helper resets one filter state, hands it the pieces in
 * order, finishes it if asked, and joins the output of every call. One test gives it a table of
 * cases, the other a single text cut at every possible size.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/decisions/error_lines.h"

namespace {
// What reaches the parent of everything written, read in the pieces given.
std::string passed_of(const std::vector<std::string>& pieces, bool finished = true) {
    ErrorLines lines;
    error_lines_reset(lines);
    std::string passed;
    for (const std::string& piece : pieces) {
        // The room is asked for anew before each piece, as a short piece can let out a longer line
        // begun earlier: after "vor" and "ta: b", the single byte "\n" releases the nine bytes of
        // "vorta: b\n".
        std::vector<char> out(error_lines_room(piece.size()));
        passed.append(out.data(), error_lines_take(lines, piece.data(), piece.size(), out.data()));
    }
    if (finished) {
        // No new bytes come in here, yet a line still held back may go out with its end added:
        // "vorta: half" leaves as 12 bytes.
        std::vector<char> out(error_lines_room(0));
        passed.append(out.data(), error_lines_finish(lines, out.data()));
    }
    return passed;
}
}  // namespace

TEST(ErrorLines, OnlyTheToysOwnLinesPass) {
    // Must stay longer than LONGEST_ERROR_LINE_BYTES, or nothing is cut. The start "vorta: " takes
    // 7 bytes of that limit, hence the 7 subtracted in the expected text; the newline comes on
    // top.
    const std::string too_long(3000, 'x');
    const struct {
        const char* what;
        std::vector<std::string> pieces;
        bool finished;
        std::string passed;
    } cases[] = {
        {"the toy's line", {"vorta: no sound: gone\n"}, true, "vorta: no sound: gone\n"},
        {"a library's line",
         {"ALSA lib confmisc.c:767:(parse_card) cannot find card '0'\n"},
         true,
         ""},
        {"between libraries' lines",
         {"MESA-LOADER: failed\n", "vorta: x11: shortcuts\n",
          "W: [pulseaudio] core-util.c: not owned\n"},
         true,
         "vorta: x11: shortcuts\n"},
        {"several lines in one piece, one line in several",
         {"vorta: a\nnoise\nvor", "ta: b", "\n"},
         true,
         "vorta: a\nvorta: b\n"},
        {"the toy's line written between two pieces of a library's",
         {"ALSA lib pcm.c:2666:(snd_pcm_open) ", "vorta: no sound: no driver\n", "Unknown PCM\n"},
         true,
         "vorta: no sound: no driver\n"},
        {"unfinished at the end: given its end", {"vorta: half"}, true, "vorta: half\n"},
        {"unfinished, more may come", {"vorta: half"}, false, ""},
        {"a library's unfinished line at the end", {"SDL: half"}, true, ""},
        {"an empty line and a bare start", {"\n", "vorta:\n", "vorta: \n"}, true, "vorta: \n"},
        {"an overlong line of the toy's is cut, the next passes whole",
         {"vorta: " + too_long + "\n", "vorta: next\n"},
         true,
         "vorta: " + too_long.substr(0, LONGEST_ERROR_LINE_BYTES - 7) + "\nvorta: next\n"},
        {"an overlong library line is dropped up to its end",
         {too_long, "vorta: inside\n", "vorta: after\n"},
         true,
         "vorta: after\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(passed_of(c.pieces, c.finished), c.passed) << c.what;
    }
}

TEST(ErrorLines, AnyWayOfCuttingTheBytesPassesTheSame) {
    // "vorta: " stands only at the beginnings of lines here, so the result cannot depend on how a
    // start in the middle of a line is treated.
    const std::string written =
        "SDL noise\nvorta: one\nlibpulse: XDG_RUNTIME_DIR is not owned by us\nvorta: two\n";
    // With size 4 the pieces are "SDL ", "nois", "e\nvo", "rta:", so the toy's first line starts
    // inside one piece and goes on in the next. The last size gives everything at once.
    for (std::size_t size = 1; size <= written.size(); ++size) {
        std::vector<std::string> pieces;
        for (std::size_t at = 0; at < written.size(); at += size) {
            pieces.push_back(written.substr(at, size));
        }
        EXPECT_EQ(passed_of(pieces), "vorta: one\nvorta: two\n") << size;
    }
}
