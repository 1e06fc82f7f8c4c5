/*
 * Checks when trace() lets a line out, how it builds and cuts that line, and when a break request
 * ends the program, then a few string helpers and the delegate memento. Level, category and error
 * function are global, so the fixture puts them back after each trace test. Most trace tests
 * capture standard output and compare the exact text, so the capture must start before the first
 * trace call. In the level, bit 0 opens standard output and bit 2 lets a break request take
 * effect.
 */
#include "GEBase/FastDelegate.h"
#include "GEBase/trace.h"

#include <gtest/gtest.h>

#include <sstream>
#include <thread>

namespace {

class TraceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mLevel = getTraceLevel();
        mCategory = getTraceCategory();
    }
    void TearDown() override
    {
        setTraceLevel(mLevel);
        setTraceCategory(mCategory);
        // The error function is cleared rather than restored, so each test that needs one
        // registers it itself.
        registerErrorFunc(nullptr);
    }

    unsigned mLevel = 0;
    unsigned mCategory = 0;
};

TEST_F(TraceTest, GatesByLevelAndCategory)
{
    struct Case {
        unsigned level;
        unsigned category;
        bool guarded;
        const char* expected;
    };
    const Case cases[] = {
        {1, 0xFFFFFFFF, false, "a.x(12): n=5\n"},
        {1, 7, false, "a.x(12): n=5\n"}, // any non-zero category lets it through
        {0, 0xFFFFFFFF, false, ""},
        {1, 0, false, ""},
        {1, 0, true, "a.x(12): n=5\n"},
        {2, 0xFFFFFFFF, false, ""}, // bit 0 clear: no standard output
    };
    for (const Case& c : cases) {
        setTraceLevel(c.level);
        setTraceCategory(c.category);
        testing::internal::CaptureStdout();
        bool result;
        if (c.guarded) {
            // The guard opens the category for this block only: the line gets out although the
            // category is 0, and the check after the block finds 0 again.
            TraceCategoryGuard guard(kTraceCategoryAll);
            result = trace("a.x", 12, false, false, false, "n=%d", 5);
        } else {
            result = trace("a.x", 12, false, false, false, "n=%d", 5);
        }
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.expected) << c.level << " " << c.category;
        // A line that is held back still returns true; false appears further down, where the error
        // function takes over a break.
        EXPECT_TRUE(result);
        EXPECT_EQ(getTraceCategory(), c.category);
    }
}

TEST_F(TraceTest, MessageIsNotFormattedTwice)
{
    setTraceLevel(1);
    testing::internal::CaptureStdout();
    // The percent signs arrive as an argument and must come out as they are; a second formatting
    // pass would take %d, %s and %n as directives with no arguments behind them.
    trace("f.cpp", 3, false, false, false, "%s", "100%d %s%n");
    // Without a file name there is neither a prefix nor an added line break, so the output ends in
    // "50%".
    trace(nullptr, 0, false, false, false, "%d%%", 50);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "f.cpp(3): 100%d %s%n\n50%");
}

TEST_F(TraceTest, AMessageEndingInALineBreakGetsNoSecondOne)
{
    setTraceLevel(1);
    testing::internal::CaptureStdout();
    trace("f.cpp", 3, false, false, false, "ends here\n");
    // Only a missing final break is added: the inner break stays and one follows "of text", while
    // the next message keeps both of its own.
    trace("f.cpp", 4, false, false, false, "%s", "two lines\nof text");
    trace("f.cpp", 5, false, false, false, "blank after\n\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "f.cpp(3): ends here\nf.cpp(4): two lines\nof text\nf.cpp(5): blank after\n\n");
}

TEST_F(TraceTest, LongLinesAreCutAndKeepTheirNewline)
{
    setTraceLevel(1);
    std::string longText(3000, 'x');
    testing::internal::CaptureStdout();
    // The long text is both file name and message, so the prefix alone already overruns the line.
    trace(longText.c_str(), 1, false, false, false, "%s", longText.c_str());
    std::string out = testing::internal::GetCapturedStdout();
    // The limit includes the newline: 1022 characters of text and the break.
    EXPECT_EQ(out.size(), 1023u);
    EXPECT_EQ(out.back(), '\n');
}

TEST_F(TraceTest, DebugOutputGoesToTheDebugChannelOnly)
{
    setTraceLevel(1);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    trace("d.cpp", 9, false, false, true, "to %s", "debug");
    // The debug output writes to standard output too: the line comes once.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "d.cpp(9): to debug\n");
}

// Carries the handler's finding to the test: true only if the handler received the complete line,
// with its place and line break.
bool gHandled = false;
bool handleLine(const char* line)
{
    gHandled = std::string(line) == "e.cpp(1): stop\n";
    return true;
}

TEST_F(TraceTest, ErrorFunctionTakesOverABreak)
{
    // 5 sets bits 0 and 2, so the line is printed and the break request counts.
    setTraceLevel(5);
    registerErrorFunc(handleLine);
    testing::internal::CaptureStdout();
    // The second flag asks the registered function; since it takes over, the program goes on and
    // trace returns false.
    EXPECT_FALSE(trace("e.cpp", 1, true, true, false, "stop"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "e.cpp(1): stop\n");
    EXPECT_TRUE(gHandled);
    // Without asking the function a break request with bit 2 clear goes on.
    setTraceLevel(1);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(trace("e.cpp", 2, true, false, false, "go on"));
    testing::internal::GetCapturedStdout();
}

TEST_F(TraceTest, BreakRequestStopsTheProgram)
{
    // This style runs the test binary anew for the child process instead of continuing from a
    // plain fork, which matters when threads may exist. The empty patterns below accept any error
    // output, so only the death itself is checked.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            setTraceLevel(4);
            trace("b.cpp", 1, true, false, false, "stop");
        },
        "");
    // A function is registered, but the second flag is false, so it is not asked and the break
    // still ends the program.
    EXPECT_DEATH(
        {
            setTraceLevel(5);
            registerErrorFunc(handleLine);
            trace("b.cpp", 1, true, false, false, "not asked");
        },
        "");
}

