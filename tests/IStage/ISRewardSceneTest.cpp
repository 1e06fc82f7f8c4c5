// The badge page on a running stage: a page scene 1440 pixels wide with its
// camera "ISCamera1" and four badges of touch animations, the book's badge
// settings in the configuration and the player's achievements set directly.
// The pointer reaches the scene twice, as on the device: as the touch
// screen's state, which the pan timer polls, and as touches through the
// stage, which become presses and releases.
#include "IStage/ISRewardScene.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "../GERender/GLTestSupport.h"
#include "CueRecorder.h"
#include "GeneralLibrary/InputSystem/InputManager.h"
#include "GeneralLibrary/InputSystem/InputMessage.h"
#include "IStage/ISAnim.h"
#include "IStage/ISCore.h"
#include "IStage/ISObjectCast.h"
#include "IStage/ISSndSequencer.h"
#include "RunningStageTestSupport.h"
#include "SequencerTestSupport.h"
#include "Selk/HostControl.h"
#include "UserProfile/ArchiveAchievement.h"
#include "UserProfile/ArchiveTutorial.h"
#include "UserProfile/PlayerProfile.h"
#include "xui/Class/XuiElementClass.h"

namespace {

using IStage::ISRewardScene;

const int kRewardSceneFrameMs = 16;

// The four pictures of a badge at one place; the id scheme of the page.
std::string BadgeSet(int n, int x)
{
    std::string set;
    for (const char* form : {"F_Badges_%d", "T_Badges_%d", "T_Badges_%da", "T_Badges_%db"}) {
        char id[32];
        snprintf(id, sizeof id, form, n);
        set += std::string("<ISTouchAnimation><Properties><Id>") + id +
               "</Id><Width>80</Width><Height>80</Height><Position>" + std::to_string(x) +
               ",40,0</Position><Visual>Badge</Visual></Properties></ISTouchAnimation>\n";
    }
    return set;
}

const char kBadgeSkin[] = R"(<?xml version="1.0"?>
<XuiCanvas>
  <XuiVisual><Properties><Id>XuiButton</Id><Width>40</Width><Height>20</Height></Properties></XuiVisual>
  <XuiVisual>
    <Properties><Id>Badge</Id><Width>80</Width><Height>80</Height></Properties>
    <XuiGroup><Properties><Id>Body</Id><Width>80</Width><Height>80</Height></Properties></XuiGroup>
    <Timelines>
      <NamedFrames>
        <NamedFrame><Name>Normal</Name><Time>0</Time></NamedFrame>
        <NamedFrame><Name>EndNormal</Name><Time>1</Time><Command>stop</Command></NamedFrame>
        <NamedFrame><Name>Normal0</Name><Time>10</Time></NamedFrame>
        <NamedFrame><Name>EndNormal0</Name><Time>40</Time><Command>stop</Command></NamedFrame>
        <NamedFrame><Name>Touch</Name><Time>50</Time></NamedFrame>
        <NamedFrame><Name>EndTouch</Name><Time>80</Time><Command>stop</Command></NamedFrame>
      </NamedFrames>
      <Timeline><Id>Body</Id><TimelineProp>Position</TimelineProp>
        <KeyFrame><Time>0</Time><Prop>0,0,0</Prop></KeyFrame>
        <KeyFrame><Time>80</Time><Prop>0,10,0</Prop></KeyFrame>
      </Timeline>
    </Timelines>
  </XuiVisual>
</XuiCanvas>
)";

std::string BadgeScene(bool withCamera)
{
    return std::string(R"(<?xml version="1.0"?>
<XuiCanvas><Properties><Width>480</Width><Height>272</Height></Properties>
<XuiScene><Properties><Id>Badges</Id><ClassOverride>ISRewardScene</ClassOverride>
  <Width>1440</Width><Height>272</Height></Properties>
)") + (withCamera ? R"(<ISCamera><Properties><Id>ISCamera1</Id><Width>480</Width><Height>272</Height>
  <NearZ>-1000</NearZ><FarZ>1000</FarZ></Properties></ISCamera>
)"
                  : "") +
           BadgeSet(1, 20) + BadgeSet(2, 140) + BadgeSet(3, 260) + BadgeSet(4, 380) +
           R"(<ISTouchAnimation><Properties><Id>Star</Id><Width>80</Width><Height>80</Height>
  <Position>20,160,0</Position><Visual>Badge</Visual></Properties></ISTouchAnimation>
