// The word-build tile on a running stage: drops onto gaps, letters, fixed
// letters and its own place exchange visuals and roles (or not), the "Empty"
// visual docks, a locked tile only receives, an empty gap docks when pressed,
// a press at the centre hangs the swinging duplicate upright, and a dragged
// tile is drawn only where the finger holds it.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include "IStage/ISCore.h"
#include "IStage/ISWordBuildItem.h"
#include "RunTimeContainerTestSupport.h"
#include "RunningStageTestSupport.h"
#include "StageScreenSupport.h"
#include "xui/Class/XuiDragableItemClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Core/XuiFocus.h"

namespace {

using IStage::ISCastTo;
using IStage::ISWordBuildItem;

constexpr float kPi = 3.14159265f;

std::string Tile(const char* id, int x, const char* visual, bool rock = false)
{
    return std::string("<ISWordBuildItem><Properties><Id>") + id + "</Id><Width>40</Width><Height>40</Height>" +
           "<Position>" + std::to_string(x) + ",100,0</Position><Visual>" + visual + "</Visual>" +
           (rock ? "<RockEnabled>true</RockEnabled>" : "") + "</Properties></ISWordBuildItem>\n";
}

class ISWordBuildItemTest : public stagetest::ISCoreStage {
protected:
    const char* Group() const override { return "WordBuildItem"; }
    void PrepareFolder() override
    {
        std::string skin = "<?xml version=\"1.0\"?>\n<XuiCanvas>\n";
        for (const char* id : {"XuiButton", "a1", "o1", "a2", "c", "Empty"})
            skin += stagetest::ContainerSkinVisual(id, 40, 40, false);
        // A tile that shows a picture, for the drawing.
        skin += stagetest::ContainerSkinVisual("b1", 40, 40, true);
        std::ofstream("Data/UI/Skin.xui") << skin << "</XuiCanvas>\n";
        ASSERT_EQ(0, std::system((std::string("mkdir -p Data/UI/Images && cp '") + SB_SOURCE_DIR +
                                 "/sample/Data/UI/Images/button.png' Data/UI/Images/").c_str()));
        std::ofstream("Data/UI/Word.xui")
            << "<?xml version=\"1.0\"?>\n<XuiCanvas><XuiScene><Properties><Id>Page</Id><Width>480</Width>"
               "<Height>272</Height></Properties>\n"
            << Tile("A", 10, "a1", true) << Tile("O", 60, "o1") << Tile("C", 110, "c") << Tile("Gap", 160, "&lt;no visual&gt;")
            << Tile("EmptyGap", 210, "Empty") << Tile("Locked", 260, "a2") << Tile("B", 360, "b1")
            << "</XuiScene></XuiCanvas>\n";
    }

    void SetUp() override
    {
        gltest::makeCurrent();
        ISCoreStage::SetUp();
        mScene = Show(IStage::NavID_Book, "Word.xui");
        ASSERT_NE(mScene, nullptr);
        for (const char* id : {"A", "O", "C", "Gap", "EmptyGap", "Locked", "B"})
            ASSERT_NE(Item(id), nullptr) << id;
        // As the board sets them.
        Item("C")->m_Role = ISWordBuildItem::Role_Fixed;
        XuiControlSetEnable(Outer("C"), 0);
        Item("Gap")->m_Role = Item("EmptyGap")->m_Role = ISWordBuildItem::Role_EmptyGap;
        Item("Locked")->m_Role = ISWordBuildItem::Role_Locked;
        // Drawn once: the drop test reads the tiles' world transforms.
        ISCore_RunFrame(50);
    }

    _XUIOBJ* Outer(const char* id) const { return XuiGetOuter(Xui::XuiFindChild(mScene, id, nullptr)); }
    ISWordBuildItem* Item(const char* id) const { return ISCastTo<ISWordBuildItem>(Outer(id)); }

