/*
 * Checks the scene stack by pushing recording scenes and comparing the order of their callbacks
 * with an expected string. Scenes append to one shared log, and joined() returns it and empties
 * it, so an expectation covers what happened since the last call. Pushes and pops are only queued;
 * the next Update applies them, which is why the tests run a frame between a request and its
 * check. The action given with a push is meant for the scene beneath, and the flag after it says
 * whether the state deletes the scene.
 */
#include "BaseFramework/IGameState.h"
#include "BaseFramework/IScene.h"
#include "GEBase/DataStream.h"
#include "GeneralLibrary/InputSystem/InputMessage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Scenes write here from their destructors too, so the log has to outlive them. Entries made while
// a test unwinds are cleared by the next SetUp.
std::vector<std::string> gLog;

// A scene that records what happens to it; its transitions and updates answer
// what the test sets.
class RecordingScene : public IScene {
public:
    explicit RecordingScene(const char* name) : mName(name) {}
    ~RecordingScene() override { gLog.push_back(mName + ".deleted"); }

    void EnterScene(RDataStreamShell& params) override
    {
        // Stays 0 when the push brought no parameters, and the log entry then has no number; a
        // parameter of 0 would look the same.
        int value = 0;
        params >> value;
        gLog.push_back(mName + ".enter" + (value ? ":" + std::to_string(value) : ""));
    }
    void SuspendScene() override { gLog.push_back(mName + ".suspend"); }
    void ResumeScene() override { gLog.push_back(mName + ".resume"); }
    void ExitScene() override { gLog.push_back(mName + ".exit"); }
    void CleanScene() override { gLog.push_back(mName + ".clean"); }
    bool InputMsgHandler(const InputMessage&) override
    {
        gLog.push_back(mName + ".input");
        return true;
    }
    bool OnUpdate(float) override
    {
        gLog.push_back(mName + ".update");
        // False makes the state take the scene off the stack, beginning with the next frame.
        return keepRunning;
    }
    bool OnRender() override
    {
        gLog.push_back(mName + ".render");
        return true;
    }
    // True means the transition has finished; as long as it is false, the leaving scene holds up
    // the queue.
    bool OnProcessTransitionOut(float) override { return outDone; }

    bool keepRunning = true;
    bool outDone = true;

private:
    std::string mName;
};

// Joins the entries with single spaces. Since it also clears the log, a call whose result is
// ignored throws away the entries of the set-up steps.
std::string joined()
{
    std::string s;
    for (const std::string& e : gLog)
        s += (s.empty() ? "" : " ") + e;
    gLog.clear();
    return s;
}

class IGameStateTest : public ::testing::Test {
protected:
    void SetUp() override { gLog.clear(); }
    void frame()
    {
        state.Update(0.016f);
        state.Render();
    }
    IGameState state{7};
};

TEST_F(IGameStateTest, TheFirstSceneQueuedInAFrameEndsOnTopAndTheOtherWaits)
{
    RecordingScene base("base"), a("A"), b("B");
    state.PushScene(&base, RA_SuspendHide, false, nullptr, nullptr);
    frame(); // entered: nothing is updated in that frame
    EXPECT_EQ(joined(), "base.enter");
    // An entered scene gets its first update and its first drawing one frame later.
    frame();
    EXPECT_EQ(joined(), "base.update base.render");

    state.PushScene(&a, RA_SuspendShow, false, nullptr, nullptr);
    state.PushScene(&b, RA_UpdateHide, false, nullptr, nullptr);
    frame();
    // B is applied first: base takes B's action (keeps updating, hidden); B
    // stays dormant under A.
    EXPECT_EQ(joined(), "A.enter");
    // B never entered, so A's action has nothing to suspend or show: no entry of B appears,
    // although RA_SuspendShow was asked for.
    frame();
    EXPECT_EQ(joined(), "base.update A.update A.render");
    EXPECT_EQ(state.GetCurrentScene(), &a);

    state.PopScene(&a, nullptr);
    frame();
    // A leaves; B is entered only now.
    EXPECT_EQ(joined(), "A.exit B.enter");
}

