// The draggable control on a running stage: drag steps inside its area in
// screen pixels, taps, the walk animations of drags and moves, a drag that
// stops a move, and the release actions.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "BaseFramework/AppGameManager.h"
#include "IStage/ISAnim.h"
#include "IStage/ISDragable.h"
#include "IStage/ISDragableControl.h"
#include "IStage/ISObjectCast.h"
#include "RunningStageTestSupport.h"
#include "../Tomora/TomoraTestSupport.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Core/XuiMessage.h"

namespace {

using IStage::ISDragableControl;

// "Duck": rest, a walk each way and a settle each way.
const char kDragSkin[] = R"(<?xml version="1.0"?>
<XuiCanvas>
  <XuiVisual><Properties><Id>XuiButton</Id><Width>40</Width><Height>20</Height></Properties></XuiVisual>
  <XuiVisual>
    <Properties><Id>Duck</Id><Width>40</Width><Height>40</Height></Properties>
    <XuiElement><Properties><Id>Body</Id><Width>40</Width><Height>40</Height></Properties></XuiElement>
    <Timelines>
      <NamedFrames>
        <NamedFrame><Name>Normal</Name><Time>0</Time></NamedFrame>
        <NamedFrame><Name>EndNormal</Name><Time>1</Time><Command>stop</Command></NamedFrame>
        <NamedFrame><Name>WalkLeft</Name><Time>10</Time></NamedFrame>
        <NamedFrame><Name>EndWalkLeft</Name><Time>200</Time><Command>stop</Command></NamedFrame>
        <NamedFrame><Name>WalkRight</Name><Time>210</Time></NamedFrame>
        <NamedFrame><Name>EndWalkRight</Name><Time>400</Time><Command>stop</Command></NamedFrame>
        <NamedFrame><Name>StopLeft</Name><Time>410</Time></NamedFrame>
        <NamedFrame><Name>EndStopLeft</Name><Time>420</Time><Command>stop</Command></NamedFrame>
        <NamedFrame><Name>StopRight</Name><Time>430</Time></NamedFrame>
        <NamedFrame><Name>EndStopRight</Name><Time>440</Time><Command>stop</Command></NamedFrame>
      </NamedFrames>
      <Timeline>
        <Id>Body</Id>
        <TimelineProp>Opacity</TimelineProp>
        <KeyFrame><Time>0</Time><Prop>1</Prop></KeyFrame>
        <KeyFrame><Time>440</Time><Prop>1</Prop></KeyFrame>
      </Timeline>
    </Timelines>
  </XuiVisual>
</XuiCanvas>
)";

const char kDragScene[] = R"(<?xml version="1.0"?>
<XuiCanvas>
  <XuiScene>
    <Properties><Id>Page</Id><Width>480</Width><Height>272</Height></Properties>
    <ISDragableControl>
      <Properties>
        <Id>Duck</Id><Width>40</Width><Height>40</Height><Position>100,100,0</Position>
        <Visual>Duck</Visual><Dragable>true</Dragable>
      </Properties>
    </ISDragableControl>
  </XuiScene>
</XuiCanvas>
)";

class DragOnStage : public stagetest::ISCoreStage {
protected:
    const char* Group() const override { return "DragOnStage"; }
    void PrepareFolder() override
    {
        std::ofstream("Data/UI/Skin.xui") << kDragSkin;
        std::ofstream("Data/UI/Drag.xui") << kDragScene;
    }

    void SetUp() override
    {
        ISCoreStage::SetUp();
        _XUIOBJ* scene = Show(IStage::NavID_Book, "Drag.xui");
        ASSERT_NE(scene, nullptr);
        mDuck = Xui::XuiFindChild(scene, "Duck", nullptr);
        ASSERT_NE(mDuck, nullptr);
        mDuck = XuiGetOuter(mDuck);
        mControl = IStage::ISObjectCast<ISDragableControl>(mDuck);
        ASSERT_NE(mControl, nullptr);
        Frame();
    }

    static void Frame() { ISCore_RunFrame(50); }

    void Mouse(uint32_t id, float x, float y)
    {
        XUIMessageMouse mouse = {};
        mouse.x = x;
        mouse.y = y;
        XuiSendMessageData(mDuck, id, &mouse, sizeof(mouse));
    }

    XUIVector Position() const
    {
        XUIVector position = {};
        XuiElementGetPosition(mDuck, &position);
        return position;
    }

