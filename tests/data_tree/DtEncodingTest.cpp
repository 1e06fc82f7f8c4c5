/*
 * Checks the UTF-8 writer and the reader of four hex digits. Both take the address of the caller's
 * pointer and move it past what they handled.
 */
#include "data_tree/dt_encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DtEncoding, Utf8)
{
    struct Case {
        unsigned int codepoint;
        std::string bytes;
    };
    const Case cases[] = {
        {0x41, "\x41"},
        {0x7F, "\x7F"},
        {0xE9, "\xC3\xA9"},
        {0x7FF, "\xDF\xBF"},
        {0x20AC, "\xE2\x82\xAC"},
        {0xD800, "\xED\xA0\x80"}, // a surrogate half is encoded like any value
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x1F600, "\xF0\x9F\x98\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const Case& c : cases) {
        char buf[8] = {};
        char* out = buf;
        // The return value is the byte count, and out must have advanced by as much: 0x20AC gives
        // 3.
        EXPECT_EQ(static_cast<int>(c.bytes.size()), dt_utf8_encoding(&out, c.codepoint)) << c.codepoint;
        EXPECT_EQ(c.bytes, std::string(buf, out)) << c.codepoint;
    }
}

TEST(DtEncoding, Hex4)
{
    struct Case {
        const char* text;
        int result;
        unsigned int value;
    };
    const Case cases[] = {
        {"00e9", 4, 0xE9}, {"FFFFx", 4, 0xFFFF}, {"aBcD", 4, 0xABCD},
        {"12G4", -1, 7},   {"12", -1, 7},         {"", -1, 7},
    };
    for (const Case& c : cases) {
        const char* p = c.text;
        // 7 is a marker: on a bad or short text neither the value nor the pointer may change, even
        // after valid leading digits as in "12G4".
        unsigned int v = 7;
        EXPECT_EQ(c.result, dt_str_to_hex4(&p, &v)) << c.text;
        EXPECT_EQ(c.value, v) << c.text;
        EXPECT_EQ(c.text + (c.result == 4 ? 4 : 0), p) << c.text;
    }
}

} // namespace
