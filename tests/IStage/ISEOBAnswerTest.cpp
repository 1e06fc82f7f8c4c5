// The end-of-book answer: a press on an enabled answer reports its handle
// first, then presses its control part and plays "Press" on its letters; a
// disabled answer takes the press and does nothing; it is hit inside its
// rectangle (edges included) only where its visual is hit, anywhere there
// without a visual; it keeps its own letters and text.
#include <algorithm>
#include <string>
#include <vector>

#include "IStage/ISEOBAnswer.h"
#include "RunTimeContainerTestSupport.h"

namespace {

using IStage::ISCastTo;
using IStage::ISEOBAnswer;
using IStage::ISWordContainer;

std::vector<_XUIOBJ*> g_Pressed;

XUIRESULT RecordPress(_XUIOBJ* hObj, XUIMessage* message)
{
    if (message->dwMessage == XM_PRESS)
        g_Pressed.push_back(XuiGetOuter(hObj));
    return XUI_S_OK;
}

class ISEOBAnswerTest : public stagetest::RunTimeContainerTest {
protected:
    void SetUp() override
    {
        RunTimeContainerTest::SetUp();
        g_Pressed.clear();
    }
    void TearDown() override
    {
        XuiSetMessageFilter(nullptr);
        RunTimeContainerTest::TearDown();
    }

    // Sends pointer down; whether the message was handled.
    static bool PressOn(_XUIOBJ* object)
    {
        XUIMessageMouse mouse = {};
        mouse.x = 110.0f;
        mouse.y = 110.0f;
        XUIMessage message;
        XuiMessage(&message, XM_MOUSE_DOWN);
        message.cbData = sizeof(mouse);
        message.pvData = &mouse;
        XuiSendMessage(object, &message);
        return message.bHandled != 0;
    }
};

TEST_F(ISEOBAnswerTest, AnEnabledAnswerReportsItsHandleAndADisabledOneNothing)
{
    _XUIOBJ* object = Make(ISEOBAnswer::kClassName, 100, 100, 100, 40, "Answer");
    ISEOBAnswer* answer = ISCastTo<ISEOBAnswer>(object);
    ASSERT_NE(nullptr, answer);
    answer->SetText("ab", "L_");
    // The answer keeps the letters; its word-container part stays empty.
    ASSERT_EQ(2u, answer->m_LetterControls.size());
    EXPECT_TRUE(ISCastTo<ISWordContainer>(object)->m_LetterControls.empty());
    EXPECT_EQ("", ISCastTo<ISWordContainer>(object)->m_Text);

    std::vector<std::string> heard;
    answer->m_SigPressed.connect([&](_XUIOBJ* handle) {
        // The listener runs before the press and the letters' look.
        heard.push_back(ISCastTo<ISEOBAnswer>(handle)->m_Text + (g_Pressed.empty() ? " first" : " late"));
        EXPECT_EQ(answer->m_hObj, handle);
        for (_XUIOBJ* letter : answer->m_LetterControls)
            EXPECT_NE(stagetest::kPressFrame, PlayingFrom(letter));
    });
    XuiSetMessageFilter(&RecordPress);

    // Disabled: handled, and nothing else happens.
    XuiControlSetEnable(object, 0);
    EXPECT_TRUE(PressOn(object));
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(g_Pressed.empty());
    for (_XUIOBJ* letter : answer->m_LetterControls)
        EXPECT_NE(stagetest::kPressFrame, PlayingFrom(letter));

    XuiControlSetEnable(object, 1);
    EXPECT_TRUE(PressOn(object));
    EXPECT_EQ(std::vector<std::string>{"ab first"}, heard);
    EXPECT_EQ(std::vector<_XUIOBJ*>{object}, g_Pressed);
    for (_XUIOBJ* letter : answer->m_LetterControls)
        EXPECT_EQ(stagetest::kPressFrame, PlayingFrom(letter));

    // Without letters the press is still reported.
    answer->SetText("", "L_");
    heard.clear();
    g_Pressed.clear();
    EXPECT_TRUE(PressOn(object));
    EXPECT_EQ(std::vector<std::string>{" first"}, heard);

    int32_t want = 0;
    XuiSendMessageData(object, XM_WANT_FOCUS, &want, sizeof(want));
    EXPECT_EQ(1, want);

    // InitResources takes the letters; the text stays for the quiz to read.
    answer->SetText("ba", "L_");
    XuiSendMessageData(object, XM_INIT_RESOURCES, nullptr, 0);
    EXPECT_TRUE(Children(object).empty());
    EXPECT_TRUE(answer->m_LetterControls.empty());
    EXPECT_EQ("ba", answer->m_Text);
}

TEST_F(ISEOBAnswerTest, AListenerThatDestroysTheAnswerEndsThePressThere)
{
    _XUIOBJ* object = Make(ISEOBAnswer::kClassName, 100, 100, 100, 40, "Answer");
    ISEOBAnswer* answer = ISCastTo<ISEOBAnswer>(object);
    ASSERT_NE(nullptr, answer);
    answer->SetText("ab", "L_");
    XuiControlSetEnable(object, 1);
    answer->m_SigPressed.connect([&](_XUIOBJ* handle) {
        XuiDestroyObject(XuiGetOuter(handle));
        mRoots.erase(std::remove(mRoots.begin(), mRoots.end(), object), mRoots.end());
    });
    XuiSetMessageFilter(&RecordPress);

    EXPECT_TRUE(PressOn(object));
    EXPECT_FALSE(XuiHandleIsValid(object));
    EXPECT_TRUE(g_Pressed.empty());
}

TEST_F(ISEOBAnswerTest, TheVisualDecidesInsideTheRectangleEdgesIncluded)
{
    // Both 100 x 40 at (100, 100); the visual "Answer" covers the left half.
    _XUIOBJ* withVisual = Make(ISEOBAnswer::kClassName, 100, 100, 100, 40, "Answer");
    _XUIOBJ* bare = Make(ISEOBAnswer::kClassName, 100, 100, 100, 40);
    _XUIOBJ* visual = nullptr;
    ASSERT_EQ(XUI_S_OK, XuiControlGetVisual(withVisual, &visual));
    ASSERT_NE(nullptr, visual);
    struct Case {
        float x, y;
        int hitWithVisual, hitBare;
    };
    const Case cases[] = {
        {100.0f, 100.0f, 1, 1},  // the top-left corner
        {125.0f, 120.0f, 1, 1},
        {175.0f, 120.0f, 0, 1},  // inside, off the visual
        {200.0f, 140.0f, 0, 1},  // the bottom-right corner
        {200.5f, 120.0f, 0, 0},
        {150.0f, 99.5f, 0, 0},
    };
    for (const Case& c : cases) {
        XUIMessageHittest hit = {c.x, c.y, 7};
        XUIMessage message;
        XuiMessage(&message, XM_HITTEST);
        message.pvData = &hit;
        XuiSendMessage(withVisual, &message);
        EXPECT_EQ(c.hitWithVisual, hit.bHit) << c.x << "," << c.y;
        EXPECT_EQ(1, message.bHandled);
        hit = {c.x, c.y, 7};
        XuiSendMessageData(bare, XM_HITTEST, &hit, sizeof(hit));
        EXPECT_EQ(c.hitBare, hit.bHit) << c.x << "," << c.y;
    }
}

}  // namespace
