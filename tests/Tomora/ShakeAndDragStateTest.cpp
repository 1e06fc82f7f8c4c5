// The shake-and-drag activity on the sample's "ShakeAndDrag" page on a
// running stage: the learning part, the pop-up and its shake hint on the
// accelerometer, the idle prompts, the sequence keys and their user ids, the
// HUD's terminate, and the stops the state asks for itself.
#include "Tomora/ActivityState/ShakeAndDragState.h"

#include "DataBase/Curriculum/Curricular_ShakeAndDrag.h"
#include "GEBase/sys.h"
#include "GERender/FTFont.h"
#include "GeneralLibrary/InputSystem/InputManager.h"
#include "IStage/ISActiveText.h"
#include "IStage/ISCastTo.h"
#include "IStage/ISCore.h"
#include "IStage/ISMediaText.h"
#include "IStage/ISShakeAndDrag.h"
#include "IStage/ISShakeHint.h"
#include "IStage/ISSndSequencer.h"
#include "IStage/ISText.h"
#include "IStage/IStageModule.h"
#include "Tomora/PageResource.h"
#include "Tomora/SpreadResource.h"
#include "xui/Class/XuiButtonClass.h"
#include "xui/Class/XuiElementClass.h"

#include "../IStage/CueRecorder.h"
#include "SampleActivityStage.h"
#include "Selk/HostControl.h"
#include "TomoraTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using IStage::ISShakeAndDrag;
using Tomora::ShakeAndDragState;
using tomoratest::engine;
using tomoratest::tracesOf;

class ShakeAndDragStateTest : public tomoratest::SampleActivityStage {
protected:
    const char* Group() const override { return "TomoraShakeAndDragState"; }

    // The sentence is laid out in the title's font.
    void PrepareFolder() override
    {
        SampleActivityStage::PrepareFolder();
        ASSERT_EQ(0, system((std::string("cp -r '") + SB_SOURCE_DIR + "/sample/Data/Fonts' Data/").c_str()));
    }

    void SetUp() override
    {
        SampleActivityStage::SetUp();
        if (HasFatalFailure())
            return;
        if (!FTF_HasInitialized()) {
            ASSERT_EQ(1, FTF_Initialize(nullptr));
        }
    }

    static ShakeAndDragState* Activity() { return RunningActivity<ShakeAndDragState>(Tomora::EACTS_SHAKEANDDRAG); }

    static bool InState(ShakeAndDragState::InternalShakeAndDragState s)
    {
        return Activity() && Activity()->innerState() == s;
    }

    void Frame()
    {
        SampleActivityStage::Frame();
        // The hint's sensor takes the frame's time from the global timer.
        sys::updateGlobalTimer();
        mCues.Listen();
    }

    // One frame with the finger down or up (away from the words), as the
    // touch screen steps once a frame.
    void Touch(bool down)
    {
        InputManager::instance().getTouchScreen().setTpData(TPData{20, 260, down});
        InputManager::instance().getTouchScreen().update();
        Frame();
    }

    // The accelerometer's reading, as the device reports it.
    static void Reading(int x, int y, int z)
    {
        Quorvel::Selk::tAccelerometerData data{};
        data.accelX = x;
        data.accelY = y;
        data.accelZ = z;
        InputManager::instance().setAccelData(data);
    }

    bool RunUntil(const std::function<bool()>& done, int frames = 600)
    {
        for (int frame = 0; frame < frames; ++frame) {
            if (done())
                return true;
            Frame();
        }
        return done();
    }

    void OpenPage()
    {
        int index = -1;
        for (int i = 0; i < engine().spreadNum(); ++i)
            if (engine().getSpreadResource(i) && engine().getSpreadResource(i)->spreadName == "ShakeAndDrag")
                index = i;
        ASSERT_GE(index, 0);
        engine().launchSpread(index, 0, Tomora::ERM_ReadOnMyOwn);
        ASSERT_TRUE(RunUntil([] { return Activity() != nullptr; })) << engine().getCurrentStateId();
    }

