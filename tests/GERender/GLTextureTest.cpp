/*
 * Raw pixel buffers go through the texture manager into GL, are drawn, and are read back as RGBA
 * bytes to compare with values worked out by hand. The same uploads check size accounting, the
 * alpha mask, swapping and the cached texture binding; a last test covers the bit set's word count
 * and copying. Each fixture test needs a valid GL context and ends by clearing the manager, so a
 * texture pointer must not be kept from one test to the next.
 */
#include "GERender/GLTexture.h"

#include "GERender/Bitset.h"
#include "GERender/GLTextureManager.h"
#include "TextureTestSupport.h"

#include <gtest/gtest.h>

using fixtures::Bytes;

namespace {

class GLTextureTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(fixtures::glContext().IsValid()); }
    void TearDown() override { gxGetTextureManager()->Clear(); }

    // With format 0 the layout follows from bits (24 or 32); otherwise format names it. With a
    // palette, bits and format describe the palette entries, and pixels holds the palette first
    // and the indices after it. A refused upload returns null.
    GLTexture* upload(const Bytes& pixels, unsigned width, unsigned height, unsigned bits, unsigned format,
                      unsigned paletteKind, bool mask = false)
    {
        // The counter outlives each test, so no two uploads hand the manager the same name.
        static int serial = 0;
        const std::string name = "pixels" + std::to_string(serial++);
        return gxGetTextureManager()->LoadTextureFromTextureData(pixels.data(), width, height, bits, name.c_str(),
                                                                 format, paletteKind, mask);
    }
};

Bytes u16s(std::initializer_list<unsigned> values)
{
    Bytes out;
    for (unsigned v : values)
        fixtures::putU16(out, v);
    return out;
}

