// The letter-tracing state on a running stage with the sample's tracing
// popup (skin, task file and pictures copied into the test folder) and a
// finger on the touch screen: the intro with input off, a start away from
// the green dot, strokes traced to their animations, two misses and the
// feedback that brings input back, the letter's end leading to the page,
// replay, a one-stroke letter, and a state whose popup did not open.
#include "Tomora/ActivityState/TracingState.h"

#include "DataBase/TracingBase.h"
#include "GEBase/Rflx.h"
#include "GERender/GLTestSupport.h"
#include "GeneralLibrary/InputSystem/InputManager.h"
#include "IStage/ISAnim.h"
#include "IStage/ISObjectCast.h"
#include "IStage/ISTracing.h"
#include "IStage/RunningStageTestSupport.h"
#include "Tomora/PageResource.h"
#include "Tomora/PageStates.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"

#include "DataBase/CurriculumTestSupport.h"
#include "TomoraTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

namespace {

using IStage::ISTracing;
using tomoratest::engine;
using tomoratest::tracesOf;
typedef tFSMachine<Tomora::EActivityType, int, void> ActivityMachine;

const int kFrameMs = 16;
// Where the sample's skin puts the letter.
const int kLetterX = 190, kLetterY = 56;

class TracingStateTest : public stagetest::ISCoreStage {
protected:
    const char* Group() const override { return "TracingState"; }

    void PrepareFolder() override
    {
        ASSERT_EQ(0, system((std::string("cp -r '") + SB_SOURCE_DIR + "/tests/Tomora/Data/Book' . && mkdir -p Data/Zot4/Activities && "
                            "cp -r '" + SB_SOURCE_DIR + "/sample/Data/Zot4/Activities/LetterTracing' Data/Zot4/Activities/").c_str()));
        WithFolder();
    }
    // Changes the copied activity folder before the stage starts.
    virtual void WithFolder() {}

    void SetUp() override
    {
        gltest::makeCurrent();
        ISCoreStage::SetUp();
        ASSERT_EQ(rflx::ec_ok, rflx::initialize());
        Tomora::bFirstView = false;
        tracesOf([this] {
            ASSERT_TRUE(engine().loadBook(mDir + "/Book/Book.xml"));
            ASSERT_TRUE(engine().internal_LoadSpreadData(0, 0));
        });
        // The curriculum of the tracing activity reads nothing.
        engine().getCurPage()->setActivityCurriculum(new curriculumtest::FrameCurriculum(Tomora::EACTS_LETTERTRACING));
        mState = new Tomora::TracingState();
        mMachine.addState(mState);
        mMachine.setDefaultState(mState->getId());
        mMachine.onInit();
        Up();
    }

    void TearDown() override
    {
        Up();
        ISCore_ClearPopupPages(IStage::NavID_PopUp_Aux, nullptr);
        for (int i = 0; i < 5; ++i)
            IStage::g_pIStageContext->m_pModule->RunFrame(kFrameMs);
        engine().switchTo(Tomora::ESS_Dummy);
        tracesOf([] { engine().step(0); });
        engine().unloadBook();
        ISCoreStage::TearDown();
    }

    // One frame with the finger as given: the touch screen advances, the
    // activity machine steps, the stage runs.
    void Frame(bool down, int x, int y)
    {
        TouchScreen& touch = InputManager::instance().getTouchScreen();
        touch.setTpData(TPData{x, y, down});
        touch.update();
        mOutput += tracesOf([&] {
            mMachine.step(kFrameMs);
            IStage::g_pIStageContext->m_pModule->RunFrame(kFrameMs);
        });
    }
    void Up(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
            Frame(false, 0, 0);
    }

    static ISTracing* Popup()
    {
        return IStage::ISObjectCast<ISTracing>(
            ISCore_GetCurrentPopupPageEx(IStage::NavID_PopUp_Aux, ISTracing::s_hClass));
    }

    // Frames without a finger until input is on; false when it never is.
    bool UntilInput(int frames = 400)
    {
        for (int i = 0; i < frames; ++i) {
            ISTracing* popup = Popup();
            if (popup && popup->mInputEnabled)
                return true;
            Up();
        }
        return false;
    }

    static const char* LetterAnimation(ISTracing* popup)
    {
        const char* name = popup && popup->mLetterAnim ? ISAnim_GetCurrentPlayingAnimationName(popup->mLetterAnim)
                                                      : nullptr;
        return name ? name : "";
    }

    static bool DotShown(ISTracing* popup, size_t k)
    {
        return popup->mGuideDots.size() > k && XuiElementIsShown(popup->mGuideDots[k]);
    }