    // Runs until the pop-up's sentence is laid out and its hint is open,
    // then shakes the device: the hint goes and the words fall.
    void OpenPopup()
    {
        Reading(0, 0, 16);
        OpenPage();
        ASSERT_TRUE(RunUntil([] { return Hint() && Sentence() && !Sentence()->m_DragInfos.empty(); }));
        for (int i = 0; i < 10; ++i)
            Frame();
        Shake();
        ASSERT_TRUE(RunUntil([] { return !Hint(); }, 200));
    }

    void Shake()
    {
        for (int i = 0; i < 8; ++i) {
            Reading(i % 2 ? -2000 : 2000, i % 2 ? 1000 : -1000, 1000);
            Frame();
        }
        Reading(0, 0, 16);
    }

    static IStage::ISShakeHint* Hint()
    {
        _XUIOBJ* page = ISCore_GetPopupPage();
        return page ? IStage::ISCastTo<IStage::ISShakeHint>(XuiFindChildAll(page, nullptr, IStage::ISShakeHint::s_hClass))
                    : nullptr;
    }
    static IStage::ISMediaText* Sentence()
    {
        ISShakeAndDrag* popup = ISShakeAndDrag::Current();
        return popup ? popup->mStoryText : nullptr;
    }
    static bool Dropped() { return Sentence() && Sentence()->m_DragInfos[0].home[3] > 0.0f; }
    static bool Shown(_XUIOBJ* element)
    {
        const Xui::XuiElement* e = element ? Xui::XuiElementFromHandle(element) : nullptr;
        return e && e->m_Show && e->m_bShowState;
    }
    static GameAccelerometer& Accelerometer() { return InputManager::instance().getAccelerometer(); }

    // The answer put into its own frame, as a drop there does.
    static void FillGap()
    {
        IStage::DragTextInfo& frame = Sentence()->m_DragInfos[0];
        tracesOf([&] {
            frame.word->DealDragActiveText(tMath::tVector<float, 2>((frame.frame[0] + frame.frame[2]) * 0.5f,
                                                                    (frame.frame[1] + frame.frame[3]) * 0.5f));
        });
    }

    stagetest::CueRecorder mCues;
};

TEST_F(ShakeAndDragStateTest, TheHintWatchesTheAccelerometerAndAShakeDropsTheWords)
{
    const int before = Accelerometer().getMode();
    // The device lies still from the start.
    Reading(0, 0, 16);
    OpenPage();
    // The learning part hides the page's story text and plays "Instruction".
    EXPECT_EQ(ShakeAndDragState::SDS_Learning, Activity()->innerState());
    IStage::ISMediaText* story = ISText_GetCurrentStory(-1, ISCore_CurrentScene(IStage::NavID_Book));
    ASSERT_NE(nullptr, story);
    EXPECT_FALSE(Shown(XuiGetOuter(story->m_hObj)));
    ASSERT_TRUE(RunUntil([this] { return Hint() && Sentence() && mCues.Count("SD_Shake") == 1; }));
    EXPECT_EQ(1, mCues.Count("SD_Learn"));
    EXPECT_EQ(1, mCues.Count("SD_Shake"));
    EXPECT_EQ(ShakeAndDragState::SDS_ShakeAndDrag, Activity()->innerState());
    // The question of the reading level the title starts at.
    EXPECT_EQ("The cat saw the cat.", Sentence()->m_ContentText);

    // The hint's button never shows; the accelerometer reads while it is open.
    _XUIOBJ* button = XuiFindChildAll(XuiGetOuter(Hint()->m_hObj), "XuiButton0", Xui::XuiButton::s_hClass);
    ASSERT_NE(nullptr, button);
    EXPECT_FALSE(Shown(button));
    EXPECT_EQ(1, Accelerometer().getMode());

    // Lying still, then tilted a little: nothing happens.
    for (int i = 0; i < 10; ++i)
        Frame();
    Reading(3, 0, 16);
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_NE(nullptr, Hint());
    EXPECT_FALSE(Dropped());

    // Shaken: the hint goes, the words fall, the mode is back.
    Shake();
    ASSERT_TRUE(RunUntil([] { return !Hint(); }, 200));
    EXPECT_TRUE(Dropped());
    EXPECT_EQ(before, Accelerometer().getMode());
}

