// The script event queue on the virtual clock: records are stamped when made
// or copied, stale records go at the front, the pending limit, and the
// completion check of handles.
#include "IStage/ISEvent.h"

#include <gtest/gtest.h>

#include <string>

#include "GEBase/sys.h"
#include "IStage/ISActiveText.h"
#include "IStage/ISDragableControl.h"
#include "IStage/ISScene.h"
#include "IStage/ISObjectCast.h"
#include "IStage/ISTouchAnimation.h"
#include "RunningStageTestSupport.h"
#include "Selk/HostControl.h"
#include "xui/Core/XuiObject.h"

namespace {

using Quorvel::Selk::Host::AdvanceClock;

// One frame of the host's virtual clock.
const uint64_t kFrameMicroseconds = 16667;

void NextFrame()
{
    AdvanceClock(kFrameMicroseconds);
    sys::addFrameCount();
}

ISEvent Event(int type, int number)
{
    ISEvent event;
    event.mType = type;
    event.mNumber = number;
    return event;
}

ISEvent* Push(int type, int number)
{
    const ISEvent event = Event(type, number);
    return ISEQueue_Push(&event);
}

// Pops the queue empty; the numbers in the order they came.
std::string Drain()
{
    std::string numbers;
    while (ISEvent* top = ISEQueue_GetTop()) {
        numbers += std::to_string(top->getNumber()) + " ";
        ISEQueue_Pop();
    }
    return numbers;
}

class ISEventQueue : public ::testing::Test {
protected:
    void SetUp() override
    {
        Quorvel::Selk::Host::UseVirtualClock(true);
        sys::startGlobalTimer();
        ISEQueue_Clear();
        // A frame time to compare with.
        NextFrame();
        NextFrame();
    }
    void TearDown() override { ISEQueue_Clear(); }
};

TEST_F(ISEventQueue, ARecordPushedThisFrameComesBackPastStaleOnes)
{
    Push(Event_NotifyPress, 1);
    Push(Event_NotifyPress, 2);
    // Still fresh in the frame of the push.
    ASSERT_NE(nullptr, ISEQueue_GetTop());
    EXPECT_EQ(1, ISEQueue_GetTop()->getNumber());

    NextFrame();
    NextFrame();
    Push(Event_DragDrop, 3);
    ISEvent* top = ISEQueue_GetTop();
    ASSERT_NE(nullptr, top);
    EXPECT_EQ(3, top->getNumber());
    EXPECT_EQ(Event_DragDrop, top->getType());
    // The stale two went on the way.
    EXPECT_EQ("3 ", Drain());
    EXPECT_EQ(1, ISEQueue_Empty());
}

// A device's clock moves while a frame runs: a record pushed late in a frame,
// after the scripts have read the queue, is younger than a frame when the
// next frame's scripts read it, and reaches them.
TEST_F(ISEventQueue, ARecordPushedAfterTheScriptsTurnReachesTheNextFramesScripts)
{
    Quorvel::Selk::Host::SetClockReadCost(1);
    auto frame = [](bool push) {
        AdvanceClock(kFrameMicroseconds);
        ISEQueue_GetTop();  // the scripts' turn comes first
        for (int i = 0; i < 20; ++i)
            sys::getTime();  // the rest of the frame's work
        if (push)
            Push(Event_NotifyPressRelease, 1);
        sys::addFrameCount();
    };
    frame(false);
    frame(true);
    AdvanceClock(kFrameMicroseconds);
    ISEvent* top = ISEQueue_GetTop();
    Quorvel::Selk::Host::SetClockReadCost(0);
    ASSERT_NE(nullptr, top);
    EXPECT_EQ(Event_NotifyPressRelease, top->getType());
}

// However little of its frame had gone when it was pushed, and however much
// of the next goes before the scripts' turn, a record pushed after the
// scripts' turn reaches the next frame's scripts, and goes in the frame
// after.
TEST_F(ISEventQueue, ARecordPushedEarlyAfterTheScriptsTurnStillReachesTheNextFramesScripts)
{
    Quorvel::Selk::Host::SetClockReadCost(1);
    auto reads = [](int count) {
        for (int i = 0; i < count; ++i)
            sys::getTime();
    };
    AdvanceClock(kFrameMicroseconds);
    ISEQueue_GetTop();  // the scripts' turn
    Push(Event_NotifyPressRelease, 1);
    reads(5);
    sys::addFrameCount();
    AdvanceClock(kFrameMicroseconds);
    reads(50);  // the input's work before the scripts' turn
    ISEvent* top = ISEQueue_GetTop();
    const bool reached = top && top->getNumber() == 1;
    sys::addFrameCount();
    AdvanceClock(kFrameMicroseconds);
    top = ISEQueue_GetTop();
    Quorvel::Selk::Host::SetClockReadCost(0);
    EXPECT_TRUE(reached);
    EXPECT_EQ(nullptr, top);
}

TEST_F(ISEventQueue, OnlyStaleRecordsAreStillPendingUntilTheTopIsAskedFor)
{
    Push(Event_NotifyPress, 1);
    NextFrame();
    NextFrame();
    EXPECT_EQ(0, ISEQueue_Empty());
    EXPECT_EQ(nullptr, ISEQueue_GetTop());
    EXPECT_EQ(1, ISEQueue_Empty());
    // Pop on an empty queue does nothing.
    ISEQueue_Pop();
    EXPECT_EQ(1, ISEQueue_Empty());
}

TEST_F(ISEventQueue, SweepStopsAtTheFirstFreshRecord)
{
    // A record made late on the clock, then the clock starts again: the
    // later record is older by the clock and goes stale first.
    AdvanceClock(10 * 1000000);
    Push(Event_NotifyPress, 1);
    sys::resetGlobalTimer();
    sys::startGlobalTimer();
    Push(Event_NotifyPress, 2);
    NextFrame();
    NextFrame();
    ISEQueue_Sweep();
    EXPECT_EQ(0, ISEQueue_Empty());
    // The stale one behind the fresh one survived the sweep; GetTop drops it
    // only once it is at the front.
    EXPECT_EQ("1 ", Drain());

    // A sweep removes the whole leading run of stale records.
    Push(Event_NotifyPress, 3);
    Push(Event_NotifyPress, 4);
    NextFrame();
    NextFrame();
    Push(Event_NotifyPress, 5);
    ISEQueue_Sweep();
    EXPECT_EQ("5 ", Drain());
}

TEST_F(ISEventQueue, CopiesOfAStaleRecordAreFresh)
{
    ISEvent stale = Event(Event_SndEnd, 7);
    NextFrame();
    NextFrame();
    ASSERT_TRUE(stale.sweepAble());

    ISEvent copied(stale);
    EXPECT_FALSE(copied.sweepAble());
    EXPECT_EQ(7, copied.getNumber());
    EXPECT_EQ(Event_SndEnd, copied.getType());
    ISEvent assigned;
    NextFrame();
    NextFrame();
    assigned = stale;
    EXPECT_FALSE(assigned.sweepAble());
    EXPECT_EQ(7, assigned.getNumber());
    // Assigning a record to itself changes nothing.
    ISEvent& self = stale;
    stale = self;
    EXPECT_TRUE(stale.sweepAble());
}

TEST_F(ISEventQueue, TooManyPendingRecordsEmptyTheQueueBeforeTheNextPush)
{
    testing::internal::CaptureStdout();
    for (int i = 1; i <= 101; ++i)
        Push(Event_NotifyPress, i);
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    testing::internal::CaptureStdout();
    ISEvent* stored = Push(Event_NotifyPress, 102);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, out.find("Event data in ISEQueue is too many!")) << out;
    ASSERT_NE(nullptr, stored);
    EXPECT_EQ(102, stored->getNumber());
    EXPECT_EQ("102 ", Drain());
}

