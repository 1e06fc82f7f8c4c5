// The page scene: presses, releases and drops as script events, the
// collision data of its subtree, its skins and the id paths of its elements.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CameraSceneTestSupport.h"
#include "IStage/ISEvent.h"
#include "IStage/ISCore.h"
#include "IStage/ISSceneInitData.h"
#include "Tomora/QzEngine.h"
#include "xui/Class/XuiButtonClass.h"
#include "xui/Class/XuiDragableItemClass.h"

namespace {

// An event's fields, copied out before the queue drops it, so a test can still compare them once
// the queue is empty.
struct PushedEvent {
    int type;
    _XUIOBJ* sender;
    _XUIOBJ* receiver;
};

// Copies the top event and pops it until ISEQueue_GetTop returns null. The result keeps the
// queue's order and the queue ends up empty, so a second call shows just what was pushed after the
// first.
std::vector<PushedEvent> DrainEvents()
{
    std::vector<PushedEvent> events;
    while (ISEvent* top = ISEQueue_GetTop()) {
        events.push_back({top->getType(), top->getSender(), top->getReceiver()});
        ISEQueue_Pop();
    }
    return events;
}

void SetId(_XUIOBJ* object, const char* id) { Xui::XuiElementFromHandle(object)->m_Id = id; }

class ISSceneTest : public stagetest::CameraSceneTest {
protected:
    void SetUp() override
    {
        CameraSceneTest::SetUp();
        // The queue is reached through free functions, not through the fixture, so an event left
        // by an earlier test would turn up in the first DrainEvents here.
        ISEQueue_Clear();
        mScene = Make("ISScene", 0, 0, 480, 272);
        ASSERT_NE(nullptr, mScene);
        SetId(mScene, "Spread1");
    }
    void TearDown() override
    {
        // Queued events hold raw pointers to their sender and receiver, so they are dropped before
        // the base class's teardown.
        ISEQueue_Clear();
        CameraSceneTest::TearDown();
    }

    // Sends a press notification from the source to the scene; the handled
    // flag it leaves.
    int NotifyPress(_XUIOBJ* source, uint32_t code = XN_PRESS)
    {
        // The message goes to the scene and names the source inside its data. It borrows notify by
        // pointer, so notify has to live until the send returns.
        XUINotify notify = {code, source, 0, nullptr};
        XUIMessage message;
        XuiMessage(&message, XM_NOTIFY);
        message.cbData = sizeof(notify);
        message.pvData = &notify;
        EXPECT_EQ(XUI_S_OK, XuiSendMessage(mScene, &message));
        return message.bHandled;
    }

    uint32_t CollisionCount(IStage::CollisionData*** data = nullptr)
    {
        // The count starts at 99, so a result of 0 shows that the scene wrote it and did not
        // merely leave the record alone.
        ISMGetCollisionData record = {nullptr, 99};
        XUIMessage message;
        XuiMessage(&message, XM_IS_GET_COLLISION_DATA);
        message.cbData = sizeof(record);
        message.pvData = &record;
        XuiSendMessage(mScene, &message);
        EXPECT_EQ(1, message.bHandled);
        if (data)
            *data = record.ppData;
        return record.nCount;
    }

    _XUIOBJ* mScene = nullptr;
};

TEST_F(ISSceneTest, PressesBecomeScriptEventsByTheKindOfTheirSource)
{
    struct Case {
        const char* className;
        const char* id;
        int type;  // 0: no event
        int handled;
    };
    const Case cases[] = {
        {"ISTouchAnimation", "Ball", Event_AnimTouch, 1},
        // Outside a mini-game the start button is a touch animation like any other.
        {"ISTouchAnimation", "T_Start", Event_AnimTouch, 1},
        {"ISActiveText", "Word", Event_TextTouch, 1},
        {"ISButton", "Button", 0, 1},
        {"XuiControl", "Stone", Event_NotifyPress, 0},
    };
    // The sources of earlier rows stay in the scene as children. Draining the queue in every round
    // keeps their events out of the next row's count.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        _XUIOBJ* source = Make(c.className, 10, 10, 50, 50, mScene);
        ASSERT_NE(nullptr, source);
        SetId(source, c.id);
        // The flag and the event are independent: the ISButton row is handled without an event,
        // while the plain control pushes Event_NotifyPress and leaves the flag at 0.
        EXPECT_EQ(c.handled, NotifyPress(source));
        const std::vector<PushedEvent> events = DrainEvents();
        if (c.type == 0) {
            EXPECT_TRUE(events.empty());
            continue;
        }
        ASSERT_EQ(1u, events.size());
        EXPECT_EQ(c.type, events[0].type);
        EXPECT_EQ(source, events[0].sender);
        EXPECT_EQ(nullptr, events[0].receiver);
    }
    // A press of the scene itself pushes nothing and stays handled.
    EXPECT_EQ(1, NotifyPress(mScene));
    EXPECT_TRUE(DrainEvents().empty());
}

