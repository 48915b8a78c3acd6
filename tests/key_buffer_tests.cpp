/*
 * Puts presses into the keyboard buffer and reads them back, checking that space is counted in
 * whole presses while reading goes code by code. Two helpers build the one-code and two-code
 * presses, the fixture hands each test a cleared buffer, and draining it into a list lets one
 * comparison show both order and loss. The scripted test covers the exception to the capacity
 * rule: a third question mark in a row gets in even when the buffer is full, at the cost of what
 * was waiting.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pc/key_buffer.h"

namespace {
DosKeyPress character(uint8_t code) {
    return {1, {code, 0}};
}
// The length tells this apart from a typed 0: extended(72) is read as 0 and then 72, while
// character(0) is read as a single 0.
DosKeyPress extended(uint8_t scan) {
    return {2, {0, scan}};
}

// Leaves the buffer empty, so a test can call it once per filling and must check anything about
// waiting presses beforehand.
std::vector<int> take_all(KeyBuffer& buffer) {
    std::vector<int> codes;
    int16_t code = 0;
    while (key_buffer_take(buffer, code)) codes.push_back(code);
    return codes;
}

class KeyBufferTest : public ::testing::Test {
protected:
    void SetUp() override { key_buffer_clear(buffer); }
    KeyBuffer buffer{};
};

TEST_F(KeyBufferTest, HoldsFifteenPressesInOrderAndDropsTheSixteenth) {
    for (int i = 0; i < KEY_BUFFER_PRESSES; ++i) {
        EXPECT_TRUE(key_buffer_put(buffer, character(static_cast<uint8_t>('a' + i))));
    }
    EXPECT_FALSE(key_buffer_put(buffer, character('z')));
    std::vector<int> expected;
    for (int i = 0; i < KEY_BUFFER_PRESSES; ++i) expected.push_back('a' + i);
    EXPECT_EQ(take_all(buffer), expected);
    EXPECT_TRUE(key_buffer_is_empty(buffer));
}

TEST_F(KeyBufferTest, AnExtendedKeyIsOnePressOfTwoCodes) {
    for (int i = 0; i < KEY_BUFFER_PRESSES; ++i) EXPECT_TRUE(key_buffer_put(buffer, extended(72)));
    EXPECT_FALSE(key_buffer_put(buffer, character('x')));

    // Once the 0 is read the press has left the buffer; its scan code waits.
    int16_t code = -1;
    ASSERT_TRUE(key_buffer_take(buffer, code));
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(key_buffer_put(buffer, character('x')));
    EXPECT_FALSE(key_buffer_put(buffer, character('y')));

    const std::vector<int> codes = take_all(buffer);
    // One leftover 72, fourteen whole extended presses and the x make 1 + 14 * 2 + 1 = 30 codes,
    // which equals 2 * 15.
    ASSERT_EQ(codes.size(), 2u * KEY_BUFFER_PRESSES);
    EXPECT_EQ(codes.front(), 72);  // the scan code of the first press
    EXPECT_EQ(codes.back(), 'x');
    // The leftover 72 shifts the pairs to odd indexes: the first is at 1 and 2, the last at 27 and
    // 28, and index 29 is the x.
    for (std::size_t i = 1; i + 1 < codes.size(); i += 2) {
        EXPECT_EQ(codes[i], 0);
        EXPECT_EQ(codes[i + 1], 72);
    }
}

TEST_F(KeyBufferTest, EmptyPressesAreNotStoredAndAnEmptyBufferGivesNothing) {
    EXPECT_FALSE(key_buffer_put(buffer, NO_KEY_PRESS));
    EXPECT_TRUE(key_buffer_is_empty(buffer));
    // The 123 is a marker: a take that fails must leave the caller's variable untouched.
    int16_t code = 123;
    EXPECT_FALSE(key_buffer_take(buffer, code));
    EXPECT_EQ(code, 123);
    // A lone 0, from text that no key typed, is a press of its own.
    EXPECT_TRUE(key_buffer_put(buffer, character(0)));
    EXPECT_EQ(take_all(buffer), std::vector<int>{0});
}

// Three question marks in a row get through whatever waits. A script is a
// run of presses: a letter or '?' is that character, 'E' the Up key (0, 72),
// 'F' the F5 key (0, 63), and '.' reads one code. What is read, during the
// script and after it, is spelt with '0' for code 0.
struct QuitRunCase {
    const char* what;
    const char* script;
    const char* read;
};

TEST_F(KeyBufferTest, ThreeQuestionMarksInARowGetThroughWhateverWaits) {
    const QuitRunCase cases[] = {
        {"a full buffer, then ???", "aaaaaaaaaaaaaaa???", "???"},
        {"??? typed slowly, each read before the next", "?.?.?.", "???"},
        {"a full buffer behind the first mark", "aaaaaaaaaaaaaa?.??", "a???"},
        {"??x? is no quit run", "aaaaaaaaaaaaa??x?", "aaaaaaaaaaaaa??"},
        {"two marks, then a flood", "??aaaaaaaaaaaaaaaaaaaa", "??aaaaaaaaaaaaa"},
        {"an extended key between the marks", "aaaaaaaaaaaaaa?F??", "aaaaaaaaaaaaaa?"},
        {"presses still waiting ahead of the run are dropped", "abc???", "???"},
        {"the half-read extended key is dropped too", "E.???", "0???"},
        {"keys after the run wait for the help's pause", "aaaaaaaaaaaaaaa???x?", "???x?"},
    };
    for (const QuitRunCase& c : cases) {
        SCOPED_TRACE(c.what);
        key_buffer_clear(buffer);
        std::string read;
        auto spell = [&read](int16_t code) { read += code == 0 ? '0' : static_cast<char>(code); };
        int16_t code = 0;
        for (const char* p = c.script; *p != '\0'; ++p) {
            if (*p == '.') {
                ASSERT_TRUE(key_buffer_take(buffer, code));
                spell(code);
            } else if (*p == 'E' || *p == 'F') {
                (void)key_buffer_put(buffer, extended(*p == 'E' ? 72 : 63));
            } else {
                (void)key_buffer_put(buffer, character(static_cast<uint8_t>(*p)));
            }
        }
        for (const int left : take_all(buffer)) spell(static_cast<int16_t>(left));
        EXPECT_EQ(read, c.read);
    }
}

TEST_F(KeyBufferTest, KeepsOrderWhileWrappingAroundForever) {
    std::vector<int> put;
    std::vector<int> taken;
    int16_t code = 0;
    for (int round = 0; round < 1000; ++round) {
        // Values run from 1 to 251, so a 0 in the lists can only be the first half of an extended
        // key. Neighbouring rounds never share a value, which keeps 63 from forming a run of
        // question marks.
        const uint8_t value = static_cast<uint8_t>(round % 251 + 1);
        ASSERT_TRUE(key_buffer_put(buffer, round % 3 == 0 ? extended(value) : character(value)));
        if (round % 3 == 0) put.push_back(0);
        put.push_back(value);
        // Draining on odd rounds means at most two presses wait at once, so every put above has to
        // succeed.
        if (round % 2 == 1) {
            while (key_buffer_take(buffer, code)) taken.push_back(code);
        }
    }
    while (key_buffer_take(buffer, code)) taken.push_back(code);
    EXPECT_EQ(taken, put);
}
}  // namespace
