#include "GERender/FTFont.h"
#include "GERender/GLTextureManager.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>
#include "GEBase/TestFiles.h"
#include "ScratchDir.h"
#include "SpecialFiles.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "TextureTestSupport.h"

using namespace FTF_Internal;

namespace {

const char kMono[] = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

FTFGenConfig config(int resolution, int pointSize, bool preload)
{
    FTFGenConfig c;
    FTF_InitConfig(&c);
    c.resolution = resolution;
    c.pointSize = pointSize;
    c.antiAlias = 1;
    c.preload = preload ? 1 : 0;
    c.firstChar = 0;
    c.lastChar = 255;
    return c;
}

class FTFontTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fixtures::glContext();
        ASSERT_EQ(1, FTF_Initialize(nullptr));
    }
    void TearDown() override { FTF_Uninitialize(); }
};

} // namespace

TEST_F(FTFontTest, SameConfigurationSharesARecordOtherResolutionsDoNot)
{
    FTFGenConfig c96 = config(96, 12, true), c72 = config(72, 12, true);
    _FTFont* a = FTF_CreateFont(kMono, &c96);
    _FTFont* b = FTF_CreateFont(kMono, &c96);
    _FTFont* c = FTF_CreateFont(kMono, &c72);
    ASSERT_TRUE(a && b && c);
    EXPECT_NE(a, b);
    EXPECT_EQ(_info(a), _info(b));
    EXPECT_NE(_info(a), _info(c));
    EXPECT_EQ(2, _info(a)->refCount);

    // Character space is part of the key too.
    FTFGenConfig spaced = c96;
    spaced.charSpace = 3;
    _FTFont* d = FTF_CreateFont(kMono, &spaced);
    ASSERT_TRUE(d);
    EXPECT_NE(_info(a), _info(d));
    EXPECT_EQ(FTF_GetCharWidth(a, 'x') + 3, FTF_GetCharWidth(d, 'x'));

    FTF_DestroyFont(a);
    EXPECT_GT(FTF_GetStringWidth(b, "still here"), 0);
    for (_FTFont* f : {b, c, d})
        FTF_DestroyFont(f);
}

namespace {

// Texture hooks that count what the fonts make and release: a font is
// rasterised exactly when its atlas texture is made.
int g_texturesMade = 0, g_texturesReleased = 0;
GLTexture* CountedCreate(int width, int height, const void* pixels, const char* name)
{
    ++g_texturesMade;
    return _create_texture_gl(width, height, pixels, name);
}
void CountedDestroy(GLTexture* texture)
{
    ++g_texturesReleased;
    _destroy_texture_gl(texture);
}

class FTFontCacheTest : public FTFontTest {
protected:
    void SetUp() override
    {
        FTFontTest::SetUp();
        FTF_Uninitialize();
        g_texturesMade = g_texturesReleased = 0;
        const FTFConfig counted = {CountedCreate, CountedDestroy};
        ASSERT_EQ(1, FTF_Initialize(&counted));
    }
};

} // namespace

TEST_F(FTFontCacheTest, AReleasedFontIsReusedAndAnotherSizeGetsItsOwnGlyphs)
{
    FTFGenConfig c12 = config(96, 12, true), c20 = config(96, 20, true);
    _FTFont* first = FTF_CreateFont(kMono, &c12);
    ASSERT_TRUE(first);
    const FTFInfo* record = _info(first);
    const int width = FTF_GetStringWidth(first, "page");
    EXPECT_EQ(1, g_texturesMade);

    // The scene that held the font goes; the next scene's text of the same
    // face and size finds it rendered.
    FTF_DestroyFont(first);
    EXPECT_EQ(0, g_texturesReleased);
    _FTFont* again = FTF_CreateFont(kMono, &c12);
    ASSERT_TRUE(again);
    EXPECT_EQ(record, _info(again));
    EXPECT_EQ(1, g_texturesMade);
    EXPECT_EQ(1, _info(again)->refCount);
    EXPECT_EQ(width, FTF_GetStringWidth(again, "page"));

    _FTFont* larger = FTF_CreateFont(kMono, &c20);
    ASSERT_TRUE(larger);
    EXPECT_NE(record, _info(larger));
    EXPECT_EQ(2, g_texturesMade);
    EXPECT_GT(FTF_GetFontHeight(larger), FTF_GetFontHeight(again));
    EXPECT_GT(FTF_GetStringWidth(larger, "page"), width);

    // Stopping the module releases the idle fonts' textures with the rest.
    FTF_DestroyFont(again);
    FTF_DestroyFont(larger);
    FTF_Uninitialize();
    EXPECT_EQ(g_texturesMade, g_texturesReleased);
}

TEST_F(FTFontCacheTest, IdleFontsAreBoundedTheLongestUnusedGoFirst)
{
    const int count = int(kMaxIdleFonts) + 2;
    std::vector<_FTFont*> fonts;
    for (int size = 8; size < 8 + count; ++size) {
        FTFGenConfig c = config(96, size, true);
        fonts.push_back(FTF_CreateFont(kMono, &c));
        ASSERT_TRUE(fonts.back()) << size;
    }
    for (_FTFont* font : fonts)
        FTF_DestroyFont(font);
    EXPECT_EQ(count, g_texturesMade);
    EXPECT_EQ(2, g_texturesReleased);

    // The last released is still rendered; the first released is made again.
    FTFGenConfig newest = config(96, 8 + count - 1, true), oldest = config(96, 8, true);
    _FTFont* kept = FTF_CreateFont(kMono, &newest);
    EXPECT_EQ(count, g_texturesMade);
    _FTFont* remade = FTF_CreateFont(kMono, &oldest);
    EXPECT_EQ(count + 1, g_texturesMade);
    ASSERT_TRUE(kept && remade);
    EXPECT_GT(FTF_GetStringWidth(remade, "x"), 0);
    FTF_DestroyFont(kept);
    FTF_DestroyFont(remade);
    FTF_Uninitialize();
    EXPECT_EQ(g_texturesMade, g_texturesReleased);
}