    // Down on the first sample of the current stroke, along its samples;
    // the finger stays down at the end.
    void TraceCurrentStroke(ISTracing* popup)
    {
        const std::vector<TracePoint> samples = popup->mLetter->currentStroke()->mPoints;
        // The press starts the trace; held on the first sample, the finger
        // reaches it; then one sample a frame.
        Frame(true, int(samples[0].x), int(samples[0].y));
        for (const TracePoint& p : samples)
            Frame(true, int(p.x), int(p.y));
    }

    ActivityMachine mMachine;
    Tomora::TracingState* mState = nullptr;
    std::string mOutput;
};

TEST_F(TracingStateTest, TheLetterIsTracedStrokeByStrokeAndThePageComesBack)
{
    Frame(false, 0, 0);
    ISTracing* popup = Popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(mState->mTracing, popup);
    ASSERT_EQ(popup->mLetter->mStrokes.size(), 2u);
    // The strokes lie where the skin puts the letter.
    EXPECT_EQ(popup->mLetter->mStrokes[0].mPoints[0].x, float(kLetterX));
    EXPECT_EQ(popup->mLetter->mStrokes[0].mPoints[0].y, float(kLetterY));
    // The intro plays with input off and the dots hidden.
    EXPECT_STREQ(LetterAnimation(popup), "Begin1");
    EXPECT_FALSE(popup->mInputEnabled);
    EXPECT_FALSE(DotShown(popup, 0));
    ASSERT_TRUE(UntilInput());
    EXPECT_TRUE(DotShown(popup, 0));
    EXPECT_TRUE(DotShown(popup, 1));

    // A touch away from the green dot starts nothing, even when it slides.
    Frame(true, 300, 200);
    Frame(true, kLetterX, kLetterY + 22);
    EXPECT_FALSE(popup->mTouching);
    EXPECT_EQ(popup->mLetter->mStrokes[0].mLastIndex, -1);
    Up();

    // The first stroke traced: "Finish1" plays with input off, the dots go
    // to the second stroke.
    TraceCurrentStroke(popup);
    EXPECT_NE(mOutput.find("testpt: ("), std::string::npos);
    EXPECT_EQ(popup->mLetter->mCurStroke, 1);
    EXPECT_STREQ(LetterAnimation(popup), "Finish1");
    EXPECT_FALSE(popup->mInputEnabled);
    EXPECT_FALSE(popup->mTouching);
    Up();
    ASSERT_TRUE(UntilInput());

    // Two misses: the first changes nothing else, the second plays the
    // feedback with input off; its end turns input on again.
    const TracePoint start = popup->mLetter->mStrokes[1].mPoints[0];
    for (int miss = 1; miss <= 2; ++miss) {
        Frame(true, int(start.x), int(start.y));
        EXPECT_TRUE(popup->mTouching) << miss;
        Frame(true, 420, 240);
        EXPECT_FALSE(popup->mTouching) << miss;
        EXPECT_EQ(popup->mInputEnabled, miss == 1) << miss;
        Up();
    }
    EXPECT_STREQ(LetterAnimation(popup), "OutSide");
    ASSERT_TRUE(UntilInput());

    // The second stroke ends the letter: "Finish_Letter", dots hidden; the
    // page state becomes pending only once its animation has ended.
    TraceCurrentStroke(popup);
    EXPECT_EQ(popup->mLetter->mFinished, 1);
    EXPECT_STREQ(LetterAnimation(popup), "Finish_Letter");
    EXPECT_FALSE(DotShown(popup, 0));
    EXPECT_FALSE(DotShown(popup, 1));
    EXPECT_EQ(engine().getPendingState(), nullptr);
    for (int i = 0; i < 400 && !engine().getPendingState(); ++i)
        Up();
    ASSERT_NE(engine().getPendingState(), nullptr);
    EXPECT_EQ(engine().getPendingState()->getId(), Tomora::ESS_Interacting);
    EXPECT_EQ(mState->mInner.getCurrentState()->getId(), Tomora::LT_Outro);

    // Leaving closes the popup and forgets the inner state.
    EXPECT_EQ(mState->mTracing, Popup());
    tracesOf([&] { mState->onExit(); });
    EXPECT_EQ(mState->mTracing, nullptr);
    EXPECT_EQ(mState->mInner.getCurrentState(), nullptr);
    Up(10);
    EXPECT_EQ(Popup(), nullptr);
}

TEST_F(TracingStateTest, ReplayOpensAFreshLetterAtItsIntro)
{
    Frame(false, 0, 0);
    ASSERT_TRUE(UntilInput());
    ISTracing* first = Popup();
    TraceCurrentStroke(first);
    ASSERT_EQ(first->mLetter->mCurStroke, 1);
    Up();

    bool replayed = false;
    tracesOf([&] { replayed = mState->replay(); });
    EXPECT_TRUE(replayed);
    Up(10);
    ISTracing* again = Popup();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(mState->mTracing, again);
    EXPECT_EQ(again->mLetter->mCurStroke, 0);
    EXPECT_EQ(again->mLetter->mStrokes[0].mLastIndex, -1);
    EXPECT_STREQ(LetterAnimation(again), "Begin1");
    EXPECT_FALSE(again->mInputEnabled);
    ASSERT_TRUE(UntilInput());

    // Terminate hands the page back at once.
    EXPECT_TRUE(mState->terminate());
    ASSERT_NE(engine().getPendingState(), nullptr);
    EXPECT_EQ(engine().getPendingState()->getId(), Tomora::ESS_Interacting);
}

class OneStrokeLetter : public TracingStateTest {
protected:
    void WithFolder() override
    {
        std::ofstream("Data/Zot4/Activities/LetterTracing/upper_B.task")
            << R"({"lines": [{"radii": 20, "segments": [{"x0": 0, "y0": 0, "x1": 0, "y1": 100,
                 "control_points_x": [0, 0], "control_points_y": [33, 66]}]}]})";
    }
};

