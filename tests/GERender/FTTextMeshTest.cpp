// Kept text quads: a draw through a mesh that last drew something else must
// give exactly the picture of a fresh draw of what it shows now, and an
// unchanged draw the same picture again.
#include <gtest/gtest.h>

#include <GLES/gl.h>

#include <functional>
#include <string>
#include <vector>

#include "BaseFramework/AppGameManager.h"
#include "GERender/FTFont.h"
#include "GERender/Render2D.h"
#include "TextureTestSupport.h"

namespace {

const char* const kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

// What one draw shows: the arguments of FTF_DrawText and, batched, the
// per-character colours of a story word.
struct Draw {
    _FTFont* font;
    std::string text;
    int x = 20, y = 30, width = 200, height = 80;
    FTDWORD flags = FTF_DROPSHADOW;
    FTVector4 colours[2] = {FTVector4(Fixed(0.5f), Fixed(0.5f), Fixed(0.5f), Fixed(1)),
                            FTVector4(Fixed(1), Fixed(1), Fixed(1), Fixed(1))};
    bool batched = false;
    float moveX = 0;                 // batched: the world transform's offset
    std::vector<uint16_t> lit;       // batched: the buffer index of each character
    int repeat = 1;                  // draws of it in one batch
};

class FTTextMeshTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fixtures::glContext();
        ASSERT_EQ(1, RH_InitRenderSystem());
        small = makeFont(12);
        large = makeFont(20);
        ASSERT_TRUE(small && large);
    }
    void TearDown() override
    {
        FTF_DestroyFont(small);
        FTF_DestroyFont(large);
        RH_UninitRenderSystem();
    }

    // The picture of one draw on a cleared screen; through the mesh when
    // given, else fresh.
    // With slotTail, the positions the batch's current slot holds before it
    // is drawn.
    fixtures::Bytes picture(const Draw& d, FTTextMesh* mesh, fixtures::Bytes* slotTail = nullptr)
    {
        glViewport(0, 0, GScreenWidth, GScreenHeight);
        glClearColor(0, 0, 0, 1);
        RH_ClearScreen();
        RH_Set2DMode(0, 0, GScreenWidth, GScreenHeight);
        const uint32_t table[2] = {0xFFFFFFFFu, 0xFF2020E0u};
        FTFontColorBuffer buffer = {d.lit.data(), table};
        FTMatrix matrix;
        Fixed* m = matrix.data();
        for (int i = 0; i < 16; ++i)
            m[i] = Fixed(i % 5 == 0 ? 1 : 0);
        m[12] = Fixed(d.moveX);
        if (d.batched) {
            FTF_SetRenderMode(FTF_RENDER_MODE_BATCHED);
            FTF_SetColorBuffer(&buffer);
            Render2D::instance().begin(Render2D::kModePosition | Render2D::kModeTexCoord | Render2D::kModeColor);
        }
        for (int i = 0; i < d.repeat; ++i) {
            const int drawn = mesh ? FTF_DrawTextKept(mesh, d.font, d.text.c_str(), Fixed(d.x), Fixed(d.y),
                                                      d.batched ? nullptr : d.colours, d.width, d.height, d.flags,
                                                      d.batched ? &matrix : nullptr)
                                   : FTF_DrawText(d.font, d.text.c_str(), Fixed(d.x), Fixed(d.y),
                                                  d.batched ? nullptr : d.colours, d.width, d.height, d.flags,
                                                  d.batched ? &matrix : nullptr);
            EXPECT_EQ(1, drawn);
        }
        if (slotTail) {
            const Render2D::BatchBuffer& slot = Render2D::instance().current();
            slotTail->assign(slot.m_pPositions, slot.m_pPosCursor);
        }
        if (d.batched) {
            Render2D::instance().end();
            FTF_SetColorBuffer(nullptr);
            FTF_SetRenderMode(FTF_RENDER_MODE_SELF);
        }
        const unsigned width = unsigned(GScreenWidth), height = unsigned(GScreenHeight);
        fixtures::Bytes pixels(width * height * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, GLsizei(width), GLsizei(height), GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    // A font whose Latin-1 glyphs are all in its atlas.
    static _FTFont* makeFont(int pointSize)
    {
        FTFGenConfig config;
        FTF_InitConfig(&config);
        config.resolution = 96;
        config.pointSize = pointSize;
        config.antiAlias = 1;
        config.preload = 1;
        config.lastChar = 255;
        return FTF_CreateFont(kFontFile, &config);
    }

    static size_t ink(const fixtures::Bytes& pixels)
    {
        size_t lit = 0;
        for (size_t i = 0; i < pixels.size(); i += 4)
            lit += pixels[i] + pixels[i + 1] + pixels[i + 2] != 0;
        return lit;
    }

    _FTFont* small = nullptr;
    _FTFont* large = nullptr;
};

} // namespace