// A page's fonts stay rendered for the next page; a font the next page did
// not take goes when the load after it begins, so pages seen earlier leave
// no fonts behind however many sizes they used.
TEST_F(FTFontCacheTest, AFontTheNextPageDidNotTakeGoesAsTheLoadAfterItBegins)
{
    FTFGenConfig c12 = config(96, 12, true), c20 = config(96, 20, true);
    // Page A holds two sizes and goes; page B's load begins.
    _FTFont* a12 = FTF_CreateFont(kMono, &c12);
    _FTFont* a20 = FTF_CreateFont(kMono, &c20);
    ASSERT_TRUE(a12 && a20);
    const FTFInfo* record12 = _info(a12);
    FTF_DestroyFont(a12);
    FTF_DestroyFont(a20);
    FTF_ReleaseStaleFonts();
    EXPECT_EQ(0, g_texturesReleased);

    // Page B takes one of them, and goes; page C's load begins.
    _FTFont* b12 = FTF_CreateFont(kMono, &c12);
    ASSERT_TRUE(b12);
    EXPECT_EQ(record12, _info(b12));
    EXPECT_EQ(2, g_texturesMade);
    FTF_DestroyFont(b12);
    FTF_ReleaseStaleFonts();
    EXPECT_EQ(1, g_texturesReleased);

    // The size B took is still rendered; the other is made again and works.
    _FTFont* c12Font = FTF_CreateFont(kMono, &c12);
    EXPECT_EQ(2, g_texturesMade);
    _FTFont* c20Font = FTF_CreateFont(kMono, &c20);
    EXPECT_EQ(3, g_texturesMade);
    ASSERT_TRUE(c12Font && c20Font);
    EXPECT_GT(FTF_GetStringWidth(c20Font, "page"), 0);
    // Fonts in use are never released, however many loads begin.
    FTF_ReleaseStaleFonts();
    FTF_ReleaseStaleFonts();
    EXPECT_EQ(1, g_texturesReleased);
    EXPECT_GT(FTF_GetStringWidth(c12Font, "page"), 0);
    FTF_DestroyFont(c12Font);
    FTF_DestroyFont(c20Font);
    FTF_Uninitialize();
    EXPECT_EQ(g_texturesMade, g_texturesReleased);
}

// Only what the file and configuration decide is remembered for good: a
// font whose atlas finds no room in texture memory is refused at once,
// rasterising nothing (the overlay asks for its font every frame), until
// texture memory is freed; then it is made at the next ask.
TEST_F(FTFontCacheTest, AFontWithoutRoomForItsAtlasIsMadeOnceTextureMemoryIsFreed)
{
    const int savedBudget = GLTextureManager::s_MaxVRamSize;
    const std::vector<unsigned char> pixels(64 * 64 * 4, 7);
    GLTexture* filler = gxGetTextureManager()->LoadTextureFromTextureData(pixels.data(), 64, 64, 32, "filler", 0, 0,
                                                                           false);
    ASSERT_TRUE(filler);
    GLTextureManager::s_MaxVRamSize = int(GLTextureManager::s_uiTotalTextualSizeInMem);
    FTFGenConfig c = config(96, 12, true);
    testing::internal::CaptureStdout();
    EXPECT_EQ(nullptr, FTF_CreateFont(kMono, &c));
    const uint32_t loaded = _glyphsLoaded;
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_EQ(nullptr, FTF_CreateFont(kMono, &c)) << frame;
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(loaded, _glyphsLoaded);
    EXPECT_EQ(said.find("no atlas texture"), said.rfind("no atlas texture")) << said;
    EXPECT_NE(std::string::npos, said.find("no atlas texture")) << said;

    gxGetTextureManager()->ReleaseTexture(filler);
    GLTextureManager::s_MaxVRamSize = savedBudget;
    _FTFont* font = FTF_CreateFont(kMono, &c);
    ASSERT_TRUE(font);
    EXPECT_GT(FTF_GetStringWidth(font, "page"), 0);
    FTF_DestroyFont(font);
}

// A font whose atlas finds no room beside a picture on screen is refused,
// the picture kept; once the picture is no longer drawn, the font is made at
// its next ask, evicting the picture, though no memory was freed meanwhile.
TEST_F(FTFontCacheTest, AFontRefusedBesideAPictureOnScreenIsMadeOnceThePictureIsNoLongerDrawn)
{
    const int savedBudget = GLTextureManager::s_MaxVRamSize;
    GLTextureManager* manager = gxGetTextureManager();
    manager->FreeUnused(true, 0);
    scratch::ScratchDir dir("sbfontroom");
    const std::string path = dir.path("picture.tga");
    const fixtures::Bytes tga = fixtures::tgaFile(256, 256, 32, 0x28, fixtures::Bytes(256 * 256 * 4, 200), false);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(tga.data()), std::streamsize(tga.size()));
    GLTexture* picture = manager->LoadTexture(path.c_str(), nullptr, nullptr, false);
    ASSERT_TRUE(picture);
    GLTextureManager::s_MaxVRamSize = int(GLTextureManager::s_uiTotalTextualSizeInMem);
    FTFGenConfig c = config(96, 12, true);
    testing::internal::CaptureStdout();
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_NE(0u, picture->GetID()) << frame;
        EXPECT_EQ(nullptr, FTF_CreateFont(kMono, &c)) << frame;
        sys::addFrameCount();
    }
    sys::addFrameCount();
    _FTFont* font = FTF_CreateFont(kMono, &c);
    const std::string said = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(font) << said;
    EXPECT_FALSE(picture->IsResident());
    FTF_DestroyFont(font);
    manager->ReleaseTexture(picture);
    GLTextureManager::s_MaxVRamSize = savedBudget;
}

