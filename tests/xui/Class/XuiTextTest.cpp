#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GERender/FTFont.h"
#include "GERender/Render2D.h"
#include "XuiClassGLTestSupport.h"
#include "xui/Class/XuiTextClass.h"
#include "xui/Class/XuiTextPresenterClass.h"

namespace {

using gltest::pixel;
using xuitest::PartOf;

// What a screen area shows: the brightest red and green and where ink is.
struct Ink {
    int maxRed = 0, maxGreen = 0, pixels = 0;
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    int redPixels = 0, greenPixels = 0;
};

Ink Scan(int x0, int y0, int x1, int y1)
{
    Ink ink;
    std::vector<gltest::Rgba> rows(size_t(x1 - x0) * size_t(y1 - y0));
    glReadPixels(x0, 272 - y1, x1 - x0, y1 - y0, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const gltest::Rgba& c = rows[size_t(y1 - 1 - y) * size_t(x1 - x0) + size_t(x - x0)];
            ink.maxRed = std::max(ink.maxRed, int(c.r));
            ink.maxGreen = std::max(ink.maxGreen, int(c.g));
            if (c.r == 0 && c.g == 0 && c.b == 0)
                continue;
            ++ink.pixels;
            ink.redPixels += c.r > 128 && c.g < 64;
            ink.greenPixels += c.g > 128 && c.r < 64;
            ink.left = std::min(ink.left, x);
            ink.top = std::min(ink.top, y);
            ink.right = std::max(ink.right, x);
            ink.bottom = std::max(ink.bottom, y);
        }
    }
    return ink;
}

const XUIColor kTextGreen = {0, 1, 0, 1};
const XUIColor kRedShadow = {1, 0, 0, 1};

class XuiTextTest : public xuitest::XuiClassGLTest {
protected:
    void SetUp() override
    {
        XuiClassGLTest::SetUp();
        // Fonts named without a folder are found under the title's "Data/Fonts".
        char cwd[4096];
        ASSERT_NE(nullptr, getcwd(cwd, sizeof cwd));
        mCwd = cwd;
        ASSERT_EQ(0, chdir((std::string(SB_SOURCE_DIR) + "/sample").c_str()));
        ASSERT_EQ(1, FTF_Initialize(nullptr));
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }

    void TearDown() override
    {
        DestroyObjects();
        FTF_SetRenderMode(FTF_RENDER_MODE_SELF);
        FTF_Uninitialize();
        glDisable(GL_BLEND);
        EXPECT_EQ(0, chdir(mCwd.c_str()));
        XuiClassGLTest::TearDown();
    }

    // A text element or presenter at (x, y), w x h, in green with a red
    // shadow, its resources initialised; a text element at pointSize if given.
    _XUIOBJ* Make(const char* className, float x, float y, float w, float h, uint32_t style, float pointSize = 0)
    {
        _XUIOBJ* hObj = Create(className, "t");
        Xui::XuiElement* element = Xui::XuiElementFromHandle(hObj);
        element->m_Width = w;
        element->m_Height = h;
        XUIVector at = {x, y, 0};
        XuiElementSetPosition(hObj, &at);
        if (auto* text = PartOf<Xui::XuiText>(hObj)) {
            text->m_TextColor = kTextGreen;
            text->m_DropShadowColor = kRedShadow;
            text->m_TextStyle = style;
            if (pointSize > 0)
                text->m_PointSize = pointSize;
        } else if (auto* presenter = PartOf<Xui::XuiTextPresenter>(hObj)) {
            presenter->m_TextColor = kTextGreen;
            presenter->m_DropShadowColor = kRedShadow;
            presenter->m_TextStyle = style;
        }
        InitResources(hObj);
        return hObj;
    }

    // Draws the presenter into a batch held open as a stage text control holds it.
    static void RenderBatched(_XUIOBJ* hObj)
    {
        RH_ClearScreen();
        RHI::SetMatrixIdentity(RHI::MM_World);
        FTF_SetRenderMode(FTF_RENDER_MODE_BATCHED);
        Render2D::instance().begin(Render2D::kModePosition | Render2D::kModeTexCoord | Render2D::kModeColor);
        XUIMessage message;
        XUIMessageRender data;
        XuiMessageRender(&message, &data, nullptr, 0xFFFFFFFFu, 0);
        EXPECT_EQ(XUI_S_OK, XuiInvokeRender(hObj, &message));
        Render2D::instance().end();
        FTF_SetRenderMode(FTF_RENDER_MODE_SELF);
    }