TEST_F(OneStrokeLetter, OnlyTheLetterAnimationsEndLeadsOn)
{
    Frame(false, 0, 0);
    ASSERT_TRUE(UntilInput());
    ISTracing* popup = Popup();
    ASSERT_EQ(popup->mLetter->mStrokes.size(), 1u);
    TraceCurrentStroke(popup);
    // Stroke and letter finished in the same frame: the letter's animation
    // plays; the end of the dot's touch animation changes nothing.
    EXPECT_EQ(popup->mLetter->mFinished, 1);
    EXPECT_STREQ(LetterAnimation(popup), "Finish_Letter");
    popup->mAnimEndSignal.emit(ISTracing::TAF_Touch);
    popup->mAnimEndSignal.emit(ISTracing::TAF_StrokeFinish);
    Up();
    EXPECT_EQ(engine().getPendingState(), nullptr);
    EXPECT_EQ(mState->mInner.getCurrentState()->getId(), Tomora::LT_GamePlay);
    popup->mAnimEndSignal.emit(ISTracing::TAF_LetterFinish);
    // One step to see it, the next enters the outro.
    Up(2);
    ASSERT_NE(engine().getPendingState(), nullptr);
    EXPECT_EQ(engine().getPendingState()->getId(), Tomora::ESS_Interacting);
}

class WithoutTheActivityFolder : public TracingStateTest {
protected:
    void WithFolder() override { ASSERT_EQ(0, system("rm -rf Data/Zot4")); }
};

TEST_F(WithoutTheActivityFolder, NoPopupOpensAndTheCommandsStillWork)
{
    Frame(false, 0, 0);
    Up(10);
    EXPECT_EQ(Popup(), nullptr);
    EXPECT_EQ(mState->mTracing, nullptr);
    EXPECT_NE(mOutput.find("XuiLoadVisualFromText failed : Data/Zot4/Activities/LetterTracing/Skin_LetterTracing.xui"),
              std::string::npos);
    EXPECT_EQ(mState->mInner.getCurrentState()->getId(), Tomora::LT_GamePlay);
    tracesOf([&] { EXPECT_TRUE(mState->replay()); });
    Up(5);
    EXPECT_TRUE(mState->terminate());
}

class WithoutTheTaskFile : public TracingStateTest {
protected:
    void WithFolder() override { ASSERT_EQ(0, system("rm Data/Zot4/Activities/LetterTracing/upper_B.task")); }
};

TEST_F(WithoutTheTaskFile, ThePopupReportsItAndNeverReadsTheFinger)
{
    Frame(false, 0, 0);
    Up(5);
    EXPECT_NE(mOutput.find("Load task file failed"), std::string::npos);
    EXPECT_NE(mOutput.find("ISTracing: OnInitResources() failed!!"), std::string::npos);
    if (ISTracing* popup = Popup()) {
        EXPECT_TRUE(popup->mLetter->mStrokes.empty());
        EXPECT_FALSE(popup->IsTraceable());
        Frame(true, kLetterX, kLetterY);
        Frame(true, kLetterX, kLetterY + 10);
        EXPECT_FALSE(popup->mTouching);
    }
}

} // namespace
