// The drag-and-drop sentence: letters on boxes laid out 20 pixels overlapped
// with the first blank at the origin, the anchor, the six box looks, drawing
// the letters before the blank again, the bounds; InitResources takes the
// letters with their controls; and the sample's "Drop_BG" boxes on screen.
#include <string>
#include <vector>

#include "GERender/FTFont.h"
#include "IStage/ISDragAndDropContainer.h"
#include "RunTimeContainerTestSupport.h"
#include "xui/Class/XuiVisualClass.h"

namespace {

using IStage::DragAndDropChar;
using IStage::ISCastTo;
using IStage::ISDragAndDropContainer;

class ISDragAndDropContainerTest : public stagetest::RunTimeContainerTest {
protected:
    // A sentence container at (x, y); 50 high so that its own size shows in
    // the bounds.
    ISDragAndDropContainer* MakeSentence(float x = 10, float y = 20)
    {
        _XUIOBJ* object = Make(ISDragAndDropContainer::kClassName, x, y, 0, 50);
        return ISCastTo<ISDragAndDropContainer>(object);
    }

    static _XUIOBJ* Outer(ISDragAndDropContainer* sentence) { return XuiGetOuter(sentence->m_hObj); }

    // The box look a letter's box plays, by name; "" without one.
    static std::string Look(const DragAndDropChar& letter)
    {
        const int frame = letter.m_hBox ? PlayingFrom(letter.m_hBox) : -1;
        const int index = (frame - stagetest::kFirstLookFrame) / 10;
        if (frame < stagetest::kFirstLookFrame || index > 5)
            return "";
        return DragAndDropChar::sStyleAnimNames[index];
    }
};

TEST_F(ISDragAndDropContainerTest, TheFirstBlankLandsAtTheOriginOfTheBackground)
{
    ISDragAndDropContainer* sentence = MakeSentence();
    ASSERT_NE(nullptr, sentence);
    sentence->SetBackGround("Bg200");
    _XUIOBJ* background = sentence->m_hBackGround;
    ASSERT_NE(nullptr, background);
    EXPECT_FLOAT_EQ(200.0f, Width(background));
    sentence->SetText("P_", "a#c", "Box60");

    ASSERT_EQ(3u, sentence->m_Chars.size());
    const DragAndDropChar& blank = *sentence->m_Chars[1];
    EXPECT_EQ('#', blank.m_Char);
    EXPECT_EQ(nullptr, blank.m_hBox);
    EXPECT_STREQ("P_#", VisualName(blank.m_hChar));
    // Background first, then from the last letter back, each box before
    // its letter.
    const auto& c = sentence->m_Chars;
    EXPECT_EQ((std::vector<_XUIOBJ*>{background, c[2]->m_hBox, c[2]->m_hChar, c[1]->m_hChar, c[0]->m_hBox,
                                     c[0]->m_hChar}),
              Children(Outer(sentence)));
    EXPECT_STREQ("Box60", Xui::XuiObjectId(c[0]->m_hBox));

    // Step 40, row 140, letters at 30, 70 and 110 on the 200 background,
    // all moved by -70.
    const float expected[] = {-40.0f, 0.0f, 40.0f};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(expected[i], Position(c[i]->m_hChar).x) << i;
        EXPECT_FLOAT_EQ(0.0f, Position(c[i]->m_hChar).y) << i;
        if (c[i]->m_hBox) {
            EXPECT_FLOAT_EQ(expected[i], Position(c[i]->m_hBox).x) << i;
        }
    }
    EXPECT_FLOAT_EQ(-70.0f, Position(background).x);
    EXPECT_FLOAT_EQ(40.0f, Width(Outer(sentence)));
    EXPECT_FLOAT_EQ(30.0f, sentence->m_Anchor.x);
    EXPECT_FLOAT_EQ(20.0f, sentence->m_Anchor.y);
    EXPECT_FLOAT_EQ(0.0f, sentence->m_Anchor.z);