    std::string Playing() const { return ISAnim_GetCurrentPlayingAnimationName(mDuck); }

    // Runs frames until the move is over; false after 200.
    bool RunUntilStill()
    {
        for (int f = 0; f < 200 && mControl->m_bMoving; ++f)
            Frame();
        return !mControl->m_bMoving;
    }

    _XUIOBJ* mDuck = nullptr;
    ISDragableControl* mControl = nullptr;
};

TEST_F(DragOnStage, ResourcesSetTheDefaultsAndDragStepsStayInsideTheArea)
{
    // Created not draggable; the scene file's property made it so.
    EXPECT_EQ(mControl->m_bDragable, 1);
    EXPECT_FLOAT_EQ(mControl->m_CollisionRect[2], 40.0f);
    EXPECT_FLOAT_EQ(mControl->m_fMoveSpeed, 40.0f);
    EXPECT_EQ(mControl->m_bLimitDragArea, 1);
    EXPECT_FLOAT_EQ(mControl->m_DragArea[2], float(GScreenWidth));
    EXPECT_FLOAT_EQ(mControl->m_HomePos.x, 100.0f);

    ISDragable_SetDragArea(mDuck, 50, 50, 150, 150);
    Mouse(XM_MOUSE_DOWN, 120, 120);
    EXPECT_TRUE(ISDragable_IsDraging(mDuck));
    struct Step {
        float x, y;   // the pointer
        float px, py; // where the control is after the step
    };
    const Step steps[] = {
        {130, 125, 110, 105},
        // The far corner would pass the right edge (200): the step is
        // dropped whole, not clamped, but the pointer is remembered.
        {180, 125, 110, 105},
        {170, 135, 100, 115},
        // The near corner would pass the top edge.
        {170, 60, 100, 115},
        {168, 58, 98, 113},
    };
    for (const Step& s : steps) {
        Mouse(XM_MOUSE_MOVE, s.x, s.y);
        EXPECT_FLOAT_EQ(Position().x, s.px) << s.x << "," << s.y;
        EXPECT_FLOAT_EQ(Position().y, s.py) << s.x << "," << s.y;
    }
    // Pixels per second over the frame's 50 ms.
    tMath::tVector<float, 3> speed(0, 0, 0);
    ISDragable_DragSpeed(mDuck, speed);
    EXPECT_FLOAT_EQ(speed.x, -40.0f);
    EXPECT_FLOAT_EQ(speed.y, -40.0f);
    Mouse(XM_MOUSE_UP, 168, 58);
    EXPECT_FALSE(ISDragable_IsDraging(mDuck));
}

TEST_F(DragOnStage, AShortReleaseIsATapForTwoTicks)
{
    struct Case {
        float dx;
        int touched;
    };
    for (const Case& c : {Case{2.0f, 2}, Case{2.5f, 0}, Case{0.0f, 2}}) {
        const XUIVector start = Position();
        Mouse(XM_MOUSE_DOWN, 110, 110);
        Mouse(XM_MOUSE_MOVE, 110 + c.dx, 110);
        Mouse(XM_MOUSE_UP, 110 + c.dx, 110);
        EXPECT_EQ(mControl->m_nTouchedState, c.touched) << c.dx;
        Frame();
        Frame();
        EXPECT_EQ(mControl->m_nTouchedState, 0) << c.dx;
        XuiElementSetPosition(mDuck, &start);
    }
}

