// The cut-the-rope activity on the sample's "CutTheRope" page on a running
// stage: the learning part, the questions on ropes, the answers that land in
// the boxes (handed in through the popup's own signal), the outro with its
// score, the HUD's commands, and a popup closed under the activity.
#include "Tomora/ActivityState/CutTheRopeState.h"

#include "GEBase/Rflx.h"
#include "IStage/ISCutTheRope.h"
#include "GeneralLibrary/InputSystem/InputManager.h"
#include "IStage/ISSndSequencer.h"
#include "Tomora/ActivityState.h"
#include "Tomora/QzEngine.h"
#include "Tomora/SpreadResource.h"

#include "../IStage/CueRecorder.h"
#include "../IStage/RunningStageTestSupport.h"
#include "IStage/SequencerTestSupport.h"
#include "Selk/HostControl.h"
#include "SampleActivityStage.h"
#include "TomoraTestSupport.h"

#include <gtest/gtest.h>

#include "xui/Class/XuiControlClass.h"
#include "xui/Core/XuiMessage.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using Tomora::CutTheRopeState;
using Tomora::QzEngine;
using tomoratest::engine;
using tomoratest::tracesOf;

class CutTheRopeStateTest : public tomoratest::SampleActivityStage {
protected:
    const char* Group() const override { return "TomoraCutTheRopeState"; }

    void SetUp() override
    {
        SampleActivityStage::SetUp();
        if (HasFatalFailure())
            return;
        srand(11);
    }

    // The finger as the device reports it: the touch screen steps once a
    // frame.
    void Frame(const TPData& finger)
    {
        InputManager::instance().getTouchScreen().setTpData(finger);
        InputManager::instance().getTouchScreen().update();
        Frame();
    }

    void Frame()
    {
        mTraces += tracesOf([] {
            Quorvel::Selk::Host::AdvanceClock(50000);
            ISCore_RunFrame(50);
            ISCore_Render();
        });
        mCues.Listen();
    }

    bool RunUntil(const std::function<bool()>& done, int frames = 800)
    {
        for (int frame = 0; frame < frames; ++frame) {
            if (done())
                return true;
            Frame();
        }
        return done();
    }

    // The activity while it runs; null otherwise.
    static CutTheRopeState* Activity()
    {
        if (engine().getCurrentStateId() != Tomora::ESS_Activity)
            return nullptr;
        auto* activity = static_cast<Tomora::ActivityState*>(engine().getState(Tomora::ESS_Activity));
        auto* current = activity->subStates().getCurrentState();
        return current && current->getId() == Tomora::EACTS_CUTTHEROPE ? static_cast<CutTheRopeState*>(current)
                                                                       : nullptr;
    }

    static bool InState(Tomora::CTR_InnerState s) { return Activity() && Activity()->innerState() == s; }

    // Opens the page; its intro hands over to the activity.
    void OpenPage()
    {
        int page = -1;
        for (int i = 0; i < engine().spreadNum(); ++i)
            if (engine().getSpreadResource(i) && engine().getSpreadResource(i)->spreadName == "CutTheRope")
                page = i;
        ASSERT_GE(page, 0);
        engine().launchSpread(page, 0, Tomora::ERM_ReadOnMyOwn);
        ASSERT_TRUE(RunUntil([] { return Activity() != nullptr; })) << engine().getCurrentStateId();
    }