    static void Mouse(_XUIOBJ* tile, uint32_t id, float x, float y) { stagetest::SendMouse(tile, id, x, y); }

    // Presses the tile at its centre and releases it at (x, 120).
    void Drag(const char* id, float x)
    {
        const XUIVector p = Position(id);
        Mouse(Outer(id), XM_MOUSE_DOWN, p.x + 20.0f, 120.0f);
        Mouse(Outer(id), XM_MOUSE_MOVE, x, 120.0f);
        Mouse(Outer(id), XM_MOUSE_UP, x, 120.0f);
    }

    XUIVector Position(const char* id) const
    {
        XUIVector p = {};
        XuiElementGetPosition(Outer(id), &p);
        return p;
    }

    std::string State(const char* id) const
    {
        const ISWordBuildItem* item = Item(id);
        return item->VisualName() + "/" + std::to_string(item->m_Role) + (item->m_Docked ? "/docked" : "");
    }

    _XUIOBJ* mScene = nullptr;
};

TEST_F(ISWordBuildItemTest, DropsExchangeVisualsAndRolesWithShownEnabledTiles)
{
    const struct {
        const char* what;
        float x;  // the release point; the tiles stand 50 apart from x 10
        const char* a;
        const char* target;
        const char* targetState;
    } cases[] = {
        {"onto itself", 30, "a1/1", "A", "a1/1"},
        {"onto no tile", 450, "a1/1", "A", "a1/1"},
        {"onto a fixed, disabled letter", 130, "a1/1", "C", "c/2"},
        {"onto a movable letter", 80, "o1/1", "O", "a1/1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The letters start each case afresh.
        Xui::XuiControlSetVisual(Outer("A"), "a1");
        Xui::XuiControlSetVisual(Outer("O"), "o1");
        Drag("A", c.x);
        EXPECT_EQ(State("A"), c.a);
        EXPECT_EQ(State(c.target), c.targetState);
        EXPECT_EQ(Item("A")->Dragable()->m_hDuplicate, nullptr);
    }

    // A DragEnter about another kind of item changes nothing.
    const std::string before = State("O");
    XUIMessageDragEnter other = {80.0f, 120.0f, 0, mScene, nullptr};
    XuiSendMessageData(Outer("O"), XM_DRAG_ENTER, &other, sizeof(other));
    EXPECT_EQ(other.bAccepted, 0);
    EXPECT_EQ(State("O"), before);

    // Onto the empty gap: the gap holds the letter and can give it on, the
    // tile becomes a gap that receives letters.
    Xui::XuiControlSetVisual(Outer("A"), "a1");
    Drag("A", 180);
    EXPECT_EQ(State("Gap"), "a1/1");
    EXPECT_EQ(State("A"), "/0");
    Drag("Gap", 30);
    EXPECT_EQ(State("A"), "a1/1");
    EXPECT_EQ(State("Gap"), "/0");
}

TEST_F(ISWordBuildItemTest, TheEmptyVisualDocksTheTileAndLockedTilesOnlyReceive)
{
    // The gap showing "Empty" gives that visual to the letter, which docks:
    // not drawn, not picked up, until something is dropped onto it.
    Drag("A", 230);
    EXPECT_EQ(State("EmptyGap"), "a1/1");
    EXPECT_EQ(State("A"), "Empty/0/docked");
    Mouse(Outer("A"), XM_MOUSE_DOWN, 30, 120);
    EXPECT_EQ(Item("A")->Dragable()->m_Dragging, 0);
    // Given back, "Empty" docks the gap in turn.
    Drag("EmptyGap", 30);
    EXPECT_EQ(State("A"), "a1/1");
    EXPECT_EQ(State("EmptyGap"), "Empty/0/docked");

    // A locked tile ignores presses but takes a letter, which it shows in
    // its read form; the letter's tile takes the locked role.
    Mouse(Outer("Locked"), XM_MOUSE_DOWN, 280, 120);
    EXPECT_EQ(Item("Locked")->Dragable()->m_Dragging, 0);
    EXPECT_EQ(Item("Locked")->Dragable()->m_hDuplicate, nullptr);
    Drag("O", 280);
    EXPECT_EQ(State("Locked"), "o1/1");
    EXPECT_EQ(State("O"), "a2/3");

    // A press on an empty gap docks it; a letter dropped onto it undocks it.
    Drag("A", 180);
    EXPECT_EQ(State("Gap"), "a1/1");
    Mouse(Outer("A"), XM_MOUSE_DOWN, 30, 120);
    EXPECT_EQ(State("A"), "/0/docked");
    Drag("Gap", 30);
    EXPECT_EQ(State("A"), "a1/1");
}

TEST_F(ISWordBuildItemTest, APressAtTheCentreHangsUprightAndTheSwingDecays)
{
    Xui::XuiDragableItem* a = Item("A")->Dragable();
    Mouse(Outer("A"), XM_MOUSE_DOWN, 30, 120);
    ASSERT_EQ(a->m_Dragging, 1);
    EXPECT_NE(a->m_hDuplicate, nullptr);
    EXPECT_FLOAT_EQ(a->m_fHangAngle, 0.0f);
    Mouse(Outer("A"), XM_MOUSE_MOVE, 30, 150);
    EXPECT_EQ(a->m_nRockDirection, 0);
    Mouse(Outer("A"), XM_MOUSE_MOVE, 35, 150);
    EXPECT_FLOAT_EQ(a->m_fRockAmplitude, kPi / 4);
    XUIMessageRender render = {};
    for (int turn = 1; turn <= 2; ++turn) {
        const int32_t direction = a->m_nRockDirection;
        for (int draws = 0; a->m_nRockDirection == direction && draws < 100; ++draws)
            a->RenderDuplicate(&render);
        EXPECT_NEAR(a->m_fRockAmplitude, kPi / 4 * std::pow(0.6f, float(turn)), 1e-5f) << turn;
    }
    Mouse(Outer("A"), XM_MOUSE_UP, 35, 150);
    EXPECT_EQ(a->m_hDuplicate, nullptr);
}

// The picture's orange pixels inside the box from (left, top), 40 x 40.
int Orange(const std::vector<gltest::Rgba>& pixels, int left, int top)
{
    int count = 0;
    for (int y = top; y < top + 40; ++y)
        for (int x = left; x < left + 40; ++x) {
            const gltest::Rgba& c = pixels[size_t(y) * 480 + size_t(x)];
            count += c.r > 200 && c.g > 120 && c.g < 200 && c.b < 100;
        }
    return count;
}

TEST_F(ISWordBuildItemTest, ADraggedTileIsDrawnOnlyWhereTheFingerHoldsIt)
{
    std::vector<gltest::Rgba> pixels = stagetest::DrawAndReadScreen(mScene);
    EXPECT_GT(Orange(pixels, 360, 100), 1000) << "the tile at its place before the drag";

    Mouse(Outer("B"), XM_MOUSE_DOWN, 380, 120);
    Mouse(Outer("B"), XM_MOUSE_MOVE, 380, 220);
    ASSERT_EQ(Item("B")->Dragable()->m_Dragging, 1);
    pixels = stagetest::DrawAndReadScreen(mScene);
    EXPECT_EQ(Orange(pixels, 360, 100), 0) << "the tile's own place while dragged";
    EXPECT_GT(Orange(pixels, 360, 200), 1000) << "the duplicate under the finger";

    Mouse(Outer("B"), XM_MOUSE_UP, 380, 220);
    pixels = stagetest::DrawAndReadScreen(mScene);
    EXPECT_GT(Orange(pixels, 360, 100), 1000) << "back at its place after the drop";
    EXPECT_EQ(Orange(pixels, 360, 200), 0);
}

} // namespace