// Inside a mini-game the start button "T_Start" is a touch animation like any
// other to a touch, and the start key presses it as if touched; a scene
// without it traces and drops the key.
TEST_F(ISSceneTest, StartButtonInsideAMiniGame)
{
    Tomora::QzEngine& engine = Tomora::QzEngine::instance();
    // The switch is followed by a step before the mini-game is expected to run; leaving it at the
    // end of the test takes the same pair of calls.
    engine.switchTo(Tomora::ESS_MiniGame);
    engine.step(0);
    ASSERT_EQ(1, ISCore_IsMiniGameRunning());

    _XUIOBJ* start = Make("ISTouchAnimation", 10, 10, 50, 50, mScene);
    SetId(start, "T_Start");
    EXPECT_EQ(1, NotifyPress(start));
    std::vector<PushedEvent> events = DrainEvents();
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(Event_AnimTouch, events[0].type);
    EXPECT_EQ(start, events[0].sender);

    // Key code 1 acts as the start key. The message names no element, yet the event has the button
    // as its sender, just as after the touch above.
    XUIMessageInput key = {1, 0, 0, 0};
    XuiSendMessageData(mScene, XM_KEY_DOWN, &key, sizeof(key));
    events = DrainEvents();
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(Event_AnimTouch, events[0].type);
    EXPECT_EQ(start, events[0].sender);
    // Another key does not press it.
    key.dwKeyCode = 2;
    XuiSendMessageData(mScene, XM_KEY_DOWN, &key, sizeof(key));
    EXPECT_TRUE(DrainEvents().empty());

    // Renaming the button leaves it in the scene but takes away the id the key looks for, so the
    // same key now ends in the trace.
    SetId(start, "Ball");
    key.dwKeyCode = 1;
    testing::internal::CaptureStdout();
    XuiSendMessageData(mScene, XM_KEY_DOWN, &key, sizeof(key));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, out.find("Start Button \"T_Start\" not found in intro or outro scene!")) << out;
    EXPECT_TRUE(DrainEvents().empty());

    // The engine is a shared instance, so the mini-game is left here; otherwise later tests would
    // start inside it.
    engine.switchTo(Tomora::ESS_Dummy);
    engine.step(0);
    EXPECT_EQ(0, ISCore_IsMiniGameRunning());
}

// Sends XM_PRESS to the scene itself instead of a ready-made notification. The outcome matches a
// notification that names the scene as its source: handled, with nothing queued.
TEST_F(ISSceneTest, PressOfTheSceneReachesItsNotificationWithoutEvent)
{
    XUIMessagePress press = {0, 0, 0};
    XUIMessage message;
    XuiMessage(&message, XM_PRESS);
    message.cbData = sizeof(press);
    message.pvData = &press;
    XuiSendMessage(mScene, &message);
    EXPECT_EQ(1, message.bHandled);
    EXPECT_TRUE(DrainEvents().empty());
}

