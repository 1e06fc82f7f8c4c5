/*
 * Drives the xpl script interpreter through its C interface: a context is opened, given a text,
 * and then run or popped by hand. The commands in the fixture's table log their name and
 * parameters in a recorder reached through userdata, so the log shows which commands ran and in
 * what order. The parameter tests open a context without a table and call the pop functions
 * straight on the loaded text. Fields of the context are set after xpl_open, and xpl_close ends
 * its use.
 */
#include "GEBase/xpl/xpl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every command records what it ran into the recorder behind userdata.
struct XplRecorder {
    std::vector<std::string> log;
};

XplRecorder& rec(xpl_context_t* ctx) { return *static_cast<XplRecorder*>(ctx->userdata); }

// Records its name and every parameter as "name:param".
xpl_status_t record_params(xpl_context_t* ctx, const char* name)
{
    std::string entry = name;
    char buf[64];
    // Each pop moves the cursor past one parameter. The loop ends at the end of the text or at the
    // next command's name, so in "A 1 2, 3 B x" the word B is left for the run to execute.
    while (xpl_has_param(ctx) == XPL_OK) {
        xpl_status_t st = xpl_pop_string(ctx, buf, sizeof buf);
        // A parameter that does not fit buf fails the whole command before anything is logged.
        if (st != XPL_OK)
            return st;
        entry += ":";
        entry += buf;
    }
    rec(ctx).log.push_back(entry);
    return XPL_OK;
}

xpl_status_t cmd_a(xpl_context_t* ctx) { return record_params(ctx, "A"); }
xpl_status_t cmd_b(xpl_context_t* ctx) { return record_params(ctx, "B"); }
xpl_status_t cmd_c(xpl_context_t* ctx) { return record_params(ctx, "C"); }
xpl_status_t cmd_index(xpl_context_t* ctx) { return record_params(ctx, "Index="); }

// Condition: "cond N" pushes N != 0.
xpl_status_t cmd_cond(xpl_context_t* ctx)
{
    long v = 0;
    xpl_status_t st = xpl_pop_long(ctx, &v);
    if (st != XPL_OK)
        return st;
    rec(ctx).log.push_back("cond:" + std::to_string(v));
    return xpl_push_bool(ctx, v != 0);
}

class XplRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        xpl_open(&ctx, table, nullptr);
        // Silences the line that xpl_close would otherwise print to stdout.
        ctx.close_report = 0;
        ctx.userdata = &recorder;
    }
    void TearDown() override { xpl_close(&ctx); }

    // Runs a text from its start. After a yield, a direct call of xpl_run goes on where this one
    // stopped.
    xpl_status_t run(const char* text)
    {
        recorder.log.clear();
        xpl_load(&ctx, text);
        return xpl_run(&ctx);
    }

    // The entry with the null name ends the table, so 14 slots hold 13 commands. The names stand
    // unsorted here, which gives the sorting test something to prove.
    xpl_func_info_t table[14] = {
        {"if", _xpl_core_if},       {"then", _xpl_core_then}, {"elseif", _xpl_core_elseif},
        {"else", _xpl_core_else},   {"endif", _xpl_core_endif}, {"and", _xpl_core_and},
        {"or", _xpl_core_or},       {"yield", _xpl_core_yield}, {"A", cmd_a},
        {"B", cmd_b},               {"C", cmd_c},             {"cond", cmd_cond},
        {"Index=", cmd_index},      {nullptr, nullptr},
    };
    xpl_context_t ctx{};
    XplRecorder recorder;
};

using Log = std::vector<std::string>;

TEST_F(XplRun, OpenCountsAndSortsTheTable)
{
    EXPECT_EQ(13u, ctx.funcs_count);
    // Strict less-than between neighbours also rules out a name listed twice.
    for (unsigned i = 1; i < ctx.funcs_count; ++i)
        EXPECT_LT(std::string(ctx.funcs[i - 1].name), std::string(ctx.funcs[i].name));
}

