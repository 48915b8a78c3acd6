#include <gtest/gtest.h>

#include <vector>

#include "effects/effects.h"
#include "effects_test_support.h"

namespace {

constexpr int16_t INK = 7;

struct Line {
    int16_t x1;
    int16_t y1;
    int16_t x2;
    int16_t y2;
};

// What the screen shows after `draw` in a fresh run, with the graphics
// position made visible by one more line to the lower left corner.
template <typename Draw>
std::vector<uint8_t> picture_of(Draw draw) {
    start_fresh_run();
    set_color(INK);
    draw();
    line_to(0, 199);
    return screen_now();
}

std::vector<uint8_t> picture_of_lines(const std::vector<Line>& lines, int16_t colour = INK) {
    return picture_of([&] {
        set_color(colour);
        for (const Line& line : lines) {
            move_to(line.x1, line.y1);
            line_to(line.x2, line.y2);
        }
    });
}

std::vector<uint8_t> picture_of_text(int16_t x, int16_t y, int16_t scale, const char* text) {
    return picture_of([=] { draw_stroke_text(x, y, scale, text); });
}

class LetterEffect : public ::testing::Test {
protected:
    void SetUp() override { start_fresh_run(); }
};

TEST_F(LetterEffect, FirstKeyPaintsAPInFourPasses) {
    // 41, 18467, 6334, 26500: P, colour 181, at (78, 52). Each pass draws the
    // segments from the last stored to the first, one pixel further right.
    const std::vector<uint8_t> painted = picture_of([] { effect_letter(SCREEN); });
    EXPECT_EQ(random_values_drawn(), 4);

    const Line pass_lines[] = {{96, 76, 84, 76},   {108, 64, 96, 76}, {108, 58, 108, 64},
                               {102, 52, 108, 58}, {84, 52, 102, 52}, {84, 94, 84, 52}};
    std::vector<Line> expected;
    for (int16_t pass = 0; pass < 4; ++pass)
        for (const Line& l : pass_lines)
            expected.push_back(
                {static_cast<int16_t>(l.x1 + pass), l.y1, static_cast<int16_t>(l.x2 + pass), l.y2});
    EXPECT_EQ(painted, picture_of_lines(expected, 181));

    // Vertical strokes come out 4 pixels wide, horizontal ones 1 pixel high.
    start_fresh_run();
    effect_letter(SCREEN);
    for (int16_t x = 84; x <= 87; ++x) EXPECT_EQ(screen_pixel(x, 70), 181) << x;
    EXPECT_EQ(screen_pixel(83, 70), 0);
    EXPECT_EQ(screen_pixel(88, 70), 0);
    EXPECT_EQ(screen_pixel(95, 52), 181);
    EXPECT_EQ(screen_pixel(95, 53), 0);
}

TEST_F(LetterEffect, ScaledCoordinatesTruncateTowardZero) {
    // At scale 12, font -1 is -1 pixel (-1.5 truncated), -2 is -3, 3 is 4
    // (4.5), 5 is 7 and 7 is 10: the A with diaeresis, last segment first.
    const std::vector<Line> expected = {
        {107, 99, 107, 97},   {101, 99, 101, 97},   {101, 107, 107, 107}, {107, 103, 107, 110},
        {104, 100, 107, 103}, {101, 103, 104, 100}, {101, 103, 101, 110},
    };
    EXPECT_EQ(picture_of_text(100, 100, 12, "\x8E"), picture_of_lines(expected));
}

TEST_F(LetterEffect, LineFeedStartsAgainAtXSixtySixPixelsLower) {
    const auto by_parts = picture_of([] {
        draw_stroke_text(20, 20, 48, "A");
        draw_stroke_text(62, 20, 48, "B");  // A advances 7 units of 6 pixels
        draw_stroke_text(20, 86, 48, "C");
    });
    EXPECT_EQ(picture_of_text(20, 20, 48, "AB\nC"), by_parts);
}

TEST_F(LetterEffect, CharactersWithoutAGlyphAreSkipped) {
    const auto a_then_b = [](int16_t b_x) {
        return picture_of([=] {
            draw_stroke_text(20, 20, 48, "A");
            draw_stroke_text(b_x, 20, 48, "B");
        });
    };
    const std::vector<uint8_t> touching = a_then_b(62);
    // Octal escapes: codes 128 and 255.
    for (const char* text : {"AB", "AbB", "A1B", "A\200B", "A\377B", "aA9B~"})
        EXPECT_EQ(picture_of_text(20, 20, 48, text), touching) << text;
    // The space draws nothing and moves on by 5 units.
    EXPECT_EQ(picture_of_text(20, 20, 48, "A B"), a_then_b(92));
    EXPECT_EQ(picture_of_text(20, 20, 48, "   "), picture_of([] {}));
}

TEST_F(LetterEffect, MarksOfTheThreeCapitalsStandAboveIt) {
    struct Case {
        const char* text;
        std::vector<PixelCase> marks;
    };
    // At (100, 100) and scale 48 one unit is 6 pixels; the marks lie at
    // negative font y, so above row 100.
    const Case cases[] = {
        {"\x8F", {{118, 94, INK}, {124, 88, INK}, {118, 82, INK}, {112, 88, INK}, {118, 88, 0}}},
        {"\x8E", {{106, 94, INK}, {106, 88, INK}, {130, 91, INK}, {118, 88, 0}}},
        {"\x99", {{106, 94, INK}, {106, 88, INK}, {130, 91, INK}, {106, 87, 0}}},
    };
    for (const Case& c : cases) {
        start_fresh_run();
        set_color(INK);
        draw_stroke_text(100, 100, 48, c.text);
        for (const PixelCase& mark : c.marks)
            EXPECT_EQ(screen_pixel(mark.x, mark.y), mark.colour)
                << "code " << +static_cast<uint8_t>(c.text[0]) << " at (" << mark.x << ", "
                << mark.y << ")";
    }
}

TEST_F(LetterEffect, LargeScalesAreComputedWithoutOverflow) {
    // I is (1, 0)-(1, 7). At scale 5000 that is 625 and 4375 pixels, whose
    // products 5000 and 35000 do not fit 16 bits: the stroke must end on row 75.
    set_color(INK);
    draw_stroke_text(-525, -4300, 5000, "I");
    EXPECT_EQ(screen_pixel(100, 0), INK);
    EXPECT_EQ(screen_pixel(100, 75), INK);
    EXPECT_EQ(screen_pixel(100, 76), 0);
    EXPECT_EQ(screen_pixel(99, 50), 0);
    EXPECT_EQ(screen_pixel(101, 50), 0);
}

}  // namespace