namespace {

// What a font rasterises for a few characters it loads on demand: each
// glyph's advance and its bitmap's size.
std::vector<int> glyphsOf(_FTFont* font)
{
    std::vector<int> seen;
    for (uint16_t code : {'W', 'g', '@', 'Q'}) {
        seen.push_back(_dynamicLoadBitmap(_info(font), code) ? 1 : 0);
        seen.push_back(FTF_GetCharWidth(font, code));
        auto glyph = _info(font)->cache.find(code);
        seen.push_back(glyph == _info(font)->cache.end() ? -1 : glyph->second.width);
        seen.push_back(glyph == _info(font)->cache.end() ? -1 : glyph->second.rows);
    }
    seen.push_back(FTF_GetFontHeight(font));
    return seen;
}

} // namespace

TEST_F(FTFontCacheTest, SizesOfOneFileShareItsFaceAndEachRasterisesAtItsOwnSize)
{
    // Each size alone, in a fresh module.
    FTFGenConfig small = config(96, 11, false), large = config(96, 23, false);
    std::vector<int> smallAlone, largeAlone;
    for (auto [c, seen] : {std::make_pair(&small, &smallAlone), std::make_pair(&large, &largeAlone)}) {
        FTF_Uninitialize();
        ASSERT_EQ(1, FTF_Initialize(nullptr));
        _FTFont* font = FTF_CreateFont(kMono, c);
        ASSERT_TRUE(font);
        *seen = glyphsOf(font);
        FTF_DestroyFont(font);
    }
    ASSERT_NE(smallAlone, largeAlone);

    // Both at once on one face, the larger made last: the smaller's glyphs,
    // loaded after it, keep their own size.
    FTF_Uninitialize();
    ASSERT_EQ(1, FTF_Initialize(nullptr));
    _FTFont* a = FTF_CreateFont(kMono, &small);
    _FTFont* b = FTF_CreateFont(kMono, &large);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(_info(a)->face, _info(b)->face);
    EXPECT_EQ(smallAlone, glyphsOf(a));
    EXPECT_EQ(largeAlone, glyphsOf(b));

    // The smaller's record really goes (more idle fonts than are kept); the
    // shared face stays for the larger, which still loads new glyphs.
    FTF_DestroyFont(a);
    std::vector<_FTFont*> others;
    for (int size = 30; size < 30 + int(kMaxIdleFonts) + 1; ++size) {
        FTFGenConfig c = config(96, size, false);
        others.push_back(FTF_CreateFont(kMono, &c));
        ASSERT_TRUE(others.back()) << size;
    }
    for (_FTFont* font : others)
        FTF_DestroyFont(font);
    _FTFont* remade = FTF_CreateFont(kMono, &small);
    ASSERT_TRUE(remade);
    EXPECT_EQ(1, _info(remade)->refCount);
    EXPECT_TRUE(_info(remade)->cache.empty()) << "the small font's record was kept, not made again";
    EXPECT_EQ(smallAlone, glyphsOf(remade));
    EXPECT_EQ(largeAlone, glyphsOf(b));
    FTF_DestroyFont(remade);
    FTF_DestroyFont(b);
}

// A font still held when the text module stops (a restart of the render
// system) loses its face with the library: drawing a new glyph with it fails
// and destroying it afterwards, in the module started again, frees nothing
// twice.
TEST_F(FTFontTest, AFontHeldAcrossARestartLoadsNothingAndIsDestroyedOnce)
{
    FTFGenConfig c = config(96, 14, false);
    _FTFont* held = FTF_CreateFont(kMono, &c);
    ASSERT_TRUE(held);
    ASSERT_TRUE(_dynamicLoadBitmap(_info(held), 'A'));
    FTF_Uninitialize();
    ASSERT_EQ(1, FTF_Initialize(nullptr));
    EXPECT_FALSE(_dynamicLoadBitmap(_info(held), 'B'));
    _FTFont* fresh = FTF_CreateFont(kMono, &c);
    ASSERT_TRUE(fresh);
    EXPECT_NE(_info(held), _info(fresh));
    EXPECT_TRUE(_dynamicLoadBitmap(_info(fresh), 'B'));
    EXPECT_EQ(1, FTF_DestroyFont(held));
    EXPECT_EQ(1, FTF_DestroyFont(fresh));
}

TEST_F(FTFontTest, ChangingTextsDoNotGrowTheLayoutCacheWithoutBound)
{
    FTFGenConfig c = config(96, 12, true);
    _FTFont* font = FTF_CreateFont(kMono, &c);
    ASSERT_TRUE(font);
    tMath::tAABB<int, 2> box;
    for (int score = 0; score < int(kMaxCachedLayouts) * 3; ++score)
        FTF_GetTextAABB(font, &box, ("Score " + std::to_string(score)).c_str(), Fixed(0), Fixed(0), 200, 40, 0);
    EXPECT_LE(_info(font)->lineCache.size(), kMaxCachedLayouts);
    // What is forgotten is laid out again the same way.
    tMath::tAABB<int, 2> again;
    FTF_GetTextAABB(font, &again, "Score 0", Fixed(0), Fixed(0), 200, 40, 0);
    FTF_GetTextAABB(font, &box, "Score 1", Fixed(0), Fixed(0), 200, 40, 0);
    EXPECT_EQ(again.max.x, box.max.x);
    FTF_DestroyFont(font);
}

TEST_F(FTFontTest, MissingFilesAndBadArgumentsGiveNull)
{
    FTFGenConfig c = config(96, 12, true);
    EXPECT_EQ(nullptr, FTF_CreateFont("/no/such/font.ttf", &c));
    EXPECT_EQ(nullptr, FTF_CreateFont("NoSuchFont.ttf", &c));
    EXPECT_EQ(nullptr, FTF_CreateFont(nullptr, &c));
    EXPECT_EQ(nullptr, FTF_CreateFont(kMono, nullptr));
    EXPECT_EQ(1, FTF_DestroyFont(nullptr));

    // The null of a font that did not load measures and draws nothing.
    EXPECT_EQ(0, FTF_GetFontHeight(nullptr));
    EXPECT_EQ(0, FTF_GetLineSpace(nullptr));
    EXPECT_EQ(0, FTF_GetCharWidth(nullptr, 'x'));
    EXPECT_EQ(0, FTF_GetStringWidth(nullptr, "text"));
    const FTVector4 colours[2] = {};
    EXPECT_EQ(0, FTF_DrawText(nullptr, "text", Fixed(0), Fixed(0), colours, 0, 0, 0, nullptr));
    tMath::tAABB<int, 2> box;
    EXPECT_EQ(1, FTF_GetTextAABB(nullptr, &box, "text", Fixed(0), Fixed(0), 0, 0, 0));
    EXPECT_EQ(box.max, (tMath::tVector<int, 2>(0, 0)));
}