TEST_F(TraceTest, ReportsOfTwoThreadsDoNotMix)
{
    setTraceLevel(1);
    const int kLines = 300;
    testing::internal::CaptureStdout();
    // The lambda needs no capture for kLines because it is a constant known at compile time.
    auto report = [](const char* who) {
        for (int i = 0; i < kLines; ++i)
            trace(who, i, false, false, false, "%s line %d of a report", who, i);
    };
    std::thread boot(report, "boot");
    report("main");
    // The thread must be joined before the captured text is taken, or its last lines could be
    // missing.
    boot.join();
    std::istringstream out(testing::internal::GetCapturedStdout());
    std::string line;
    int count = 0;
    while (std::getline(out, line)) {
        ++count;
        // Both names have four letters, so the first four characters tell which thread wrote the
        // line.
        std::string who = line.substr(0, 4);
        ASSERT_TRUE(who == "boot" || who == "main") << line;
        size_t open = line.find('(');
        int number = std::stoi(line.substr(open + 1));
        EXPECT_EQ(line, who + "(" + std::to_string(number) + "): " + who + " line " + std::to_string(number)
                            + " of a report");
    }
    // 600 lines in all: a lost or split line would change the count.
    EXPECT_EQ(count, 2 * kLines);
}

TEST(StringHelpers, SplitSkipsEmptyTokens)
{
    struct Case {
        const char* text;
        const char* delimiters;
        std::vector<std::string> expected;
    };
    // Each character of the delimiter text separates on its own, so " ;" splits at blanks and at
    // semicolons.
    const Case cases[] = {
        {"a,,b,", ",", {"a", "b"}},
        {"", ",", {}},
        {",,,", ",", {}},
        {" x; y ;z", " ;", {"x", "y", "z"}},
        {"abc", ",", {"abc"}},
    };
    // Starts with an old entry and is reused for every case, so the split must empty it first,
    // even when it finds no token.
    std::vector<std::string> out{"stale"};
    for (const Case& c : cases) {
        tSplitA(c.text, c.delimiters, out);
        EXPECT_EQ(out, c.expected) << c.text;
    }
}

TEST(StringHelpers, DecimalNumbersStayInIntRange)
{
    struct Case {
        const char* text;
        int value;
    };
    // Reading stops at the first character that is no digit, text without a number gives 0, and
    // values beyond int go to the nearest end of its range.
    const Case cases[] = {
        {"42", 42}, {"-7x", -7}, {"", 0}, {"abc", 0}, {"99999999999999999999", 2147483647}, {"-3000000000", -2147483647 - 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value, tStrToIntClamped(c.text)) << c.text;
}

TEST(StringHelpers, CompareSamePointerWithoutReading)
{
    EXPECT_EQ(tStrcmp(nullptr, nullptr), 0);
    // Not a text at all: equal pointers must not be read.
    const char* bogus = reinterpret_cast<const char*>(0x10);
    EXPECT_EQ(tStrcmp(bogus, bogus), 0);
    EXPECT_LT(tStrcmp("abc", "abd"), 0);
    // The string's copy has another address, so this result comes from comparing the characters.
    EXPECT_EQ(tStrcmp("abc", std::string("abc").c_str()), 0);
}

class Memento : public fastdelegate::DelegateMemento {
public:
    // Fills the inherited fields directly with non-zero values; they stand for no real function,
    // and the memento is never called.
    void bind(void* object)
    {
        m_pthis = object;
        m_pFunction[0] = 1;
        m_pFunction[1] = 2;
    }
};

TEST(StringHelpers, MementoClearMakesTheCallbackEmpty)
{
    int object = 0;
    Memento m;
    EXPECT_TRUE(m.empty());
    m.bind(&object);
    EXPECT_FALSE(m.empty());
    m.clear();
    EXPECT_TRUE(m.empty());
}

} // namespace
