/*
 * Pins the random generator to known numbers, then checks the mapping of draws onto ranges and the
 * wildcard matcher. The generator keeps its state between calls, so each random test seeds it
 * before drawing and does not depend on the tests that ran earlier. The matcher has no such state
 * and is checked from a plain table.
 */
#include "GEBase/Math/MatchWildcard.h"
#include "GEBase/Math/tRandom.h"
#include "GEBase/trace.h"

#include <gtest/gtest.h>

#include <climits>

TEST(tRandom, SeedFixesTheSequence)
{
    tMath::iRandomSeed(0);
    EXPECT_EQ(tMath::iRandom(), 38);
    EXPECT_EQ(tMath::iRandom(), 7719);
    tMath::iRandomSeed(1);
    EXPECT_EQ(tMath::iRandom(), 41);

    tMath::iRandomSeed(12345);
    int first[5];
    for (int& v : first) {
        v = tMath::iRandom();
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 32767);
    }
    tMath::iRandomSeed(12345);
    for (int v : first) {
        EXPECT_EQ(tMath::iRandom(), v);
    }
}

TEST(tRandom, RangedNumbers)
{
    tMath::iRandomSeed(0);
    // The first two draws after seed 0 are 38 and 7719; their remainders by the width 2 are 0 and
    // 1, the values expected here.
    EXPECT_EQ(tMath::tRand<int>(0, 1), 0);
    EXPECT_EQ(tMath::tRand<int>(0, 1), 1);
    EXPECT_EQ(tMath::tRand<int>(0, 1), 0);

    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(tMath::tRand<int>(3, 3), 3);
        int v = tMath::tRand<int>(-5, 5);
        EXPECT_GE(v, -5);
        EXPECT_LE(v, 5);
    }
}

TEST(tRandom, EmptyOrExtremeRangesAreSafe)
{
    tMath::iRandomSeed(0);
    // The trace level outlives this test, so it is saved here and put back once the output has
    // been read.
    const unsigned level = getTraceLevel();
    setTraceLevel(kTraceLevelStdout);
    testing::internal::CaptureStdout();
    {
        TraceCategoryGuard guard(kTraceCategoryAll);
        EXPECT_EQ(tMath::tRand<int>(4, 3), 4);  // would divide by zero
    }
    EXPECT_NE(testing::internal::GetCapturedStdout().find("tRand: empty range 4..3"), std::string::npos);
    setTraceLevel(level);
    EXPECT_EQ(tMath::tRand<int>(4, -10), 4);
    int v = tMath::tRand<int>(INT_MIN, INT_MAX);  // the width does not fit an int
    EXPECT_GE(v, INT_MIN);
    // A draw is at most 32767, so over a range this wide the result stays within that distance of
    // the low bound.
    EXPECT_LE(v, INT_MIN + 32767);
}

TEST(MatchWildcard, Cases)
{
    struct Case {
        const char* text;
        const char* pattern;
        bool match;
    };
    // The pattern must cover the whole text: "abcd" fails "a*c" because of its last letter. "*?e"
    // matches "e" because both wildcards may take nothing.
    const Case cases[] = {
        {"abc", "a?c", true},
        {"ac", "a?c", true},  // '?' may match nothing
        {"abbc", "a?c", false},
        {"abc", "abc?", true},
        {"", "*", true},
        {"", "", true},
        {"", "?*?", true},
        {"a", "", false},
        {"", "a", false},
        {"abbbc", "a*c", true},
        {"abcd", "a*c", false},
        {"ABC", "abc", false},
        {"xe", "*?e", true},
        {"e", "*?e", true},
        {"abc", "abc", true},
        {"abc", "ab", false},
        {"ab", "abc", false},
        {"story_page_03", "story_*_0?", true},
        {"story_page_03", "*page*", true},
        {"story_page_03", "*page", false},
        {"a*b", "a*b", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MatchWildcard(c.text, c.pattern), c.match) << '"' << c.text << "\" against \"" << c.pattern << '"';
    }
}
