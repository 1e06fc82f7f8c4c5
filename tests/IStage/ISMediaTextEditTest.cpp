// The story text's edit mode on the sample book's first spread with the book
// engine started: with the switch on, the page's story text box moves with
// the finger (marking the book's story text edited) and resizes by its
// eight handles; with it off, presses reach the words as always.
#include <string>

#include "IStage/ISActiveText.h"
#include "IStage/ISCastTo.h"
#include "IStage/ISMediaText.h"
#include "RunningStageTestSupport.h"
#include "SampleSpreadRunSupport.h"
#include "Tomora/QzEngine.h"
#include "xui/Class/XuiElementClass.h"

namespace {

using IStage::ISMediaText;

class ISMediaTextEditTest : public stagetest::SampleSpreadRun {
protected:
    const char* Group() const override { return "MediaTextEdit"; }
    const char* Prefix() const override { return "MediaTextEdit"; }
    void TearDown() override
    {
        ISMediaText::EnableEdit(0);
        SampleSpreadRun::TearDown();
    }

    static void Mouse(ISMediaText* text, uint32_t id, float x, float y)
    {
        stagetest::SendMouse(XuiGetOuter(text->m_hObj), id, x, y);
    }

    // The transform as drawn, then the outline and its handles.
    static void Draw(ISMediaText* text)
    {
        Xui::XuiElement* element = Xui::XuiElementFromHandle(text->m_hObj);
        element->UpdateXForm(nullptr, 0, nullptr);
        for (IStage::ISActiveText* word : text->m_Words)
            Xui::XuiElementFromHandle(word->m_hObj)->UpdateXForm(&element->m_FullXForm, 0, nullptr);
        text->DrawBounder();
    }

    // The box relative to where it started: "dx,dy dw x dh".
    std::string Box(ISMediaText* text) const
    {
        const Xui::XuiElement* e = Xui::XuiElementFromHandle(text->m_hObj);
        return std::to_string(int(e->m_Position.x - x0)) + "," + std::to_string(int(e->m_Position.y - y0)) + " " +
               std::to_string(int(e->m_Width - w0)) + "x" + std::to_string(int(e->m_Height - h0));
    }

    float x0 = 0, y0 = 0, w0 = 0, h0 = 0;
};

TEST_F(ISMediaTextEditTest, HandlesResizeAndTheBoxMovesOnlyInEditMode)
{
    LoadSpread();
    ISMediaText* text = IStage::ISCastTo<ISMediaText>(Xui::XuiFindChild(mScene, "StoryText", nullptr));
    ASSERT_NE(text, nullptr);
    text->ReflushContent(std::string("The cat"));
    ASSERT_FALSE(text->m_Words.empty());
    Draw(text);
    const Xui::XuiElement* e = Xui::XuiElementFromHandle(text->m_hObj);
    // Screen and control space agree: the scene is not moved.
    x0 = e->m_FullXForm[3][0], y0 = e->m_FullXForm[3][1], w0 = e->m_Width, h0 = e->m_Height;
    ASSERT_EQ(x0, e->m_Position.x);
    ASSERT_EQ(y0, e->m_Position.y);
    const float r = x0 + w0, b = y0 + h0;
    Tomora::QzEngine& engine = Tomora::QzEngine::instance();

    // Edit mode off: no handles, and a press at the top-left corner reaches
    // the first word.
    EXPECT_TRUE(text->m_RectFrames.empty());
    Mouse(text, XM_MOUSE_DOWN, x0 + 1, y0 + 2);
    EXPECT_FLOAT_EQ(text->m_Words[0]->m_LastPosition.x, x0 + 1);
    Mouse(text, XM_MOUSE_MOVE, x0 + 11, y0 + 7);
    Mouse(text, XM_MOUSE_UP, x0 + 11, y0 + 7);
    EXPECT_EQ(Box(text), "0,0 0x0");

    EXPECT_EQ(ISMediaText::EnableEdit(1), 1);
    Draw(text);
    ASSERT_EQ(text->m_RectFrames.size(), 8u);
    // The handles' order: corners and edge middles clockwise from top left;
    // edges count.
    const float mx = x0 + w0 / 2, my = y0 + h0 / 2;
    const struct {
        float x, y;
        int handle;
    } picks[] = {{x0 - 5, y0 - 5, 0}, {mx, y0 + 5, 1}, {r + 5, y0, 2}, {r, my, 3}, {r, b, 4},
                 {mx, b, 5},          {x0, b, 6},      {x0 - 5, my, 7}, {mx, my, -1}, {x0 - 6, y0 - 5, -1}};
    for (const auto& p : picks)
        EXPECT_EQ(text->PickRectFrame(tMath::tVector<float, 2>(p.x, p.y)), p.handle) << p.x << "," << p.y;
    // A handle outside the words still makes the text hit.
    XUIMessageHittest hit = {x0 - 5, y0 - 5, 0};
    XuiSendMessageData(XuiGetOuter(text->m_hObj), XM_HITTEST, &hit, sizeof(hit));
    EXPECT_EQ(hit.bHit, 1);

    // The top-left handle dragged by (+10, +5): the box moves by (10, 5) and
    // shrinks by 10 x 5, laid out again, and the story text is not marked
    // edited.
    engine.setStoryTextDirty(false);
    Mouse(text, XM_MOUSE_DOWN, x0, y0);
    Mouse(text, XM_MOUSE_MOVE, x0 + 10, y0 + 5);
    Mouse(text, XM_MOUSE_UP, x0 + 10, y0 + 5);
    EXPECT_EQ(Box(text), "10,5 -10x-5");
    EXPECT_FALSE(engine.getStoryTextIsDirty());
    EXPECT_EQ(text->m_nPickedFrame, -1);
    EXPECT_EQ(text->m_nFirstLine, 0);

    // The bottom-right handle grows the box without moving it.
    Draw(text);
    Mouse(text, XM_MOUSE_DOWN, r, b);
    Mouse(text, XM_MOUSE_MOVE, r + 20, b + 20);
    Mouse(text, XM_MOUSE_UP, r + 20, b + 20);
    EXPECT_EQ(Box(text), "10,5 10x15");

    // A press off every handle moves the whole box and marks the text edited.
    Draw(text);
    Mouse(text, XM_MOUSE_DOWN, mx, my);
    Mouse(text, XM_MOUSE_MOVE, mx + 20, my + 10);
    Mouse(text, XM_MOUSE_MOVE, mx + 30, my + 20);
    Mouse(text, XM_MOUSE_UP, mx + 30, my + 20);
    EXPECT_EQ(Box(text), "40,25 10x15");
    EXPECT_TRUE(engine.getStoryTextIsDirty());
    EXPECT_EQ(text->m_bDragWhole, 0);
    engine.setStoryTextDirty(false);
}

}  // namespace