TEST_F(ShakeAndDragStateTest, IdlePromptsFollowTheGapsAndAHeldTouchKeepsIdleAtZero)
{
    OpenPopup();
    ShakeAndDragState* state = Activity();
    // A held touch (away from the words) keeps the idle time at 0.
    for (int i = 0; i < 40; ++i)
        Touch(true);
    EXPECT_EQ(0, state->idleTime());
    Touch(false);

    // A gap open: "Q1_IAP" once the idle time reaches 15000 ms, and again
    // 15000 ms later.
    int last = 0;
    ASSERT_TRUE(RunUntil([&] {
        if (mCues.Count("SD_Idle1") > 0)
            return true;
        last = state->idleTime();
        return false;
    }, 400));
    EXPECT_LT(last, ShakeAndDragState::kIdleLimitMs);
    EXPECT_GE(last, ShakeAndDragState::kIdleLimitMs - 100);
    EXPECT_LT(state->idleTime(), 100);
    for (int i = 0; i < 300; ++i)
        Frame();
    EXPECT_EQ(2, mCues.Count("SD_Idle1"));

    // Every gap full: "Q2_IAP".
    FillGap();
    ASSERT_EQ(1, Sentence()->IsAllRectangleFull());
    for (int i = 0; i < 301; ++i)
        Frame();
    EXPECT_EQ(1, mCues.Count("SD_Idle2"));

    // Right: no prompt however long the idle time grows.
    Sentence()->m_bAllRight = 1;
    const int prompts = mCues.Count("SD_Idle1") + mCues.Count("SD_Idle2");
    for (int i = 0; i < 700; ++i)
        Frame();
    EXPECT_EQ(prompts, mCues.Count("SD_Idle1") + mCues.Count("SD_Idle2"));
    EXPECT_GT(state->idleTime(), 30000);
}

TEST_F(ShakeAndDragStateTest, KeysResolveToTheirSequencesAndConfirmStopsOnlyTheOrdinaryOnes)
{
    OpenPopup();
    // The question's "Word_" key is found in any case.
    auto* curriculum = dynamic_cast<Curricular_ShakeAndDrag*>(engine().getCurPage()->activityCurriculum);
    ASSERT_NE(nullptr, curriculum);
    auto* question = dynamic_cast<Curricular_ShakeAndDrag::_Question_ShakeAndDrag*>(
        (*curriculum->mCurQuestionList)[size_t(curriculum->mCurQuestion)]);
    ASSERT_NE(nullptr, question);
    question->mSequences = {{"CA", "SD_Right"}, {"Word_Cat", "SD_Cat"}};
    EXPECT_GE(ShakeAndDragState::playSequence("Word_cat", false), 0);
    Frame();
    EXPECT_EQ(1, mCues.Count("SD_Cat"));
    EXPECT_EQ(1, ISSnd_IsSequencePlaying(ShakeAndDragState::kIdOther));

    // A key that names nothing plays nothing.
    std::string out = tracesOf([] { EXPECT_LT(ShakeAndDragState::playSequence("Nothing", true), 0); });
    EXPECT_NE(std::string::npos, out.find("\"Nothing\" names no sequence")) << out;

    // With every gap full a word plays as id 1002, which "Confirm" leaves
    // alone while it stops an ordinary (1001) sequence.
    FillGap();
    tracesOf([] {
        ShakeAndDragState::playSequence("Word_cat", false);
        ShakeAndDragState::playSequence("Q1_IAP", true);
    });
    EXPECT_EQ(1, ISSnd_IsSequencePlaying(ShakeAndDragState::kIdWordFull));
    EXPECT_EQ(1, ISSnd_IsSequencePlaying(ShakeAndDragState::kIdOther));
    tracesOf([] { ShakeAndDragState::playSequence("Confirm", true); });
    EXPECT_EQ(1, ISSnd_IsSequencePlaying(ShakeAndDragState::kIdWordFull));
    EXPECT_EQ(0, ISSnd_IsSequencePlaying(ShakeAndDragState::kIdOther));
    EXPECT_EQ(1, ISSnd_IsSequencePlaying(ShakeAndDragState::kIdConfirm));
    // The word's natural end plays "Q2".
    ASSERT_TRUE(RunUntil([this] { return mCues.Count("SD_Finished") == 1; }, 100));
}