    // Destroys an object as a released scene does, queue and all.
    void Release(_XUIOBJ* hObj)
    {
        Forget(hObj);
        XuiDestroyObject(hObj);
        Xui::XuiDestroyObjectInQueue();
    }

    std::string mCwd;
};

TEST_F(XuiTextTest, TheFontIsMadeOnceFromTheFontName)
{
    _XUIOBJ* hObj = Create("XuiText", "t");
    Xui::XuiText* text = PartOf<Xui::XuiText>(hObj);
    EXPECT_EQ(15.0f, text->m_PointSize);
    EXPECT_EQ(0x120u, text->m_TextStyle);
    EXPECT_EQ(nullptr, text->m_pFont);

    // An empty "Font" is the title's default font.
    InitResources(hObj);
    ASSERT_NE(nullptr, text->m_pFont);
    const FTF_Internal::FTFInfo* info = FTF_Internal::_info(text->m_pFont);
    EXPECT_NE(std::string::npos, info->key.find("Data/Fonts/DefaultMono.ttf")) << info->key;
    EXPECT_EQ(15, info->config.pointSize);
    EXPECT_EQ(96, info->config.resolution);

    // Later changes do not make another font.
    _FTFont* font = text->m_pFont;
    text->m_PointSize = 30;
    InitResources(hObj);
    EXPECT_EQ(font, text->m_pFont);
    EXPECT_EQ(15, FTF_Internal::_info(text->m_pFont)->config.pointSize);

    // A name gets ".ttf"; the style asks for italic and bold.
    _XUIOBJ* named = Create("XuiText", "n");
    Xui::XuiText* namedText = PartOf<Xui::XuiText>(named);
    namedText->m_Font = "DefaultMono";
    namedText->m_TextStyle = 0x6;
    InitResources(named);
    ASSERT_NE(nullptr, namedText->m_pFont);
    info = FTF_Internal::_info(namedText->m_pFont);
    EXPECT_NE(std::string::npos, info->key.find("Data/Fonts/DefaultMono.ttf")) << info->key;
    EXPECT_EQ(1u, info->config.italic);
    EXPECT_EQ(1u, info->config.bold);

    // A missing font file, or a name of any length, leaves no font.
    for (const std::string& name : {std::string("Missing"), std::string(1000, 'f')}) {
        _XUIOBJ* missing = Create("XuiText", "m");
        PartOf<Xui::XuiText>(missing)->m_Font = name;
        testing::internal::CaptureStdout();
        InitResources(missing);
        std::string said = testing::internal::GetCapturedStdout();
        EXPECT_EQ(nullptr, PartOf<Xui::XuiText>(missing)->m_pFont) << name.size();
        EXPECT_NE(std::string::npos, said.find("FTFont Data/Fonts/" + name.substr(0, 100))) << said;
        EXPECT_EQ(0, XuiTextElementSetText(missing, "drawn by no font"));
        Render(missing);
        EXPECT_EQ(0, Scan(0, 0, 480, 272).pixels) << name.size();
    }
}