</XuiScene></XuiCanvas>
)";
}

const char kRewardSceneCues[] = R"(<?xml version="1.0"?>
<SoundCues>
  <SoundCue SoundCueName="Badge_1_Locked" SequenceName="Badge_1_Locked"><SoundNode FilePath="tone8s.wav"/></SoundCue>
  <SoundCue SoundCueName="Badge_2_Unlocked" SequenceName="Badge_2_Unlocked"><SoundNode FilePath="tone8s.wav"/></SoundCue>
  <SoundCue SoundCueName="Badge_3_Unlocked" SequenceName="Badge_3_Unlocked"><SoundNode FilePath="tone8s.wav"/></SoundCue>
  <SoundCue SoundCueName="Badge_0_Locked" SequenceName="Badge_0_Locked"><SoundNode FilePath="tone8s.wav"/></SoundCue>
</SoundCues>
)";

const char kUICues[] = R"(<?xml version="1.0"?>
<SoundCues>
  <SoundCue SoundCueName="All_All_All_Tutorial_RewardPage" SequenceName="All_All_All_Tutorial_RewardPage">
    <SoundNode FilePath="tone8s.wav"/></SoundCue>
</SoundCues>
)";

std::string RewardIntProp(const std::string& name, int value)
{
    return "<p name=\"" + name + "\" type=\"int\" value=\"" + std::to_string(value) + "\"/>";
}

std::string Node(const std::string& name, const std::string& props)
{
    return "<node name=\"" + name + "\" nodeType=\"childNode\"><g nodeType=\"nodeProperty\">" + props + "</g>";
}

class RewardSceneStage : public stagetest::ISCoreStage {
protected:
    const char* Group() const override { return "RewardSceneStage"; }

    // Badge 1 locked with three ranks, 2 unlocked at rank 1 of three, 3
    // unlocked at rank 0 with the rank key absent; badge 4 is past the count.
    std::string BookSection() const override
    {
        return Node("Achievements", RewardIntProp("BadgesCount", 3) + stagetest::Prop("UnlockedSeqFmt", mUnlockedFormat) +
                                        stagetest::Prop("LockedSeqFmt", "Badge_%d_Locked")) +
               Node("1", RewardIntProp("rankNumber", 3)) + "</node>" + Node("2", RewardIntProp("rankNumber", 3)) + "</node>" +
               "</node>";
    }

    void PrepareFolder() override
    {
        std::ofstream("Data/UI/Skin.xui") << kBadgeSkin;
        std::ofstream("Data/UI/Badges.xui") << BadgeScene(true);
        std::ofstream("Data/UI/NoCamera.xui") << BadgeScene(false);
        std::ofstream("BookCues.xml") << kRewardSceneCues;
        std::ofstream("UICues.xml") << kUICues;
    }

    void SetUp() override
    {
        gltest::makeCurrent();
        gltest::initDynamicRender();
        stagetest::ISCoreStage::SetUp();
        seqtest::startSequencer();
        ASSERT_EQ(0, seqtest::loadTonePackage(0, mDir + "/BookCues.xml"));
        ASSERT_EQ(0, seqtest::loadTonePackage(1, mDir + "/UICues.xml"));
        PlayerProfile* profile = GetTitleArchiver();
        *profile->data_of<ArchiveTutorial>() = ArchiveTutorial();
        ArchiveAchievement* achievements = profile->data_of<ArchiveAchievement>();
        achievements->mStates.clear();
        achievements->mStates[2].achieved = true;
        achievements->mStates[2].rank = 1;
        achievements->mStates[3].achieved = true;
        InputManager::instance().getTouchScreen().reset();
        // The test's HUD takes every touch while it is shown.
        ISUI_ShowMenu(0);
    }

    void TearDown() override
    {
        InputManager::instance().getTouchScreen().reset();
        GetTitleArchiver()->data_of<ArchiveAchievement>()->mStates.clear();
        stagetest::ISCoreStage::TearDown();
        seqtest::stopSequencerAndSound();
    }