    // Bounds: children from -70 to 130 across and 0 to 40 down, moved to
    // (10, 20); the container's own height reaches further down.
    const tMath::tVector<float, 4> bounds = sentence->GetBounds();
    EXPECT_FLOAT_EQ(-60.0f, bounds.x);
    EXPECT_FLOAT_EQ(20.0f, bounds.y);
    EXPECT_FLOAT_EQ(140.0f, bounds.z);
    EXPECT_FLOAT_EQ(70.0f, bounds.w);
}

TEST_F(ISDragAndDropContainerTest, WithoutABlankTheLettersStayCentred)
{
    // Two blanks: the container spans from the first to the last.
    ISDragAndDropContainer* twoBlanks = MakeSentence();
    twoBlanks->SetBackGround("Bg200");
    twoBlanks->SetText("P_", "a##b", "Box60");
    EXPECT_FLOAT_EQ(80.0f, Width(Outer(twoBlanks)));

    ISDragAndDropContainer* centred = MakeSentence();
    centred->SetBackGround("Bg200");
    centred->SetText("P_", "abc", "Box60");
    const auto& c = centred->m_Chars;
    EXPECT_FLOAT_EQ(30.0f, Position(c[0]->m_hBox).x);
    EXPECT_FLOAT_EQ(110.0f, Position(c[2]->m_hChar).x);
    EXPECT_FLOAT_EQ(0.0f, Position(centred->m_hBackGround).x);
    EXPECT_FLOAT_EQ(200.0f, Width(Outer(centred)));

    // A word without a background sizes the container to the row and
    // anchors at the row's middle.
    ISDragAndDropContainer* word = MakeSentence();
    word->SetText("P_", "ab", "Box60");
    EXPECT_FLOAT_EQ(100.0f, Width(Outer(word)));
    EXPECT_FLOAT_EQ(0.0f, Position(word->m_Chars[0]->m_hBox).x);
    EXPECT_FLOAT_EQ(40.0f, Position(word->m_Chars[1]->m_hBox).x);
    EXPECT_FLOAT_EQ(50.0f, word->m_Anchor.x);
    EXPECT_FLOAT_EQ(20.0f, word->m_Anchor.y);
    EXPECT_FLOAT_EQ(50.0f, word->RefreshChildPositionSize());

    // Setting a text again replaces the letters; an empty one lays nothing
    // out and leaves the anchor at 0.
    word->SetText("P_", "", "Box60");
    EXPECT_TRUE(word->m_Chars.empty());
    EXPECT_TRUE(Children(Outer(word)).empty());
    EXPECT_FLOAT_EQ(0.0f, word->RefreshChildPositionSize());
    EXPECT_FLOAT_EQ(0.0f, word->m_Anchor.x);
    EXPECT_FLOAT_EQ(0.0f, word->m_Anchor.y);
}

