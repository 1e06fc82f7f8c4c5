#include "DtTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

using namespace dttest;

namespace {

// The value of a scalar as text, for comparing whatever its type.
std::string scalar(dt_value_d* v)
{
    char buf[64];
    switch (dt_value_type(v)) {
    case DT_NULL: return "null";
    case DT_BOOL: return v->data.i32 ? "true" : "false";
    case DT_BYTE: return std::to_string(v->data.u8);
    case DT_SHORT: return std::to_string(v->data.i16);
    case DT_USHORT: return std::to_string(v->data.u16);
    case DT_INT: return std::to_string(v->data.i32);
    case DT_SINGLE: snprintf(buf, sizeof buf, "%g", v->data.f32); return buf;
    case DT_DOUBLE: snprintf(buf, sizeof buf, "%g", v->data.f64); return buf;
    case DT_STRING: return static_cast<char*>(dt_value_data(v));
    default: return "?";
    }
}

// A page followed by one no one may read: a text placed in it ends with its
// terminator on the page's last byte, so that any read past it faults.
class PageEnd {
public:
    PageEnd()
    {
        void* at = mmap(nullptr, 2 * mPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (at != MAP_FAILED && mprotect(static_cast<char*>(at) + mPage, mPage, PROT_NONE) == 0)
            mBase = static_cast<char*>(at);
        else if (at != MAP_FAILED)
            munmap(at, 2 * mPage);
    }
    ~PageEnd()
    {
        if (mBase)
            munmap(mBase, 2 * mPage);
    }
    PageEnd(const PageEnd&) = delete;
    PageEnd& operator=(const PageEnd&) = delete;
    bool ok() const { return mBase != nullptr; }
    const char* place(const std::string& text)
    {
        char* at = mBase + mPage - text.size() - 1;
        memcpy(at, text.c_str(), text.size() + 1);
        return at;
    }

private:
    const size_t mPage = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    char* mBase = nullptr;
};

TEST(DtText, TokensAreTypedBySpelling)
{
    struct Case {
        const char* text;
        dt_type_t type;
        const char* value;
    };
    const Case cases[] = {
        {"300", DT_SHORT, "300"},
        {"40000", DT_USHORT, "40000"},
        {"-1", DT_SHORT, "-1"},
        {"255", DT_BYTE, "255"},
        {"256", DT_SHORT, "256"},
        {"-32769", DT_INT, "-32769"},
        {"70000", DT_INT, "70000"},
        {"0x10", DT_BYTE, "16"},
        {"010", DT_BYTE, "8"},
        {"08", DT_SINGLE, "8"},
        {"1.5", DT_SINGLE, "1.5"},
        {"1.500000", DT_DOUBLE, "1.5"},
        {"\"12\"", DT_BYTE, "12"},
        {"\"true\"", DT_BOOL, "true"},
        {"false", DT_BOOL, "false"},
        {"True", DT_STRING, "True"},
        {"null", DT_NULL, "null"},
        {"\"\"", DT_STRING, ""},
        {"x1", DT_STRING, "x1"},
        {"12ab", DT_STRING, "12ab"},
        // Numbers beyond 32 bits take the device's limits.
        {"5000000000", DT_INT, "2147483647"},
        {"-5000000000", DT_INT, "-2147483648"},
        {"\"a\\tb\\u00e9\\/\"", DT_STRING, "a\tb\xc3\xa9/"},
        {"\"line\nbreak\"", DT_STRING, "line\nbreak"},
    };
    for (const Case& c : cases) {
        Value v = parse(c.text);
        EXPECT_EQ(c.type, dt_value_type(v.get())) << c.text;
        EXPECT_EQ(c.value, scalar(v.get())) << c.text;
    }
}

// The plain spellings are typed as they are read: every boundary of the
// narrowest types, either sign, and the payload bytes past the type's width
// always zero (a negative short keeps no sign bits above its two bytes).
TEST(DtText, PlainNumbersTakeTheNarrowestTypeWithNothingPastItsWidth)
{
    struct Case {
        const char* text;
        dt_type_t type;
        int width;
        const char* value;
    };
    const Case cases[] = {
        {"0", DT_BYTE, 1, "0"},
        {"-0", DT_BYTE, 1, "0"},
        {"255", DT_BYTE, 1, "255"},
        {"256", DT_SHORT, 2, "256"},
        {"-1", DT_SHORT, 2, "-1"},
        {"-256", DT_SHORT, 2, "-256"},
        {"32767", DT_SHORT, 2, "32767"},
        {"-32768", DT_SHORT, 2, "-32768"},
        {"32768", DT_USHORT, 2, "32768"},
        {"65535", DT_USHORT, 2, "65535"},
        {"65536", DT_INT, 4, "65536"},
        {"-32769", DT_INT, 4, "-32769"},
        {"-2147483648", DT_INT, 4, "-2147483648"},
        {"999999999999999", DT_INT, 4, "2147483647"},
        {"-999999999999999", DT_INT, 4, "-2147483648"},
        {"-0.5", DT_SINGLE, 4, "-0.5"},
        {"-0.0", DT_SINGLE, 4, "-0"},
        {"-1.250000", DT_DOUBLE, 8, "-1.25"},
        {"123.4567", DT_DOUBLE, 8, "123.457"},
        {"12.4567", DT_SINGLE, 4, "12.4567"},
    };
    for (const Case& c : cases) {
        // In an array of a loaded tree, as a file holds them, before a
        // separator and before the end.
        for (const std::string& text : {"[" + std::string(c.text) + ",7]", "[7," + std::string(c.text) + "]"}) {
            Tree tree;
            ASSERT_EQ(0, dt_load_datatree_string(tree, text.c_str())) << text;
            dt_value_d* v = nullptr;
            dt_array_elem_at(tree, arr(tree.root()), text[1] == '7' ? 1 : 0, &v);
            ASSERT_NE(nullptr, v) << text;
            EXPECT_EQ(c.type, dt_value_type(v)) << text;
            EXPECT_EQ(c.value, scalar(v)) << text;
            for (int i = c.width; i < 8; ++i)
                EXPECT_EQ(0, v->data.raw[i]) << text << " byte " << i;
        }
    }
}

// Quoted tokens are scanned two words at a time, and short strings copied
// 16 bytes at once: a text that ends right before a page no one may read
// loads with every length of its last string, followed by every length of
// text, and an escape or an unclosed quote at the page's end still reads as
// it should.
TEST(DtText, QuotedTokensEndingAtTheEndOfAPage)
{
    PageEnd guard;
    ASSERT_TRUE(guard.ok());
    auto atPageEnd = [&](const std::string& text) { return guard.place(text); };
    for (size_t n = 0; n < 40; ++n) {
        const std::string chars(n, 'a');
        for (size_t pad = 0; pad < 18; ++pad) {
            Tree tree;
            // (The first string opens the tree's block: the second one is
            // copied into it.)
            const std::string text = "[x,\"" + chars + "\"" + std::string(pad, ' ') + "]";
            EXPECT_EQ(0, dt_load_datatree_string(tree, atPageEnd(text))) << n << " " << pad;
            dt_value_d* v = nullptr;
            dt_array_elem_at(tree, arr(tree.root()), 1, &v);
            ASSERT_NE(nullptr, v) << n;
            EXPECT_EQ(chars, scalar(v)) << n << " " << pad;
            EXPECT_EQ(n, strlen(static_cast<const char*>(dt_value_data(v)))) << n << " " << pad;
        }

        Tree escaped;
        EXPECT_EQ(0, dt_load_datatree_string(escaped, atPageEnd("\"" + chars + "\\n\""))) << n;
        EXPECT_EQ(chars + "\n", scalar(escaped.root())) << n;

        Tree open;
        EXPECT_NE(0, dt_load_datatree_string(open, atPageEnd("[\"" + chars))) << n;
    }
}

// The quoted scan tests two words of eight bytes at a time: a closing quote
// or an escape at every place of either word ends the plain run there, and
// bytes that differ from them only in the high bit (0xA2, 0xDC) or beside
// them do not.
TEST(DtText, QuotedRunsEndAtEveryPlaceOfAWord)
{
    for (size_t before = 0; before < 40; ++before) {
        const std::string lead(before, 'x');
        const std::string high = "\xa2\xdc" + lead + "\xa2";
        struct Case {
            std::string text;
            std::string value;
        };
        const Case cases[] = {
            {"[\"" + lead + "\",1]", lead},
            {"[\"" + lead + "\\\"q\",1]", lead + "\"q"},
            {"[\"" + lead + "\\\\\",1]", lead + "\\"},
            {"[\"" + high + "\",1]", high},
        };
        for (const Case& c : cases) {
            Tree tree;
            ASSERT_EQ(0, dt_load_datatree_string(tree, c.text.c_str())) << c.text;
            dt_value_d* v = nullptr;
            dt_array_elem_at(tree, arr(tree.root()), 0, &v);
            ASSERT_NE(nullptr, v) << c.text;
            EXPECT_EQ(c.value, scalar(v)) << c.text;
        }
    }
}

// Digits are read eight bytes at a time while eight are left before the
// text's end: every length of whole and fraction part, either sign, ended by
// every kind of byte at every place of the word and by the text's end right
// before a page no one may read, types as the same spelling quoted (which
// takes the token-by-token path) does, to the payload's last byte.
TEST(DtText, DigitRunsOfEveryLengthTypeAsTheirQuotedSpelling)
{
    PageEnd guard;
    ASSERT_TRUE(guard.ok());
    auto atPageEnd = [&](const std::string& text) { return guard.place(text); };
    // The first element of the text's array, and whether the text loaded.
    auto first = [](Tree& tree, const char* text, dt_value_d** v) {
        *v = nullptr;
        if (dt_load_datatree_string(tree, text) != 0)
            return false;
        dt_array_elem_at(tree, arr(tree.root()), 0, v);
        return *v != nullptr;
    };
    // What follows the run in the token: nothing, a second point, an
    // exponent, and bytes next to the digits or differing from one only in
    // the high bit (0xB0, 0xB9); then a separator or the array's end.
    const char* const kRests[] = {"", ".5", "e3", "/", "a", "\xb0", "\xb9"};
    const std::string digits = "98765432109876543";
    for (size_t whole = 0; whole <= 17; ++whole) {
        for (int places = -1; places <= 9; ++places) {
            for (const char* sign : {"", "-"}) {
                std::string number = sign + digits.substr(0, whole);
                if (whole > 1 && places == 3)
                    number[std::string(sign).size()] = '0'; // a leading zero
                if (places >= 0)
                    number += "." + digits.substr(digits.size() - static_cast<size_t>(places));
                for (const char* rest : kRests) {
                    const std::string token = number + rest;
                    if (token.empty())
                        continue; // an empty element
                    Tree expectedTree;
                    dt_value_d* expected = nullptr;
                    ASSERT_TRUE(first(expectedTree, ("[\"" + token + "\"]").c_str(), &expected)) << token;
                    for (const char* end : {",7", ""}) {
                        for (size_t pad = 0; pad < 10; ++pad) {
                            const std::string text = "[" + token + std::string(pad, ' ') + end + "]";
                            Tree tree;
                            dt_value_d* v = nullptr;
                            ASSERT_TRUE(first(tree, atPageEnd(text), &v)) << text;
                            ASSERT_EQ(dt_value_type(expected), dt_value_type(v)) << text;
                            if (dt_value_type(v) == DT_STRING)
                                EXPECT_EQ(scalar(expected), scalar(v)) << text;
                            else
                                EXPECT_EQ(0, memcmp(expected->data.raw, v->data.raw, 8)) << text;
                        }
                    }
                }
            }
        }
    }
}

// A quoted token without escapes is typed as it stands in the text: every
// spelling that may type as something other than a string types as the same
// spelling with its last character escaped (decoded apart, then typed), also
// when the text ends right after it.
TEST(DtText, QuotedSpellingsTypeAsTheirEscapedForm)
{
    PageEnd guard;
    ASSERT_TRUE(guard.ok());
    const char* const kSpellings[] = {"null", "nul", "nulls", "nan", "NaN", "nanx", "inf", "-inf", "Infinity", "INF",
                                      "in", "true", "tru", "truex", "false", "fals", "n", "t", "f", "i", "N", "I",
                                      "0x1F", "1e5", " 12", "12 ", "+5", ".5", "-", "010", "7", "-0.0", "\t3"};
    for (const char* spelling : kSpellings) {
        const std::string s = spelling;
        char escape[8];
        snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(s.back()));
        Tree plain, escaped;
        ASSERT_EQ(0, dt_load_datatree_string(plain, guard.place("[\"" + s + "\"]"))) << s;
        ASSERT_EQ(0, dt_load_datatree_string(escaped, ("[\"" + s.substr(0, s.size() - 1) + escape + "\"]").c_str()))
            << s;
        dt_value_d* a = nullptr;
        dt_value_d* b = nullptr;
        dt_array_elem_at(plain, arr(plain.root()), 0, &a);
        dt_array_elem_at(escaped, arr(escaped.root()), 0, &b);
        ASSERT_TRUE(a && b) << s;
        ASSERT_EQ(dt_value_type(b), dt_value_type(a)) << s;
        if (dt_value_type(a) == DT_STRING)
            EXPECT_EQ(scalar(b), scalar(a)) << s;
        else
            EXPECT_EQ(0, memcmp(b->data.raw, a->data.raw, 8)) << s;
    }
}

TEST(DtText, ParseStatuses)
{
    struct Case {
        const char* text;
        unsigned status;
    };
    const Case cases[] = {
        {"[,1]", DT_TOO_MANY_COMMAS},
        {"", DT_VALUE_EXPECTED},
        {"  'just a comment' ", DT_VALUE_EXPECTED},
        {"[1 2]", DT_RBRACKET_EXPECTED},
        {"{a 1}", DT_COLON_EXPECTED},
        {"1 2", DT_UNPARSED_LEFT},
        {"{a:1", DT_RBRACE_EXPECTED},
        {"[1", DT_RBRACKET_EXPECTED},
        {"[1,,2]", DT_TOO_MANY_COMMAS},
        // A bad escape leaves the cursor at the token's quote.
        {"\"a\\q\"", DT_UNPARSED_LEFT},
        {"[\"a\\q\"]", DT_RBRACKET_EXPECTED},
        {"{\"a\\q\":1}", DT_COLON_EXPECTED},
        {"{a:\"\\u12G4\"}", DT_RBRACE_EXPECTED},
    };
    for (const Case& c : cases) {
        Tree tree;
        EXPECT_EQ(1, dt_load_datatree_string(tree, c.text)) << c.text;
        ASSERT_EQ(1u, errors().size()) << c.text;
        EXPECT_EQ(c.status, errors()[0].status) << c.text;
        EXPECT_EQ(_DT_STATUS_MSG[c.status], errors()[0].message) << c.text;
    }
}

TEST(DtText, LooseShapesThatRead)
{
    struct Case {
        const char* text;
        const char* compact;
    };
    const Case cases[] = {
        {"[1,]", "[1,\"\"]"},
        {"{a:}", "{a:\"\"}"},
        {"{a:1, a:2}", "{a:1,a:2}"},
        {" 'c' [ 'c' 1 'c' , 'c' 2 ] 'c' ", "[1,2]"},
        {"{\"(x)\":\"<y>\"}", "{\"(x)\":\"<y>\"}"},
    };
    for (const Case& c : cases) {
        Tree tree;
        EXPECT_EQ(0, dt_load_datatree_string(tree, c.text)) << c.text;
        EXPECT_EQ(c.compact, format(tree.root())) << c.text;
    }
}

TEST(DtText, ErrorPositionAndExcerpt)
{
    Tree tree;
    EXPECT_EQ(1, dt_load_datatree_string(tree, "{\n\ta : 1,\n\tb 2\n}"));
    ASSERT_EQ(1u, errors().size());
    EXPECT_EQ(DT_COLON_EXPECTED, errors()[0].status);
    EXPECT_EQ(3u, errors()[0].row);
    EXPECT_EQ(3u, errors()[0].column);
    EXPECT_EQ("\n\tb ", errors()[0].excerpt);

    errors().clear();
    EXPECT_EQ(1, dt_load_datatree_string(tree, "[1, 2, 3, 4 5]"));
    ASSERT_EQ(1u, errors().size());
    EXPECT_EQ(1u, errors()[0].row);
    EXPECT_EQ(12u, errors()[0].column);
    EXPECT_EQ(", 2, 3, 4 ", errors()[0].excerpt) << "ten characters before the error";

    errors().clear();
    EXPECT_EQ(1, dt_load_datatree_string(tree, "[1 2]"));
    EXPECT_EQ("[1 ", errors()[0].excerpt);
}

TEST(DtText, NestingDepthIsLimited)
{
    Tree tree;
    std::string ok = std::string(512, '[') + std::string(512, ']');
    EXPECT_EQ(0, dt_load_datatree_string(tree, ok.c_str()));
    EXPECT_TRUE(errors().empty());
    std::string deep = std::string(100000, '[');
    EXPECT_EQ(1, dt_load_datatree_string(tree, deep.c_str()));
    ASSERT_EQ(1u, errors().size());
    EXPECT_EQ(DT_LOAD_FAILED, errors()[0].status);
    EXPECT_EQ(512u, errors()[0].column);
}

const char* const kExample = "{a:1, b:[1, 2.5, x]}";

TEST(DtText, IndentedAndCompactOutput)
{
    Tree tree;
    ASSERT_EQ(0, dt_load_datatree_string(tree, kExample));
    char* text = nullptr;
    dt_save_datatree_string(tree, &text, DT_FALSE);
    EXPECT_STREQ("{\n\ta : 1,\n\tb : [\n\t\t1,\n\t\t2.500000,\n\t\tx\n\t]\n}", text);
    dt_free(reinterpret_cast<void**>(&text));
    dt_save_datatree_string(tree, &text, DT_TRUE);
    EXPECT_STREQ("{a:1,b:[1,2.500000,x]}", text);
    dt_free(reinterpret_cast<void**>(&text));
    EXPECT_EQ("{\n}", format(parse("{}").get(), tree, false));
    EXPECT_EQ("[\n\t[\n\t]\n]", format(parse("[[]]").get(), tree, false));
    // DT_NO_TREE always writes compact.
    EXPECT_EQ("{a:1,b:[1,2.500000,x]}", format(tree.root(), DT_NO_TREE, false));
}

TEST(DtText, WriterPerType)
{
    struct Case {
        Value v;
        const char* text;
    };
    Case cases[] = {
        {typed(DT_UBYTE, 200), "200"},
        {typed(DT_SHORT, -300), "-300"},
        {typed(DT_USHORT, 65535), "65535"},
        {typed(DT_UINT, -1), "-1"},
        {typed(DT_LONG, -7), "-7"},
        {typed(DT_ULONG, -1), "4294967295"},
        {typed(DT_DOUBLE, 2.0), "2"},
        {typed(DT_SINGLE, 0.25), "0.250000"},
        {typed(DT_BOOL, 3), "true"},
        {str(std::string(64, 'a').c_str()), nullptr},
        {str(std::string(65, 'a').c_str()), nullptr},
        {str("a/b"), "\"a\\/b\""},
        {str(""), "\"\""},
        {str("tab\there \"q\" \\"), "\"tab\\there \\\"q\\\" \\\\\""},
        {str("caf\xc3\xa9"), "caf\xc3\xa9"},
    };
    for (Case& c : cases) {
        if (c.text) {
            EXPECT_EQ(c.text, format(c.v.get()));
        }
    }
    EXPECT_EQ(std::string(64, 'a'), format(cases[9].v.get()));
    EXPECT_EQ("\"" + std::string(65, 'a') + "\"", format(cases[10].v.get()));
}

TEST(DtText, CreateValueReturnsWhatItConsumed)
{
    dt_value_d* v = nullptr;
    EXPECT_EQ(2, dt_create_value(DT_NO_TREE, &v, record_error, "{}"));
    EXPECT_EQ(DT_OBJECT, dt_value_type(v));
    dt_destroy_value(DT_NO_TREE, v);
    EXPECT_EQ(2, dt_create_value(DT_NO_TREE, &v, record_error, "%d %d", 5, 6));
    EXPECT_EQ(DT_BYTE, dt_value_type(v));
    EXPECT_EQ(5, v->data.u8);
    dt_destroy_value(DT_NO_TREE, v);

    // A long formatted text is read whole.
    std::string long_text(700, 'z');
    EXPECT_EQ(702, dt_create_value(DT_NO_TREE, &v, record_error, "\"%s\"", long_text.c_str()));
    EXPECT_EQ(long_text, static_cast<char*>(dt_value_data(v)));
    dt_destroy_value(DT_NO_TREE, v);

    // Failures go to the given callback, else to the tree's.
    Tree tree;
    EXPECT_EQ(0, dt_create_value(tree, &v, nullptr, "[1 2]"));
    dt_destroy_value(tree, v);
    ASSERT_EQ(1u, errors().size());
    EXPECT_EQ(DT_RBRACKET_EXPECTED, errors()[0].status);

    EXPECT_EQ(1, dt_create_value_ex(tree, &v, nullptr, nullptr, nullptr));
    EXPECT_EQ(DT_NULL, dt_value_type(v));
    dt_destroy_value(tree, v);
    // The caller's separator test ends bare tokens.
    EXPECT_EQ(2, dt_create_value_ex(tree, &v, [](unsigned char c) { return c == '|' ? 1 : 0; }, nullptr, "ab|c"));
    EXPECT_STREQ("ab", static_cast<char*>(dt_value_data(v)));
    dt_destroy_value(tree, v);
}

TEST(DtText, Files)
{
    std::string path = testing::TempDir() + "dt_text_" + std::to_string(::getpid()) + ".jexon";
    Tree tree;
    ASSERT_EQ(0, dt_load_datatree_string(tree, kExample));
    ASSERT_EQ(0, dt_save_datatree_file(tree, path.c_str(), DT_FALSE));
    FILE* f = fopen(path.c_str(), "rb");
    ASSERT_NE(nullptr, f);
    fseek(f, 0, SEEK_END);
    long size = ftell(f);
    fclose(f);
    EXPECT_EQ(static_cast<long>(strlen("{\n\ta : 1,\n\tb : [\n\t\t1,\n\t\t2.500000,\n\t\tx\n\t]\n}") + 1), size)
        << "the text and its terminating zero";

    Tree again;
    EXPECT_EQ(0, dt_load_datatree_file(again, path.c_str()));
    EXPECT_EQ("{a:1,b:[1,2.5,x]}", format(again.root())) << "the single reads back as a double";
    remove(path.c_str());

    EXPECT_EQ(1, dt_load_datatree_file(again, "/nonexistent/file.jexon"));
    EXPECT_TRUE(errors().empty()) << "a missing file is not a parse error";
    EXPECT_EQ(1, dt_load_datatree_file(again, "/tmp")) << "a folder is no file";
    EXPECT_EQ(DT_NULL, dt_value_type(again.root()));
    EXPECT_EQ(1, dt_save_datatree_file(tree, "/nonexistent/dir/out.jexon", DT_TRUE));
}

} // namespace