TEST_F(ShakeAndDragStateTest, TerminateSkipsTheLearningFirstAndStopsAskedForLeadNowhere)
{
    OpenPage();
    ASSERT_TRUE(InState(ShakeAndDragState::SDS_Learning));
    // Terminate while learning only skips it.
    tracesOf([] { EXPECT_TRUE(Activity()->terminate()); });
    EXPECT_TRUE(Activity()->isLearningSequenceFinished() || InState(ShakeAndDragState::SDS_Learning));
    Frame();
    ASSERT_TRUE(InState(ShakeAndDragState::SDS_ShakeAndDrag));
    ASSERT_TRUE(RunUntil([] { return ISShakeAndDrag::Current() != nullptr; }));

    // The right answer's sequence stopped on request switches no page.
    tracesOf([] { ShakeAndDragState::playSequence("CA", false); });
    EXPECT_EQ(1, ISSnd_IsSequencePlaying(ShakeAndDragState::kIdCorrect));
    ISSnd_StopSequence(1, ShakeAndDragState::kIdCorrect, 4);
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_NE(nullptr, Activity());

    // Terminate now ends the activity; the music stopped on the way out does
    // not start again, and the page's story text shows again.
    ASSERT_EQ(1, ISSnd_IsSequencePlaying(ShakeAndDragState::kIdMusic));
    tracesOf([] { EXPECT_TRUE(Activity()->terminate()); });
    ASSERT_TRUE(RunUntil([] { return Activity() == nullptr; }, 20));
    const int music = mCues.Count("SD_Music");
    for (int i = 0; i < 40; ++i)
        Frame();
    EXPECT_EQ(0, ISSnd_IsSequencePlaying(ShakeAndDragState::kIdMusic));
    EXPECT_EQ(music, mCues.Count("SD_Music"));
}

} // namespace

namespace {

class ShakeAndDragPopupTest : public ShakeAndDragStateTest {
protected:
    // A press reported to the pop-up from source; whether it was handled.
    static bool Press(ISShakeAndDrag* popup, _XUIOBJ* source)
    {
        XUINotify notify = {XN_PRESS, source, 0, nullptr};
        XUIMessage message;
        XuiMessage(&message, XM_NOTIFY);
        message.pvData = &notify;
        message.cbData = sizeof(notify);
        tracesOf([&] { XuiSendMessage(XuiGetOuter(popup->m_hObj), &message); });
        return message.bHandled != 0;
    }
};

TEST_F(ShakeAndDragPopupTest, TheThirdCheckUsesTheChecksUpAndOnlyTheButtonChecks)
{
    OpenPopup();
    ISShakeAndDrag* popup = ISShakeAndDrag::Current();
    ASSERT_NE(nullptr, popup);
    _XUIOBJ* check = XuiFindChildAll(XuiGetOuter(popup->m_hObj), "Check", Xui::XuiButton::s_hClass);
    ASSERT_NE(nullptr, check);

    // A press from the sentence is not the check: nothing is counted and the
    // pop-up stays.
    Press(popup, XuiGetOuter(Sentence()->m_hObj));
    EXPECT_EQ(0, popup->mCheckCount);
    for (int i = 0; i < 20; ++i)
        Frame();
    EXPECT_EQ(popup, ISShakeAndDrag::Current());

    for (int k = 1; k <= 3; ++k) {
        EXPECT_TRUE(Press(popup, check));
        EXPECT_EQ(k, popup->mCheckCount);
        EXPECT_EQ(k == 3, popup->IsOver()) << k;
        EXPECT_EQ(0, Sentence()->m_bAllRight);
        for (int i = 0; i < 20; ++i)
            Frame();
    }
    // Later ends of the pop-up's timeline (the button's ranges) bring no
    // second hint.
    EXPECT_EQ(nullptr, Hint());
    EXPECT_EQ(1, mCues.Count("SD_Shake"));
}

} // namespace