class ISEventDone : public stagetest::ISCoreStage {
protected:
    const char* Group() const override { return "ISEventDone"; }
};

TEST_F(ISEventDone, HandlesByType)
{
    _XUIOBJ* animation = nullptr;
    _XUIOBJ* dragable = nullptr;
    _XUIOBJ* word = nullptr;
    _XUIOBJ* scene = nullptr;
    ASSERT_EQ(XUI_S_OK, XuiCreateObject(IStage::ISTouchAnimation::kClassName, &animation));
    ASSERT_EQ(XUI_S_OK, XuiCreateObject(IStage::ISDragableControl::kClassName, &dragable));
    ASSERT_EQ(XUI_S_OK, XuiCreateObject(IStage::ISActiveText::kClassName, &word));
    ASSERT_EQ(XUI_S_OK, XuiCreateObject(IStage::ISSceneBase::kClassName, &scene));
    IStage::ISActiveText* highlighted = IStage::ISObjectCast<IStage::ISActiveText>(word);
    ASSERT_NE(nullptr, highlighted);
    highlighted->m_nHighlightInst = 6;
    IStage::ISTouchAnimation* playing = IStage::ISObjectCast<IStage::ISTouchAnimation>(animation);
    IStage::ISDragableControl* moving = IStage::ISObjectCast<IStage::ISDragableControl>(dragable);
    ASSERT_NE(nullptr, playing);
    ASSERT_NE(nullptr, moving);
    playing->m_bPlaying = 1;
    playing->m_nAnimInst = 4;
    moving->m_bMoving = 1;
    moving->m_nMoveId = 9;

    struct Case {
        int type;
        int number;
        _XUIOBJ* sender;
        bool done;
    };
    const Case cases[] = {
        {Event_None, -1, nullptr, true},
        {Event_AnimEnd, 4, animation, false},
        {Event_AnimEnd, -1, animation, false},
        {Event_AnimEnd, 5, animation, true},
        // A scene without a running timeline.
        {Event_AnimEnd, -1, scene, true},
        {Event_TextAnimEnd, 6, word, false},
        {Event_TextAnimEnd, 7, word, true},
        {Event_TextAnimEnd, 6, animation, true},
        // No sound plays with that handle.
        {Event_SndEnd, 12345, nullptr, true},
        {Event_SeqEnd, 12345, nullptr, true},
        {Event_MoveEnd, 9, dragable, false},
        {Event_MoveEnd, -1, dragable, false},
        {Event_MoveEnd, 8, dragable, true},
        {Event_MoveEnd, 9, animation, true},
        {Event_NotifyPress, 1, animation, true},
    };
    for (const Case& c : cases) {
        ISEvent event = Event(c.type, c.number);
        event.mSender = c.sender;
        EXPECT_EQ(c.done, IsEventDone(&event)) << "type " << c.type << " number " << c.number;
    }
    ISEvent none;
    EXPECT_TRUE(IsEventDone(&none));
    for (_XUIOBJ* obj : {animation, dragable, word, scene})
        XuiDestroyObject(obj);
}

}  // namespace
