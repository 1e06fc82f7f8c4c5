/*
 * Checks the byte layout of the data streams: values are written, the raw buffer is compared, and
 * a reading shell takes them back out. Fields follow each other without padding, and a cursor
 * counts the bytes used so far. Overruns end the process, so those cases run as death tests.
 */
#include "GEBase/DataStream.h"

#include <gtest/gtest.h>

namespace {

// The explicit length keeps the NUL bytes that a plain C string would stop at.
std::string bytes(const char* data, int n) { return std::string(data, static_cast<size_t>(n)); }

TEST(DataStream, ValuesAreRawBytes)
{
    FXDataStream<16> s;
    s << 0x11223344u << static_cast<unsigned char>(0xAA) << 1.5f;
    EXPECT_EQ(s.getCurPos(), 9);
    float f = 1.5f;
    EXPECT_EQ(bytes(s.getBuffer(), 9), std::string("\x44\x33\x22\x11\xAA", 5) + bytes(reinterpret_cast<char*>(&f), 4));

    RDataStreamShell r(s);
    EXPECT_EQ(r.MaxBufferSize, 16);
    unsigned u = 0;
    unsigned char c = 0;
    float g = 0;
    r >> u >> c >> g;
    EXPECT_EQ(u, 0x11223344u);
    EXPECT_EQ(c, 0xAA);
    EXPECT_EQ(g, 1.5f);
}

TEST(DataStream, StringForm)
{
    FXDataStream<64> s;
    s << std::string("abc");
    EXPECT_EQ(s.getCurPos(), 12);
    // Flag, a length of 4 that counts the NUL, then the text: 4 + 4 + 4 = 12 bytes.
    EXPECT_EQ(bytes(s.getBuffer(), 12), std::string("0RTS\x04\0\0\0abc\0", 12));

    char buffer[32];
    WDataStreamShell w(sizeof buffer, buffer);
    w << 7 << "hi";
    EXPECT_EQ(w.getCurPos(), 4 + 8 + 3);
    RDataStreamShell r(sizeof buffer, buffer);
    std::string text = "stale";
    // The failed read clears the text but leaves the cursor at 0, so the int can still be read
    // from the same place.
    r >> text; // an int stands here, not a string
    EXPECT_EQ(text, "");
    EXPECT_EQ(r.getCurPos(), 0);
    int i = 0;
    r >> i >> text;
    EXPECT_EQ(i, 7);
    EXPECT_EQ(text, "hi");
    EXPECT_EQ(r.getCurPos(), 15);

    char figure[16];
    DataStreamShell d(sizeof figure, figure);
    d << std::string("");
    EXPECT_EQ(bytes(figure, d.getCurPos()), std::string("0RTS\x01\0\0\0\0", 9));
}

TEST(DataStream, LimitsAreFatal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    FXDataStream<16> s;
    s.setCurPos(12);
    s << 5; // fills it exactly
    EXPECT_EQ(s.getCurPos(), 16);
    EXPECT_DEATH(s << static_cast<unsigned char>(1), "sizeof\\(v\\) <= MaxBufferSize - mCurPos");

    // 8 bytes of header and 56 of text with its NUL fill a 64-byte stream.
    FXDataStream<64> fits;
    fits << std::string(55, 'x');
    EXPECT_EQ(fits.getCurPos(), 64);
    FXDataStream<64> tooLong;
    EXPECT_DEATH(tooLong << std::string(56, 'x'), "len <= MaxBufferSize - mCurPos");

    FXDataStream<80> command;
    // 79 is the last position accepted here, although writing may leave the cursor at the very
    // end.
    command.setCurPos(79);
    EXPECT_DEATH(command.setCurPos(80), "pos >= 0 && pos < MaxBufferSize");
    EXPECT_DEATH(command.setCurPos(-1), "pos >= 0 && pos < MaxBufferSize");

    RDataStreamShell r(3, "abc");
    int i = 0;
    EXPECT_DEATH(r >> i, "sizeof\\(v\\) <= MaxBufferSize - mCurPos");

    // A string length past the stream, even one that is negative as an int.
    for (unsigned int len : {9u, 0xFFFFFFFFu}) {
        // Flag and length take 8 of the 16 bytes, so 9 is the first length that cannot fit.
        FXDataStream<16> bad;
        bad << STRING_FLAG << len;
        RDataStreamShell read(bad);
        std::string text;
        EXPECT_DEATH(read >> text, "len <= ");
    }
}

} // namespace
