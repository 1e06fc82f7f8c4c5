// The reward queue on a running stage: requests queued with the stage's
// reward call come up on the popup page one at a time from the popup root's
// user timer 2, each for about a second of frame time, the next as the
// previous leaves. Frames run the stage module, the sequencer and the sound
// system on the virtual clock.
#include "IStage/ISRewardPage.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "CueRecorder.h"
#include "IStage/ISBranchPopup.h"
#include "IStage/ISCore.h"
#include "IStage/ISMessageBox.h"
#include "IStage/ISRootPopupScene.h"
#include "IStage/ISSndSequencer.h"
#include "RunningStageTestSupport.h"
#include "SequencerTestSupport.h"
#include "Selk/HostControl.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Class/XuiMessageBoxClass.h"
#include "xui/Class/XuiTextPresenterClass.h"
#include "xui/Core/XuiMessage.h"
#include "xui/Core/XuiObject.h"

namespace {

const char kAlert[] = "UI_HUD_Icon_BadgeAlert_BadgeAlert";
const int kRewardPageFrameMs = 16;

// A reward visual: a reward page with its two texts, a way in of 12
// timeline frames (200 ms) and, unless left out, a way out as long.
std::string RewardVisual(const char* id, bool wayOut)
{
    return std::string("<XuiVisual><Properties><Id>") + id + "</Id></Properties><ISRewardPage><Properties><Id>" +
           id + R"(</Id><Width>200</Width><Height>100</Height></Properties>
        <XuiGroup><Properties><Id>Body</Id><Width>200</Width><Height>100</Height></Properties>
          <XuiTextPresenter><Properties><Id>Title</Id><Width>200</Width><Height>40</Height></Properties></XuiTextPresenter>
          <XuiTextPresenter><Properties><Id>MessageText</Id><Width>200</Width><Height>40</Height></Properties></XuiTextPresenter>
        </XuiGroup>
        <Timelines><NamedFrames>
          <NamedFrame><Name>TransTo</Name><Time>0</Time></NamedFrame>
          <NamedFrame><Name>EndTransTo</Name><Time>12</Time><Command>stop</Command></NamedFrame>)" +
           (wayOut ? R"(<NamedFrame><Name>TransBackFrom</Name><Time>20</Time></NamedFrame>
          <NamedFrame><Name>EndTransBackFrom</Name><Time>32</Time><Command>stop</Command></NamedFrame>)"
                   : "") +
           R"(</NamedFrames>
        <Timeline><Id>Body</Id><TimelineProp>Position</TimelineProp>
          <KeyFrame><Time>0</Time><Prop>0,-60,0</Prop></KeyFrame>
          <KeyFrame><Time>12</Time><Prop>0,0,0</Prop></KeyFrame>)" +
           (wayOut ? R"(<KeyFrame><Time>20</Time><Prop>0,0,0</Prop></KeyFrame>
          <KeyFrame><Time>32</Time><Prop>0,-60,0</Prop></KeyFrame>)"
                   : "") +
           R"(</Timeline></Timelines></ISRewardPage></XuiVisual>
)";
}

const char kRewardPageCues[] = R"(<?xml version="1.0"?>
<SoundCues>
  <SoundCue SoundCueName="UI_HUD_Icon_BadgeAlert_BadgeAlert" SequenceName="UI_HUD_Icon_BadgeAlert_BadgeAlert">
    <SoundNode FilePath="tone16m.wav" Volume="80"/>
  </SoundCue>
</SoundCues>
)";

// What one frame showed.
struct Shot {
    int time;             // stage time at the end of the frame, ms
    _XUIOBJ* box;         // the reward box on the popup page, or null
    uint32_t state;       // its message box state
    int alive;            // reward pages alive
    bool showing;         // ISUI_IsShowingBadgePopUp
};

int g_checks = 0;
void CountedCheck()
{
    ++g_checks;
    ISUI_CheckRewardPagePopupEvent();
}

class RewardPageStage : public stagetest::ISCoreStage {
protected:
    const char* Group() const override { return "RewardPageStage"; }
    void PrepareFolder() override
    {
        std::ofstream("Data/UI/Skin.xui")
            << "<?xml version=\"1.0\"?>\n<XuiCanvas>\n" + RewardVisual("RewardPage", true) +
                   RewardVisual("LV_up", true) + RewardVisual("Abrupt", false) + "</XuiCanvas>\n";
        std::ofstream("UICues.xml") << kRewardPageCues;
    }

