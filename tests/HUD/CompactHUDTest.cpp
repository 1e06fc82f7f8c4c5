#include "BookHUDTestSupport.h"
#include "GERender/FTFont.h"
#include "HUD/ZuziDorHUD_Mini.h"
#include "IStage/ISActiveText.h"
#include "IStage/ISCastTo.h"
#include "IStage/ISMediaText.h"
#include "IStage/RunningStageTestSupport.h"
#include "UserProfile/ArchiveMess.h"
#include "xui/Class/XuiButtonClass.h"
#include "xui/Core/XuiTimer.h"

#include <sigc++/connection.h>

namespace {

// The compact HUD the stage put on the menu layer from the sample's HUD.xui,
// with the first spread's first page current.
class CompactHUDOnSample : public hudtest::BookHUDOnSample {
protected:
    bool OpensBookHUD() const override { return false; }

    void SetUp() override
    {
        hudtest::BookHUDOnSample::SetUp();
        if (HasFatalFailure())
            return;
        mMini = IStage::ISObjectCast<ZuziDorHUD_Mini>(ISCore_CurrentScene(IStage::NavID_Menu));
        ASSERT_NE(nullptr, mMini);
        ASSERT_TRUE(Tomora::QzEngine::instance().internal_LoadSpreadData(0, 0));
        ArchiveMess* mess = Mess();
        mess->mNextArrowHintDone = mess->mUpArrowHintDone = mess->mActivityInstructionsHeard = false;
    }

    static void SetMode(int mode)
    {
        if (ISCore_GetReadMode() != mode)
            ISCore_SetReadMode(mode, 0);
    }

    static ArchiveMess* Mess() { return GetTitleArchiver()->data_of<ArchiveMess>(); }


    // Frames of 16 ms for that many milliseconds, each with the UI timers'
    // run that the module does once a frame.
    static void Run(int ms)
    {
        for (int t = 0; t < ms; t += 16) {
            Frame();
            XuiTimersRun(16);
        }
    }