TEST_F(FTFontTest, AFontThatFailsIsReportedOncePerKey)
{
    scratch::ScratchDir scratchDir("sbfont");
    const std::string& dir = scratchDir.path();
    const std::string damaged = dir + "/damaged.ttf";
    FILE* file = fopen(damaged.c_str(), "wb");
    ASSERT_TRUE(file);
    fputs("not a font", file);
    fclose(file);
    const std::string missing = dir + "/missing.ttf";
    FTFGenConfig c12 = config(96, 12, true), c14 = config(96, 14, true);
    struct Case {
        const std::string& path;
        FTFGenConfig* config;
        bool reported;
    };
    const Case cases[] = {
        {missing, &c12, true}, {missing, &c12, false}, {damaged, &c12, true},
        {damaged, &c12, false}, {damaged, &c14, true},  {missing, &c12, false},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(nullptr, FTF_CreateFont(c.path.c_str(), c.config));
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(c.reported, out.find(c.path) != std::string::npos) << c.path << "\n" << out;
    }
}

TEST_F(FTFontTest, TheDefaultFontResolvesUnderTheFontFolder)
{
    char previous[4096];
    ASSERT_TRUE(getcwd(previous, sizeof previous));
    ASSERT_EQ(0, chdir((std::string(SB_SOURCE_DIR) + "/sample").c_str()));
    _FTFont* font = FTF_GetDefaultFont();
    ASSERT_TRUE(font);
    EXPECT_EQ(font, FTF_GetDefaultFont());
    EXPECT_GT(FTF_GetFontHeight(font), 17);
    EXPECT_NE(std::string::npos, _info(font)->key.find("Data/Fonts/"));
    ASSERT_EQ(0, chdir(previous));
}

TEST_F(FTFontTest, WidthsOfSpacesTabsAndUncachedCharacters)
{
    FTFGenConfig c = config(96, 14, true);
    _FTFont* font = FTF_CreateFont(kMono, &c);
    ASSERT_TRUE(font);
    FTFInfo* info = _info(font);
    const int space = FTF_GetCharWidth(font, ' ');
    EXPECT_GT(space, 0);
    EXPECT_EQ(4 * space, FTF_GetCharWidth(font, '\t'));
    EXPECT_EQ(0, FTF_GetStringWidth(font, ""));
    EXPECT_EQ(3 * space, FTF_GetStringWidth(font, "abc"));  // a monospaced font

    // A wide character outside the atlas measures as a space until drawn.
    const uint16_t ideograph = 0x2588;  // full block
    EXPECT_EQ(space, FTF_GetCharWidth(font, ideograph));
    ASSERT_TRUE(_dynamicLoadBitmap(info, ideograph));
    EXPECT_EQ(info->cache[ideograph].advance, FTF_GetCharWidth(font, ideograph));
    FTF_DestroyFont(font);
}

// 0x1F marks the closing quote of a quoted word and is drawn as one.
TEST_F(FTFontTest, TheClosingQuoteMarkIsDrawnAsAClosingQuote)
{
    FTFGenConfig c = config(96, 14, true);
    _FTFont* font = FTF_CreateFont(kMono, &c);
    ASSERT_TRUE(font);
    FTFInfo* info = _info(font);
    ASSERT_TRUE(_dynamicLoadBitmap(info, 0x1F));
    ASSERT_TRUE(_dynamicLoadBitmap(info, 0x201D));
    const FTCharData& mark = info->cache[0x1F];
    const FTCharData& quote = info->cache[0x201D];
    EXPECT_EQ(quote.advance, mark.advance);
    EXPECT_EQ(std::vector<int>({quote.left, quote.top, quote.right, quote.bottom}),
              std::vector<int>({mark.left, mark.top, mark.right, mark.bottom}));
    FTF_DestroyFont(font);
}

TEST_F(FTFontTest, TheTableIsIndexedFromTheFirstCharacter)
{
    FTFGenConfig c = config(96, 14, true);
    c.firstChar = 'A';
    c.lastChar = 'Z';
    _FTFont* font = FTF_CreateFont(kMono, &c);
    ASSERT_TRUE(font);
    FTFInfo* info = _info(font);
    ASSERT_EQ(26u, info->table.size());
    EXPECT_EQ(info->tableEntry('A'), &info->table[0]);
    EXPECT_EQ(nullptr, info->tableEntry('a'));
    EXPECT_GT(info->table[0].right - info->table[0].left, 2);
    FTF_DestroyFont(font);
}

TEST_F(FTFontTest, The257thCharacterEvictsTheLeastUsed)
{
    FTFGenConfig c = config(96, 10, true);
    _FTFont* font = FTF_CreateFont(kMono, &c);
    ASSERT_TRUE(font);
    FTFInfo* info = _info(font);
    const uint32_t first = 0x400;  // Cyrillic
    for (uint32_t code = first; code < first + 256; ++code)
        ASSERT_TRUE(_dynamicLoadBitmap(info, code)) << code;
    ASSERT_EQ(256u, info->cache.size());
    ASSERT_TRUE(info->cacheTexture);
    for (auto& entry : info->cache)
        entry.second.useCount = entry.first == first + 7 ? 1 : 5;
    const uint32_t cell = info->cache[first + 7].cellIndex;
    FTCharData* added = _dynamicLoadBitmap(info, 0x3B1);  // Greek alpha
    ASSERT_TRUE(added);
    EXPECT_EQ(256u, info->cache.size());
    EXPECT_EQ(0u, info->cache.count(first + 7));
    EXPECT_EQ(cell, added->cellIndex);
    EXPECT_EQ(1u, added->useCount);
    FTF_DestroyFont(font);
}