// A skin's text looks name their fonts in their properties: made ahead, each
// is the font a look of those properties makes; other elements make none.
TEST_F(XuiTextTest, ASkinsFontsAreMadeAheadAsItsLooksMakeThem)
{
    xuitest::WriteText(mDir.Path("skin.xui"),
                       "<XuiCanvas><XuiVisual><Properties><Id>Button</Id></Properties>"
                       "<XuiImage><Properties><Id>Face</Id><Width>10</Width></Properties></XuiImage>"
                       "<XuiTextPresenter><Properties><Id>Label</Id><PointSize>11</PointSize>"
                       "<TextStyle>5408</TextStyle></Properties></XuiTextPresenter>"
                       "<XuiText><Properties><Id>Note</Id><Font>DefaultMono</Font>"
                       "<LineSpacingAdjust>3</LineSpacingAdjust></Properties></XuiText>"
                       "</XuiVisual></XuiCanvas>");
    std::vector<_FTFont*> fonts = Xui::XuiMakeSkinFonts(mDir.Path("skin.xui").c_str());
    ASSERT_EQ(2u, fonts.size());

    _XUIOBJ* label = Create("XuiText", "label");
    PartOf<Xui::XuiText>(label)->m_PointSize = 11;
    PartOf<Xui::XuiText>(label)->m_TextStyle = 5408;
    InitResources(label);
    EXPECT_EQ(FTF_Internal::_info(fonts[0]), FTF_Internal::_info(PartOf<Xui::XuiText>(label)->m_pFont));
    _XUIOBJ* note = Create("XuiText", "note");
    PartOf<Xui::XuiText>(note)->m_Font = "DefaultMono";
    PartOf<Xui::XuiText>(note)->m_LineSpacingAdjust = 3;
    InitResources(note);
    EXPECT_EQ(FTF_Internal::_info(fonts[1]), FTF_Internal::_info(PartOf<Xui::XuiText>(note)->m_pFont));
    EXPECT_EQ(15, FTF_Internal::_info(fonts[1])->config.pointSize);
    for (_FTFont* font : fonts)
        FTF_DestroyFont(font);

    // A skin that cannot be read makes none.
    EXPECT_TRUE(Xui::XuiMakeSkinFonts(mDir.Path("missing.xui").c_str()).empty());
}

TEST_F(XuiTextTest, ScenesShareTheirFontsAndOutliveEachOther)
{
    // The texts of two scenes at the default size share one font.
    _XUIOBJ* first = Make("XuiText", 20, 20, 200, 40, 0x20);
    _XUIOBJ* second = Make("XuiText", 20, 120, 200, 40, 0x20);
    const FTF_Internal::FTFInfo* shared = FTF_Internal::_info(PartOf<Xui::XuiText>(first)->m_pFont);
    ASSERT_NE(nullptr, shared);
    EXPECT_EQ(shared, FTF_Internal::_info(PartOf<Xui::XuiText>(second)->m_pFont));
    ASSERT_EQ(0, XuiTextElementSetText(second, "Page two"));
    Render(second);
    const Ink before = Scan(0, 0, 480, 272);
    ASSERT_GT(before.greenPixels, 0);

    // The first scene goes: the second's text draws as before.
    Release(first);
    EXPECT_EQ(1, shared->refCount);
    Render(second);
    const Ink after = Scan(0, 0, 480, 272);
    EXPECT_EQ(before.greenPixels, after.greenPixels);
    EXPECT_EQ(before.left, after.left);
    EXPECT_EQ(before.bottom, after.bottom);

    // Both gone, the next scene's text finds the font rendered and draws the
    // same letters.
    Release(second);
    _XUIOBJ* next = Make("XuiText", 20, 120, 200, 40, 0x20);
    EXPECT_EQ(shared, FTF_Internal::_info(PartOf<Xui::XuiText>(next)->m_pFont));
    ASSERT_EQ(0, XuiTextElementSetText(next, "Page two"));
    Render(next);
    EXPECT_EQ(before.greenPixels, Scan(0, 0, 480, 272).greenPixels);

    // Another size is another font with its own, larger glyphs.
    _XUIOBJ* large = Make("XuiText", 20, 120, 400, 80, 0x20, 30);
    const FTF_Internal::FTFInfo* largeFont = FTF_Internal::_info(PartOf<Xui::XuiText>(large)->m_pFont);
    ASSERT_NE(nullptr, largeFont);
    EXPECT_NE(shared, largeFont);
    EXPECT_EQ(30, largeFont->config.pointSize);
    ASSERT_EQ(0, XuiTextElementSetText(large, "Page two"));
    Render(large);
    const Ink larger = Scan(0, 0, 480, 272);
    EXPECT_GT(larger.bottom - larger.top, before.bottom - before.top);
    EXPECT_GT(larger.right - larger.left, before.right - before.left);
}

