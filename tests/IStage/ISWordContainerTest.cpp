// The word container: one letter control per character, side by side from
// x 0, the container sized to them, the bounds of what they cover; letters
// without a visual keep their created size; the letters go with the
// run-time children on InitResources while the text stays.
#include <string>
#include <vector>

#include "IStage/ISNoFocusControl.h"
#include "IStage/ISWordContainer.h"
#include "RunTimeContainerTestSupport.h"

namespace {

using IStage::ISCastTo;
using IStage::ISWordContainer;

// The message filter is a plain function with no object behind it, so its counts live at file
// scope; zero both before installing it.
int g_Destroyed = 0;
int g_Inits = 0;

// Counts an object only when its cast to ISNoFocusControl gives its own outermost object, which
// keeps messages to the word container itself out of the totals.
XUIRESULT CountLetters(_XUIOBJ* hObj, XUIMessage* message)
{
    if (XuiDynamicCast(hObj, IStage::ISNoFocusControl::s_hClass) == XuiGetOuter(hObj)) {
        g_Destroyed += message->dwMessage == XM_DESTROY;
        g_Inits += message->dwMessage == XM_INIT;
    }
    return XUI_S_OK;
}

class ISWordContainerTest : public stagetest::RunTimeContainerTest {
protected:
    void TearDown() override
    {
        // The filter is global: one left installed would go on being called during the base
        // teardown and in later tests.
        XuiSetMessageFilter(nullptr);
        RunTimeContainerTest::TearDown();
    }