TEST_F(FTFontTest, LargeGlyphsAreClippedToTheirCacheCell)
{
    FTFGenConfig c = config(96, 60, false);
    _FTFont* font = FTF_CreateFont(kMono, &c);
    ASSERT_TRUE(font);
    FTCharData* glyph = _dynamicLoadBitmap(_info(font), 'W');
    ASSERT_TRUE(glyph);
    EXPECT_LE((glyph->texRight - glyph->texLeft).raw(), 32 * 4096 / 512);
    EXPECT_LE((glyph->texBottom - glyph->texTop).raw(), 32 * 4096 / 512);
    EXPECT_LE(glyph->right - glyph->left, 32);
    FTF_DestroyFont(font);
}

// A size whose preloaded glyphs cannot fit the atlas is refused from the
// loaded glyphs' measures, before any glyph is rasterised (the largest size
// rasterised 256 glyphs of some 5,000 pixels a side first, gigabytes), with
// one trace; asked again, as every text of that look asks, it is refused at
// once, loading nothing.
TEST_F(FTFontTest, SizesTooLargeForTheAtlasAreRefusedBeforeRasterisingAndOnce)
{
    struct Case {
        int resolution, pointSize;
        bool bold, italic, antiAlias;
    };
    const Case cases[] = {
        {96, 200, false, false, true},
        {96, 600, false, false, true},
        {96, 4095, false, false, true},
        {96, 4095, true, true, true},
        {96, 4095, false, false, false},
        {0xffff, 1, false, false, true},
        // A size FreeType cannot set is remembered the same way.
        {0xffff, 4095, false, false, true},
    };
    for (const Case& c : cases) {
        FTFGenConfig gen = config(c.resolution, c.pointSize, true);
        gen.bold = c.bold;
        gen.italic = c.italic;
        gen.antiAlias = c.antiAlias;
        const std::string name = std::to_string(c.pointSize) + " at " + std::to_string(c.resolution) + " dpi";
        const uint32_t rasterised = _glyphsRasterised;
        testing::internal::CaptureStdout();
        EXPECT_EQ(nullptr, FTF_CreateFont(kMono, &gen)) << name;
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(rasterised, _glyphsRasterised) << name;
        EXPECT_NE(std::string::npos, out.find("size " + name)) << out;
        EXPECT_EQ(1, std::count(out.begin(), out.end(), '\n')) << out;

        const uint32_t loaded = _glyphsLoaded;
        testing::internal::CaptureStdout();
        for (int ask = 0; ask < 3; ++ask)
            EXPECT_EQ(nullptr, FTF_CreateFont(kMono, &gen)) << name;
        out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(loaded, _glyphsLoaded) << name;
        EXPECT_EQ("", out) << name;
    }

    // Refusals last until the module stops; started again, it judges anew.
    FTF_Uninitialize();
    ASSERT_EQ(1, FTF_Initialize(nullptr));
    FTFGenConfig gen = config(96, 4095, true);
    const uint32_t loaded = _glyphsLoaded;
    EXPECT_EQ(nullptr, FTF_CreateFont(kMono, &gen));
    EXPECT_LT(loaded, _glyphsLoaded);
}

// The judgement refuses nothing that fits: the largest sizes of this font
// file whose 256 glyphs fit the atlas at 96 dpi are made, in each style, and
// the next size up is not.
TEST_F(FTFontTest, TheLargestSizeThatFitsTheAtlasIsMade)
{
    struct Case {
        int pointSize;
        bool bold, italic, antiAlias;
    };
    const Case cases[] = {
        {35, false, false, true},
        {28, true, true, true},
        {36, false, false, false},
    };
    for (const Case& c : cases) {
        FTFGenConfig gen = config(96, c.pointSize, true);
        gen.bold = c.bold;
        gen.italic = c.italic;
        gen.antiAlias = c.antiAlias;
        _FTFont* font = FTF_CreateFont(kMono, &gen);
        ASSERT_TRUE(font) << c.pointSize;
        EXPECT_GT(FTF_GetStringWidth(font, "W"), 0);
        FTF_DestroyFont(font);
        gen.pointSize = c.pointSize + 1;
        EXPECT_EQ(nullptr, FTF_CreateFont(kMono, &gen)) << c.pointSize + 1;
    }
}

TEST_F(FTFontTest, GlowAlphaFollowsAGaussian)
{
    EXPECT_EQ(409, _glowDrawAlpha[24].raw());
    for (int corner : {0, 6, 42, 48})
        EXPECT_EQ(233, _glowDrawAlpha[corner].raw()) << corner;
    EXPECT_EQ(-3 * 4096, _glowDraw[0][0].raw());
    EXPECT_EQ(3 * 4096, _glowDraw[48][1].raw());
}

TEST(FTFontUtf8, DecodesWithinTheText)
{
    struct Case {
        const char* text;
        std::wstring expected;
    } cases[] = {
        {"", L""},
        {"abc", L"abc"},
        {"\xC3\xA9", L"\u00E9"},
        {"\xE2\x82\xAC!", L"\u20AC!"},
        {"\xF0\x9F\x98\x80", std::wstring(1, wchar_t(0x1F600))},
        {"\x80x", L"\u0080x"},                          // a stray continuation byte stands alone
        {"\xE2\x82", std::wstring(1, wchar_t((0x2 << 6) | 0x02))},  // cut short by the end
        {"a\xF0", std::wstring(L"a") + wchar_t(0)},
    };
    for (const Case& c : cases) {
        std::wstring out;
        EXPECT_EQ(int(c.expected.size()), FTF_UFT8ToUnicode(c.text, out)) << c.text;
        EXPECT_EQ(c.expected, out) << c.text;
    }
    std::string longText(3000, 'x');
    std::wstring out;
    EXPECT_EQ(int(kMaxDecodedChars), FTF_UFT8ToUnicode(longText.c_str(), out));
}