TEST_F(IGameStateTest, ActionsDecideWhatTheSceneBeneathDoes)
{
    struct Case {
        ReservedAction action;
        const char* push;    // the frame the upper scene is applied and entered
        const char* running; // a later frame
    };
    // The upper scene is not drawn in the frame it enters, but a scene shown beneath it is, hence
    // low.render already in the push column of RA_SuspendShow. Under RA_UpdateHide the lower scene
    // is never suspended and goes on updating without being drawn. RA_Replace exits it, so it is
    // missing from later frames.
    const Case cases[] = {
        {RA_SuspendHide, "low.suspend up.enter", "up.update up.render"},
        {RA_UpdateHide, "up.enter", "low.update up.update up.render"},
        {RA_SuspendShow, "low.suspend up.enter low.render", "up.update low.render up.render"},
        {RA_Replace, "low.exit up.enter", "up.update up.render"},
    };
    for (const Case& c : cases) {
        IGameState s(1);
        RecordingScene low("low"), up("up");
        s.PushScene(&low, RA_SuspendHide, false, nullptr, nullptr);
        // The first update enters low, the second ends its transition in, so that the push meets
        // an active scene.
        s.Update(0.016f);
        s.Update(0.016f);
        gLog.clear();
        s.PushScene(&up, c.action, false, nullptr, nullptr);
        s.Update(0.016f);
        s.Render();
        EXPECT_EQ(joined(), c.push) << c.action;
        s.Update(0.016f);
        s.Render();
        EXPECT_EQ(joined(), c.running) << c.action;
        // The scenes are declared after the state and so are destroyed before it; the state has to
        // leave them while they still exist.
        s.ExitState();
        gLog.clear();
    }
}

TEST_F(IGameStateTest, ReplacingASceneThatNeverEnteredSkipsItsExit)
{
    // Two scenes queued in one frame: Y waits unentered under X.
    RecordingScene x("X"), z("Z");
    // Pushed with the delete flag set, so it must come from the heap: the state deletes it, and a
    // local object would be destroyed twice.
    RecordingScene* y = new RecordingScene("Y");
    state.PushScene(&x, RA_SuspendHide, false, nullptr, nullptr);
    state.PushScene(y, RA_SuspendHide, true, nullptr, nullptr);
    frame();
    EXPECT_EQ(joined(), "X.enter");
    state.PopScene(&x, nullptr);
    // The pop and the push are applied in one frame: X leaves, which brings Y to the top, and Z
    // replaces Y at once. Y was never entered, so it is deleted with neither enter nor exit.
    state.PushScene(&z, RA_Replace, false, nullptr, nullptr);
    frame();
    EXPECT_EQ(joined(), "X.exit Y.deleted Z.enter");
}

TEST_F(IGameStateTest, AStuckTransitionOutFreezesUpdatesButNotDrawingOrInput)
{
    RecordingScene low("low"), top("top");
    state.PushScene(&low, RA_SuspendHide, false, nullptr, nullptr);
    frame();
    frame(); // low has finished its transition in and is active
    state.PushScene(&top, RA_SuspendShow, false, nullptr, nullptr);
    frame();
    frame();
    joined();
    // Keeps top in its transition out, so the pop cannot finish.
    top.outDone = false;
    state.PopScene(nullptr, nullptr);
    RecordingScene later("later");
    // Queued behind the pop, so it has to wait until top is gone.
    state.PushScene(&later, RA_SuspendHide, false, nullptr, nullptr);
    state.Update(0.016f);
    EXPECT_EQ(joined(), "");
    state.Render();
    // The leaving scene is not drawn any more; low is, because top was pushed with RA_SuspendShow.
    EXPECT_EQ(joined(), "low.render");
    // With the transition finished, the pop and the waiting push both go through in a single
    // frame.
    top.outDone = true;
    frame();
    // low was already suspended under top, so it keeps top's action and is
    // still drawn under the new scene.
    EXPECT_EQ(joined(), "top.exit later.enter low.render");
}