TEST_F(ISDragAndDropContainerTest, BoxLooksFollowColourStyleAndTheBlank)
{
    struct Case {
        const char* sentence;
        IStage::DADSubTextPos position;
        IStage::DADTextBgColor color;
        IStage::DADTextBgStyle style;
        std::vector<std::string> looks;
    };
    using namespace IStage;
    const Case cases[] = {
        // A letter before the blank is not joined to it; the blank has no box.
        {"ab#", DADSubTextPos_0, DADTextBgColor_Red, DADTextBgStyle_1, {"Red_Box2", "Red_Box1", ""}},
        {"abc", DADSubTextPos_0, DADTextBgColor_White, DADTextBgStyle_1, {"White_Box2", "White_Box2", "White_Box1"}},
        // Positions 1 and 3 give the last letter the style too.
        {"abc", DADSubTextPos_1, DADTextBgColor_White, DADTextBgStyle_2, {"White_Box3", "White_Box3", "White_Box3"}},
        {"abc", DADSubTextPos_3, DADTextBgColor_Red, DADTextBgStyle_1, {"Red_Box2", "Red_Box2", "Red_Box2"}},
        {"abc", DADSubTextPos_2, DADTextBgColor_Red, DADTextBgStyle_2, {"Red_Box3", "Red_Box3", "Red_Box1"}},
    };
    for (const Case& c : cases) {
        ISDragAndDropContainer* sentence = MakeSentence();
        sentence->SetText("P_", c.sentence, "Box60");
        sentence->SetTextAppearance(c.position, c.color, c.style);
        for (size_t i = 0; i < c.looks.size(); ++i)
            EXPECT_EQ(c.looks[i], Look(*sentence->m_Chars[i])) << c.sentence << " " << c.position << " " << i;
    }

    // Style 0 leaves the letters before the last as they were.
    ISDragAndDropContainer* sentence = MakeSentence();
    sentence->SetText("P_", "abc", "Box60");
    sentence->SetTextAppearance(DADSubTextPos_0, DADTextBgColor_White, DADTextBgStyle_2);
    sentence->SetTextAppearance(DADSubTextPos_0, DADTextBgColor_Red, DADTextBgStyle_0);
    EXPECT_EQ("Red_Box3", Look(*sentence->m_Chars[0]));
    EXPECT_EQ("Red_Box1", Look(*sentence->m_Chars[2]));

    // Character animations play on the letters.
    sentence->PlayCharAnimation("Press", 0);
    EXPECT_EQ(stagetest::kPressFrame, PlayingFrom(sentence->m_Chars[1]->m_hChar));
}

TEST_F(ISDragAndDropContainerTest, InitResourcesTakesTheLettersWithTheirControls)
{
    ISDragAndDropContainer* sentence = MakeSentence();
    sentence->SetBackGround("Bg200");
    sentence->SetText("P_", "ab#", "Box60");
    ASSERT_EQ(6u, Children(Outer(sentence)).size());

    XuiSendMessageData(Outer(sentence), XM_INIT_RESOURCES, nullptr, 0);
    EXPECT_TRUE(Children(Outer(sentence)).empty());
    EXPECT_TRUE(sentence->m_Chars.empty());
    EXPECT_EQ(nullptr, sentence->m_hBackGround);
    // Nothing of the old sentence is reached (the sanitizer build would stop
    // at a destroyed control).
    sentence->SetTextAppearance(IStage::DADSubTextPos_1, IStage::DADTextBgColor_Red, IStage::DADTextBgStyle_1);
    sentence->PlayCharAnimation("Press", 0);
    EXPECT_FLOAT_EQ(0.0f, sentence->RefreshChildPositionSize());
    EXPECT_EQ(XUI_S_OK, sentence->RenderCharsBeforeBlank(nullptr));

    // A text set again builds anew.
    sentence->SetText("P_", "a#", "Box60");
    EXPECT_EQ(3u, Children(Outer(sentence)).size());
    int32_t want = 1;
    XuiSendMessageData(Outer(sentence), XM_WANT_FOCUS, &want, sizeof(want));
    EXPECT_EQ(0, want);
}

// The sample's skin: "c#t" stands on "Drop_BG" boxes, the blank at the
// container's origin, and the letters before the blank are drawn again on
// top.
class DropBoxScreenTest : public ISDragAndDropContainerTest {
protected:
    void PrepareFolder() override
    {
        ASSERT_EQ(0, std::system((std::string("mkdir -p Data/UI Data/Fonts && cp '") + SB_SOURCE_DIR +
                                 "/sample/Data/UI/Skin.xui' Data/UI/ && cp -r '" + SB_SOURCE_DIR +
                                 "/sample/Data/UI/Images' Data/UI/ && cp '" + SB_SOURCE_DIR +
                                 "/sample/Data/Fonts/DefaultMono.ttf' Data/Fonts/").c_str()));
    }
    void SetUp() override
    {
        ISDragAndDropContainerTest::SetUp();
        if (!FTF_HasInitialized()) {
            ASSERT_EQ(1, FTF_Initialize(nullptr));
        }
    }