    ZuziDorHUD_Mini* mMini = nullptr;
};

TEST_F(CompactHUDOnSample, FindsItsChildrenAndHidesTheOptionalOnes)
{
    ASSERT_NE(nullptr, mMini->m_hLeftArrow);
    ASSERT_NE(nullptr, mMini->m_hRightArrow);
    ASSERT_NE(nullptr, mMini->m_hUpArrow);
    ASSERT_NE(nullptr, mMini->m_hRepeat);
    ASSERT_NE(nullptr, mMini->m_hActivate);
    ASSERT_NE(nullptr, mMini->m_hReadStory);
    ASSERT_NE(nullptr, mMini->GetIndicatorScene());
    EXPECT_FALSE(Shown(mMini->m_hReadStory));
    EXPECT_FALSE(Shown(mMini->m_hIndicator));
}

TEST_F(CompactHUDOnSample, ArrowsComeBackOneAndAHalfSecondsAfterTheRefresh)
{
    SetMode(1);
    ASSERT_EQ(1, ISCore_GetReadMode());
    mMini->UpdateArrowButtonEnableState(0);
    ASSERT_FALSE(Shown(mMini->m_hRightArrow));
    ISUI_ReflushHUD();
    Run(1400);
    EXPECT_FALSE(Shown(mMini->m_hRightArrow));
    EXPECT_FALSE(Shown(mMini->m_hUpArrow));
    Run(400);
    // Page 1 of spread 0: forward only, the hints not seen yet.
    EXPECT_TRUE(Shown(mMini->m_hRightArrow));
    EXPECT_TRUE(Shown(mMini->m_hUpArrow));
    EXPECT_FALSE(Shown(mMini->m_hLeftArrow));
}

TEST_F(CompactHUDOnSample, ReadToMeHidesTheArrowsReadWithMeShowsThemLater)
{
    SetMode(1);
    ASSERT_EQ(1, ISCore_GetReadMode());
    mMini->UpdateArrowButtonEnableState(1);
    Run(1600);
    ASSERT_TRUE(Shown(mMini->m_hRightArrow));

    SetMode(0);
    ASSERT_EQ(0, ISCore_GetReadMode());
    EXPECT_FALSE(Shown(mMini->m_hRightArrow));
    EXPECT_FALSE(Shown(mMini->m_hLeftArrow));
    // A refresh in read to me keeps them hidden.
    ISUI_ReflushHUD();
    Run(2000);
    EXPECT_FALSE(Shown(mMini->m_hRightArrow));

    // Read with me: the page's refresh brings them back 1.5 s later.
    SetMode(1);
    ISUI_ReflushHUD();
    Run(1400);
    EXPECT_FALSE(Shown(mMini->m_hRightArrow));
    Run(300);
    EXPECT_TRUE(Shown(mMini->m_hRightArrow));
}

TEST_F(CompactHUDOnSample, TheRightArrowReleaseMarksTheHintsSeen)
{
    int32_t handled = 0;
    mMini->OnNotifyPressRelease(mMini->m_hRightArrow, handled);
    EXPECT_EQ(1, handled);
    EXPECT_TRUE(Mess()->mNextArrowHintDone);
    EXPECT_TRUE(Mess()->mUpArrowHintDone);
}

TEST_F(CompactHUDOnSample, TheFirstActivityPlaysTheInstructionThenTheCommandTheSecondRunsAtOnce)
{
    ASSERT_EQ(0, Counter());
    mMini->OnHudEnterActivity();
    EXPECT_TRUE(Mess()->mActivityInstructionsHeard);
    // Input now arrives only as any-input messages while the instruction plays.
    EXPECT_EQ(1, Counter());
    EXPECT_TRUE(actionInfo.m_bTransEnded[8]);
    EXPECT_EQ(1, ISSnd_IsSequencePlaying(8));
    for (int f = 0; f < 600 && ISSnd_IsSequencePlaying(8); ++f)
        Frame();
    ASSERT_EQ(0, ISSnd_IsSequencePlaying(8));
    // The compact HUD's stop binding ended the slot: the command ran.
    EXPECT_EQ(0, Counter());
    EXPECT_FALSE(actionInfo.m_bTransEnded[8]);

    mMini->OnHudEnterActivity();
    EXPECT_EQ(0, Counter());
    EXPECT_EQ(0, ISSnd_IsSequencePlaying(8));
}

// A cue with user value 8 that ended before (a pop-up plays its cues with
// its state as user value) leaves the slot's sound marked as stopped: the
// first activity still waits for its instruction, and input is free after.
// (A touch's press clears every slot before the release gets here; the entry
// holds by itself.)
TEST_F(CompactHUDOnSample, AnEarlierCueOfTheActivitySlotStillWaitsForTheInstruction)
{
    ASSERT_GE(ISSnd_PlaySequence("UI_HUD_Icon_Game_Instr_Game_Instr", 8, -1, 1, 0, nullptr, 0, nullptr, nullptr), 0);
    ASSERT_TRUE(PlayOut(8));

    mMini->OnHudEnterActivity();
    EXPECT_EQ(1, Counter());
    EXPECT_EQ(1, ISSnd_IsSequencePlaying(8));
    ASSERT_TRUE(PlayOut(8));
    EXPECT_EQ(0, Counter());
}

TEST_F(CompactHUDOnSample, StopEventsReachOnlyTheHUDSlots)
{
    // The HUD binds the sequencer's stop event when it is created.
    ISSnd_ClearSequenceStopEvent();
    mMini->OnCreate();
    fastdelegate::FastDelegate1<unsigned int, long> bound;
    ISSnd_GetSequenceStopEvent(bound);
    ASSERT_TRUE(bound);
    bound(5);
    EXPECT_TRUE(actionInfo.m_bSeqStopped[5]);
    bound(0);
    bound(12);
    EXPECT_FALSE(actionInfo.m_bSeqStopped[0]);
    // A press clears every slot.
    int32_t handled = 0;
    mMini->OnNotifyPress(mMini->m_hUpArrow, handled);
    EXPECT_FALSE(actionInfo.m_bSeqStopped[5]);
    EXPECT_TRUE(Mess()->mUpArrowHintDone);
}

TEST_F(CompactHUDOnSample, KeysAreIgnoredWhileTheStoryTextIsEdited)
{
    SetMode(1);
    ASSERT_EQ(1, ISCore_GetReadMode());
    XuiElementSetShow(mMini->m_hRightArrow, 1);
    ASSERT_TRUE(mMini->IsRightArrowEnableAndShow());
    XUIMessageInput key = {1, 0, 0, 0};
    int32_t handled = 0;
    IStage::ISMediaText::m_bCanEdit = true;
    mMini->OnKeyDown(&key, handled);
    IStage::ISMediaText::m_bCanEdit = false;
    EXPECT_EQ(0, handled);
    mMini->OnKeyDown(&key, handled);
    EXPECT_EQ(1, handled);
}

TEST_F(CompactHUDOnSample, TheRepeatButtonHidesWithinATickWithoutAVisibleStoryText)
{
    XuiElementSetShow(mMini->m_hRepeat, 1);
    ASSERT_TRUE(Shown(mMini->m_hRepeat));
    // The sample's first page shows no story text in this set-up.
    Run(250);
    EXPECT_FALSE(Shown(mMini->m_hRepeat));
}

// The arrows shown over the sample's first page at the title's reading
// level: a touch on any word of the page's story text reaches the word, and
// none reaches a HUD button.
TEST_F(CompactHUDOnSample, TheShownButtonsLeaveEveryWordOfPageOneToTheTouch)
{
    SetMode(1);
    mMini->UpdateArrowButtonEnableState(0);
    ISUI_ReflushHUD();
    Run(1800);
    ASSERT_TRUE(Shown(mMini->m_hUpArrow));
    ASSERT_TRUE(Shown(mMini->m_hRightArrow));

    ISSceneInitData init;
    _XUIOBJ* page = stagetest::OpenSampleSpreadOne(init, [] { Frame(); });
    ASSERT_NE(nullptr, page);
    _XUIOBJ* found = Xui::XuiFindChild(page, "StoryText2", nullptr);
    IStage::ISMediaText* text = IStage::ISCastTo<IStage::ISMediaText>(found);
    ASSERT_NE(nullptr, text);
    const StoryText* story = Tomora::QzEngine::instance().getStoryText(0, Tomora::ELI_Level2, 0);
    ASSERT_NE(nullptr, story);
    if (!FTF_HasInitialized()) {
        ASSERT_EQ(1, FTF_Initialize(nullptr));
    }
    XUIMessage resources;
    XuiMessage(&resources, XM_INIT_RESOURCES);
    XuiBroadcastMessage(page, &resources);
    testing::internal::CaptureStdout();
    text->ReflushContent(*story);
    testing::internal::GetCapturedStdout();
    XUIVector origin = {0.0f, 0.0f, 0.0f};
    XuiElementGetPosition(found, &origin);

    int words = 0;
    for (IStage::ISActiveText* word : text->m_Words) {
        if (word->m_Word.flags & Word::kNotNarrated)
            continue;
        ++words;
        int touched = 0;
        sigc::connection counting = word->m_SigTouched.connect([&](IStage::ISActiveText*) { ++touched; });
        const Xui::XuiElement* box = Xui::XuiElementFromHandle(XuiGetOuter(word->m_hObj));
        ASSERT_NE(nullptr, box);
        const int x = int(origin.x + box->m_Position.x + box->m_Width / 2);
        const int y = int(origin.y + box->m_Position.y + box->m_Height / 2);
        stagetest::Touch(IMT_TouchDown, x, y);
        stagetest::Touch(IMT_TouchUp, x, y);
        Frame();
        counting.disconnect();
        EXPECT_EQ(1, touched) << word->m_Word.text << " at " << x << "," << y;
    }
    EXPECT_GE(words, 10);
    // No button was pressed: the menu layer still shows the compact HUD.
    EXPECT_EQ(IStage::ISObjectCast<ZuziDorHUD_Mini>(ISCore_CurrentScene(IStage::NavID_Menu)), mMini);
}

}  // namespace