    void SetUp() override
    {
        stagetest::ISCoreStage::SetUp();
        seqtest::startSequencer();
        ASSERT_EQ(0, seqtest::loadTonePackage(1, mDir + "/UICues.xml"));
        IStage::GRewardPageStack.clear();
        ASSERT_EQ(0, IStage::GActivedRewardPageCount);
        g_checks = 0;
        IStage::ISRootPopupScene::sRewardCheck = CountedCheck;
        mPage = ISCore_GetPopupPage();
        ASSERT_NE(nullptr, mPage);
    }

    void TearDown() override
    {
        IStage::ISRootPopupScene::sRewardCheck = ISUI_CheckRewardPagePopupEvent;
        IStage::GRewardPageStack.clear();
        stagetest::ISCoreStage::TearDown();
        seqtest::stopSequencerAndSound();
        EXPECT_EQ(0, IStage::GActivedRewardPageCount);
    }

    void Queue(const char* visual, const char* text, int quiet)
    {
        IStage::ISMBReward reward;
        reward.mText1 = text;
        reward.mText2 = text;
        reward.mQuiet = quiet;
        EXPECT_EQ(0, IStage::ISShowRewardPage(visual, mPage, 7, &reward));
    }

    _XUIOBJ* TopBox() const
    {
        _XUIOBJ* box = ISCore_GetCurrentPopupPageEx(IStage::NavID_PopUp, nullptr);
        return box ? XuiGetOuter(box) : nullptr;
    }

    Shot Frame()
    {
        Quorvel::Selk::Host::AdvanceClock(uint64_t(kRewardPageFrameMs) * 1000);
        seqtest::stageFrame(kRewardPageFrameMs);
        mCues.Listen();
        _XUIOBJ* box = TopBox();
        Xui::XuiMessageBox* framework = box ? Xui::XuiMessageBoxFromHandle(box) : nullptr;
        return Shot{ISCore_GetFrameTotalTime(), box, framework ? framework->m_nState : 0u,
                    IStage::GActivedRewardPageCount, ISUI_IsShowingBadgePopUp()};
    }

    // Runs frames until the test holds or the limit passes; the shot of the
    // frame where it held.
    template <class Until>
    Shot RunUntil(Until until, int limit = 400)
    {
        for (int i = 0; i < limit; ++i) {
            const Shot shot = Frame();
            if (until(shot))
                return shot;
        }
        ADD_FAILURE() << "the awaited frame did not come";
        return Shot{};
    }

    static std::string Text(_XUIOBJ* box, const char* id)
    {
        _XUIOBJ* text = Xui::XuiFindChildAll(box, id, nullptr);
        _XUIOBJ* part = text ? XuiDynamicCast(text, Xui::XuiTextPresenter::s_hClass) : nullptr;
        return part ? static_cast<Xui::XuiTextPresenter*>(part->pInstance)->m_Text : std::string();
    }

    void Press(_XUIOBJ* box)
    {
        XUINotify notify = {XN_PRESS, box, 0, nullptr};
        XuiSendMessageData(box, XM_NOTIFY, &notify, sizeof(notify));
    }

    _XUIOBJ* mPage = nullptr;
    stagetest::CueRecorder mCues;
};

// Three requests at once: the timer shows the first about a second later;
// each stays about 1000 ms after its arrival; the next comes up in the frame
// the previous finishes leaving, without waiting for the timer; the badge
// query holds from the first request until the last page is gone, and the
// timer stops once the queue is dry.
TEST_F(RewardPageStage, ThreeRequestsComeUpOneAfterAnother)
{
    Frame();
    const int queued = ISCore_GetFrameTotalTime();
    EXPECT_FALSE(ISUI_IsShowingBadgePopUp());
    Queue("RewardPage", "First", 0);
    Queue("RewardPage", "Second", 0);
    Queue("RewardPage", "Third", 0);
    EXPECT_TRUE(ISUI_IsShowingBadgePopUp());

    std::vector<_XUIOBJ*> boxes;
    Shot shot = RunUntil([](const Shot& s) { return s.box != nullptr; });
    EXPECT_NEAR(1000, shot.time - queued, 2 * kRewardPageFrameMs);
    EXPECT_EQ(2u, IStage::GRewardPageStack.size());
    const char* texts[] = {"First", "Second", "Third"};
    for (int n = 0; n < 3; ++n) {
        SCOPED_TRACE(texts[n]);
        _XUIOBJ* box = shot.box;
        boxes.push_back(box);
        EXPECT_EQ(texts[n], Text(box, "Title"));
        EXPECT_EQ(texts[n], Text(box, "MessageText"));
        EXPECT_EQ(size_t(2 - n), IStage::GRewardPageStack.size());
        const Shot arrived = RunUntil([&](const Shot& s) { return s.box == box && s.state == Xui::XUI_MSGBOX_IDLE; });
        const Shot leaving = RunUntil([&](const Shot& s) { return s.state == Xui::XUI_MSGBOX_CLOSING; });
        EXPECT_NEAR(1000, leaving.time - arrived.time, 2 * kRewardPageFrameMs);
        if (n < 2) {
            // The frame that ends the way out brings the next one.
            shot = RunUntil([&](const Shot& s) { return s.box != box; });
            EXPECT_NE(nullptr, shot.box);
            EXPECT_NEAR(200, shot.time - leaving.time, 2 * kRewardPageFrameMs);
            EXPECT_TRUE(shot.showing);
        }
    }
    const Shot gone = RunUntil([](const Shot& s) { return s.alive == 0; });
    EXPECT_FALSE(gone.showing);
    EXPECT_EQ(nullptr, TopBox());
    EXPECT_EQ(3, mCues.Count(kAlert));
    // The timer was stopped: no check runs any more.
    const int checks = g_checks;
    for (int i = 0; i < 200; ++i)
        Frame();
    EXPECT_EQ(checks, g_checks);
}