    // Opens the scene file on the book layer and runs its way in.
    ISRewardScene* Open(const char* file)
    {
        mScene = Show(IStage::NavID_Book, file);
        for (int f = 0; f < 120 && ISCore_InTransition(IStage::NavID_Book); ++f)
            Frame();
        return IStage::ISObjectCast<ISRewardScene>(mScene);
    }

    // One frame with the pointer in that state: the touch screen steps, the
    // stage gets the touch when it went down or up, then the frame runs.
    void Frame(bool down, int x, int y)
    {
        TouchScreen& touch = InputManager::instance().getTouchScreen();
        const bool wasDown = touch.isDown();
        TPData data;
        data.x = x;
        data.y = y;
        data.down = down;
        touch.setTpData(data);
        touch.update();
        if (down && !wasDown)
            stagetest::Touch(IMT_TouchDown, x, y);
        else if (!down && wasDown)
            stagetest::Touch(IMT_TouchUp, x, y);
        else if (down)
            stagetest::Touch(IMT_Drag, x, y);
        Frame();
    }
    void Frame()
    {
        Quorvel::Selk::Host::AdvanceClock(uint64_t(kRewardSceneFrameMs) * 1000);
        seqtest::stageFrame(kRewardSceneFrameMs);
        mCues.Listen();
    }
    void Tap(int x, int y)
    {
        Frame(true, x, y);
        Frame(false, x, y);
    }
    // A finger put down, moved in steps of dx a frame, and lifted.
    void Drag(int x, int y, int dx, int steps)
    {
        Frame(true, x, y);
        Frame(true, x, y);
        for (int i = 1; i <= steps; ++i)
            Frame(true, x + i * dx, y);
        Frame(false, x + steps * dx, y);
    }

    bool Shown(const char* id)
    {
        _XUIOBJ* element = Xui::XuiFindChildAll(mScene, id, nullptr);
        EXPECT_NE(nullptr, element) << id;
        return element && Xui::XuiElementFromHandle(element)->m_bShowState != 0;
    }
    std::string Playing(const char* id)
    {
        const char* name = ISAnim_GetCurrentPlayingAnimationName(Xui::XuiFindChildAll(mScene, id, nullptr));
        return name ? name : "";
    }
    float CameraX() { return Xui::XuiElementFromHandle(Xui::XuiFindChild(mScene, "ISCamera1", nullptr))->m_Position.x; }

    std::string mUnlockedFormat = "Badge_%d_Unlocked";
    _XUIOBJ* mScene = nullptr;
    stagetest::CueRecorder mCues;
};