TEST_F(DragOnStage, WalksPlayTheirDirectionAndMissingOnesStillMove)
{
    ISDragable_SetMoveAnimation(mDuck, "WalkLeft", "WalkRight");
    ISDragable_SetMoveToNormalAnimation(mDuck, "StopLeft", "StopRight");
    // Straight down: no x to speak of, so the left walk.
    const int first = ISDragable_MoveTo(mDuck, 100, 160, 0, 400);
    EXPECT_GT(first, 0);
    EXPECT_EQ(Playing(), "WalkLeft");
    EXPECT_TRUE(ISDragable_IsMoving(mDuck, first));
    ASSERT_TRUE(RunUntilStill());
    EXPECT_FLOAT_EQ(Position().y, 160.0f);
    EXPECT_EQ(Playing(), "StopLeft");

    const int second = ISDragable_MoveTo(mDuck, 140, 160, 0, 400);
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(Playing(), "WalkRight");
    ASSERT_TRUE(RunUntilStill());
    EXPECT_EQ(Playing(), "StopRight");

    // Already there, also within a ten-millionth: nothing starts.
    std::string traces = tomoratest::tracesOf([&] {
        EXPECT_EQ(ISDragable_MoveTo(mDuck, 140, 160, 0, 400), -1);
        EXPECT_EQ(ISDragable_MoveTo(mDuck, 140.0000001f, 160.0000001f, 0.0000001f, 400), -1);
    });
    EXPECT_NE(traces.find("Target Pos is equal to current pos"), std::string::npos) << traces;

    // While it settles a drag keeps the settle; once at rest a drag to the
    // left switches to the left walk.
    Mouse(XM_MOUSE_DOWN, 150, 170);
    Frame();
    Mouse(XM_MOUSE_MOVE, 149, 170);
    EXPECT_EQ(Playing(), "StopRight");
    for (int f = 0; f < 6; ++f)
        Frame();
    EXPECT_EQ(Playing(), "Normal");
    Mouse(XM_MOUSE_MOVE, 145, 170);
    EXPECT_EQ(Playing(), "WalkLeft");
    Mouse(XM_MOUSE_UP, 145, 170);
    EXPECT_EQ(Playing(), "StopLeft");

    // Without walk names the move traces and runs all the same.
    ISDragable_SetMoveAnimation(mDuck, "Limp", nullptr);
    traces = tomoratest::tracesOf([&] { EXPECT_GT(ISDragable_MoveTo(mDuck, 100, 100, 0, 400), second); });
    EXPECT_NE(traces.find("No Name Animation fouond for Limp"), std::string::npos) << traces;
    ASSERT_TRUE(RunUntilStill());
    EXPECT_FLOAT_EQ(Position().x, 100.0f);
    EXPECT_FLOAT_EQ(Position().y, 100.0f);
}

TEST_F(DragOnStage, ADragStopsAMoveAndTheReleaseActionsTakeOver)
{
    ISDragable_SetMoveAnimation(mDuck, "WalkLeft", "WalkRight");
    ISDragable_SetMoveToNormalAnimation(mDuck, "StopLeft", "StopRight");
    ISDragable_MoveTo(mDuck, 300, 100, 0, 40);
    Frame();
    Frame();
    const float reached = Position().x;
    EXPECT_GT(reached, 100.0f);
    // The finger holds the control where it is.
    Mouse(XM_MOUSE_DOWN, reached + 20, 120);
    EXPECT_FALSE(ISDragable_IsMoving(mDuck, -1));
    Frame();
    Frame();
    EXPECT_FLOAT_EQ(Position().x, reached);
    Mouse(XM_MOUSE_MOVE, reached + 40, 140);
    ISDragable_SetReleaseDragAction(mDuck, IStage::DragRelease_MoveBack);
    Mouse(XM_MOUSE_UP, reached + 40, 140);
    // Home from the new spot, walking left.
    EXPECT_TRUE(ISDragable_IsMoving(mDuck, -1));
    EXPECT_EQ(Playing(), "WalkLeft");
    ASSERT_TRUE(RunUntilStill());
    EXPECT_FLOAT_EQ(Position().x, 100.0f);
    EXPECT_FLOAT_EQ(Position().y, 100.0f);
    EXPECT_EQ(Playing(), "StopLeft");

    // Reset: straight home, at rest, also without any walk names.
    ISDragable_SetMoveAnimation(mDuck, nullptr, nullptr);
    ISDragable_SetMoveToNormalAnimation(mDuck, nullptr, nullptr);
    ISDragable_SetReleaseDragAction(mDuck, IStage::DragRelease_ResetPos);
    Mouse(XM_MOUSE_DOWN, 120, 120);
    Mouse(XM_MOUSE_MOVE, 150, 130);
    Mouse(XM_MOUSE_UP, 150, 130);
    EXPECT_FLOAT_EQ(Position().x, 100.0f);
    EXPECT_FLOAT_EQ(Position().y, 100.0f);
    EXPECT_FALSE(ISDragable_IsMoving(mDuck, -1));
    EXPECT_EQ(Playing(), "Normal");

    // A control that is not draggable does not follow the finger.
    ISDragable_EnableDragable(mDuck, 0);
    Mouse(XM_MOUSE_DOWN, 120, 120);
    Mouse(XM_MOUSE_MOVE, 150, 130);
    Mouse(XM_MOUSE_UP, 150, 130);
    EXPECT_FLOAT_EQ(Position().x, 100.0f);
}

}  // namespace