// A press adds 800 ms to the time on screen: one press right after the
// arrival closes the page about 200 ms later, two close it at the next tick.
TEST_F(RewardPageStage, PressesShortenTheTimeOnScreen)
{
    struct Case {
        int presses;
        int expectedMs;
    };
    for (const Case& c : {Case{1, 200}, Case{2, kRewardPageFrameMs}}) {
        SCOPED_TRACE(c.presses);
        Queue("RewardPage", "Badge", 0);
        const Shot arrived = RunUntil([](const Shot& s) { return s.box && s.state == Xui::XUI_MSGBOX_IDLE; });
        for (int i = 0; i < c.presses; ++i)
            Press(arrived.box);
        const Shot leaving = RunUntil([](const Shot& s) { return s.state == Xui::XUI_MSGBOX_CLOSING; });
        EXPECT_NEAR(c.expectedMs, leaving.time - arrived.time, kRewardPageFrameMs);
        RunUntil([](const Shot& s) { return s.alive == 0; });
    }
}

// A quiet request (the level-up page) plays no alert; while a reward page
// lives the check shows nothing; a request whose visual is missing stays at
// the front and is tried again, and is dropped after its fifth failure; one
// whose parent was destroyed is dropped at once; a page without a way out
// goes at once and the next request waits for the timer.
TEST_F(RewardPageStage, QuietPagesBusyChecksAndFailedShows)
{
    Queue("LV_up", "", 1);
    Shot shot = RunUntil([](const Shot& s) { return s.box != nullptr; });
    EXPECT_EQ(0, mCues.Count(kAlert));
    EXPECT_EQ(1, shot.alive);

    Queue("RewardPage", "Waiting", 0);
    ISUI_CheckRewardPagePopupEvent();
    EXPECT_EQ(1u, IStage::GRewardPageStack.size());
    EXPECT_EQ(1, IStage::GActivedRewardPageCount);
    RunUntil([](const Shot& s) { return s.alive == 0; });
    EXPECT_EQ(1, mCues.Count(kAlert));

    Queue("Missing", "Lost", 0);
    Queue("Abrupt", "Later", 0);
    const int checks = g_checks;
    RunUntil([&](const Shot&) { return g_checks >= checks + 2; }, 300);
    ASSERT_EQ(2u, IStage::GRewardPageStack.size());
    EXPECT_EQ("Missing", IStage::GRewardPageStack.front().mVisual);
    EXPECT_TRUE(ISUI_IsShowingBadgePopUp());

    shot = RunUntil([](const Shot& s) { return s.box != nullptr; }, 600);
    EXPECT_EQ(checks + 6, g_checks);
    EXPECT_EQ("Later", Text(shot.box, "Title"));
    RunUntil([](const Shot& s) { return s.alive == 0; });

    _XUIOBJ* gone = nullptr;
    ASSERT_EQ(XUI_S_OK, XuiCreateObject("XuiScene", &gone));
    XuiDestroyObject(gone);
    IStage::ISMBReward reward;
    IStage::ISShowRewardPage("RewardPage", gone, 0, &reward);
    ISUI_CheckRewardPagePopupEvent();
    EXPECT_TRUE(IStage::GRewardPageStack.empty());
    EXPECT_FALSE(ISUI_IsShowingBadgePopUp());
}

}  // namespace