// The release event names the scene as its sender, not the released element, while the drop names
// the item as sender and the target as receiver. The queue is drained once at the end, so the
// order of the two events is checked too.
TEST_F(ISSceneTest, ReleaseCarriesTheSceneAndDropCarriesItemAndTarget)
{
    _XUIOBJ* element = Make("XuiControl", 10, 10, 50, 50, mScene);
    EXPECT_EQ(1, NotifyPress(element, XN_PRESS_RELEASE));

    _XUIOBJ* target = Make("XuiControl", 100, 10, 50, 50, mScene);
    XUIMessageDragDrop drop = {0.0f, 0.0f, element, target};
    XUIMessage message;
    XuiMessage(&message, XM_DRAG_DROP);
    message.cbData = sizeof(drop);
    message.pvData = &drop;
    XuiSendMessage(mScene, &message);
    EXPECT_EQ(1, message.bHandled);

    const std::vector<PushedEvent> events = DrainEvents();
    ASSERT_EQ(2u, events.size());
    EXPECT_EQ(Event_NotifyPressRelease, events[0].type);
    EXPECT_EQ(mScene, events[0].sender);
    EXPECT_EQ(Event_DragDrop, events[1].type);
    EXPECT_EQ(element, events[1].sender);
    EXPECT_EQ(target, events[1].receiver);
}

TEST_F(ISSceneTest, CollisionDataIsGatheredAfreshAtEveryInitResources)
{
    EXPECT_EQ(0u, CollisionCount());
    _XUIOBJ* group = Make("XuiControl", 0, 0, 200, 200, mScene);
    Make("ISCollisionData", 0, 0, 20, 20, mScene);
    Make("ISCollisionData", 5, 5, 30, 30, group);
    // One data object sits directly in the scene and the other inside a group, so a count of 2
    // needs the whole subtree. A second round that added to the first list would give 4.
    for (int round = 0; round < 2; ++round) {
        XuiSendMessageData(mScene, XM_INIT_RESOURCES, nullptr, 0);
        IStage::CollisionData** data = nullptr;
        EXPECT_EQ(2u, CollisionCount(&data)) << round;
        ASSERT_NE(nullptr, data);
        EXPECT_NE(nullptr, data[0]);
        EXPECT_NE(nullptr, data[1]);
    }
}

TEST_F(ISSceneTest, DestroyingTheSceneEmptiesTheEventQueue)
{
    // This event has nothing to do with the scene destroyed below, so an empty queue afterwards
    // means that everything was cleared, not just the scene's own events. A second scene is used,
    // which leaves mScene to the fixture.
    ISEvent other;
    other.mType = Event_SndEnd;
    ISEQueue_Push(&other);
    _XUIOBJ* scene = nullptr;
    ASSERT_EQ(XUI_S_OK, XuiCreateObject("ISScene", &scene));
    XuiDestroyObject(scene);
    EXPECT_EQ(1, ISEQueue_Empty());
}

TEST_F(ISSceneTest, MissingSkinIsTracedAndTheSceneStillOpens)
{
    ISSceneInitData init;
    ISSceneInitDataInit(&init, nullptr, "Page.xui", "NoSuchSkin.xui", nullptr, 0, -1, -1);
    XUIMessageInit data;
    XUIMessage message;
    XuiMessageInit(&message, &data, &init);
    // The send reports failure although the message counts as handled, and the scene keeps the
    // name of the skin it could not load.
    EXPECT_TRUE(XUI_FAILED(XuiSendMessage(mScene, &message)));
    EXPECT_EQ(1, message.bHandled);
    IStage::ISScene* scene = IStage::ISCastTo<IStage::ISScene>(mScene);
    ASSERT_NE(nullptr, scene);
    EXPECT_EQ("NoSuchSkin.xui", scene->m_Skin);
}

TEST_F(ISSceneTest, AbsIdPathStopsBelowTheScene)
{
    _XUIOBJ* group = Make("XuiControl", 0, 0, 100, 100, mScene);
    SetId(group, "Group");
    _XUIOBJ* ball = Make("XuiControl", 0, 0, 10, 10, group);
    SetId(ball, "Ball");
    // The scene's own id, Spread1, is left out: Ball inside Group gives "Group/Ball" and not
    // "Spread1/Group/Ball". A null element gives an empty path.
    EXPECT_EQ("Group", IStage::ISGetAbsIdPath(group));
    EXPECT_EQ("Group/Ball", IStage::ISGetAbsIdPath(ball));
    EXPECT_EQ("", IStage::ISGetAbsIdPath(nullptr));
}

}  // namespace