#include "HUD/ActivityHUD.h"
#include "xui/Class/XuiSceneClass.h"

namespace {

const char kActivityHudFile[] = R"(<?xml version="1.0"?>
<XuiCanvas>
  <XuiScene>
    <Properties><Id>ActivityHUD</Id><Width>480</Width><Height>272</Height></Properties>
    <XuiButton><Properties><Id>ButtonRestart</Id><Width>40</Width><Height>20</Height></Properties></XuiButton>
  </XuiScene>
</XuiCanvas>
)";

TEST_F(CompactHUDOnSample, TheFirstRestartPlaysItsInstructionLaterOnesReplayAtOnce)
{
    std::ofstream("ActivityHUD.xui") << kActivityHudFile;
    _XUIOBJ* scene = nullptr;
    ASSERT_EQ(XUI_S_OK, XuiSceneCreate(nullptr, "ActivityHUD.xui", nullptr, &scene));
    _XUIOBJ* restart = Xui::XuiFindChildAll(scene, "ButtonRestart", nullptr);
    ASSERT_NE(nullptr, restart);
    Mess()->mRepeatInstructionsHeard = false;
    ActivityHUD hud;
    hud.m_hObj = scene;
    int32_t handled = 0;
    hud.OnInit(nullptr, handled);
    EXPECT_FALSE(Shown(restart));

    hud.OnNotifyPressRelease(restart, handled);
    EXPECT_EQ(1, handled);
    EXPECT_TRUE(Mess()->mRepeatInstructionsHeard);
    // The instruction plays first; input waits while it does.
    EXPECT_EQ(1, Counter());
    EXPECT_TRUE(actionInfo.m_bTransEnded[9]);
    EXPECT_EQ(1, ISSnd_IsSequencePlaying(9));
    for (int f = 0; f < 600 && ISSnd_IsSequencePlaying(9); ++f)
        Frame();
    ASSERT_EQ(0, ISSnd_IsSequencePlaying(9));
    // Its end ran the replay and left the slot idle.
    EXPECT_EQ(0, Counter());
    EXPECT_FALSE(actionInfo.m_bTransEnded[9]);

    hud.OnNotifyPressRelease(restart, handled);
    EXPECT_EQ(0, Counter());
    EXPECT_FALSE(actionInfo.m_bTransEnded[9]);
    XuiDestroyObject(scene);
}

