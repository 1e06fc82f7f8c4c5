// The sample book's first page on a running stage: a page scene with its
// camera and collision box, and the ball, which rests, turns to its first
// idle variant once its interval has run out, and answers a tap on the
// stage with one "Event_AnimTouch". The two poses are left as PNGs in the
// test's folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "IStage/ISEvent.h"
#include "IStage/ISObjectCast.h"
#include "IStage/ISScene.h"
#include "IStage/ISSceneInitData.h"
#include "IStage/ISStageContext.h"
#include "IStage/ISMessageIds.h"
#include "IStage/ISTouchAnimation.h"
#include "IStage/IStageModule.h"
#include "GeneralLibrary/InputSystem/InputMessage.h"
#include "RunningStageTestSupport.h"
#include "StageScreenSupport.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Core/XuiMessage.h"

namespace {

using IStage::ISTouchAnimation;

class SamplePageOnStage : public stagetest::ISCoreStage {
protected:
    const char* Group() const override { return "SamplePageOnStage"; }
    void PrepareFolder() override { stagetest::CopySampleSpreadOne(); }

    void SetUp() override
    {
        gltest::makeCurrent();
        gltest::initDynamicRender();
        ISCoreStage::SetUp();
        mPage = stagetest::OpenSampleSpreadOne(mInit, Frame);
        ASSERT_NE(nullptr, mPage);
        mBall = ISCore_FindFirstOfObject("Ball", mPage, ISTouchAnimation::s_hClass);
        ASSERT_NE(nullptr, mBall);
        mAnimation = IStage::ISObjectCast<ISTouchAnimation>(mBall);
        ASSERT_NE(nullptr, mAnimation);
        ISEQueue_Clear();
    }

    void TearDown() override
    {
        ISEQueue_Clear();
        ISCoreStage::TearDown();
    }

    // One stage frame of 50 ms: the touch animation's idle timer then ticks
    // once a frame, and its countdown runs in step with the frames' time.
    static void Frame() { ISCore_RunFrame(50); }

    std::vector<gltest::Rgba> Draw()
    {
        RH_ClearScreen();
        EXPECT_EQ(0, ISCore_Render());
        return stagetest::ReadScreen();
    }


