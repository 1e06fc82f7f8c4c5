// The older letter tile on a running stage with the sequencer: drops pass
// only between tiles of one tag ("<any>" takes every tile), an exchange
// moves the visual names, hit sounds and tags together, a press plays the
// letter's hit sound (a disabled tile's too) and a drag its move sound once
// while it plays.
#include "IStage/ISWordBuildItemOri.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "../GERender/GLTestSupport.h"
#include "CueRecorder.h"
#include "IStage/ISCastTo.h"
#include "IStage/ISCore.h"
#include "RunTimeContainerTestSupport.h"
#include "RunningStageTestSupport.h"
#include "SequencerTestSupport.h"
#include "xui/Class/XuiDragableItemClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Core/XuiFocus.h"

namespace {

using IStage::ISCastTo;
using IStage::ISWordBuildItemOri;

std::string Tile(const char* id, int x, const char* visual, const char* tag)
{
    return std::string("<ISWordBuildItemOri><Properties><Id>") + id +
           "</Id><Width>40</Width><Height>40</Height><Position>" + std::to_string(x) + ",100,0</Position><Visual>" +
           visual + "</Visual><Tag>" + tag + "</Tag></Properties></ISWordBuildItemOri>\n";
}

const char kWordBuildOriCues[] = R"(<?xml version="1.0"?>
<SoundCues>
  <SoundCue SoundCueName="Hit_a" SequenceName="Hit_a"><SoundNode FilePath="tone8s.wav"/></SoundCue>
  <SoundCue SoundCueName="Hit_b" SequenceName="Hit_b"><SoundNode FilePath="tone8s.wav"/></SoundCue>
  <SoundCue SoundCueName="Hit_e" SequenceName="Hit_e"><SoundNode FilePath="tone8s.wav"/></SoundCue>
  <SoundCue SoundCueName="Slide" SequenceName="Slide"><SoundNode FilePath="tone8s.wav"/></SoundCue>
</SoundCues>
)";

class ISWordBuildItemOriTest : public stagetest::ISCoreStage {
protected:
    const char* Group() const override { return "WordBuildItemOri"; }
    void PrepareFolder() override
    {
        std::string skin = "<?xml version=\"1.0\"?>\n<XuiCanvas>\n";
        for (const char* id : {"XuiButton", "a", "b", "c", "o", "e", "Empty"})
            skin += stagetest::ContainerSkinVisual(id, 40, 40, false);
        std::ofstream("Data/UI/Skin.xui") << skin << "</XuiCanvas>\n";
        std::ofstream("Data/UI/Letters.xui")
            << "<?xml version=\"1.0\"?>\n<XuiCanvas><XuiScene><Properties><Id>Page</Id><Width>480</Width>"
               "<Height>272</Height></Properties>\n"
            << Tile("A", 10, "a", "x") << Tile("B", 60, "b", "x") << Tile("C", 110, "c", "y")
            << Tile("Any", 160, "o", "&lt;any&gt;") << Tile("Off", 210, "e", "x") << "</XuiScene></XuiCanvas>\n";
        std::ofstream("Cues.xml") << kWordBuildOriCues;
    }

    void SetUp() override
    {
        gltest::makeCurrent();
        gltest::initDynamicRender();
        ISCoreStage::SetUp();
        seqtest::startSequencer();
        ASSERT_EQ(0, seqtest::loadTonePackage(0, mDir + "/Cues.xml"));
        mScene = Show(IStage::NavID_Book, "Letters.xui");
        ASSERT_NE(mScene, nullptr);
        for (const char* id : {"A", "B", "C", "Any", "Off"})
            ASSERT_NE(Item(id), nullptr) << id;
        Item("A")->SetHitSFX("Hit_a");
        Item("B")->SetHitSFX("Hit_b");
        Item("Off")->SetHitSFX("Hit_e");
        XuiControlSetEnable(Outer("Off"), 0);
        // Drawn once: the drop test reads the tiles' world transforms.
        ISCore_RunFrame(50);
    }

    void TearDown() override
    {
        ISCoreStage::TearDown();
        seqtest::stopSequencerAndSound();
    }

    _XUIOBJ* Outer(const char* id) const { return XuiGetOuter(Xui::XuiFindChild(mScene, id, nullptr)); }
    ISWordBuildItemOri* Item(const char* id) const { return ISCastTo<ISWordBuildItemOri>(Outer(id)); }