// The up arrow of the sample's compact HUD is a navigation button whose
// press brings the book HUD (its "PressPath") forward on the menu layer.
TEST_F(CompactHUDOnSample, TheUpArrowBringsTheBookHUD)
{
    Xui::XuiSendPress(mMini->m_hUpArrow, XM_PRESS);
    for (int f = 0; f < 120 && ISCore_InTransition(IStage::NavID_Menu); ++f)
        Frame();
    EXPECT_NE(nullptr, IStage::ISObjectCast<ZuziDorHUD>(ISCore_CurrentScene(IStage::NavID_Menu)));
}

// The compact HUD with the text module started, as the title starts it
// before the stage: text looks make their fonts.
class CompactHUDWithFonts : public CompactHUDOnSample {
protected:
    void SetUp() override
    {
        ASSERT_EQ(1, FTF_Initialize(nullptr));
        CompactHUDOnSample::SetUp();
    }

    void TearDown() override
    {
        CompactHUDOnSample::TearDown();
        FTF_Uninitialize();
    }
};

// The book HUD's fonts are made with the compact HUD, while the book loads:
// the press that opens the book HUD rasterises none on its frames.
TEST_F(CompactHUDWithFonts, OpeningTheBookHUDMakesNoFont)
{
    testing::internal::CaptureStdout();
    Xui::XuiSendPress(mMini->m_hUpArrow, XM_PRESS);
    for (int f = 0; f < 120 && ISCore_InTransition(IStage::NavID_Menu); ++f)
        Frame();
    const std::string said = testing::internal::GetCapturedStdout();
    ASSERT_NE(nullptr, IStage::ISObjectCast<ZuziDorHUD>(ISCore_CurrentScene(IStage::NavID_Menu))) << said;
    EXPECT_EQ(std::string::npos, said.find("not started")) << said;
    EXPECT_EQ(std::string::npos, said.find("Load Texture <FontTexture")) << said;
}

}  // namespace