TEST_F(XuiTextTest, TextDrawsInItsBoxUnderItsOpacity)
{
    _XUIOBJ* hObj = Make("XuiText", 100, 100, 200, 40, 0x21);
    ASSERT_EQ(0, XuiTextElementSetText(hObj, "HHHH"));
    Render(hObj);
    Ink full = Scan(0, 0, 480, 272);
    EXPECT_GT(full.maxGreen, 240);
    EXPECT_GT(full.maxRed, 200);
    // The glyph quads reach a pixel past their bitmaps.
    EXPECT_GE(full.left, 99);
    EXPECT_GE(full.top, 99);
    EXPECT_LT(full.right, 300);
    EXPECT_LT(full.bottom, 140);

    // Half the opacity halves the alpha of both the text and its shadow.
    Xui::XuiElementFromHandle(hObj)->m_Opacity = 0.5f;
    Render(hObj);
    Ink half = Scan(0, 0, 480, 272);
    EXPECT_NEAR(full.maxGreen / 2.0, half.maxGreen, 2);
    EXPECT_NEAR(full.maxRed / 2.0, half.maxRed, 2);

    Xui::XuiElementFromHandle(hObj)->m_Opacity = 0.0f;
    Render(hObj);
    EXPECT_EQ(0, Scan(0, 0, 480, 272).pixels);
    Xui::XuiElementFromHandle(hObj)->m_Opacity = 1.0f;
    XuiElementSetShow(hObj, 0);
    Render(hObj);
    EXPECT_EQ(0, Scan(0, 0, 480, 272).pixels);
}

TEST_F(XuiTextTest, PresentersAreHitOnTheirTextBoxEdgesIncluded)
{
    _XUIOBJ* hObj = Make("XuiTextPresenter", 50, 60, 200, 40, 0x1420);
    Xui::XuiTextPresenter* presenter = PartOf<Xui::XuiTextPresenter>(hObj);
    ASSERT_NE(nullptr, presenter->m_pFont);

    // Without a text the box stays empty and nothing is drawn.
    XUIMessage init;
    XuiMessage(&init, XM_INIT);
    XuiSendMessage(hObj, &init);
    EXPECT_EQ(0.0f, presenter->m_TextBox.right);
    EXPECT_EQ(0.0f, presenter->m_TextBox.bottom);
    Render(hObj);
    EXPECT_EQ(0, Scan(0, 0, 480, 272).pixels);

    presenter->SetText("Start");
    const Xui::XuiTextBox box = presenter->m_TextBox;
    ASSERT_LT(box.left, box.right);
    ASSERT_LT(box.top, box.bottom);
    const float middle = 60 + (box.top + box.bottom) / 2;
    struct Case {
        float x, y;
        int32_t hit;
    } cases[] = {
        {50 + box.right, middle, 1},
        {50 + box.right + 0.5f, middle, 0},
        {50 + box.left, middle, 1},
        {50 + box.left - 0.5f, middle, 0},
        {50 + (box.left + box.right) / 2, 60 + box.bottom, 1},
        {50 + (box.left + box.right) / 2, 60 + box.bottom + 0.5f, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.hit, Hit(hObj, c.x, c.y)) << c.x << ", " << c.y;

    // The presenter keeps its own copy, and a text element's function
    // refuses it.
    std::string owner = "Start";
    presenter->SetText(owner.c_str());
    owner = "Changed after";
    EXPECT_EQ("Start", presenter->m_Text);
    EXPECT_EQ(1, XuiTextElementSetText(hObj, "Other"));
    EXPECT_EQ("Start", presenter->m_Text);

    // The text element's function lays the text out at once.
    _XUIOBJ* element = Make("XuiText", 0, 0, 200, 40, 0x20);
    ASSERT_EQ(0, XuiTextElementSetText(element, "Start"));
    EXPECT_LT(0.0f, PartOf<Xui::XuiText>(element)->m_TextBox.right);
}

TEST_F(XuiTextTest, BatchedTextIsColouredPerCharacterAndPlacedByItsTransform)
{
    // The shadow colour (1) for letters, the text colour (0) for ",", "."
    // and "?"; the second row all 0.
    const char* yesNo = "Yes, no.";
    uint16_t rows[16];
    Xui::XuiTextFillColorIndices(yesNo, 8, FTF_DROPSHADOW, rows);
    EXPECT_EQ(std::vector<uint16_t>({1, 1, 1, 0, 1, 1, 1, 0}), std::vector<uint16_t>(rows, rows + 8));
    EXPECT_EQ(std::vector<uint16_t>(8, 0), std::vector<uint16_t>(rows + 8, rows + 16));
    Xui::XuiTextFillColorIndices(yesNo, 8, 0, rows);
    EXPECT_EQ(std::vector<uint16_t>(16, 0), std::vector<uint16_t>(rows, rows + 16));

    _XUIOBJ* hObj = Make("XuiTextPresenter", 100, 100, 300, 40, 0x21);
    Xui::XuiTextPresenter* presenter = PartOf<Xui::XuiTextPresenter>(hObj);
    presenter->SetText(yesNo);
    RenderBatched(hObj);
    Ink ink = Scan(0, 0, 480, 272);
    EXPECT_GT(ink.redPixels, 0);
    EXPECT_GT(ink.greenPixels, 0);
    EXPECT_GE(ink.left, 99);
    EXPECT_GE(ink.top, 99);
    EXPECT_LT(ink.bottom, 140);

    // A text longer than the stack rows gets rows of its own size.
    presenter->SetText(std::string(300, 'x').c_str());
    RenderBatched(hObj);
    ink = Scan(0, 0, 480, 272);
    EXPECT_GT(ink.pixels, 0);
    EXPECT_GE(ink.top, 99);
}

}  // namespace