    // Waits until cutting is open, then swipes from left to right across the
    // rope of the tag showing text, below the HUD's buttons; runs until the
    // tag has landed in its box.
    void CutTagOf(std::string text)
    {
        ASSERT_TRUE(RunUntil([] { return InState(Tomora::CTR_GamePlay) && Activity()->popup() &&
                                         !Activity()->popup()->mCutDisabled; }))
            << (Activity() ? Activity()->innerState() : -1);
        IStage::ISCutTheRope* popup = Activity()->popup();
        int k = 0;
        while (k < IStage::ISCutTheRope::kAnswers && TextOf(popup->mAnswers[k]) != text)
            ++k;
        ASSERT_LT(k, int(IStage::ISCutTheRope::kAnswers)) << text;
        const int ropeX = int(popup->mRopes[size_t(k)]->HeadPos().x);
        const int y = int(popup->mRopes[size_t(k)]->TailPos().y) - 30;
        for (int x = ropeX - 30; x <= ropeX + 30; x += 10)
            Frame(TPData{int32_t(x), int32_t(y), true});
        Frame(TPData{int32_t(ropeX + 30), int32_t(y), false});
        const CutTheRopeState* activity = Activity();
        ASSERT_TRUE(RunUntil([activity] { return Activity() != activity || activity->innerState() != Tomora::CTR_GamePlay; }, 200));
        EXPECT_EQ(activity->droppedAnswer(), text);
    }

    static std::string TextOf(_XUIOBJ* answer)
    {
        XUIMessageSourceText source = {nullptr};
        XuiSendMessageData(XuiGetOuter(answer), XM_GET_SOURCE_DATA_TEXT, &source, sizeof(source));
        return source.szText ? source.szText : "";
    }

    int Position(const std::string& cue) const
    {
        const auto& heard = mCues.Heard();
        return int(std::find(heard.begin(), heard.end(), cue) - heard.begin());
    }

    std::string mTraces;
    stagetest::CueRecorder mCues;
};

TEST_F(CutTheRopeStateTest, RightFirstCutsAreScoredBetweenTheOutrosNames)
{
    OpenPage();
    ASSERT_FALSE(HasFatalFailure());
    // The learning part plays on the page before the popup opens.
    EXPECT_EQ(Activity()->innerState(), Tomora::CTR_LearningSeq);
    EXPECT_EQ(Activity()->popup(), nullptr);
    ASSERT_TRUE(RunUntil([] { return InState(Tomora::CTR_GamePlay); }));
    EXPECT_GE(mCues.Count("CTR_Learn"), 1);
    EXPECT_LT(Position("CTR_Learn"), Position("CTR_Intro"));
    EXPECT_GE(mCues.Count("CTR_Music"), 1);
    ASSERT_NE(Activity()->popup(), nullptr);
    EXPECT_EQ(Activity()->popup()->mRopes.size(), 3u);

    for (int n = 1; n <= 2; ++n) {
        const std::string right = Activity()->question().mCaText;
        CutTagOf(right);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(Activity()->innerState(), Tomora::CTR_GoodAnswer);
        EXPECT_EQ(Activity()->firstTryCount(), n);
        if (n == 1) {
            ASSERT_TRUE(RunUntil([] { return InState(Tomora::CTR_GamePlay); }));
            EXPECT_NE(Activity()->question().mCaText, right);
        }
    }
    ASSERT_TRUE(RunUntil([] { return InState(Tomora::CTR_Outro); }));
    EXPECT_EQ(Activity()->firstTryCount(), 0);
    ASSERT_TRUE(RunUntil([] { return Activity() == nullptr; }));
    EXPECT_NE(engine().getCurrentStateId(), Tomora::ESS_Activity);
    // The score of two right first cuts between the outro's names.
    EXPECT_EQ(mCues.Count("CTR_Score2"), 1);
    EXPECT_LT(Position("CTR_Outro1"), Position("CTR_Score2"));
    EXPECT_LT(Position("CTR_Score2"), Position("CTR_Outro2"));
    EXPECT_EQ(mTraces.find("outroList != 2"), std::string::npos) << mTraces;
}

