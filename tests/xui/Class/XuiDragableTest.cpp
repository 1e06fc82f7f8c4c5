/*
 * Drives draggable items and the containers they are dropped on inside a 480 x 272 scene. Most
 * tests play the gesture with Pointer (press, move, release), while others send XM_DRAG_ENTER
 * straight to a container through Enter, which leaves only the container's own decision to judge.
 * A press creates the duplicate and sets m_Dragging, moves shift and rock that duplicate, and a
 * release asks with a DragEnter and sends a drop if a container accepted. A probe control sits
 * beside the items in the scene, and its lines in g_log show which messages were sent.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "XuiWidgetTestSupport.h"
#include "xui/Class/XuiDragableContainerClass.h"
#include "xui/Class/XuiDragableItemClass.h"
#include "xui/Core/XuiPropVal.h"
#include "xui/Core/XuiRender.h"

namespace {

using xuitest::XuiWidgetTest;
using xuitest::g_log;
using xuitest::g_notified;

constexpr float kPi = 3.14159265f;

class XuiDragableTest : public XuiWidgetTest {
protected:
    void SetUp() override
    {
        XuiWidgetTest::SetUp();
        // The class has to be registered before Create can make the listener from it. Its log
        // lines have the form class@id:message, which Heard compares.
        Probe("Listener", "XuiControl");
        mScene = Create("XuiScene", "scene");
        Link(mWatcher, mScene);
        XuiElementSetBounds(mScene, 480.0f, 272.0f);
        mListener = Create("Listener", "listener");
        Link(mScene, mListener);
    }

    // A 40 x 40 item with the "Drag" visual at (x, y) under the parent (the scene).
    _XUIOBJ* Item(const char* id, float x, float y, const char* tag = "fruit", _XUIOBJ* parent = nullptr,
                  const char* visual = "Drag")
    {
        _XUIOBJ* item = MakeControl("XuiDragableItem", visual, parent ? parent : mScene, id);
        XuiElementSetBounds(item, 40.0f, 40.0f);
        XUIVector position = {x, y, 0.0f};
        XuiElementSetPosition(item, &position);
        ItemOf(item)->m_Tag = tag;
        return item;
    }

    // The pointed flag chooses how a release is judged: by the release point against the
    // container's rectangle, or by the dragged box against it. The tag decides which items are let
    // in.
    _XUIOBJ* Container(const char* id, float x, float y, float width, float height, const char* tag, bool pointed)
    {
        _XUIOBJ* container = MakeControl("XuiDragableContainer", "<no visual>", mScene, id);
        XuiElementSetBounds(container, width, height);
        XUIVector position = {x, y, 0.0f};
        XuiElementSetPosition(container, &position);
        ContainerOf(container)->m_Tag = tag;
        ContainerOf(container)->m_UsePointedIntersection = pointed ? 1 : 0;
        return container;
    }

    // The cast finds the item part of the object and its result is used unchecked, so the handle
    // must be one that Item made.
    static Xui::XuiDragableItem* ItemOf(_XUIOBJ* item)
    {
        return static_cast<Xui::XuiDragableItem*>(XuiDynamicCast(item, Xui::XuiDragableItem::s_hClass)->pInstance);
    }

    // Takes only handles made by Container, for the same reason as in ItemOf.
    static Xui::XuiDragableContainer* ContainerOf(_XUIOBJ* container)
    {
        _XUIOBJ* part = XuiDynamicCast(container, Xui::XuiDragableContainer::s_hClass);
        return static_cast<Xui::XuiDragableContainer*>(part->pInstance);
    }

    // The DragEnter a release at (x, y) would send, straight to the container.
    static XUIMessageDragEnter Enter(_XUIOBJ* container, _XUIOBJ* item, float x, float y)
    {
        // The container answers in the same structure through bAccepted and hContainer, which is
        // why the message is returned after the call. The item travels as its class part, not as
        // the outer object.
        XUIMessageDragEnter enter = {x, y, 0, XuiDynamicCast(item, Xui::XuiDragableItem::s_hClass), nullptr};
        XuiSendMessageData(container, XM_DRAG_ENTER, &enter, sizeof(enter));
        return enter;
    }

    // How many messages of that id the listener got.
    static int Heard(uint32_t id)
    {
        int n = 0;
        // Each comparison adds 0 or 1. Whole lines are compared, so a longer id that begins with
        // the same digits is not counted.
        for (const std::string& line : g_log)
            n += line == "Listener@listener:" + std::to_string(id);
        return n;
    }

    // Follows m_pNext from the first child, so the ids come out in sibling order.
    std::vector<std::string> ChildIds()
    {
        std::vector<std::string> ids;
        for (Xui::XuiElement* child = Xui::XuiElementFromHandle(mScene)->m_pFirstChild; child; child = child->m_pNext)
            ids.push_back(child->m_Id);
        return ids;
    }

    _XUIOBJ* mScene = nullptr;
    _XUIOBJ* mListener = nullptr;
};

// The children start as listener, a, x, b, y. The press makes a and b change places, while the
// plain controls x and y keep theirs.
TEST_F(XuiDragableTest, PressMakesADuplicateAndBringsTheItemAboveItsDraggableSiblings)
{
    _XUIOBJ* a = Item("a", 100.0f, 100.0f);
    Link(mScene, Create("XuiControl", "x"));
    Item("b", 200.0f, 100.0f);
    Link(mScene, Create("XuiControl", "y"));

    // A disabled item ignores the press altogether: no duplicate, no drag state and no
    // notification.
    XuiControlSetEnable(a, 0);
    Pointer(a, XM_MOUSE_DOWN, 110.0f, 110.0f);
    EXPECT_EQ(nullptr, ItemOf(a)->m_hDuplicate);
    EXPECT_EQ(0, ItemOf(a)->m_Dragging);
    EXPECT_TRUE(g_notified.empty());

    XuiControlSetEnable(a, 1);
    Pointer(a, XM_MOUSE_DOWN, 110.0f, 110.0f);
    EXPECT_NE(nullptr, ItemOf(a)->m_hDuplicate);
    EXPECT_EQ(1, ItemOf(a)->m_Dragging);
    EXPECT_EQ((std::vector<uint32_t>{XN_PRESS}), Codes());
    EXPECT_EQ((std::vector<std::string>{"listener", "b", "x", "a", "y"}), ChildIds());
    EXPECT_EQ((xuitest::PlayedRange{10, 15, 1}), Played(ItemOf(a)->m_hDuplicate));
}

// The angle is the turn that brings the line from the centre to the grab point upright. Grabbed at
// (130, 120) the offset is (10, 0), which takes a quarter turn, -pi/2; at (120, 130) it is (0, 10)
// and takes a half turn. The centre has no direction and gives 0. The half turn is expected as
// +pi, so -pi would fail although it looks the same.
TEST_F(XuiDragableTest, HangAngleTurnsTheGrabPointUp)
{
    struct Case {
        const char* where;
        float x, y;  // the item spans 100..140 both ways
        float angle;
    };
    const Case cases[] = {
        {"centre", 120.0f, 120.0f, 0.0f},
        {"right", 130.0f, 120.0f, -kPi / 2},
        {"left", 110.0f, 120.0f, kPi / 2},
        {"above", 120.0f, 110.0f, 0.0f},
        {"below", 120.0f, 130.0f, kPi},
    };
    _XUIOBJ* item = Item("a", 100.0f, 100.0f);
    for (const Case& c : cases) {
        Pointer(item, XM_MOUSE_DOWN, c.x, c.y);
        EXPECT_NEAR(c.angle, ItemOf(item)->m_fHangAngle, 1e-5f) << c.where;
        // Ends the drag, so that the next press starts anew and computes its own angle.
        Pointer(item, XM_MOUSE_UP, 400.0f, 10.0f);
    }
}

TEST_F(XuiDragableTest, SidewaysMovesRockTheDuplicateWithDampedTurns)
{
    _XUIOBJ* item = Item("a", 100.0f, 100.0f);
    Xui::XuiDragableItem* i = ItemOf(item);
    i->m_RockEnabled = 1;
    // Grabbed at the centre the hang angle is 0, so the turn checked at the end comes from the
    // rocking alone.
    Pointer(item, XM_MOUSE_DOWN, 120.0f, 120.0f);
    Pointer(item, XM_MOUSE_MOVE, 120.0f, 150.0f);
    EXPECT_EQ(0, i->m_nRockDirection);  // an upright move starts no swing

    Pointer(item, XM_MOUSE_MOVE, 125.0f, 150.0f);
    EXPECT_EQ(1, i->m_nRockDirection);
    EXPECT_FLOAT_EQ(kPi / 4, i->m_fRockAmplitude);

    XUIMessageRender render = {};
    std::vector<float> amplitudes;
    // The counter runs on over both turns, so these entries are running totals: 8 draws for the
    // first turn, then 18 - 8 = 10 for the second.
    std::vector<int> drawsPerTurn;
    int draws = 0;
    for (int turn = 0; turn < 2; ++turn) {
        const int32_t direction = i->m_nRockDirection;
        // RenderDuplicate advances the swing with each call and reverses the direction at the end
        // of a turn. The limit of 100 ends the loop if the direction never changes.
        while (i->m_nRockDirection == direction && draws < 100) {
            i->RenderDuplicate(&render);
            ++draws;
        }
        amplitudes.push_back(i->m_fRockAmplitude);
        drawsPerTurn.push_back(draws);
    }
    // Each turn leaves 0.6 of the amplitude: pi/4 = 0.785 becomes 0.471 and then 0.283.
    EXPECT_NEAR(kPi / 4 * 0.6f, amplitudes[0], 1e-5f);
    EXPECT_NEAR(kPi / 4 * 0.36f, amplitudes[1], 1e-5f);
    EXPECT_EQ((std::vector<int>{8, 18}), drawsPerTurn);
    // Back at the left end of the second turn, heading right again.
    EXPECT_EQ(1, i->m_nRockDirection);
    EXPECT_NEAR(-kPi / 4 * 0.36f, i->m_fRockAngle, 1e-5f);
    // A quaternion for a turn about z holds the sine of half the angle in its z part, here
    // sin(-0.283 / 2) = -0.141.
    const float half = (i->m_fRockAngle + i->m_fHangAngle) * 0.5f;
    EXPECT_NEAR(std::sin(half), i->m_DragXForm.rotation.z, 1e-6f);
}

// The pointer goes from (110, 110) to (140, 170), a shift of (30, 60), so the duplicate has to
// appear at (130, 160).
TEST_F(XuiDragableTest, DuplicateFollowsThePointerAndIsDrawnLastWhenDeferred)
{
    _XUIOBJ* item = Item("a", 100.0f, 100.0f);
    Pointer(item, XM_MOUSE_DOWN, 110.0f, 110.0f);
    Pointer(item, XM_MOUSE_MOVE, 140.0f, 170.0f);

    _XUIDC* dc = nullptr;
    ASSERT_EQ(XUI_S_OK, Xui::XuiRenderCreateDC(&dc));
    Xui::XuiEnableDeferredRender(dc, 1);
    XUIMessageRender data;
    XUIMessage message;
    XuiMessageRender(&message, &data, dc, 0, 0);
    EXPECT_EQ(XUI_S_OK, XuiInvokeRender(item, &message));
    // With deferral on, rendering the item only queues the duplicate. Its matrix is therefore read
    // after the queue has been executed.
    EXPECT_EQ(1u, dc->deferredCommands.size());
    Xui::XuiExecuteDeferredRenderCommand(dc);
    Xui::XuiRenderDestroyDC(dc);

    // No release was sent, so the duplicate still exists. Row 3 of the matrix holds the
    // translation.
    Xui::XuiElement* duplicate = Xui::XuiElementFromHandle(ItemOf(item)->m_hDuplicate);
    EXPECT_FLOAT_EQ(130.0f, duplicate->m_FullXForm[3][0]);
    EXPECT_FLOAT_EQ(160.0f, duplicate->m_FullXForm[3][1]);
    // The item itself stays where it is.
    EXPECT_FLOAT_EQ(100.0f, Xui::XuiElementFromHandle(item)->m_FullXForm[3][0]);
}

// The question goes out even where no container stands, but a drop needs an acceptance. The second
// release finds m_Dragging at 0 and asks nothing, which keeps the count at 1.
TEST_F(XuiDragableTest, ReleaseOverNothingAsksButDropsNothingAndASecondReleaseDoesNothing)
{
    _XUIOBJ* item = Item("a", 100.0f, 100.0f);
    Pointer(item, XM_MOUSE_DOWN, 110.0f, 110.0f);
    Pointer(item, XM_MOUSE_UP, 400.0f, 30.0f);
    EXPECT_EQ(1, Heard(XM_DRAG_ENTER));
    EXPECT_EQ(0, Heard(XM_DRAG_DROP));
    EXPECT_EQ(nullptr, ItemOf(item)->m_hDuplicate);
    EXPECT_EQ(0, ItemOf(item)->m_Dragging);

    Pointer(item, XM_MOUSE_UP, 400.0f, 30.0f);
    EXPECT_EQ(1, Heard(XM_DRAG_ENTER));
}

// After the shift of 60 the duplicate covers 60 to 100 across and the box begins at 100, so a
// shared edge already counts as overlap. The release point, x = 70, lies outside the box and plays
// no part.
TEST_F(XuiDragableTest, DropOnAContainerByOverlapNamesTheContainer)
{
    _XUIOBJ* item = Item("a", 0.0f, 0.0f);
    _XUIOBJ* container = Container("box", 100.0f, 0.0f, 50.0f, 50.0f, "fruit", false);
    // Grabbed at (10, 10) and moved by 60: the duplicate's right edge touches the box.
    Pointer(item, XM_MOUSE_DOWN, 10.0f, 10.0f);
    Pointer(item, XM_MOUSE_MOVE, 70.0f, 10.0f);
    Pointer(item, XM_MOUSE_UP, 70.0f, 10.0f);
    EXPECT_EQ(1, Heard(XM_DRAG_DROP));
    EXPECT_EQ("a", ContainerOf(container)->m_DockedItemPath);
}

TEST_F(XuiDragableTest, ItemWithoutADuplicateEndsThePressAndIsJudgedWhereItStands)
{
    _XUIOBJ* item = Item("a", 0.0f, 0.0f, "fruit", nullptr, "");
    Container("box", 30.0f, 30.0f, 40.0f, 40.0f, "fruit", false);
    Pointer(item, XM_MOUSE_DOWN, 10.0f, 10.0f);
    EXPECT_EQ(0, ItemOf(item)->m_Dragging);
    EXPECT_TRUE(g_notified.empty());

    // Dragging set as a property: nothing is drawn or moved, and the release
    // is judged by the item's own place, which overlaps the box.
    ItemOf(item)->m_Dragging = 1;
    Pointer(item, XM_MOUSE_MOVE, 300.0f, 200.0f);
    XUIMessageRender data;
    XUIMessage message;
    XuiMessageRender(&message, &data, nullptr, 0, 0);
    EXPECT_EQ(XUI_S_OK, XuiInvokeRender(item, &message));
    // The item spans 0 to 40 and the box 30 to 70 both ways, so they share a 10 x 10 corner. The
    // release point (300, 200) is far from both.
    EXPECT_EQ(XUI_S_OK, Pointer(item, XM_MOUSE_UP, 300.0f, 200.0f));
    EXPECT_EQ(1, Heard(XM_DRAG_DROP));
}

// A container tagged <any> takes each tag listed, otherwise the two tags have to be equal. The
// point (120, 120) lies inside the box, so the tag alone decides.
TEST_F(XuiDragableTest, ContainerAcceptsByTag)
{
    struct Case {
        const char* container;
        const char* item;
        bool accepted;
    };
    const Case cases[] = {
        {"<any>", "fruit", true}, {"<any>", "", true},     {"", "", true},
        {"", "fruit", false},     {"fruit", "fruit", true}, {"fruit", "nut", false},
    };
    for (const Case& c : cases) {
        // Each pass adds another box and item with the same ids. They do not disturb each other,
        // because Enter addresses the container by its handle.
        _XUIOBJ* container = Container("box", 100.0f, 100.0f, 50.0f, 50.0f, c.container, true);
        _XUIOBJ* item = Item("a", 0.0f, 0.0f, c.item);
        XUIMessageDragEnter enter = Enter(container, item, 120.0f, 120.0f);
        EXPECT_EQ(c.accepted, enter.bAccepted != 0) << "'" << c.container << "' and '" << c.item << "'";
        // An accepting container enters its class part, not the outer handle. On refusal the field
        // stays null.
        EXPECT_EQ(c.accepted ? XuiDynamicCast(container, Xui::XuiDragableContainer::s_hClass) : nullptr,
                  enter.hContainer);
    }
}

TEST_F(XuiDragableTest, PointedTestTakesTheEdgesAndOverlapTestTheDraggedBox)
{
    _XUIOBJ* pointed = Container("pointed", 100.0f, 100.0f, 50.0f, 30.0f, "fruit", true);
    _XUIOBJ* item = Item("a", 90.0f, 90.0f);  // overlaps the container where it stands
    struct Case {
        float x, y;
        bool accepted;
    };
    // The container covers 100 to 150 by 100 to 130. Its far corner (150, 130) still counts as
    // inside, while 99.9 is refused even though the item's box overlaps the container.
    const Case cases[] = {
        {100.0f, 100.0f, true}, {150.0f, 130.0f, true}, {99.9f, 110.0f, false}, {150.1f, 110.0f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.accepted, Enter(pointed, item, c.x, c.y).bAccepted != 0) << c.x << ", " << c.y;

    // Judged by the boxes, a release point inside counts for nothing.
    _XUIOBJ* overlap = Container("overlap", 300.0f, 100.0f, 50.0f, 30.0f, "fruit", false);
    // The point lies inside the box, which starts at x = 300, but the item's own box ends at 130.
    EXPECT_EQ(0, Enter(overlap, item, 320.0f, 110.0f).bAccepted);
}

// Both items have the id "a", so only the path tells them apart: "a" for the one in the scene,
// "g/a" for the one in the group.
TEST_F(XuiDragableTest, ContainerRemembersItsLastItemByPathAndUndocksThePreviousOne)
{
    _XUIOBJ* container = Container("box", 100.0f, 100.0f, 50.0f, 50.0f, "<any>", true);
    _XUIOBJ* group = Create("XuiGroup", "g");
    Link(mScene, group);
    _XUIOBJ* a = Item("a", 0.0f, 0.0f);
    _XUIOBJ* nested = Item("a", 0.0f, 0.0f, "fruit", group);

    Enter(container, a, 120.0f, 120.0f);
    EXPECT_EQ("a", ContainerOf(container)->m_DockedItemPath);
    // The flag is set and the change bits are cleared by hand to make the undocking visible: it
    // must reset the flag and mark the transform as changed again.
    ItemOf(a)->m_Dragging = 1;
    Xui::XuiElementFromHandle(a)->ClearTransfromInfoChangeBits();

    Enter(container, nested, 120.0f, 120.0f);
    EXPECT_EQ("g/a", ContainerOf(container)->m_DockedItemPath);
    EXPECT_EQ(0, ItemOf(a)->m_Dragging);
    EXPECT_NE(0u, Xui::XuiElementFromHandle(a)->GetTransfromInfoChangeBits() & Xui::XUI_XFORM_ANCESTOR);

    // A path that leads to no item any more is passed over.
    ContainerOf(container)->m_DockedItemPath = "gone/a";
    EXPECT_EQ(1, Enter(container, a, 120.0f, 120.0f).bAccepted);
    EXPECT_EQ("a", ContainerOf(container)->m_DockedItemPath);
}

TEST_F(XuiDragableTest, TagPropertiesReadAndWriteTheirText)
{
    _XUIOBJ* item = Item("a", 0.0f, 0.0f, "seed");
    _XUIOBJ* part = XuiDynamicCast(item, Xui::XuiDragableItem::s_hClass);
    uint32_t id = 0;
    ASSERT_EQ(XUI_S_OK, XuiObjectGetPropertyId(part, "Tag", &id));
    XUIElementPropVal value;
    XUIElementPropVal_Construct(&value);
    EXPECT_EQ(XUI_S_OK, XuiObjectGetProperty(part, id, 0, &value));
    EXPECT_STREQ("seed", value.strVal);
    XUIElementPropVal_SetString(&value, "nut");
    EXPECT_EQ(XUI_S_OK, XuiObjectSetProperty(part, id, 0, &value));
    EXPECT_EQ("nut", ItemOf(item)->m_Tag);
    // A value of another type is refused with an error of its own.
    XUIElementPropVal_SetInt(&value, 3);
    EXPECT_EQ(XUI_E_PROPERTY_TYPE, XuiObjectSetProperty(part, id, 0, &value));
    XUIElementPropVal_Destruct(&value);
}

}  // namespace