    static void Mouse(_XUIOBJ* tile, uint32_t id, float x, float y) { stagetest::SendMouse(tile, id, x, y); }

    // Presses the tile at its centre and releases it at (x, 120).
    void Drag(const char* id, float x)
    {
        XUIVector p = {};
        XuiElementGetPosition(Outer(id), &p);
        Mouse(Outer(id), XM_MOUSE_DOWN, p.x + 20.0f, 120.0f);
        mCues.Listen();
        Mouse(Outer(id), XM_MOUSE_MOVE, x, 120.0f);
        mCues.Listen();
        Mouse(Outer(id), XM_MOUSE_UP, x, 120.0f);
    }

    // "visual/hit sound/tag".
    std::string State(const char* id) const
    {
        const ISWordBuildItemOri* item = Item(id);
        return item->VisualName() + "/" + item->m_HitSFX + "/" + item->Tag();
    }

    _XUIOBJ* mScene = nullptr;
    stagetest::CueRecorder mCues;
};

TEST_F(ISWordBuildItemOriTest, DropsPassBetweenTilesOfOneTagWithTheirSoundsAndTags)
{
    // Tags "x" and "y" do not exchange.
    Drag("A", 130);
    EXPECT_EQ(State("A"), "a/Hit_a/x");
    EXPECT_EQ(State("C"), "c//y");

    // Same tag: visuals, hit sounds and tags change places; dropped back,
    // all three are restored.
    Drag("A", 80);
    EXPECT_EQ(State("A"), "b/Hit_b/x");
    EXPECT_EQ(State("B"), "a/Hit_a/x");
    Drag("B", 30);
    EXPECT_EQ(State("A"), "a/Hit_a/x");
    EXPECT_EQ(State("B"), "b/Hit_b/x");

    // "<any>" takes a tile of any tag, and the tag travels with the letter.
    Drag("C", 180);
    EXPECT_EQ(State("Any"), "c//y");
    EXPECT_EQ(State("C"), "o//<any>");

    // A disabled but shown tile accepts a drop.
    Drag("A", 230);
    EXPECT_EQ(State("Off"), "a/Hit_a/x");
    EXPECT_EQ(State("A"), "e/Hit_e/x");

    // A DragEnter about another kind of item changes nothing.
    XUIMessageDragEnter other = {80.0f, 120.0f, 0, mScene, nullptr};
    XuiSendMessageData(Outer("B"), XM_DRAG_ENTER, &other, sizeof(other));
    EXPECT_EQ(other.bAccepted, 0);
    EXPECT_EQ(State("B"), "b/Hit_b/x");
}

TEST_F(ISWordBuildItemOriTest, APressSoundsTheLetterAndADragItsMoveSoundOnce)
{
    Item("A")->SetMoveSFX("Slide");
    Mouse(Outer("A"), XM_MOUSE_DOWN, 30, 120);
    mCues.Listen();
    EXPECT_EQ(mCues.Count("Hit_a"), 1);
    EXPECT_EQ(mCues.Count("Slide"), 0);
    for (int x = 35; x <= 50; x += 5) {
        Mouse(Outer("A"), XM_MOUSE_MOVE, float(x), 120);
        mCues.Listen();
    }
    EXPECT_EQ(mCues.Count("Slide"), 1);
    Mouse(Outer("A"), XM_MOUSE_UP, 50, 120);

    // A disabled tile starts no drag but still sounds its letter.
    Mouse(Outer("Off"), XM_MOUSE_DOWN, 230, 120);
    mCues.Listen();
    EXPECT_EQ(mCues.Count("Hit_e"), 1);
    EXPECT_EQ(Item("Off")->Dragable()->m_Dragging, 0);
    EXPECT_EQ(Item("Off")->Dragable()->m_hDuplicate, nullptr);

    // A move sound that cannot play is traced and tried again at the next
    // move.
    Item("B")->SetMoveSFX("NoSuchCue");
    Mouse(Outer("B"), XM_MOUSE_DOWN, 80, 120);
    testing::internal::CaptureStdout();
    Mouse(Outer("B"), XM_MOUSE_MOVE, 85, 120);
    Mouse(Outer("B"), XM_MOUSE_MOVE, 90, 120);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(seqtest::countOf(out, "ISWordBuildItemOri: play dragging sfx failed!"), 2) << out;
    Mouse(Outer("B"), XM_MOUSE_UP, 90, 120);
}

}  // namespace
