// The random source against the reference generator, and the seconds timer.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <sstream>
#include <vector>

#include "random/random.h"
#include "random/random_internal.h"
#include "tests/console_fixture.h"

namespace {

class RandomTest : public ConsoleFixture<> {
protected:
    void SetUp() override {
        ConsoleFixture::SetUp();
        resetRandomState();
    }

    // The 32-bit word behind a value: every value carries exactly the bits of one tempered word.
    static uint32_t word(double value) { return static_cast<uint32_t>(value * 4294967296.0); }

    static std::vector<uint32_t> drawWords(int count) {
        std::vector<uint32_t> words;
        words.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) words.push_back(word(nextRandom(1.0f)));
        return words;
    }

    static std::vector<uint32_t> firstWords(double seed, int count) {
        seedRandom(seed, 0);
        return drawWords(count);
    }
};

TEST_F(RandomTest, SeedsGiveTheirKnownWords) {
    struct Case {
        double seed;
        std::vector<uint32_t> words;
    };
    const Case cases[] = {
        {0, {0x5481674d, 0x543bdda3, 0x8850ca87, 0xc28bc0bc, 0xa47996da}},
        {1, {0x795f26a8, 0x88418262, 0xa40cfb36, 0xfbc64a9e, 0x3af0c139}},
        {12345, {0x0cc85a7e, 0x641e9339, 0x69492bbd, 0xb0c2858b, 0x5e92113b}},
    };
    for (const Case& c : cases) EXPECT_EQ(firstWords(c.seed, 5), c.words) << "seed " << c.seed;
}

TEST_F(RandomTest, SeedZeroFillsTheStateByTheRecurrence) {
    seedRandom(0.0, 0);
    const std::array<uint32_t, RANDOM_STATE_WORDS>& words = randomState().generator.words;
    EXPECT_EQ(words[0], 0u);
    EXPECT_EQ(words[1], 0x3c6ef35fu);
    EXPECT_EQ(words[2], 0x47502932u);
    EXPECT_EQ(words[3], 0xd1ccf6e9u);
    EXPECT_NEAR(nextRandom(1.0f), 0.3300995, 1e-7);
}

TEST_F(RandomTest, OnlyTheTruncatedLow32BitsOfTheSeedCount) {
    const auto reference = firstWords(5, 8);
    EXPECT_EQ(firstWords(5.2, 8), reference);
    EXPECT_EQ(firstWords(5.9, 8), reference);
    EXPECT_EQ(firstWords(5 + 4294967296.0, 8), reference);
    EXPECT_EQ(firstWords(-5.7, 8), firstWords(-5, 8));
    EXPECT_NE(firstWords(6, 8), reference);
    // Up to the edges of the 64-bit range: the doubles next to 2^63 and -2^63.
    EXPECT_EQ(firstWords(0x1p63 - 1024, 8), firstWords(0xFFFFFC00, 8));
    EXPECT_EQ(firstWords(-0x1p63 + 1024, 8), firstWords(1024, 8));
}

TEST_F(RandomTest, ReseedingRepeatsTheSequence) { EXPECT_EQ(firstWords(777, 700), firstWords(777, 700)); }

// With the state loaded into the standard library's generator, both must agree draw for draw,
// through several regenerations of the state.
TEST_F(RandomTest, DrawsMatchTheReferenceTwister) {
    seedRandom(424242, 0);
    std::stringstream state;
    for (uint32_t w : randomState().generator.words) state << w << ' ';
    state << 624;
    std::mt19937 reference;
    state >> reference;
    ASSERT_FALSE(state.fail());
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(word(nextRandom(1.0f)), reference()) << "draw " << i;
}

// The last word of each block of 624 and the first of the next, which only a state regenerated
// exactly then gives.
TEST_F(RandomTest, EachBlockOf624DrawsComesFromAFreshState) {
    const std::vector<uint32_t> words = firstWords(0, 1249);
    EXPECT_EQ(words[623], 0x2cbb8853u);
    EXPECT_EQ(words[624], 0x7557773au);
    EXPECT_EQ(words[1247], 0x32b3fa89u);
    EXPECT_EQ(words[1248], 0xcc62445fu);
}

TEST_F(RandomTest, ZeroArgumentRepeatsTheLastValue) {
    EXPECT_EQ(nextRandom(0.0f), 0.0);  // before any draw
    seedRandom(0, 0);
    const double first = nextRandom(1.0f);
    EXPECT_EQ(nextRandom(0.0f), first);
    EXPECT_EQ(nextRandom(-0.0f), first);
    seedRandom(1, 0);
    EXPECT_EQ(nextRandom(0.0f), first);  // reseeding keeps the last value
    EXPECT_EQ(word(nextRandom(1.0f)), 0x795f26a8u);
}

TEST_F(RandomTest, NegativeAndNotANumberArgumentsDrawLikeOne) {
    const auto reference = firstWords(3, 3);
    seedRandom(3, 0);
    EXPECT_EQ(word(nextRandom(-2.5f)), reference[0]);
    EXPECT_EQ(word(nextRandom(std::numeric_limits<float>::quiet_NaN())), reference[1]);
    EXPECT_EQ(word(nextRandom(1.0f)), reference[2]);
}

TEST_F(RandomTest, AnUnseededDrawSeedsWithZero) { EXPECT_EQ(word(nextRandom(1.0f)), 0x5481674du); }

TEST_F(RandomTest, TimerUsesTheCounterOrFallsBackToTicks) {
    console.frequency = 1000000;
    console.counter = 2500000;
    EXPECT_DOUBLE_EQ(timerSeconds(), 2.5);
    console.counterAvailable = false;  // the source, once decided, stays
    EXPECT_DOUBLE_EQ(timerSeconds(), 2.5);

    resetRandomState();
    console.ticks = 4999;
    EXPECT_DOUBLE_EQ(timerSeconds(), 4.999);
    EXPECT_EQ(firstWords(timerSeconds(), 8), firstWords(4, 8));
}

TEST_F(RandomTest, OtherGeneratorSelectorsLeaveThisOneAlone) {
    const auto nine = firstWords(9, 8);
    const auto seven = firstWords(7, 8);
    seedRandom(9, 0);
    for (int32_t selector : {1, 2, 4, 5}) seedRandom(1234, selector);
    EXPECT_EQ(drawWords(8), nine);
    seedRandom(7, 3);
    EXPECT_EQ(drawWords(8), seven);
}

}  // namespace