TEST_F(GLTextureTest, EveryPixelFormatUploadsAndReadsBack)
{
    struct Case {
        const char* name;
        unsigned format;
        Bytes pixels;  // 2 x 1
        Bytes rgba;
    };
    // Narrow channels widen to the full byte range. 0xF801 in 5551 is red 31 and alpha 1, giving
    // 255, 0, 0, 255; 0x0F08 in 4444 is green 15 and alpha 8, and 8 x 17 = 136.
    const Case cases[] = {
        {"RGBA 8888", 1, {1, 2, 3, 4, 250, 251, 252, 253}, {1, 2, 3, 4, 250, 251, 252, 253}},
        {"RGBA 5551", 2, u16s({0xF801, 0x07C0}), {255, 0, 0, 255, 0, 255, 0, 0}},
        {"RGB 565", 3, u16s({0xF800, 0x001F}), {255, 0, 0, 255, 0, 0, 255, 255}},
        {"RGBA 4444", 4, u16s({0xF00F, 0x0F08}), {255, 0, 0, 255, 0, 255, 0, 136}},
        {"LA 88", 5, {10, 200, 99, 50}, {10, 10, 10, 200, 99, 99, 99, 50}},
        {"RGB 888", 6, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 255, 4, 5, 6, 255}},
        {"L 8", 7, {7, 77}, {7, 7, 7, 255, 77, 77, 77, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GLTexture* texture = upload(c.pixels, 2, 1, 0, c.format, 0);
        ASSERT_NE(nullptr, texture);
        EXPECT_EQ(c.format, texture->GetFormat());
        // Three-byte pixels have no estimate.
        EXPECT_EQ(c.format == 6 ? 0 : static_cast<int>(c.pixels.size()), texture->EvaluateTargetVRam());
        // The recorded size is the exact byte count for every format here, including the
        // three-byte one whose estimate is 0.
        EXPECT_EQ(c.pixels.size(), texture->m_uiVRamSize);
        EXPECT_EQ(c.rgba, fixtures::drawAndRead(texture->GetID(), 2, 1));
    }
    EXPECT_EQ(nullptr, upload({1, 2}, 2, 1, 0, 8, 0));  // no such format
    EXPECT_EQ(nullptr, upload({1, 2}, 0, 1, 0, 1, 0));
    // 65536 x 65536 is 2^32, which wraps to 0 in 32 bits, so a check on the wrapped product alone
    // could not tell how large the request was.
    EXPECT_EQ(nullptr, upload({1, 2}, 65536, 65536, 0, 7, 0));  // the pixel count overflows
}

// Rows of three-byte pixels are packed: a 3 x 2 image has 9-byte rows.
TEST_F(GLTextureTest, OddRowsOfPackedPixelsStayInPlace)
{
    const Bytes pixels = {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 6, 6, 6};
    GLTexture* texture = upload(pixels, 3, 2, 0, 6, 0);
    ASSERT_NE(nullptr, texture);
    const Bytes rgba = fixtures::drawAndRead(texture->GetID(), 3, 2);
    // With GL's default four-byte row alignment the second row would be read from byte 12 instead
    // of 9, and its first pixel would show 5 instead of 4.
    for (unsigned i = 0; i < 6; ++i)
        EXPECT_EQ(i + 1, rgba[i * 4]) << i;
}

TEST_F(GLTextureTest, TrueColourPixelsBecomeRgbaWithTheirMask)
{
    // Format 0 leaves the choice to the bit depth: 24-bit pixels gain alpha 255, so both mask bits
    // are set, and the texture ends up as format 1.
    GLTexture* rgb = upload({10, 20, 30, 40, 50, 60}, 2, 1, 24, 0, 0, true);
    ASSERT_NE(nullptr, rgb);
    EXPECT_EQ((Bytes{10, 20, 30, 255, 40, 50, 60, 255}), fixtures::drawAndRead(rgb->GetID(), 2, 1));
    EXPECT_EQ(1, rgb->GetAlphaMaskValue(0, 0));
    EXPECT_EQ(1, rgb->GetAlphaMaskValue(1, 0));
    EXPECT_EQ(1u, rgb->GetFormat());

    // A, R, G, B with alpha 8 (not above the threshold 10) and 11.
    GLTexture* argb = upload({8, 1, 2, 3, 11, 1, 2, 3}, 2, 1, 32, 0, 0, true);
    ASSERT_NE(nullptr, argb);
    // Alpha moves from the first byte to the last: 8, 1, 2, 3 reads back as 1, 2, 3, 8.
    EXPECT_EQ((Bytes{1, 2, 3, 8, 1, 2, 3, 11}), fixtures::drawAndRead(argb->GetID(), 2, 1));
    EXPECT_EQ(0, argb->GetAlphaMaskValue(0, 0));
    EXPECT_EQ(1, argb->GetAlphaMaskValue(1, 0));

    EXPECT_EQ(nullptr, upload({1, 2, 3, 4}, 2, 1, 16, 0, 0));  // below 24 bits
}

TEST_F(GLTextureTest, PaletteImagesUploadPalettedAndReadBack)
{
    // 16 RGBA 4444 entries (entry i: red i, alpha i), then 8 x 8 indices two a byte.
    Bytes kind1;
    for (unsigned i = 0; i < 16; ++i)
        fixtures::putU16(kind1, (i << 12) | i);
    // The high half of each byte is the left pixel. Byte 0 is 0x01, byte 7 is 0xEF and byte 8 is
    // 0x01 again, so pixel p uses entry p % 16.
    for (unsigned i = 0; i < 32; ++i)
        kind1.push_back(static_cast<unsigned char>(((i * 2) % 16) << 4 | ((i * 2 + 1) % 16)));
    GLTexture* four = upload(kind1, 8, 8, 16, 4, 1, true);
    ASSERT_NE(nullptr, four);
    // The palette counts towards the size: 16 entries of 2 bytes plus 32 index bytes make 64.
    EXPECT_EQ(64u, four->m_uiVRamSize);
    EXPECT_EQ(64, four->EvaluateTargetVRam());
    const Bytes rgba = fixtures::drawAndRead(four->GetID(), 8, 8);
    for (unsigned p = 0; p < 64; ++p) {
        // A 4-bit value n widens to n x 17, so entry 15 reads back as 255.
        EXPECT_EQ((p % 16) * 17, rgba[p * 4]) << p;
        EXPECT_EQ((p % 16) * 17, rgba[p * 4 + 3]) << p;
        // 4-bit alpha is compared unscaled: opaque from 11 of 15.
        EXPECT_EQ(p % 16 > 10 ? 1 : 0, four->GetAlphaMaskValue(p % 8, p / 8)) << p;
    }

    // 256 RGBA 8888 entries, one index byte a pixel.
    Bytes kind2;
    for (unsigned i = 0; i < 256; ++i)
        kind2.insert(kind2.end(), {static_cast<unsigned char>(i), static_cast<unsigned char>(255 - i), 7,
                                   static_cast<unsigned char>(i)});
    // The indices are 0, 60, 120 and 180. Index 60 selects entry 60, which is 60, 195, 7, 60.
    for (unsigned i = 0; i < 4; ++i)
        kind2.push_back(static_cast<unsigned char>(i * 60));
    GLTexture* eight = upload(kind2, 2, 2, 32, 1, 2, true);
    ASSERT_NE(nullptr, eight);
    EXPECT_EQ(1024u + 4, eight->m_uiVRamSize);
    EXPECT_EQ((Bytes{0, 255, 7, 0, 60, 195, 7, 60, 120, 135, 7, 120, 180, 75, 7, 180}),
              fixtures::drawAndRead(eight->GetID(), 2, 2));
    // The mask looks through the palette: the first pixel has entry 0 with alpha 0, the last has
    // entry 180 with alpha 180.
    EXPECT_EQ(0, eight->GetAlphaMaskValue(0, 0));
    EXPECT_EQ(1, eight->GetAlphaMaskValue(1, 1));

    EXPECT_EQ(nullptr, upload(kind2, 2, 2, 8, 7, 2));  // luminance entries have no paletted format
    EXPECT_EQ(nullptr, upload(kind2, 2, 2, 16, 5, 2));  // nor have 5 entries
    EXPECT_EQ(nullptr, upload(kind2, 2, 2, 32, 1, 3));  // a palette is 16 or 256 entries
}

TEST_F(GLTextureTest, RawMasksFollowEachFormatsAlpha)
{
    struct Case {
        const char* name;
        unsigned format;
        Bytes pixels;  // 2 x 2
        // Expected mask bits in memory order: (0,0), (1,0), (0,1), (1,1).
        int corners[4];
    };
    // Alpha must exceed 10 in the format's own units, so 10 gives 0 and 11 gives 1 for 8-bit and
    // 4-bit alpha alike. The single alpha bit of 5551 is at most 1 and can't get there. Formats
    // without alpha give 1 throughout.
    const Case cases[] = {
        {"RGBA 8888", 1, {0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 10, 0, 0, 0, 11}, {1, 0, 0, 1}},
        {"RGBA 5551 never counts as opaque", 2, u16s({1, 1, 0, 1}), {0, 0, 0, 0}},
        {"RGBA 4444", 4, u16s({15, 10, 11, 0}), {1, 0, 1, 0}},
        {"LA 88", 5, {0, 255, 0, 0, 0, 11, 0, 10}, {1, 0, 1, 0}},
        {"RGB 565 is opaque", 3, u16s({0, 0, 0, 0}), {1, 1, 1, 1}},
        {"L 8 is opaque", 7, {0, 0, 0, 0}, {1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GLTexture* texture = upload(c.pixels, 2, 2, 0, c.format, 0, true);
        ASSERT_NE(nullptr, texture);
        EXPECT_TRUE(texture->m_ucFlags & GLTexture::kFlagMaskBuilt);
        EXPECT_EQ(c.corners[0], texture->GetAlphaMaskValue(0, 0));
        EXPECT_EQ(c.corners[1], texture->GetAlphaMaskValue(1, 0));
        EXPECT_EQ(c.corners[2], texture->GetAlphaMaskValue(0, 1));
        EXPECT_EQ(c.corners[3], texture->GetAlphaMaskValue(1, 1));
    }
    GLTexture* noMask = upload({0, 0, 0, 255}, 1, 1, 0, 1, 0, false);
    // Without a mask the answer is 0 even for alpha 255, so a 0 alone does not prove that a pixel
    // is transparent.
    EXPECT_EQ(0, noMask->GetAlphaMaskValue(0, 0));
}

TEST_F(GLTextureTest, SwapExchangesStorageButKeepsIdentity)
{
    GLTexture* a = upload({1, 2, 3, 4}, 1, 1, 0, 1, 0);
    GLTexture* b = upload({5, 6, 7, 8, 9, 10, 11, 12}, 2, 1, 0, 1, 0);
    // Both sides are saved before the swap because the checks below compare the changed objects
    // with their old values.
    const unsigned idA = a->m_uiID, idB = b->m_uiID, nameA = a->m_uiTexName, nameB = b->m_uiTexName;
    const std::string keyA = a->m_sName;
    EXPECT_EQ(1, a->Swap(b));
    EXPECT_EQ(idA, a->m_uiID);
    EXPECT_EQ(idB, b->m_uiID);
    EXPECT_EQ(nameB, a->m_uiTexName);
    EXPECT_EQ(nameA, b->m_uiTexName);
    // The width travels with the GL name: a was 1 pixel wide and now has b's 2.
    EXPECT_EQ(2u, a->GetWidth());
    EXPECT_EQ(keyA, a->m_sName);
}

// GL unbinds a deleted texture; the binding cache must forget it too, or a
// later texture given the same name would be uploaded with no texture bound.
TEST_F(GLTextureTest, DeletingTheBoundTextureClearsTheBindingCache)
{
    GLTexture* texture = upload({1, 2, 3, 4}, 1, 1, 0, 1, 0);
    ASSERT_NE(nullptr, texture);
    // An upload leaves its texture bound, so the cache holds the newest name. The second upload
    // therefore replaces this one.
    EXPECT_EQ(texture->GetID(), GLPort::GGLState.m_uiTexture);
    GLTexture* other = upload({5, 6, 7, 8}, 1, 1, 0, 1, 0);
    const unsigned otherName = other->GetID();
    gxGetTextureManager()->ReleaseTexture(texture);
    EXPECT_EQ(otherName, GLPort::GGLState.m_uiTexture);  // not the one deleted
    gxGetTextureManager()->ReleaseTexture(other);
    EXPECT_EQ(0u, GLPort::GGLState.m_uiTexture);
    // Starting from -1 shows that the 0 below was written by GL.
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(0, bound);
}

TEST(BitsetTest, ResizingClearsAndKeepingTheSizeKeepsBits)
{
    // Sizes round up to 32-bit words. 33 and 64 bits both take two words, so that change keeps bit
    // 32; 65 bits take three, and the new storage starts cleared.
    Bitset bits(33);
    EXPECT_EQ(2u, bits.m_uiWordCount);
    bits.set(32, true);
    bits.setBitFlagNum(64);
    EXPECT_TRUE(bits.test(32));
    bits.setBitFlagNum(65);
    EXPECT_EQ(3u, bits.m_uiWordCount);
    EXPECT_FALSE(bits.test(32));
    // A copy has its own words, so setting a bit in it leaves the source alone.
    Bitset copy(bits);
    copy.set(1, true);
    EXPECT_FALSE(bits.test(1));
    // Zero bits mean no words from the constructor, but one word from setBitFlagNum.
    Bitset none(0);
    EXPECT_EQ(0u, none.m_uiWordCount);
    none.setBitFlagNum(0);
    EXPECT_EQ(1u, none.m_uiWordCount);
}

} // namespace