TEST(FTFontUtf8, EncodesUpTo16Bits)
{
    const wchar_t text[] = {L'a', 0xE9, 0x20AC, 0x1F600, L'z'};
    char* out = nullptr;
    EXPECT_EQ(7, FTF_Unicode2UTF8(text, 5, &out));
    ASSERT_TRUE(out);
    EXPECT_STREQ("a\xC3\xA9\xE2\x82\xAC" "z", out);
    std::wstring back;
    FTF_UFT8ToUnicode(out, back);
    EXPECT_EQ(std::wstring(L"a\u00E9\u20ACz"), back);
    free(out);
}

// Each word of a configuration that changes how a font renders gives it a
// record of its own; the same words find the same record.
TEST_F(FTFontTest, EveryWordOfTheConfigurationIsPartOfTheKey)
{
    const FTFGenConfig base = config(96, 12, true);
    static const uint16_t kRanges[] = {32, 126};
    static const uint16_t kOtherRanges[] = {32, 127};
    struct Case {
        const char* word;
        void (*change)(FTFGenConfig&);
    };
    const Case cases[] = {
        {"resolution", [](FTFGenConfig& c) { c.resolution = 97; }},
        {"point size", [](FTFGenConfig& c) { c.pointSize = 13; }},
        {"line space", [](FTFGenConfig& c) { c.lineSpace = 2; }},
        {"character space", [](FTFGenConfig& c) { c.charSpace = -1; }},
        {"bold", [](FTFGenConfig& c) { c.bold = 1; }},
        {"italic", [](FTFGenConfig& c) { c.italic = 1; }},
        {"anti-aliasing", [](FTFGenConfig& c) { c.antiAlias = 0; }},
        {"preload", [](FTFGenConfig& c) { c.preload = 0; }},
        {"first character", [](FTFGenConfig& c) { c.firstChar = 32; }},
        {"last character", [](FTFGenConfig& c) { c.lastChar = 127; }},
        {"ranges", [](FTFGenConfig& c) { c.ranges = kRanges, c.rangeCount = 1; }},
    };
    const std::string key = _fontKey(kMono, &base);
    EXPECT_EQ(key, _fontKey(kMono, &base));
    for (const Case& c : cases) {
        FTFGenConfig changed = base;
        c.change(changed);
        EXPECT_NE(key, _fontKey(kMono, &changed)) << c.word;
    }
    FTFGenConfig ranged = base, otherRanges = base;
    ranged.ranges = kRanges, ranged.rangeCount = 1;
    otherRanges.ranges = kOtherRanges, otherRanges.rangeCount = 1;
    EXPECT_NE(_fontKey(kMono, &ranged), _fontKey(kMono, &otherRanges));
}

// Two font files whose paths differ only after their first 500 characters
// are two fonts, not one record found under a cut key.
TEST_F(FTFontTest, LongPathsThatDifferOnlyAtTheirEndsAreTwoFonts)
{
    scratch::ScratchDir dir("sbfontpath");
    std::string folder = dir.path();
    for (int i = 0; i < 3; ++i) {
        folder += "/" + std::string(200, char('a' + i));
        ASSERT_EQ(0, mkdir(folder.c_str(), 0700)) << folder;
    }
    const std::string mono = folder + "/one.ttf", sans = folder + "/two.ttf";
    ASSERT_EQ(0, symlink(kMono, mono.c_str()));
    ASSERT_EQ(0, symlink("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", sans.c_str()));

    FTFGenConfig c = config(96, 12, true);
    _FTFont* a = FTF_CreateFont(mono.c_str(), &c);
    _FTFont* b = FTF_CreateFont(sans.c_str(), &c);
    ASSERT_TRUE(a && b);
    EXPECT_NE(_info(a), _info(b));
    // The monospaced face gives "i" and "W" one width; the other does not.
    EXPECT_EQ(FTF_GetCharWidth(a, 'i'), FTF_GetCharWidth(a, 'W'));
    EXPECT_NE(FTF_GetCharWidth(b, 'i'), FTF_GetCharWidth(b, 'W'));
    FTF_DestroyFont(a);
    FTF_DestroyFont(b);
}

namespace {

const char kSans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Writes bytes over the file in place (the same inode), or as a new file.
void writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The process's peak resident memory in KiB since resetPeak().
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }
long peakKiB()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

int openDescriptors()
{
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        (void)entry;
        ++count;
    }
    return count;
}

uint32_t bigEndian32(const std::string& bytes, size_t at)
{
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value = value << 8 | uint8_t(bytes[at + i]);
    return value;
}

void putBigEndian32(std::string& bytes, size_t at, uint32_t value)
{
    for (size_t i = 0; i < 4; ++i)
        bytes[at + i] = char(value >> (24 - 8 * i));
}

// The font at from written to path with its character map moved to the end
// and said to be length bytes long, zeros after the map it had (a sparse
// file): FreeType loads that table whole.
void writeWithLongCharacterMap(const std::string& from, const std::string& path, uint32_t length)
{
    std::string bytes = readFileBytes(from);
    const size_t tables = size_t(uint8_t(bytes[4])) << 8 | uint8_t(bytes[5]);
    for (size_t entry = 12; entry < 12 + 16 * tables; entry += 16) {
        if (bytes.compare(entry, 4, "cmap") != 0)
            continue;
        const std::string map = bytes.substr(bigEndian32(bytes, entry + 8), bigEndian32(bytes, entry + 12));
        const size_t at = (bytes.size() + 3) & ~size_t(3);
        putBigEndian32(bytes, entry + 8, uint32_t(at));
        putBigEndian32(bytes, entry + 12, length);
        bytes.resize(at, '\0');
        bytes += map;
        writeBytes(path, bytes);
        ASSERT_EQ(0, truncate(path.c_str(), off_t(at + length)));
        return;
    }
    FAIL() << from << " has no character map";
}

} // namespace

