// Combined actions: a slot's action runs once, when both its sequence has
// stopped and its transition has ended and its delay has run out; the
// any-input counter rises with each played sequence and drops after each
// action.
#include "HUD/HUD.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BaseFramework/AppGameManager.h"
#include "IStage/ISSndSequencer.h"

namespace {

// Records the slots whose action ran.
template <unsigned C>
class Probe : public ICombinedAction<C> {
public:
    void tryAction(unsigned id) override
    {
        if (!this->done(id))
            return;
        ran.push_back(id);
        this->finishAction(id);
    }
    std::vector<unsigned> ran;
};

int Counter() { return appGet()->GetAnyInputCounter(); }

void ResetCounter()
{
    while (Counter() > 0)
        appGet()->LowerAnyInput();
}

// Steps: 'S' sequence stopped, 'T' transition ended, 'D' a delay of 1.5 s,
// 't' one host timer tick of 0.4 s. runsAfter: the step after which the
// action has run once (-1: never).
TEST(CombinedActionTest, TheActionRunsOnceWhenBothFlagsAreSetAndTheDelayIsOver)
{
    const struct {
        const char* name;
        const char* steps;
        int runsAfter;
    } cases[] = {
        {"transition first", "TS", 1},
        {"sequence first", "ST", 1},
        {"the same flag twice", "SST", 2},
        {"a transition alone", "TT", -1},
        // 1.5 - 0.4 x 3 is still above 0; the fourth tick crosses it.
        {"a 1.5 s delay", "DSTttttt", 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Probe<8> probe;
        int ranAt = -1;
        for (int i = 0; c.steps[i]; ++i) {
            switch (c.steps[i]) {
            case 'S': probe.seqStop(5); break;
            case 'T': probe.transEnd(5); break;
            case 'D': probe.m_fDelay[5] = 1.5f; break;
            case 't': probe.countDown(0.4f); break;
            }
            if (ranAt < 0 && !probe.ran.empty())
                ranAt = i;
        }
        EXPECT_EQ(c.runsAfter, ranAt);
        EXPECT_EQ(c.runsAfter < 0 ? 0u : 1u, probe.ran.size());
        // A slot that ran is idle again.
        if (c.runsAfter >= 0) {
            EXPECT_FALSE(probe.m_bSeqStopped[5] || probe.m_bTransEnded[5]);
            EXPECT_EQ(0.0f, probe.m_fDelay[5]);
        }
    }
}

TEST(CombinedActionTest, EachPlayedSequenceRaisesTheCounterAndEachActionLowersIt)
{
    ResetCounter();
    Probe<12> probe;
    // No sequencer runs here: both starts fail, and with no stop delegate
    // bound the slots wait as they would for a playing sequence.
    EXPECT_LT(probe.playSequence("UI_Click", 2, 1), 0);
    EXPECT_LT(probe.playSequence("UI_Click", 3, 1), 0);
    EXPECT_EQ(2, Counter());
    probe.transEnd(2);
    probe.seqStop(2);
    EXPECT_EQ(std::vector<unsigned>{2}, probe.ran);
    EXPECT_EQ(1, Counter());
    // Clearing leaves the counter alone.
    probe.clearAll();
    EXPECT_EQ(1, Counter());
    ResetCounter();
}

Probe<11>* g_Probe = nullptr;

long ProbeStopped(unsigned id)
{
    g_Probe->seqStop(id);
    return 0;
}

TEST(CombinedActionTest, AFailedStartCountsAsAStoppedSequence)
{
    ResetCounter();
    ASSERT_EQ(0, ISSnd_InitSequencer());
    Probe<11> probe;
    g_Probe = &probe;
    ISSnd_BindSequenceStopEvent(fastdelegate::FastDelegate1<unsigned int, long>(&ProbeStopped));
    probe.transEnd(10);
    EXPECT_LT(probe.playSequence("No_Such_Cue", 10, 1), 0);
    EXPECT_EQ(std::vector<unsigned>{10}, probe.ran);
    EXPECT_EQ(0, Counter());
    ISSnd_ClearSequenceStopEvent();
    ISSnd_DestroySequencer();
    g_Probe = nullptr;
}

// Every count the system uses reaches its last slot.
template <unsigned C>
void LastSlotRuns()
{
    Probe<C> probe;
    probe.transEnd(C - 1);
    probe.seqStop(C - 1);
    EXPECT_EQ(std::vector<unsigned>{C - 1}, probe.ran) << C;
}

TEST(CombinedActionTest, ServesEveryCount)
{
    LastSlotRuns<8>();
    LastSlotRuns<11>();
    LastSlotRuns<12>();
    LastSlotRuns<14>();
    LastSlotRuns<16>();
}

// A slot id from a sequence's user value indexes the flags: one past the
// count is traced and changes nothing, in every build.
TEST(CombinedActionTest, ASlotOutsideTheCountIsTracedAndIgnored)
{
    Probe<8> probe;
    testing::internal::CaptureStdout();
    probe.seqStop(8);
    probe.transEnd(8);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, out.find("id >= 0 && id < C failed (id 8, C 8)")) << out;
    EXPECT_TRUE(probe.ran.empty());
    for (unsigned id = 0; id < 8; ++id) {
        EXPECT_FALSE(probe.m_bSeqStopped[id]);
        EXPECT_FALSE(probe.m_bTransEnded[id]);
    }
}

}  // namespace