TEST_F(CutTheRopeStateTest, ThreeWrongDropsMoveOnAndARoundWithoutARightFirstCutEndsWithoutOutro)
{
    OpenPage();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(RunUntil([] { return InState(Tomora::CTR_GamePlay); }));
    const std::string first = Activity()->question().mCaText;
    // A text of no answer, longer than any buffer of a few dozen bytes,
    // counts as wrong and is kept whole.
    const std::string unknown(48, 'w');
    const std::vector<std::string> drops = {Activity()->question().mWaList.front().mWord, unknown,
                                            Activity()->question().mWaList.back().mWord};
    for (size_t i = 0; i < drops.size(); ++i) {
        if (drops[i] == unknown) {
            // As the popup reports a tag's text: no tag shows this one.
            ASSERT_TRUE(RunUntil([] { return InState(Tomora::CTR_GamePlay); }));
            Activity()->popup()->mSigDropped.emit(unknown.c_str());
        } else {
            CutTagOf(drops[i]);
        }
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(Activity()->innerState(), Tomora::CTR_BadAnswer);
        EXPECT_EQ(Activity()->wrongCount(), int(i) + 1);
        EXPECT_EQ(Activity()->droppedAnswer(), drops[i]);
        ASSERT_TRUE(RunUntil([] { return InState(Tomora::CTR_GamePlay); })) << i;
        // The same question again after each of the first two, with its
        // replay; the next one after the third.
        EXPECT_EQ(Activity()->question().mCaText == first, i < 2) << i;
        EXPECT_EQ(mCues.Count("CTR_Replay"), int(i) + 1) << i;
    }
    EXPECT_EQ(Activity()->wrongCount(), 0);
    EXPECT_GE(mCues.Count("CTR_Wrong"), 2);
    EXPECT_GE(mCues.Count("CTR_Hint"), 2);

    // Every question answered, none right at the first cut: after the third
    // wrong drop the activity ends without outro or score.
    for (int i = 0; i < 3; ++i) {
        CutTagOf(Activity()->question().mWaList.front().mWord);
        ASSERT_FALSE(HasFatalFailure());
    }
    ASSERT_TRUE(RunUntil([] { return Activity() == nullptr; }));
    EXPECT_NE(engine().getCurrentStateId(), Tomora::ESS_Activity);
    EXPECT_EQ(mCues.Count("CTR_Outro1"), 0);
    EXPECT_EQ(mCues.Count("CTR_Score0"), 0);
    EXPECT_EQ(mCues.Count("CTR_Replay"), 5);
}

TEST_F(CutTheRopeStateTest, TerminateSkipsTheLearningPartThenEndsTheActivityAndAClosedPopupIsLeftAlone)
{
    OpenPage();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Activity()->innerState(), Tomora::CTR_LearningSeq);
    CutTheRopeState* activity = Activity();
    EXPECT_TRUE(activity->terminate());
    // The popup opens at once instead of the activity ending.
    EXPECT_EQ(Activity(), activity);
    EXPECT_EQ(activity->innerState(), Tomora::CTR_Introduction);
    ASSERT_NE(activity->popup(), nullptr);
    ASSERT_TRUE(RunUntil([] { return InState(Tomora::CTR_GamePlay); }));

    // The popup goes under the activity: its questions, replay and a late
    // drop find no popup and change nothing that is gone.
    IStage::ISCutTheRope* popup = activity->popup();
    ASSERT_NE(popup, nullptr);
    popup->Close();
    ASSERT_TRUE(RunUntil([activity] { return activity->popup() == nullptr; }, 60));
    for (int i = 0; i < 30; ++i)
        Frame();
    EXPECT_TRUE(activity->replay());
    EXPECT_EQ(activity->innerState(), Tomora::CTR_Prompt);
    activity->OnDroppedInBox(activity->question().mCaText.c_str());
    EXPECT_EQ(activity->innerState(), Tomora::CTR_GoodAnswer);
    for (int i = 0; i < 30; ++i)
        Frame();

    EXPECT_TRUE(activity->terminate());
    ASSERT_TRUE(RunUntil([] { return Activity() == nullptr; }, 10));
    EXPECT_NE(engine().getCurrentStateId(), Tomora::ESS_Activity);
}

} // namespace