// FreeType's heap counts the blocks the allocator really gives, which may be
// larger than asked for: filled with all the room it has left, after none or
// one block of a byte (the allocator rounds the last block past the bound in
// one of the two at least), it admits nothing more.
TEST_F(FTFontTest, FontHeapAdmitsNothingPastItsBound)
{
    FTFGenConfig c = config(96, 12, false);
    _FTFont* font = FTF_CreateFont(kMono, &c);
    ASSERT_TRUE(font);
    FT_Memory memory = _info(font)->face->memory;
    // The largest block the heap admits now, found by halving.
    auto room = [memory] {
        long low = 0, high = long(kFontHeapBytes);
        while (low < high) {
            const long size = low + (high - low + 1) / 2;
            if (void* block = memory->alloc(memory, size)) {
                memory->free(memory, block);
                low = size;
            } else {
                high = size - 1;
            }
        }
        return low;
    };
    for (int bytes = 0; bytes < 2; ++bytes) {
        std::vector<void*> blocks;
        if (bytes)
            blocks.push_back(memory->alloc(memory, bytes));
        blocks.push_back(memory->alloc(memory, room()));
        ASSERT_TRUE(blocks.front() && blocks.back()) << bytes;
        void* more = memory->alloc(memory, 1 << 20);
        EXPECT_EQ(nullptr, more) << bytes;
        void* grown = memory->realloc(memory, 0, long(kFontHeapBytes), blocks.back());
        EXPECT_EQ(nullptr, grown) << bytes;
        if (grown)
            blocks.back() = grown;
        if (more)
            blocks.push_back(more);
        for (void* block : blocks)
            memory->free(memory, block);
    }
    EXPECT_TRUE(_dynamicLoadBitmap(_info(font), 'A'));
    FTF_DestroyFont(font);
}

// Every name that leads to one font file (a link, a hard link, a path that
// climbs and comes back) and every look made from it share one FreeType face
// and one open file; another file with the same bytes is another face.
TEST_F(FTFontTest, EveryNameAndLookOfAFontFileShareOneFace)
{
    scratch::ScratchDir dir("sbfontnames");
    ASSERT_EQ(0, mkdir(dir.path("fonts").c_str(), 0700));
    const std::string file = dir.path("fonts/Mono.ttf");
    writeBytes(file, readFileBytes(kMono));
    ASSERT_EQ(0, symlink(file.c_str(), dir.path("Link.ttf").c_str()));
    ASSERT_EQ(0, link(file.c_str(), dir.path("Hard.ttf").c_str()));
    const std::string names[] = {file, dir.path("Link.ttf"), dir.path("Hard.ttf"),
                                 dir.path("fonts/../fonts/Mono.ttf"), dir.path("./fonts//Mono.ttf")};
    const int descriptors = openDescriptors();
    std::vector<_FTFont*> fonts;
    for (const std::string& name : names) {
        // One look every name shares and one of its own.
        for (int size : {12, 13 + int(fonts.size())}) {
            FTFGenConfig c = config(96, size, true);
            fonts.push_back(FTF_CreateFont(name.c_str(), &c));
            ASSERT_TRUE(fonts.back()) << name << " at " << size;
            EXPECT_EQ(_info(fonts.front())->face, _info(fonts.back())->face) << name << " at " << size;
        }
    }
    EXPECT_EQ(descriptors + 1, openDescriptors());

    const std::string copy = dir.path("Copy.ttf");
    writeBytes(copy, readFileBytes(kMono));
    FTFGenConfig c = config(96, 12, true);
    _FTFont* other = FTF_CreateFont(copy.c_str(), &c);
    ASSERT_TRUE(other);
    EXPECT_NE(_info(fonts.front())->face, _info(other)->face);
    EXPECT_EQ(FTF_GetStringWidth(fonts.front(), "same"), FTF_GetStringWidth(other, "same"));
    FTF_DestroyFont(other);
    for (_FTFont* font : fonts)
        FTF_DestroyFont(font);
}

// A font file far larger than the font it holds (the font followed by
// zeros, sparse on disk) is read as its face needs it: memory stays as it
// was whatever the file's size, including sizes no whole-file read takes,
// and the font draws as the plain file does.
TEST_F(FTFontTest, AFontFileIsReadAsItsFaceNeedsItWhateverItsSize)
{
    scratch::ScratchDir dir("sbfontlarge");
    FTFGenConfig c = config(96, 12, true);
    _FTFont* plain = FTF_CreateFont(kMono, &c);
    ASSERT_TRUE(plain);
    for (uint64_t mebibytes : {200, 1024}) {
        const std::string file = dir.path(std::to_string(mebibytes) + ".ttf");
        writeBytes(file, readFileBytes(kMono));
        ASSERT_EQ(0, truncate(file.c_str(), off_t(mebibytes << 20)));
        resetPeak();
        const long before = peakKiB();
        _FTFont* font = FTF_CreateFont(file.c_str(), &c);
        ASSERT_TRUE(font) << mebibytes << " MiB";
        FTCharData* glyph = _dynamicLoadBitmap(_info(font), 0x416);  // Cyrillic, loaded on demand
        ASSERT_TRUE(glyph) << mebibytes << " MiB";
        EXPECT_EQ(_dynamicLoadBitmap(_info(plain), 0x416)->advance, glyph->advance);
        EXPECT_EQ(FTF_GetStringWidth(plain, "Page one"), FTF_GetStringWidth(font, "Page one"));
        EXPECT_LT(peakKiB() - before, 32 * 1024) << mebibytes << " MiB";
        FTF_DestroyFont(font);
    }
    FTF_DestroyFont(plain);
}