// A text laid out again from the same text, box, font and style keeps its
// box without measuring; any of them changed lays it out afresh.
TEST_F(XuiTextTest, TheTextBoxFollowsEachChangeOfWhatItIsLaidOutFrom)
{
    _XUIOBJ* hObj = Make("XuiTextPresenter", 0, 0, 200, 40, 0x1420);
    Xui::XuiTextPresenter* presenter = PartOf<Xui::XuiTextPresenter>(hObj);
    ASSERT_NE(nullptr, presenter->m_pFont);
    _XUIOBJ* large = Make("XuiText", 0, 100, 200, 40, 0x20, 30);
    _FTFont* largeFont = PartOf<Xui::XuiText>(large)->m_pFont;
    ASSERT_NE(nullptr, largeFont);
    _FTFont* ownFont = presenter->m_pFont;
    Xui::XuiElement* element = Xui::XuiElementFromHandle(hObj);

    auto same = [](const Xui::XuiTextBox& a, const Xui::XuiTextBox& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    };
    struct Case {
        const char* name;
        void (*change)(Xui::XuiTextPresenter&, Xui::XuiElement&, _FTFont* largeFont);
    } cases[] = {
        {"text", [](Xui::XuiTextPresenter& p, Xui::XuiElement&, _FTFont*) { p.SetText("Start again"); }},
        {"width", [](Xui::XuiTextPresenter& p, Xui::XuiElement& e, _FTFont*) {
             e.m_Width = 300;
             p.RefreshAABB();
         }},
        {"height", [](Xui::XuiTextPresenter& p, Xui::XuiElement& e, _FTFont*) {
             e.m_Height = 80;
             p.RefreshAABB();
         }},
        {"style", [](Xui::XuiTextPresenter& p, Xui::XuiElement&, _FTFont*) {
             p.m_TextStyle = 0x20;
             p.RefreshAABB();
         }},
        {"font of another size", [](Xui::XuiTextPresenter& p, Xui::XuiElement&, _FTFont* font) {
             p.m_pFont = font;
             p.RefreshAABB();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        element->m_Width = 200;
        element->m_Height = 40;
        presenter->m_TextStyle = 0x1420;
        presenter->m_pFont = ownFont;
        presenter->SetText("Start");
        const Xui::XuiTextBox before = presenter->m_TextBox;
        presenter->RefreshAABB();
        EXPECT_TRUE(same(before, presenter->m_TextBox));

        c.change(*presenter, *element, largeFont);
        const Xui::XuiTextBox kept = presenter->m_TextBox;
        EXPECT_FALSE(same(before, kept));
        // What a layout with nothing remembered gives.
        presenter->m_LaidOut.valid = false;
        presenter->RefreshAABB();
        EXPECT_TRUE(same(kept, presenter->m_TextBox));
    }
    presenter->m_pFont = ownFont;
}

// A text keeps its colours and box in the renderer's form between draws: drawn
// again after a change of a colour, its opacity or its size it shows exactly
// what a new text drawn in that state shows.
TEST_F(XuiTextTest, ADrawAfterAChangeOfColourOpacityOrSizeShowsTheNewState)
{
    auto screen = [] {
        std::vector<gltest::Rgba> pixels(480u * 272u);
        glReadPixels(0, 0, 480, 272, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return std::string(reinterpret_cast<const char*>(pixels.data()), pixels.size() * sizeof(gltest::Rgba));
    };
    // Centred both ways with a shadow, so that the width and the height place it.
    const uint32_t style = 0x1421 | FTF_ALIGN_HCENTER;
    struct Case {
        const char* name;
        void (*change)(Xui::XuiText&, Xui::XuiElement&);
    } cases[] = {
        {"text colour", [](Xui::XuiText& t, Xui::XuiElement&) { t.m_TextColor = {0, 0, 1, 1}; }},
        {"shadow colour", [](Xui::XuiText& t, Xui::XuiElement&) { t.m_DropShadowColor = {1, 1, 0, 1}; }},
        {"text alpha", [](Xui::XuiText& t, Xui::XuiElement&) { t.m_TextColor.a = 0.5f; }},
        {"opacity", [](Xui::XuiText&, Xui::XuiElement& e) { e.m_Opacity = 0.5f; }},
        {"width", [](Xui::XuiText&, Xui::XuiElement& e) { e.m_Width = 300; }},
        {"height", [](Xui::XuiText&, Xui::XuiElement& e) { e.m_Height = 120; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        _XUIOBJ* kept = Make("XuiText", 20, 20, 200, 40, style);
        ASSERT_EQ(0, XuiTextElementSetText(kept, "HHHH"));
        Render(kept);
        const std::string before = screen();
        Render(kept);
        EXPECT_EQ(before, screen());
        c.change(*PartOf<Xui::XuiText>(kept), *Xui::XuiElementFromHandle(kept));
        Render(kept);
        const std::string after = screen();
        EXPECT_NE(before, after);

        _XUIOBJ* fresh = Make("XuiText", 20, 20, 200, 40, style);
        ASSERT_EQ(0, XuiTextElementSetText(fresh, "HHHH"));
        c.change(*PartOf<Xui::XuiText>(fresh), *Xui::XuiElementFromHandle(fresh));
        Render(fresh);
        EXPECT_EQ(after, screen());
        Release(kept);
        Release(fresh);
    }
}

namespace {

// Text in a look that a control takes at run time is drawn as in the look it
// started with: the new look's elements get their fonts when it is loaded.
TEST_F(XuiTextTest, TextInALookTakenAtRunTimeIsDrawn)
{
    auto look = [](const char* id, const char* text) {
        return std::string("<XuiVisual><Properties><Id>") + id +
               "</Id><Width>100</Width><Height>40</Height></Properties><XuiText><Properties><Id>Glyph</Id>"
               "<Width>100</Width><Height>40</Height><PointSize>16</PointSize><TextColor>ff00ff00</TextColor>"
               "<Text>" + text + "</Text></Properties></XuiText></XuiVisual>";
    };
    xuitest::WriteText(mDir.Path("letters.xui"), xuitest::Canvas(look("letter_a", "aaa") + look("letter_c", "ccccc")));
    ASSERT_EQ(XUI_S_OK, XuiLoadVisualFromText(mDir.Path("letters.xui").c_str(), nullptr));
    _XUIOBJ* control = MakeControl("XuiControl", "letter_a");
    ASSERT_NE(nullptr, control);
    XuiElementSetBounds(control, 100.0f, 40.0f);
    Render(control);
    const Ink first = Scan(0, 0, 480, 272);
    EXPECT_GT(first.greenPixels, 10);

    ASSERT_EQ(XUI_S_OK, Xui::XuiControlSetVisual(control, "letter_c"));
    ASSERT_EQ("letter_c", VisualId(control));
    Render(control);
    const Ink taken = Scan(0, 0, 480, 272);
    EXPECT_GT(taken.greenPixels, 10);
    EXPECT_GT(taken.right, first.right) << "five letters reach further than three";
}

}  // namespace