    ISWordContainer* MakeWord(float x, float y)
    {
        // Created 0 by 0, so the sizes read later come from SetText.
        return ISCastTo<ISWordContainer>(Make(ISWordContainer::kClassName, x, y, 0, 0));
    }
};

TEST_F(ISWordContainerTest, LettersStandSideBySideAndTheBoundsCoverThem)
{
    ISWordContainer* word = MakeWord(10, 20);
    ASSERT_NE(nullptr, word);
    _XUIOBJ* object = XuiGetOuter(word->m_hObj);
    EXPECT_EQ(XUI_S_OK, word->SetText("abc", "L_"));
    EXPECT_EQ("abc", word->m_Text);
    ASSERT_EQ(3u, word->m_LetterControls.size());
    EXPECT_EQ(word->m_LetterControls, Children(object));
    // Each x is the sum of the widths before it: a is 30 wide and b 40, so c starts at 70 and, 30
    // wide itself, ends at the container's width of 100.
    const float xs[] = {0.0f, 30.0f, 70.0f};
    const char* const names[] = {"L_a", "L_b", "L_c"};
    for (size_t i = 0; i < 3; ++i) {
        _XUIOBJ* letter = word->m_LetterControls[i];
        EXPECT_FLOAT_EQ(xs[i], Position(letter).x) << i;
        EXPECT_FLOAT_EQ(0.0f, Position(letter).y) << i;
        EXPECT_STREQ(names[i], VisualName(letter));
        EXPECT_EQ(1, XuiElementIsShown(letter)) << i;
    }
    EXPECT_FLOAT_EQ(100.0f, Width(object));
    EXPECT_FLOAT_EQ(60.0f, Height(object));
    // The bounds are left, top, right and bottom with the container's position added: 10 + 100 =
    // 110 and 20 + 60 = 80.
    tMath::tVector<float, 4> bounds = word->GetBounds();
    EXPECT_FLOAT_EQ(10.0f, bounds.x);
    EXPECT_FLOAT_EQ(20.0f, bounds.y);
    EXPECT_FLOAT_EQ(110.0f, bounds.z);
    EXPECT_FLOAT_EQ(80.0f, bounds.w);

    // The same text again: every letter is made anew.
    g_Destroyed = g_Inits = 0;
    XuiSetMessageFilter(&CountLetters);
    word->SetText("abc", "L_");
    XuiSetMessageFilter(nullptr);
    EXPECT_EQ(3, g_Destroyed);
    EXPECT_EQ(3, g_Inits);
    EXPECT_EQ(3u, Children(object).size());

    // An empty text: no letters, 0 by 0, and bounds that cover nothing.
    word->SetText("", "L_");
    EXPECT_TRUE(Children(object).empty());
    EXPECT_FLOAT_EQ(0.0f, Width(object));
    EXPECT_FLOAT_EQ(0.0f, Height(object));
    bounds = word->GetBounds();
    // With no letter to narrow them, the bounds keep a starting minimum of 9999999 and maximum of
    // -1, plus the position: 10 - 1 = 9 and 20 - 1 = 19. Left is then greater than right, so test
    // for that before using the box.
    EXPECT_FLOAT_EQ(10.0f + 9999999.0f, bounds.x);
    EXPECT_FLOAT_EQ(20.0f + 9999999.0f, bounds.y);
    EXPECT_FLOAT_EQ(9.0f, bounds.z);
    EXPECT_FLOAT_EQ(19.0f, bounds.w);

    // Starts at 1, so the 0 must come from the container's answer.
    int32_t want = 1;
    XuiSendMessageData(object, XM_WANT_FOCUS, &want, sizeof(want));
    EXPECT_EQ(0, want);
}

TEST_F(ISWordContainerTest, ALetterWithoutAVisualKeepsItsPlaceAndCreatedSize)
{
    // A control of the letters' class is measured first, so the expected sizes follow the class
    // default and are not fixed numbers.
    _XUIOBJ* plain = nullptr;
    ASSERT_EQ(XUI_S_OK, XuiCreateObject(IStage::ISNoFocusControl::kClassName, &plain));
    const float createdWidth = Width(plain);
    const float createdHeight = Height(plain);
    XuiDestroyObject(plain);

    ISWordContainer* word = MakeWord(0, 0);
    // A space and a letter the skin lacks are letters like the others.
    word->SetText("a z", "L_");
    ASSERT_EQ(3u, word->m_LetterControls.size());
    // Preset to a real handle, so the null below proves that the call wrote its result.
    _XUIOBJ* visual = word->m_LetterControls[2];
    EXPECT_EQ(XUI_S_OK, XuiControlGetVisual(word->m_LetterControls[2], &visual));
    EXPECT_EQ(nullptr, visual);
    EXPECT_FLOAT_EQ(createdWidth, Width(word->m_LetterControls[2]));
    EXPECT_FLOAT_EQ(30.0f + createdWidth, Position(word->m_LetterControls[2]).x);
    EXPECT_FLOAT_EQ(30.0f + 2 * createdWidth, Width(XuiGetOuter(word->m_hObj)));
    EXPECT_FLOAT_EQ(std::max(50.0f, createdHeight), Height(XuiGetOuter(word->m_hObj)));
}

TEST_F(ISWordContainerTest, InitResourcesTakesTheLetterControlsAndKeepsTheText)
{
    ISWordContainer* word = MakeWord(0, 0);
    _XUIOBJ* object = XuiGetOuter(word->m_hObj);
    word->SetText("ab", "L_");
    XuiSendMessageData(object, XM_INIT_RESOURCES, nullptr, 0);
    EXPECT_TRUE(Children(object).empty());
    // The handle list must empty together with the children, or it would name letters that are
    // gone.
    EXPECT_TRUE(word->m_LetterControls.empty());
    EXPECT_EQ("ab", word->m_Text);

    EXPECT_EQ(XUI_S_OK, word->ClearText());
    EXPECT_EQ("", word->m_Text);
    word->SetText("ba", "L_");
    EXPECT_EQ(2u, Children(object).size());
    // b comes first now and is 40 wide; the old order "ab" would have put the second letter at 30.
    EXPECT_FLOAT_EQ(40.0f, Position(word->m_LetterControls[1]).x);
}

}  // namespace