    ISSceneInitData mInit = {};
    _XUIOBJ* mPage = nullptr;
    _XUIOBJ* mBall = nullptr;
    ISTouchAnimation* mAnimation = nullptr;
};

TEST_F(SamplePageOnStage, ThePageIsASceneWithCameraCollisionBoxAndBall)
{
    ASSERT_NE(nullptr, IStage::ISObjectCast<IStage::ISScene>(mPage));
    EXPECT_NE(nullptr, IStage::ISObjectCast<IStage::ISSceneBase>(mPage)->m_hCamera);
    ISMGetCollisionData record = {nullptr, 0};
    XUIMessage message;
    XuiMessage(&message, XM_IS_GET_COLLISION_DATA);
    message.cbData = sizeof(record);
    message.pvData = &record;
    XuiSendMessage(mPage, &message);
    EXPECT_EQ(1u, record.nCount);
    EXPECT_EQ(1000, mAnimation->m_nRandomIntervalBegin);
    EXPECT_EQ(1000, mAnimation->m_nRandomIntervalEnd);
}

TEST_F(SamplePageOnStage, TappingTheBallQueuesOneAnimTouchWithTheBallAsSender)
{
    // The test's HUD is a plain scene over the whole screen that takes any
    // touch; put away, it lets the touch through to the page.
    ISUI_ShowMenu(0);
    // The ball's centre on screen (the camera shows the page as it is).
    stagetest::Touch(IMT_TouchDown, 240, 172);
    stagetest::Touch(IMT_TouchUp, 240, 172);
    std::vector<_XUIOBJ*> senders;
    while (ISEvent* top = ISEQueue_GetTop()) {
        if (top->getType() == Event_AnimTouch)
            senders.push_back(top->getSender());
        ISEQueue_Pop();
    }
    EXPECT_EQ(std::vector<_XUIOBJ*>{mBall}, senders);

    // A tap on the meadow beside it is no ball touch.
    stagetest::Touch(IMT_TouchDown, 60, 230);
    stagetest::Touch(IMT_TouchUp, 60, 230);
    int touches = 0;
    while (ISEvent* top = ISEQueue_GetTop()) {
        touches += top->getType() == Event_AnimTouch;
        ISEQueue_Pop();
    }
    EXPECT_EQ(0, touches);
}

TEST_F(SamplePageOnStage, TheBallRestsThenSquashesIntoItsFirstIdleVariant)
{
    const std::vector<gltest::Rgba> idle = Draw();
    EXPECT_TRUE(stagetest::WriteScreenPng(mDir + "/Idle.png", idle));
    const stagetest::RedBox rest = stagetest::RedPixels(idle);
    // The ball is 60 pixels across, in the middle of its 64-pixel square.
    EXPECT_NEAR(60, rest.Width(), 2);
    EXPECT_NEAR(60, rest.Height(), 2);
    EXPECT_NEAR(210, rest.minX, 2);
    EXPECT_EQ(ISTouchAnimation::State_Idle, mAnimation->m_nAnimState);

    // The first countdown was drawn at creation, from the default range of
    // 2 to 5 s; the only variant is Random0.
    int frames = 0;
    for (; frames < 110 && mAnimation->m_nAnimState != ISTouchAnimation::State_RandomIdle; ++frames)
        Frame();
    ASSERT_EQ(ISTouchAnimation::State_RandomIdle, mAnimation->m_nAnimState);
    EXPECT_GE(frames * 50, 2000);
    // Half a second into the variant the ball lies squashed on the meadow.
    for (int i = 0; i < 10; ++i)
        Frame();
    const std::vector<gltest::Rgba> squashed = Draw();
    EXPECT_TRUE(stagetest::WriteScreenPng(mDir + "/Random0.png", squashed));
    const stagetest::RedBox pose = stagetest::RedPixels(squashed);
    EXPECT_NEAR(90, pose.Width(), 3) << frames;
    EXPECT_NEAR(30, pose.Height(), 3);
    EXPECT_NEAR(rest.maxY, pose.maxY, 2);

    // Back at rest, the next variant comes after the page's own interval of 1 s.
    for (frames = 0; frames < 60 && mAnimation->m_nAnimState != ISTouchAnimation::State_Idle; ++frames)
        Frame();
    ASSERT_EQ(ISTouchAnimation::State_Idle, mAnimation->m_nAnimState);
    for (frames = 0; frames < 60 && mAnimation->m_nAnimState != ISTouchAnimation::State_RandomIdle; ++frames)
        Frame();
    EXPECT_EQ(ISTouchAnimation::State_RandomIdle, mAnimation->m_nAnimState);
    EXPECT_NEAR(20, frames, 2);
}

// With its ClipChildren set the ball's visual is drawn cut at its own
// rectangle, here the ball's top left quarter, also through the page's camera.
TEST_F(SamplePageOnStage, AClippedVisualIsCutAtItsRectangle)
{
    _XUIOBJ* visual = Xui::XuiControlFromHandle(mBall)->m_hVisual;
    ASSERT_NE(nullptr, visual);
    XuiElementSetBounds(visual, 32.0f, 32.0f);
    const std::vector<gltest::Rgba> plain = Draw();
    const stagetest::RedBox whole = stagetest::RedPixels(plain);
    EXPECT_NEAR(60, whole.Width(), 2);

    Xui::XuiElementFromHandle(visual)->m_ClipChildren = 1;
    const std::vector<gltest::Rgba> cut = Draw();
    EXPECT_TRUE(stagetest::WriteScreenPng(mDir + "/Clipped.png", cut));
    const stagetest::RedBox quarter = stagetest::RedPixels(cut);
    EXPECT_EQ(whole.minX, quarter.minX);
    EXPECT_EQ(whole.minY, quarter.minY);
    EXPECT_NEAR(208 + 32 - 1, quarter.maxX, 1);
    EXPECT_NEAR(140 + 32 - 1, quarter.maxY, 1);
    // The rest of the page is drawn as before.
    EXPECT_EQ(plain[size_t(100) * 480 + 400], cut[size_t(100) * 480 + 400]);
    EXPECT_EQ(plain[size_t(230) * 480 + 60], cut[size_t(230) * 480 + 60]);
}

}  // namespace