TEST_F(FTTextMeshTest, ADrawThatShowsSomethingElseIsMadeAgain)
{
    Draw plain;
    plain.font = small;
    plain.text = "Once upon a time";
    Draw word;
    word.font = small;
    word.text = "little";
    word.batched = true;
    word.flags = 0x20;
    word.lit.assign(256, 0);

    struct Case {
        const char* name;
        Draw before;
        std::function<void(Draw&)> change;
    };
    const std::vector<Case> cases = {
        {"unchanged", plain, [](Draw&) {}},
        {"the text is edited", plain, [](Draw& d) { d.text = "Once upon a tide"; }},
        {"another language", plain, [](Draw& d) { d.text = "Il \xc3\xa9tait une fois"; }},
        {"a font of another size", plain, [this](Draw& d) { d.font = large; }},
        {"the colour fades", plain, [](Draw& d) { d.colours[1].w = Fixed(0.5f); }},
        {"the box narrows and the text wraps", plain, [](Draw& d) { d.width = 60; }},
        {"the control moves", plain, [](Draw& d) { d.x += 7; }},
        {"centred", plain, [](Draw& d) { d.flags |= FTF_ALIGN_HCENTER; }},
        {"glowing", plain, [](Draw& d) { d.flags = FTF_GLOW; }},
        {"word unchanged", word, [](Draw&) {}},
        {"the narration lights the word", word, [](Draw& d) { d.lit.assign(256, 1); }},
        {"the finger lights one letter", word, [](Draw& d) { d.lit[2] = 1; }},
        {"the page turns the word away", word, [](Draw& d) { d.moveX = 150; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Draw after = c.before;
        c.change(after);
        FTTextMesh mesh;
        const fixtures::Bytes first = picture(c.before, &mesh);
        EXPECT_EQ(picture(c.before, nullptr), first);
        const fixtures::Bytes kept = picture(after, &mesh);
        const fixtures::Bytes fresh = picture(after, nullptr);
        EXPECT_GT(ink(fresh), 50u);
        EXPECT_TRUE(kept == fresh);
        // And drawn again unchanged from the mesh.
        EXPECT_TRUE(picture(after, &mesh) == fresh);
    }
}

// A batch's slot holds 4,096 quads: 110 draws of a 40-letter line fill it in
// the middle of a kept draw, which must go on in the next batch exactly where
// a fresh draw would.
TEST_F(FTTextMeshTest, KeptQuadsPastAFullSlotGoOnWhereFreshOnesWould)
{
    Draw line;
    line.font = small;
    line.text = "Once upon a time a little bird sang out.";
    ASSERT_EQ(40u, line.text.size());
    line.width = 470;
    line.batched = true;
    line.flags = 0x20;
    line.lit.assign(256, 0);
    line.lit[3] = 1;
    line.repeat = 110;
    fixtures::Bytes freshTail, keptTail;
    const fixtures::Bytes fresh = picture(line, nullptr, &freshTail);
    FTTextMesh mesh;
    const fixtures::Bytes kept = picture(line, &mesh, &keptTail);
    ASSERT_TRUE(mesh.valid);
    EXPECT_EQ((110u * 40u - Render2D::kQuadsPerSlot) * 32u, freshTail.size());
    EXPECT_TRUE(keptTail == freshTail);
    EXPECT_GT(ink(fresh), 50u);
    EXPECT_TRUE(kept == fresh);
}

// A mesh keeps quads of preloaded glyphs only: a character of the glyph
// cache may lose its cell, so such a text is laid out every time.
TEST_F(FTTextMeshTest, TextsOfTheGlyphCacheAndUnderlinesAreNotKept)
{
    Draw greek;
    greek.font = small;
    greek.text = "\xce\xb1\xce\xb2\xce\xb3";
    FTTextMesh mesh;
    picture(greek, &mesh);
    EXPECT_FALSE(mesh.valid);
    Draw underlined;
    underlined.font = small;
    underlined.text = "story";
    underlined.flags = FTF_UNDERLINE;
    picture(underlined, &mesh);
    EXPECT_FALSE(mesh.valid);
    EXPECT_TRUE(picture(underlined, &mesh) == picture(underlined, nullptr));
    underlined.flags = 0;
    picture(underlined, &mesh);
    EXPECT_TRUE(mesh.valid);
}

// A font made where a destroyed one lived is another font to the mesh.
TEST_F(FTTextMeshTest, AFontMadeAfterTheKeptOneDestroyedIsNotTakenForIt)
{
    Draw d;
    d.text = "The end";
    d.font = makeFont(16);
    ASSERT_TRUE(d.font);
    FTTextMesh mesh;
    picture(d, &mesh);
    FTF_DestroyFont(d.font);
    d.font = makeFont(24);
    ASSERT_TRUE(d.font);
    EXPECT_TRUE(picture(d, &mesh) == picture(d, nullptr));
    FTF_DestroyFont(d.font);
}
