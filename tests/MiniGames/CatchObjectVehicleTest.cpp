// The catch vehicle and the touch relay on a running sea-catch scene: lane
// snapping, the drag borders, the action rules and queue, refused keys, and
// the held touch the relay repeats every frame.
#include "SeaCatchTestSupport.h"

namespace {

using seatest::SeaStage;

// The moves the relay's target was sent.
int g_moves = 0;
_XUIOBJ* g_target = nullptr;

XUIRESULT CountMoves(_XUIOBJ* obj, XUIMessage* message)
{
    if (message->dwMessage == XM_MOUSE_MOVE && obj == g_target)
        ++g_moves;
    return XUI_S_OK;
}

TEST_F(SeaStage, AReleaseSnapsTheNetToItsLaneAndItsHotPointFollows)
{
    Start();
    _XUIOBJ* net = Named("Vehicle");
    const struct {
        float y;
        float lane;
    } cases[] = {{-135.0f, -170.0f}, {-134.9f, -100.0f}, {-50.0f, -100.0f}, {-49.9f, 0.0f}, {30.0f, 0.0f}};
    for (const auto& c : cases) {
        XUIVector p = {380.0f, c.y, 0.0f};
        XuiElementSetPosition(net, &p);
        const float hotY = mVehicle->GetHotPoint().y;
        mVehicle->mUp = 1;
        mVehicle->mPaused = 1;  // a release snaps even while paused
        Send(net, XM_MOUSE_UP, 0.0f, 0.0f);
        EXPECT_FLOAT_EQ(c.lane, PositionOf(net).y) << c.y;
        EXPECT_FLOAT_EQ(hotY + (c.lane - c.y), mVehicle->GetHotPoint().y) << c.y;
        EXPECT_EQ(0, mVehicle->mUp);
        EXPECT_FLOAT_EQ(-100.0f, mVehicle->mAnchor.x);
    }
}

TEST_F(SeaStage, ADragStopsAtTheBorderAndFlagsUpOnlyWhileTheNetMoves)
{
    Start();
    _XUIOBJ* net = Named("Vehicle");
    ASSERT_FLOAT_EQ(0.0f, PositionOf(net).y);
    ASSERT_FLOAT_EQ(220.0f, mVehicle->GetHotPoint().y);
    // A touch inside the net's box anchors the drag there.
    Send(net, XM_MOUSE_DOWN, 400.0f, 20.0f);
    EXPECT_FLOAT_EQ(20.0f, mVehicle->mAnchor.y);
    Send(net, XM_MOUSE_MOVE, 400.0f, -60.0f);
    EXPECT_FLOAT_EQ(-80.0f, PositionOf(net).y);
    EXPECT_FLOAT_EQ(140.0f, mVehicle->GetHotPoint().y);
    EXPECT_EQ(1, mVehicle->mUp);
    EXPECT_EQ(CatchObjectVehicle::Action_Up, mVehicle->mCurrentAction);
    // Beyond the upper border (-170) it stops there.
    Send(net, XM_MOUSE_MOVE, 400.0f, -400.0f);
    EXPECT_FLOAT_EQ(-170.0f, PositionOf(net).y);
    EXPECT_FLOAT_EQ(50.0f, mVehicle->GetHotPoint().y);
    EXPECT_EQ(1, mVehicle->mUp);
    // Pulling further moves nothing: no longer up.
    Send(net, XM_MOUSE_MOVE, 400.0f, -450.0f);
    EXPECT_FLOAT_EQ(-170.0f, PositionOf(net).y);
    EXPECT_EQ(0, mVehicle->mUp);
    EXPECT_EQ(0, mVehicle->mDown);
    EXPECT_EQ(CatchObjectVehicle::Action_Normal, mVehicle->mCurrentAction);
    // Down, past the lower border (0).
    Send(net, XM_MOUSE_MOVE, 400.0f, 0.0f);
    EXPECT_FLOAT_EQ(0.0f, PositionOf(net).y);
    EXPECT_EQ(1, mVehicle->mDown);
}

TEST_F(SeaStage, TheActionRulesRefuseQueueAndSwitch)
{
    Start();
    mVehicle->ChangeAction(CatchObjectVehicle::Action_Up);
    ASSERT_EQ(CatchObjectVehicle::Action_Up, mVehicle->mCurrentAction);
    mVehicle->ChangeAction(CatchObjectVehicle::Action_Down);
    EXPECT_EQ(CatchObjectVehicle::Action_Up, mVehicle->mCurrentAction);
    mVehicle->ChangeAction(CatchObjectVehicle::Action_Normal);
    EXPECT_EQ(CatchObjectVehicle::Action_Normal, mVehicle->mCurrentAction);

    // While a catch plays, a second request replaces the queued first; the
    // end of the catch starts it.
    mVehicle->ChangeAction(CatchObjectVehicle::Action_CatchObjectLeft);
    mVehicle->ChangeAction(CatchObjectVehicle::Action_NormalLeft);
    mVehicle->ChangeAction(CatchObjectVehicle::Action_MoveLeft);
    EXPECT_EQ(CatchObjectVehicle::Action_CatchObjectLeft, mVehicle->mCurrentAction);
    ASSERT_EQ(1u, mVehicle->mQueue.size());
    EXPECT_EQ(CatchObjectVehicle::Action_MoveLeft, mVehicle->mQueue.front());
    mVehicle->EndCurrentAction();
    EXPECT_EQ(CatchObjectVehicle::Action_MoveLeft, mVehicle->mCurrentAction);
    EXPECT_TRUE(mVehicle->mQueue.empty());
    // The same move again is refused; requests beyond the table are too.
    mVehicle->ChangeAction(CatchObjectVehicle::Action_MoveLeft);
    mVehicle->ChangeAction(99);
    mVehicle->ChangeAction(-1);
    EXPECT_EQ(CatchObjectVehicle::Action_MoveLeft, mVehicle->mCurrentAction);
    // Only state actions are state requests.
    mVehicle->ChangeStateAction(CatchObjectVehicle::Action_Normal);
    EXPECT_EQ(-1, mVehicle->GetState());
    mVehicle->ChangeStateAction(CatchObjectVehicle::Action_State3);
    EXPECT_EQ(CatchObjectVehicle::Action_State3, mVehicle->GetState());

    // Keys: refused while paused; the up key plays Up once enabled.
    XUIMessageInput key = {};
    key.dwKeyCode = 3;
    mVehicle->mPaused = 1;
    EXPECT_EQ(CatchObjectVehicle::kRefused, XuiSendMessageData(Named("Vehicle"), XM_KEY_DOWN, &key, sizeof(key)));
    EXPECT_EQ(0, mVehicle->mUp);
    mVehicle->mPaused = 0;
    EXPECT_EQ(XUI_S_OK, XuiSendMessageData(Named("Vehicle"), XM_KEY_DOWN, &key, sizeof(key)));
    EXPECT_EQ(1, mVehicle->mUp);
    EXPECT_EQ(CatchObjectVehicle::Action_Up, mVehicle->mCurrentAction);
    // Stunned, even the release of a key is refused.
    mVehicle->Stun_Set(1.0f);
    EXPECT_EQ(0, mVehicle->mUp);
    EXPECT_EQ(CatchObjectVehicle::kRefused, XuiSendMessageData(Named("Vehicle"), XM_KEY_UP, &key, sizeof(key)));
}

TEST_F(SeaStage, TheRelayRepeatsAHeldTouchEveryFrameAndStopsAfterTheRelease)
{
    Start();
    ASSERT_TRUE(RunUntil(SeaCatchScene::State_Intro, 5));
    CatchObjectBlocker* relay =
        IStage::ISObjectCast<CatchObjectBlocker>(Xui::XuiFindChildAll(mObj, "Blocker_Control", nullptr));
    ASSERT_NE(nullptr, relay);
    ASSERT_EQ(1u, relay->mTargets.size());
    g_target = Named("Vehicle");
    EXPECT_EQ(g_target, XuiGetOuter(relay->mTargets[0]));
    g_moves = 0;
    XuiSetMessageFilter(&CountMoves);
    _XUIOBJ* relayObj = Named("Blocker_Control");
    Send(relayObj, XM_MOUSE_DOWN, 400.5f, 20.7f);
    EXPECT_TRUE(relay->IsHeld());
    Frames(4);
    EXPECT_EQ(4, g_moves);
    Send(relayObj, XM_MOUSE_UP, 400.0f, 20.0f);
    EXPECT_FALSE(relay->IsHeld());
    Frames(3);
    EXPECT_EQ(4, g_moves);
    XuiSetMessageFilter(nullptr);
}

}  // namespace