TEST_F(IGameStateTest, ParametersReachTheSceneAndInputIsSwallowedWhileAPushIsPending)
{
    RecordingScene a("A"), b("B");
    WDataStreamShell params(0, nullptr);
    ASSERT_TRUE(state.PushScene(&a, RA_SuspendHide, false, &params, nullptr));
    // Written after the push and still seen by EnterScene: the push does not take a snapshot of
    // the contents, which are read when the scene enters.
    params << 42;
    frame();
    EXPECT_EQ(joined(), "A.enter:42");
    frame();
    joined();
    InputMessage m;
    m.type = IMT_KeyPressed;
    EXPECT_TRUE(state.InputMsgHandler(m));
    EXPECT_EQ(joined(), "A.input");
    state.PushScene(&b, RA_SuspendHide, false, nullptr, nullptr);
    // The answer is true although no scene sees the message: it is used up, not passed to A, which
    // is about to be covered.
    EXPECT_TRUE(state.InputMsgHandler(m));
    EXPECT_EQ(joined(), "");
}

TEST_F(IGameStateTest, RefusedPushesAndPopsChangeNothing)
{
    RecordingScene a("A"), b("B");
    EXPECT_FALSE(state.PopScene(nullptr, nullptr)); // empty stack
    EXPECT_FALSE(state.PushScene(static_cast<IScene*>(nullptr), RA_SuspendHide, false, nullptr, nullptr));
    state.PushScene(&a, RA_SuspendHide, false, nullptr, nullptr);
    frame();
    EXPECT_FALSE(state.PopScene(&b, nullptr)); // not the top scene
    EXPECT_EQ(state.GetSceneStack().size(), 1u);
    gLog.clear();
    // Leaving the state exits and cleans the scene but does not delete it, since it was pushed
    // without the delete flag.
    state.ExitState();
    EXPECT_EQ(joined(), "A.exit A.clean");
}

// The event stack is static, shared by all states, so this test has to leave it empty for the next
// one.
TEST_F(IGameStateTest, TheEventStackHoldsTwenty)
{
    RecordingScene a("A");
    for (uint32_t i = 0; i < 20; ++i)
        EXPECT_TRUE(IGameState::PushEvent(StateEvent{{i, 0, 0}}));
    EXPECT_FALSE(IGameState::PushEvent(StateEvent{{99, 0, 0}}));
    StateEvent ev{{1, 2, 3}};
    // The event stack is full. The push of the scene still succeeds, and only its event is lost.
    EXPECT_TRUE(state.PushScene(&a, RA_SuspendHide, false, nullptr, &ev)); // the event is dropped
    StateEvent out;
    // False reads the top event without removing it: the newest, 19, comes back. The pop after it
    // is the one that lowers the count from 20 to 19.
    EXPECT_TRUE(IGameState::PopEvent(out, false));
    EXPECT_EQ(out.words[0], 19u);
    EXPECT_TRUE(IGameState::PopEvent(&out));
    EXPECT_EQ(IGameState::EventCount(), 19u);
    IGameState::ClearEvent();
    EXPECT_FALSE(IGameState::PopEvent(nullptr));
}

TEST_F(IGameStateTest, AFailedUpdateStartsTheSceneLeaving)
{
    RecordingScene a("A"), b("B");
    state.PushScene(&a, RA_SuspendHide, false, nullptr, nullptr);
    frame();
    frame();
    joined();
    state.PushScene(&b, RA_SuspendHide, false, nullptr, nullptr);
    frame();
    EXPECT_EQ(joined(), "A.suspend B.enter");
    frame();
    joined();
    b.keepRunning = false;
    frame();
    // The frame of the failed update neither draws b nor exits it. In the next one b leaves and A
    // resumes, updates and draws at once, unlike a newly entered scene, which waits a frame.
    EXPECT_EQ(joined(), "B.update");
    frame();
    EXPECT_EQ(joined(), "B.exit A.resume A.update A.render");
}

} // namespace