    // Pixels of the white box's face (near white) and of letter ink (dark
    // blue-grey) in the screen rectangle.
    static void Count(const std::vector<gltest::Rgba>& pixels, int x0, int x1, int y0, int y1, int& face, int& ink)
    {
        face = ink = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const gltest::Rgba& c = pixels[size_t(y) * 480 + size_t(x)];
                face += c.r > 230 && c.g > 230 && c.b > 230;
                ink += c.r < 90 && c.g < 90 && c.b > 40 && c.b < 120;
            }
    }
};

TEST_F(DropBoxScreenTest, BoxesStandUnderTheLettersAndNoneUnderTheBlank)
{
    // The cart's sentence: on the 240-wide wagon the blank lands at x 0,
    // 'c' at -40 and 't' at 40.
    ISDragAndDropContainer* sentence = MakeSentence(200, 100);
    sentence->SetBackGround("Cart_BG");
    sentence->SetText("Cart_", "c#t", "Drop_BG");
    ASSERT_EQ(3u, sentence->m_Chars.size());
    EXPECT_FLOAT_EQ(60.0f, Width(sentence->m_Chars[0]->m_hBox));
    EXPECT_FLOAT_EQ(48.0f, Height(sentence->m_Chars[0]->m_hBox));
    const float c0 = Position(sentence->m_Chars[0]->m_hBox).x;
    const float t0 = Position(sentence->m_Chars[2]->m_hBox).x;
    const float blank0 = Position(sentence->m_Chars[1]->m_hChar).x;
    EXPECT_FLOAT_EQ(-40.0f, c0);
    EXPECT_FLOAT_EQ(0.0f, blank0);
    EXPECT_FLOAT_EQ(40.0f, t0);

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const std::vector<gltest::Rgba> pixels = stagetest::DrawAndReadScreen(Outer(sentence));
    glDisable(GL_BLEND);
    stagetest::WriteScreenPng(mDir + "/drop_boxes.png", pixels);

    // Each box's face is its middle 40 pixels, 10 in from its left edge.
    const int x = 200;
    int face = 0, ink = 0;
    for (float left : {c0, t0}) {
        Count(pixels, x + int(left) + 14, x + int(left) + 46, 104, 144, face, ink);
        EXPECT_GT(face, 500) << left;
        EXPECT_GT(ink, 20) << left;
    }
    Count(pixels, x + int(blank0) + 12, x + int(blank0) + 48, 100, 148, face, ink);
    EXPECT_EQ(0, face);

    // The letter before the blank is drawn again over what lies in the
    // blank's place; a sentence without a blank draws nothing again.
    RH_ClearScreen();
    _XUIDC* dc = nullptr;
    ASSERT_EQ(XUI_S_OK, Xui::XuiRenderCreateDC(&dc));
    XUIMessageRender render = {dc, 0xFFFFFFFFu, 0, 0, 0};
    EXPECT_EQ(XUI_S_OK, sentence->RenderCharsBeforeBlank(&render));
    std::vector<gltest::Rgba> again = stagetest::ReadScreen();
    Count(again, x + int(c0) + 14, x + int(c0) + 46, 104, 144, face, ink);
    EXPECT_GT(face, 500);
    Count(again, x + int(t0) + 14, x + int(t0) + 46, 104, 144, face, ink);
    EXPECT_EQ(0, face);

    ISDragAndDropContainer* word = MakeSentence(200, 180);
    word->SetText("Cart_", "cat", "Drop_BG");
    RH_ClearScreen();
    EXPECT_EQ(XUI_S_OK, word->RenderCharsBeforeBlank(&render));
    again = stagetest::ReadScreen();
    Count(again, 0, 480, 0, 272, face, ink);
    EXPECT_EQ(0, face);
    Xui::XuiRenderDestroyDC(dc);
}

}  // namespace