// Each badge shows its locked picture or the picture of its rank.
TEST_F(RewardSceneStage, BadgesShowLockedOrTheirRank)
{
    ISRewardScene* scene = Open("Badges.xui");
    ASSERT_NE(nullptr, scene);
    EXPECT_EQ(3, scene->BadgesCount);
    struct Case {
        const char* id;
        bool shown;
    };
    const Case cases[] = {
        // Locked, three ranks: only the locked picture.
        {"F_Badges_1", true}, {"T_Badges_1", false}, {"T_Badges_1a", false}, {"T_Badges_1b", false},
        // Unlocked at rank 1 of three.
        {"F_Badges_2", false}, {"T_Badges_2", false}, {"T_Badges_2a", true}, {"T_Badges_2b", false},
        // Unlocked at rank 0 of one: only the locked picture goes.
        {"F_Badges_3", false}, {"T_Badges_3", true}, {"T_Badges_3a", true}, {"T_Badges_3b", true},
        // Past the count: untouched.
        {"F_Badges_4", true}, {"T_Badges_4", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.shown, Shown(c.id)) << c.id;
    EXPECT_EQ(0, scene->HideChildControl("NoSuchBadge"));
}

// The narration formats: one integer conversion in plain text, else nothing.
TEST(RewardSceneNames, OnlyOneIntegerConversionFormatsAName)
{
    struct Case {
        const char* format;
        const char* expected;
    };
    const Case cases[] = {
        {"Badge_%d_Unlocked", "Badge_2_Unlocked"},
        {"B%03i", "B002"},
        {"", ""},
        {"%s%n", ""},
        {"%d%d", ""},
        {"%d%%", ""},
        {"plain", ""},
        {"%ld", ""},
        {"%100000d", ""},
        {"%", ""},
    };
    for (const Case& c : cases) {
        char name[128] = "stale";
        ISRewardScene::FormatBadgeName(c.format, 2, name, sizeof name);
        EXPECT_STREQ(c.expected, name) << c.format;
    }
    // A name that does not fit is dropped, not cut.
    char small[8] = "stale";
    ISRewardScene::FormatBadgeName("Badge_%d_Unlocked", 2, small, sizeof small);
    EXPECT_STREQ("", small);
}

// Dragging pans the camera against the finger within 0..960; a press that
// pans is no tap. A tap plays "Touch" and the badge's narration, stopping
// the one before; an id outside the scheme narrates number 0.
TEST_F(RewardSceneStage, PanningClampsAndTapsNarrate)
{
    ISRewardScene* scene = Open("Badges.xui");
    ASSERT_NE(nullptr, scene);
    EXPECT_EQ(0.0f, CameraX());
    Drag(400, 120, -100, 4);
    EXPECT_EQ(400.0f, CameraX());
    Drag(460, 120, -300, 3);
    EXPECT_EQ(960.0f, CameraX());
    Drag(20, 120, 400, 3);
    EXPECT_EQ(0.0f, CameraX());
    Drag(60, 80, -20, 2);
    EXPECT_EQ(40.0f, CameraX());
    EXPECT_EQ(1, scene->mMoved);
    EXPECT_TRUE(mCues.Heard().empty());
    EXPECT_NE("Touch", Playing("F_Badges_1"));
    Drag(100, 80, 20, 2);
    ASSERT_EQ(0.0f, CameraX());

    Tap(60, 80);
    EXPECT_EQ("Touch", Playing("F_Badges_1"));
    const unsigned first = scene->mSoundInstance;
    EXPECT_EQ(1, ISSnd_IsSequencePlayingByInstId(first));
    Tap(180, 80);
    EXPECT_EQ("Touch", Playing("T_Badges_2a"));
    EXPECT_EQ(0, ISSnd_IsSequencePlayingByInstId(first));
    EXPECT_EQ(1, ISSnd_IsSequencePlayingByInstId(scene->mSoundInstance));
    Tap(60, 200);
    EXPECT_EQ("Touch", Playing("Star"));
    EXPECT_EQ((std::vector<std::string>{"Badge_1_Locked", "Badge_2_Unlocked", "Badge_0_Locked"}), mCues.Heard());
}

// Without a camera the page does not pan, and taps still narrate. A hostile
// unlocked format narrates nothing.
class RewardSceneWithoutCamera : public RewardSceneStage {
protected:
    RewardSceneWithoutCamera() { mUnlockedFormat = "%s%n"; }
};

TEST_F(RewardSceneWithoutCamera, TapsWorkAndABadFormatIsRefused)
{
    ISRewardScene* scene = Open("NoCamera.xui");
    ASSERT_NE(nullptr, scene);
    EXPECT_EQ("%s%n", scene->UnlockedSeqFmt);
    Drag(400, 120, -100, 3);
    EXPECT_EQ(nullptr, scene->mCamera);
    Tap(60, 80);
    Tap(180, 80);
    EXPECT_EQ("Touch", Playing("T_Badges_2a"));
    EXPECT_EQ((std::vector<std::string>{"Badge_1_Locked"}), mCues.Heard());
}

// Away from page 1 (no book is open here: no page at all) the tutorial
// narration never plays and stays unmarked; the sample's host run hears it
// on page 1.
TEST_F(RewardSceneStage, NoTutorialAwayFromPageOne)
{
    ASSERT_NE(1, ISCore_GetPageId());
    ASSERT_NE(nullptr, Open("Badges.xui"));
    ASSERT_NE(nullptr, Open("Badges.xui"));
    EXPECT_FALSE(GetTitleArchiver()->data_of<ArchiveTutorial>()->IsTutorialChecked(ETT_RewardPage));
    EXPECT_TRUE(mCues.Heard().empty());
}

}  // namespace