// A font whose directory names a table larger than FreeType may hold for
// the fonts (its character map, loaded whole, made 100 MiB long) is refused
// with one line, memory staying as it was; the ordinary font still opens.
TEST_F(FTFontTest, AFontWhoseTablesNeedMoreThanFontsMayHoldIsRefused)
{
    scratch::ScratchDir dir("sbfonttable");
    const std::string file = dir.path("LongMap.ttf");
    writeWithLongCharacterMap(kMono, file, 100u << 20);
    FTFGenConfig c = config(96, 12, true);
    resetPeak();
    const long before = peakKiB();
    testing::internal::CaptureStdout();
    _FTFont* font = FTF_CreateFont(file.c_str(), &c);
    _FTFont* again = FTF_CreateFont(file.c_str(), &c);
    const std::string trace = testing::internal::GetCapturedStdout();
    EXPECT_EQ(nullptr, font);
    EXPECT_EQ(nullptr, again);
    EXPECT_LT(peakKiB() - before, 32 * 1024);
    const std::string line = file + ": cannot open the font: its tables need more than";
    EXPECT_NE(std::string::npos, trace.find(line)) << trace;
    EXPECT_EQ(trace.find(line), trace.rfind(line)) << trace;
    _FTFont* plain = FTF_CreateFont(kMono, &c);
    EXPECT_TRUE(plain);
    FTF_DestroyFont(plain);
}

// Each face keeps its file open: past kMaxFontFiles files open at once a
// new file is refused (once traced), and opens once another file's fonts
// are gone.
TEST_F(FTFontTest, OpenFontFilesAreBounded)
{
    scratch::ScratchDir dir("sbfontfiles");
    const std::string bytes = readFileBytes(kMono);
    FTFGenConfig c = config(96, 12, false);
    std::vector<_FTFont*> fonts;
    const int descriptors = openDescriptors();
    for (size_t i = 0; i < kMaxFontFiles; ++i) {
        const std::string file = dir.path(std::to_string(i) + ".ttf");
        writeBytes(file, bytes);
        fonts.push_back(FTF_CreateFont(file.c_str(), &c));
        ASSERT_TRUE(fonts.back()) << i;
    }
    EXPECT_EQ(descriptors + int(kMaxFontFiles), openDescriptors());
    const std::string last = dir.path("last.ttf");
    writeBytes(last, bytes);
    testing::internal::CaptureStdout();
    EXPECT_EQ(nullptr, FTF_CreateFont(last.c_str(), &c));
    EXPECT_EQ(nullptr, FTF_CreateFont(last.c_str(), &c));
    const std::string trace = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, trace.find(last + ": 64 font files are open already")) << trace;
    EXPECT_EQ(trace.find(last), trace.rfind(last)) << trace;
    // A file already open is shared, however many are open.
    FTFGenConfig other = config(96, 14, false);
    _FTFont* shared = FTF_CreateFont(dir.path("0.ttf").c_str(), &other);
    ASSERT_TRUE(shared);
    FTF_DestroyFont(shared);
    EXPECT_EQ(descriptors + int(kMaxFontFiles), openDescriptors());

    // The last file's fonts go for good (their records kept idle no more).
    FTF_DestroyFont(fonts.back());
    fonts.pop_back();
    FTF_ReleaseStaleFonts();
    FTF_ReleaseStaleFonts();
    _FTFont* opened = FTF_CreateFont(last.c_str(), &c);
    EXPECT_TRUE(opened);
    FTF_DestroyFont(opened);
    for (_FTFont* font : fonts)
        FTF_DestroyFont(font);
}

// A font file that changes between two asks: a later look reads it as it
// is now; the looks made before read the changed file through their face
// without harm; a file cut short is refused to new looks.
TEST_F(FTFontTest, AFontFileChangedOnDiskIsReadAsItIsNow)
{
    scratch::ScratchDir dir("sbfontchanged");
    const std::string file = dir.path("Font.ttf");
    writeBytes(file, readFileBytes(kMono));
    FTFGenConfig c12 = config(96, 12, true), c14 = config(96, 14, true), c16 = config(96, 16, true),
                 c18 = config(96, 18, true);
    _FTFont* mono = FTF_CreateFont(file.c_str(), &c12);
    ASSERT_TRUE(mono);
    EXPECT_EQ(FTF_GetCharWidth(mono, 'i'), FTF_GetCharWidth(mono, 'W'));

    // Written over in place with a proportional font.
    writeBytes(file, readFileBytes(kSans));
    _FTFont* sans = FTF_CreateFont(file.c_str(), &c14);
    ASSERT_TRUE(sans);
    EXPECT_NE(_info(mono)->face, _info(sans)->face);
    EXPECT_NE(FTF_GetCharWidth(sans, 'i'), FTF_GetCharWidth(sans, 'W'));
    for (uint32_t code = 0x400; code < 0x480; ++code)
        _dynamicLoadBitmap(_info(mono), code);

    // Cut short in place.
    ASSERT_EQ(0, truncate(file.c_str(), 100));
    for (uint32_t code = 0x480; code < 0x500; ++code) {
        _dynamicLoadBitmap(_info(mono), code);
        _dynamicLoadBitmap(_info(sans), code);
    }
    EXPECT_EQ(nullptr, FTF_CreateFont(file.c_str(), &c16));

    // Replaced by another file under the same name.
    const std::string replacement = dir.path("Replacement.ttf");
    writeBytes(replacement, readFileBytes(kMono));
    ASSERT_EQ(0, rename(replacement.c_str(), file.c_str()));
    _FTFont* again = FTF_CreateFont(file.c_str(), &c18);
    ASSERT_TRUE(again);
    EXPECT_EQ(FTF_GetCharWidth(again, 'i'), FTF_GetCharWidth(again, 'W'));
    for (_FTFont* font : {mono, sans, again})
        FTF_DestroyFont(font);
}

// A font name that is a pipe, a link to a device or a folder is refused at
// once, never waited on or read without end.
TEST_F(FTFontTest, FontNamesThatAreNotRegularFilesAreRefused)
{
    scratch::ScratchDir dir("sbfontspecial");
    FTFGenConfig c = config(96, 12, true);
    for (const special::Kind& kind : special::kKinds) {
        const std::string file = dir.path(std::string("Font-") + std::to_string(&kind - special::kKinds) + ".ttf");
        ASSERT_TRUE(kind.make(file)) << kind.name;
        bool blocked = false;
        _FTFont* font = special::runBounded(file, [&] { return FTF_CreateFont(file.c_str(), &c); }, &blocked);
        EXPECT_FALSE(blocked) << kind.name;
        EXPECT_EQ(nullptr, font) << kind.name;
    }
}