TEST_F(XplRun, ScriptsAndTheirResults)
{
    struct Case {
        const char* text;
        xpl_status_t status;
        Log log;
    };
    // The log proves the branch taken: with "if cond 0 then A elseif cond 1 then B else C endif"
    // both conditions are logged, then B, and neither A nor C.
    const Case cases[] = {
        // A name ends only at a blank, comma, colon, quote or the end.
        {"Index= 5", XPL_OK, {"Index=:5"}},
        {"Index=5", XPL_FUNC_NOT_FOUND, {}},
        {"A 1 2, 3 B x", XPL_OK, {"A:1:2:3", "B:x"}},
        {"A \"two words\" 'a comment' 3", XPL_OK, {"A:two words:3"}},
        {"A 1 'comment left open", XPL_OK, {"A:1"}},
        {"  'only a comment'  ", XPL_OK, {}},
        {"A, B", XPL_OK, {"A", "B"}},
        {"A nope", XPL_OK, {"A:nope"}},
        {"nope A", XPL_FUNC_NOT_FOUND, {}},
        // Flat constructs.
        {"if cond 1 then A else B 1 endif C", XPL_OK, {"cond:1", "A", "C"}},
        {"if cond 0 then A else B 1 endif C", XPL_OK, {"cond:0", "B:1", "C"}},
        {"if cond 0 then A elseif cond 1 then B else C endif", XPL_OK, {"cond:0", "cond:1", "B"}},
        {"if cond 0 then A elseif cond 0 then B else C endif", XPL_OK, {"cond:0", "cond:0", "C"}},
        {"if cond 0 then A endif B", XPL_OK, {"cond:0", "B"}},
        {"if cond 1 and cond 0 then A else B endif", XPL_OK, {"cond:1", "cond:0", "B"}},
        {"if cond 0 or cond 1 then A else B endif", XPL_OK, {"cond:0", "cond:1", "A"}},
        // A skipped branch passes quoted parameters whole, command words and all.
        {"if cond 0 then A \"x else y\" else B endif", XPL_OK, {"cond:0", "B"}},
        // A skipped nested construct does not end the outer one.
        {"if cond 0 then if cond 1 then A endif else B endif", XPL_OK, {"cond:0", "B"}},
        // Constructs nested in a running branch.
        {"if cond 1 then if cond 0 then A else B endif C endif A", XPL_OK, {"cond:1", "cond:0", "B", "C", "A"}},
        {"if cond 1 then if cond 0 then A endif C else B endif A", XPL_OK, {"cond:1", "cond:0", "C", "A"}},
        {"if cond 1 then if cond 1 then A else B endif C else B endif", XPL_OK, {"cond:1", "cond:1", "A", "C"}},
        {"if cond 0 then A else if cond 0 then B elseif cond 1 then C endif endif", XPL_OK,
         {"cond:0", "cond:0", "cond:1", "C"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.status, run(c.text)) << c.text;
        EXPECT_EQ(c.log, recorder.log) << c.text;
        // A run that fails stops before the end of its text, so its nesting is not checked.
        if (c.status == XPL_OK) {
            EXPECT_EQ(0, ctx.if_nesting) << "every construct closed: " << c.text;
        }
    }
}

TEST_F(XplRun, YieldSuspendsAndResumes)
{
    EXPECT_EQ(XPL_YIELD, run("A yield B"));
    EXPECT_EQ(Log{"A"}, recorder.log);
    // Resumes behind the yield: B is added to the log and A is not run again.
    EXPECT_EQ(XPL_OK, xpl_run(&ctx));
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ((Log{"A", "B"}), recorder.log);
    // Puts the run back at the start of the same text, so it logs A and meets the yield once more.
    xpl_reload(&ctx);
    recorder.log.clear();
    EXPECT_EQ(XPL_YIELD, xpl_run(&ctx));
    EXPECT_EQ(Log{"A"}, recorder.log);
}

TEST_F(XplRun, CoreWordsCountWhenTheRunReachesThem)
{
    run("if cond 0 then A else B endif");
    EXPECT_EQ(742 + 749, ctx.pfunc_hack);
}

TEST(XplParams, SecondCommaEndsTheList)
{
    xpl_context_t ctx;
    xpl_open(&ctx, nullptr, nullptr);
    ctx.close_report = 0;
    xpl_load(&ctx, "a,,b");
    char buf[8];
    ASSERT_EQ(XPL_OK, xpl_pop_string(&ctx, buf, sizeof buf));
    EXPECT_STREQ("a", buf);
    EXPECT_EQ(XPL_NO_PARAM, xpl_has_param(&ctx));
    // The cursor rests on a comma, so b is never reached as a parameter.
    EXPECT_EQ(',', *ctx.cursor);
    xpl_close(&ctx);
}

TEST(XplParams, PopLong)
{
    struct Case {
        const char* text;
        xpl_status_t status;
        long value;
    };
    // The prefix picks the base: 0x1F is 16 + 15 = 31 and 017 is 8 + 7 = 15. "12ab" is refused but
    // still stores the leading 12, while the overlong digits fail before v is written, so it keeps
    // its -1. Values out of range are clamped to the nearest limit and still count as XPL_OK.
    const Case cases[] = {
        {"0x1F", XPL_OK, 31},
        {"017", XPL_OK, 15},
        {"-42 rest", XPL_OK, -42},
        {"12ab", XPL_BAD_NUMBER, 12},
        {"0123456789012345678901234567890123456789", XPL_BUFFER_TOO_SMALL, -1},
        // The device's long is 32 bits.
        {"5000000000", XPL_OK, 2147483647},
        {"-5000000000", XPL_OK, -2147483647 - 1},
    };
    for (const Case& c : cases) {
        xpl_context_t ctx;
        xpl_open(&ctx, nullptr, nullptr);
        ctx.close_report = 0;
        xpl_load(&ctx, c.text);
        long v = -1;
        EXPECT_EQ(c.status, xpl_pop_long(&ctx, &v)) << c.text;
        EXPECT_EQ(c.value, v) << c.text;
        if (c.status == XPL_BUFFER_TOO_SMALL) {
            // Comparing two char pointers compares addresses, so this holds because the context
            // reads the caller's text in place; the text must stay alive as long as the context
            // uses it.
            EXPECT_EQ(c.text, ctx.cursor) << "a failed pop leaves the cursor";
        }
        xpl_close(&ctx);
    }
}

TEST(XplParams, PopDoubleAndQuotedStrings)
{
    xpl_context_t ctx;
    xpl_open(&ctx, nullptr, nullptr);
    ctx.close_report = 0;
    xpl_load(&ctx, "2.5 \"a b\" \"open");
    double d = 0;
    EXPECT_EQ(XPL_OK, xpl_pop_double(&ctx, &d));
    EXPECT_EQ(2.5, d);
    char buf[16];
    ASSERT_EQ(XPL_OK, xpl_has_param(&ctx));
    EXPECT_EQ(XPL_OK, xpl_pop_string(&ctx, buf, sizeof buf));
    EXPECT_STREQ("a b", buf);
    ASSERT_EQ(XPL_OK, xpl_has_param(&ctx));
    // Taken after xpl_has_param, so that it marks the spot where the pop itself begins.
    const char* before = ctx.cursor;
    // "open" needs five bytes with its terminator. The failed pop puts the cursor back, so the
    // same parameter can be popped again with a larger buffer; the missing closing quote is no
    // error.
    EXPECT_EQ(XPL_BUFFER_TOO_SMALL, xpl_pop_string(&ctx, buf, 3));
    EXPECT_EQ(before, ctx.cursor);
    EXPECT_EQ(XPL_OK, xpl_pop_string(&ctx, buf, sizeof buf));
    EXPECT_STREQ("open", buf);
    EXPECT_EQ(XPL_NO_PARAM, xpl_has_param(&ctx));
    xpl_close(&ctx);
}

// Returning 0 tells the parser that the escape is not valid.
int refuse_escape(char**, const char**) { return 0; }
int is_backslash(unsigned char c) { return c == '\\'; }

TEST(XplParams, BadEscapeLeavesTheCursor)
{
    xpl_context_t ctx;
    xpl_open(&ctx, nullptr, nullptr);
    ctx.close_report = 0;
    ctx.is_escape = is_backslash;
    ctx.escape_parse = refuse_escape;
    xpl_load(&ctx, "\"ab\\q\"");
    char buf[16];
    EXPECT_EQ(XPL_BAD_ESCAPE, xpl_pop_string(&ctx, buf, sizeof buf));
    // The characters before the escape are already in the buffer, terminated, although the pop as
    // a whole fails.
    EXPECT_STREQ("ab", buf);
    EXPECT_EQ(ctx.text, ctx.cursor);
    xpl_close(&ctx);
}

TEST(XplContext, CloseReportsTheCounter)
{
    xpl_context_t ctx;
    // close_report is left as xpl_open sets it, so the report is on by default.
    xpl_open(&ctx, nullptr, nullptr);
    ctx.pfunc_hack = 735;
    testing::internal::CaptureStdout();
    xpl_close(&ctx);
    EXPECT_EQ("XPL closed, pfunc_hack code: 735\n", testing::internal::GetCapturedStdout());
    EXPECT_EQ(0, ctx.pfunc_hack);
}

TEST(XplContext, SkipComment)
{
    xpl_context_t ctx;
    xpl_open(&ctx, nullptr, nullptr);
    ctx.close_report = 0;
    xpl_load(&ctx, "'c' x");
    EXPECT_EQ(XPL_OK, xpl_skip_comment(&ctx));
    EXPECT_STREQ(" x", ctx.cursor);
    // The cursor now stands on the blank, which the function does not skip, so the second call
    // finds no comment.
    EXPECT_EQ(XPL_NOT_COMMENT, xpl_skip_comment(&ctx));
    xpl_close(&ctx);
}

} // namespace
