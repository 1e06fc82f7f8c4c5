/*
 * Tests how a text is split into lines and where its bounding box comes out, with a real
 * monospaced font loaded anew for each test. Box widths and expected edges are mostly multiples of
 * the measured character width and font height, so the tables do not depend on exact glyph sizes.
 * Wrapping is checked directly on the internal line splitter, alignment through the public box
 * call, which places the block of lines according to its flags.
 */
#include "GERender/FTFont.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TextureTestSupport.h"

using namespace FTF_Internal;

namespace {

class FTFontTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fixtures::glContext();
        ASSERT_EQ(1, FTF_Initialize(nullptr));
        FTFGenConfig c;
        FTF_InitConfig(&c);
        c.resolution = 96;
        c.pointSize = 12;
        c.antiAlias = 1;
        c.preload = 1;
        // Two pixels between lines, none after the last: two lines are 2 * h + 2 high, three are 3
        // * h + 4.
        c.lineSpace = 2;
        c.lastChar = 255;
        font = FTF_CreateFont("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", &c);
        ASSERT_TRUE(font);
        w = FTF_GetCharWidth(font, 'a');
        h = FTF_GetFontHeight(font);
    }
    void TearDown() override
    {
        FTF_DestroyFont(font);
        FTF_Uninitialize();
    }

    // In a monospaced font each character is as wide as 'a', so a width of 5 becomes 5 * w pixels.
    std::vector<std::wstring> wrap(const char* text, int chars)
    {
        return _getFontWordVector(_info(font), text, chars * w);
    }

    _FTFont* font = nullptr;
    int w = 0, h = 0;
};

} // namespace

TEST_F(FTFontTextTest, WrappingTable)
{
    struct Case {
        const char* text;
        int width;  // in characters
        std::vector<std::wstring> lines;
    } cases[] = {
        {"aa bb cc", 5, {L"aa bb", L" cc"}},
        {"aaaaaaa b", 3, {L"aaaaaaa", L" b"}},  // a word wider than the box stands alone
        {"aa\nbb", 40, {L"aa", L"bb"}},         // a line break ends the line
        {"aa\r\nbb", 40, {L"aa", L"bb"}},
        {"aa\n\nbb", 40, {L"aa", L"", L"bb"}},
        {"a  b", 40, {L"a  b"}},
        {"", 40, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.lines, wrap(c.text, c.width)) << c.text;
}

TEST_F(FTFontTextTest, TheSameTextWrapsAgainInAnotherWidth)
{
    EXPECT_EQ(2u, wrap("aa bb cc", 5).size());
    EXPECT_EQ(1u, wrap("aa bb cc", 40).size());
    // Back to the first width: a result remembered by text alone would give one line here.
    EXPECT_EQ(2u, wrap("aa bb cc", 5).size());
}

TEST_F(FTFontTextTest, BoxesFollowTheAlignment)
{
    struct Case {
        const char* text;
        int width, height;
        FTDWORD flags;
        // Expected edges in pixels, with the text placed at (0, 0). Centring halves the room left
        // over: "abc" in ten characters leaves 7 * w, so minX is (7 * w) / 2.
        int minX, minY, maxX, maxY;
    } cases[] = {
        // Lines "aa bb " and "cc": the block is six characters wide.
        {"aa bb cc", 7 * w, 100, FTF_ALIGN_HCENTER, w / 2, 0, w / 2 + 6 * w, 2 * h + 2},
        {"aa bb cc", 7 * w, 100, FTF_ALIGN_RIGHT, w, 0, 7 * w, 2 * h + 2},
        {"aa bb cc", 7 * w, 100, FTF_ALIGN_BOTTOM, 0, 100 - (2 * h + 2), 6 * w, 100},
        {"abc", 10 * w, 40, FTF_SINGLELINE | FTF_ALIGN_HCENTER, (7 * w) / 2, 0, (7 * w) / 2 + 3 * w, h},
        // A block taller than the box: centred it starts above the box,
        // bottom-aligned it starts at the top.
        {"a\nb\nc", 10 * w, 10, FTF_ALIGN_VCENTER, 0, (10 - (3 * h + 4)) / 2, w, (10 - (3 * h + 4)) / 2 + 3 * h + 4},
        {"a\nb\nc", 10 * w, 10, FTF_ALIGN_BOTTOM, 0, 0, w, 3 * h + 4},
        {"", 10 * w, 10, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        tMath::tAABB<int, 2> box;
        EXPECT_EQ(1, FTF_GetTextAABB(font, &box, c.text, Fixed(0), Fixed(0), c.width, c.height, c.flags));
        EXPECT_EQ(c.minX, box.min.x) << c.text << " " << c.flags;
        EXPECT_EQ(c.minY, box.min.y) << c.text << " " << c.flags;
        EXPECT_EQ(c.maxX, box.max.x) << c.text << " " << c.flags;
        EXPECT_EQ(c.maxY, box.max.y) << c.text << " " << c.flags;
    }
    // Guards the centred tall case: it tests overflow only while three lines are higher than the
    // box.
    EXPECT_LT((10 - (3 * h + 4)) / 2, 0);
}
