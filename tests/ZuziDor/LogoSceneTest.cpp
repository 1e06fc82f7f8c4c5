// The logo scenes on a game state driven in steps of 1/8 s, with a boot
// function that the test holds until it lets it end.
#include "ZuziDor/LogoScene.h"
#include "ZuziDor/ZuziDor.h"

#include "BaseFramework/IGameState.h"
#include "GEBase/tthread.h"
#include "GeneralLibrary/InputSystem/InputMessage.h"

#include "GERender/GLTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

const std::string kLogo = std::string(SB_SOURCE_DIR) + "/sample/Data/Logo_Screen/logo1.png";
// An exact binary fraction, so that the phases end on known steps.
const float kStep = 0.125f;

std::atomic<bool> gRelease{false};
std::atomic<bool> gBootDone{false};
std::atomic<bool> gLogoGoing{false};

void heldBoot(void*)
{
    while (!gRelease)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    gBootDone = true;
}

// A logo that tells when its destruction begins, before the join.
class ProbedLogo : public LogoScene {
public:
    using LogoScene::LogoScene;
    ~ProbedLogo() override { gLogoGoing = true; }
};

// The scene under the logos; it notes when it is entered.
class BookScene : public IScene {
public:
    void EnterScene(RDataStreamShell&) override { entered = true; }
    bool entered = false;
};

class TestState : public IGameState {
public:
    TestState() : IGameState(7) {}
};

class LogoSceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gltest::makeCurrent();
        gltest::initDynamicRender();
        gRelease = false;
        gBootDone = false;
        gLogoGoing = false;
        mSavedBoot = LogoScene::sBootFunction;
        LogoScene::sBootFunction = heldBoot;
    }

    void TearDown() override
    {
        gRelease = true;
        mState.ExitState();
        LogoScene::sBootFunction = mSavedBoot;
        EXPECT_EQ(0, LogoScene::sInstanceCount);
        EXPECT_EQ(nullptr, GBootThread);
    }

    // Pushes logos (the first named ends on top) above the book scene.
    std::vector<LogoScene*> push(int count)
    {
        std::vector<LogoScene*> logos;
        for (int i = 0; i < count; ++i) {
            logos.push_back(new ProbedLogo(kLogo.c_str(), &mState));
            EXPECT_TRUE(mState.PushScene(logos.back(), RA_SuspendHide, true, nullptr, nullptr));
        }
        mState.PushScene(&mBook, RA_SuspendHide, false, nullptr, nullptr);
        return logos;
    }

    SceneCueState topState() const { return mState.GetSceneStack().back().state; }

    // Steps until fewer logos live than now and gives the count of steps.
    // The boot is let end only once a logo has begun its destruction (the
    // join comes after that); waited tells whether it was still running then.
    int stepsUntilALogoGoes(bool& waited)
    {
        const int before = LogoScene::sInstanceCount;
        std::thread releaser([&] {
            while (!gLogoGoing)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            waited = !gBootDone;
            gRelease = true;
        });
        int steps = -1;
        for (int n = 1; n < 100 && steps < 0; ++n) {
            mState.Update(kStep);
            if (LogoScene::sInstanceCount < before)
                steps = n;
        }
        gLogoGoing = true;
        releaser.join();
        return steps;
    }

    TestState mState;
    BookScene mBook;
    void (*mSavedBoot)(void*) = nullptr;
};

TEST_F(LogoSceneTest, OneLogoWithASlowBootShowsFourSecondsThenWaitsInTheJoin)
{
    LogoScene* logo = push(1)[0];
    ASSERT_NE(nullptr, GBootThread);
    EXPECT_FALSE(canShowTitleScene());
    mState.Update(kStep); // entered
    for (int i = 0; i < 8; ++i)
        mState.Update(kStep);
    EXPECT_EQ(SCS_Active, topState());
    EXPECT_FLOAT_EQ(1.0f, logo->GetAlpha());
    bool waited = false;
    // The hold's timer started with the step that ended the fade-in and ends
    // when it drops below 0: 16 more steps; then the fade-out of 1 s.
    EXPECT_EQ(16 + 8, stepsUntilALogoGoes(waited));
    EXPECT_TRUE(waited);
    EXPECT_TRUE(gBootDone);
    EXPECT_EQ(nullptr, GBootThread);
    mState.Update(kStep);
    EXPECT_TRUE(mBook.entered);
}

TEST_F(LogoSceneTest, ABootThatEndsInTheHoldPopsAllAtTheEndOfTheHold)
{
    std::vector<LogoScene*> logos = push(3);
    for (int i = 0; i < 1 + 8 + 4; ++i)
        mState.Update(kStep);
    ASSERT_EQ(SCS_Active, topState());
    gRelease = true;
    while (GBootThread->joinable())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    int steps = 0;
    while (LogoScene::sInstanceCount == 3 && steps < 40) {
        mState.Update(kStep);
        ++steps;
    }
    // The hold ends after its 16 steps; the transition out finds the boot
    // done and the logo leaves at once, at full opacity.
    EXPECT_EQ(16 - 4 + 1, steps);
    EXPECT_EQ(2, LogoScene::sInstanceCount);
}

// A boot quicker than the first frame (the sample's on a desktop) still
// shows the first logo fading in and held; the end of the hold finds the boot
// done and takes every logo away, so the book comes next.
TEST_F(LogoSceneTest, ABootDoneBeforeTheFadeInShowsTheFirstLogoForItsFadeInAndHold)
{
    std::vector<LogoScene*> logos = push(2);
    LogoScene* first = logos[0];
    gRelease = true;
    while (GBootThread->joinable())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    mState.Update(kStep); // entered
    for (int i = 0; i < 4; ++i)
        mState.Update(kStep);
    EXPECT_EQ(SCS_TransitionIn, topState());
    EXPECT_FLOAT_EQ(0.375f, first->GetAlpha());
    for (int i = 0; i < 4 + 8; ++i)
        mState.Update(kStep);
    EXPECT_EQ(SCS_Active, topState());
    EXPECT_FLOAT_EQ(1.0f, first->GetAlpha());
    int steps = 0;
    while (LogoScene::sInstanceCount > 0 && steps < 40) {
        mState.Update(kStep);
        ++steps;
    }
    // The rest of the hold (8 steps); the first logo leaves without fading
    // in the step that enters the second; that one finds the boot done and
    // leaves in two steps, the last of which enters the book.
    EXPECT_EQ(8 + 1 + 2, steps);
    EXPECT_TRUE(mBook.entered);
}

TEST_F(LogoSceneTest, ATouchInTheFadeInFadesOutFromFullOpacityForOneSecond)
{
    LogoScene* logo = push(1)[0];
    for (int i = 0; i < 1 + 3; ++i)
        mState.Update(kStep);
    ASSERT_EQ(SCS_TransitionIn, topState());
    InputMessage touch;
    touch.type = IMT_TouchDown;
    EXPECT_TRUE(logo->InputMsgHandler(touch));
    EXPECT_EQ(SCS_TransitionOut, topState());
    EXPECT_FLOAT_EQ(1.0f, logo->GetTimer());
    mState.Update(kStep);
    EXPECT_FLOAT_EQ(1.0f, logo->GetAlpha());
    bool waited = false;
    EXPECT_EQ(7, stepsUntilALogoGoes(waited));
}

TEST_F(LogoSceneTest, OtherInputLeavesTheLogo)
{
    LogoScene* logo = push(1)[0];
    for (int i = 0; i < 1 + 8 + 1; ++i)
        mState.Update(kStep);
    InputMessage drag;
    drag.type = IMT_Drag;
    EXPECT_TRUE(logo->InputMsgHandler(drag));
    EXPECT_EQ(SCS_Active, topState());
}

TEST_F(LogoSceneTest, OnlyTheFirstLogoStartsTheThreadAndOnlyTheLastJoinsIt)
{
    LogoScene* first = new LogoScene(kLogo.c_str(), &mState);
    tthread::thread* boot = GBootThread;
    ASSERT_NE(nullptr, boot);
    LogoScene* second = new LogoScene(kLogo.c_str(), &mState);
    EXPECT_EQ(boot, GBootThread);
    EXPECT_EQ(2, LogoScene::sInstanceCount);
    delete first;
    EXPECT_EQ(boot, GBootThread);
    gRelease = true;
    delete second;
    EXPECT_TRUE(gBootDone);
    EXPECT_EQ(nullptr, GBootThread);
}

// The engine is being made on the boot thread: the device's power and
// suspension reports leave it alone until then.
TEST_F(LogoSceneTest, PowerAndSuspensionWaitForTheBoot)
{
    push(1);
    mState.Update(kStep);
    for (const auto& c : {std::make_pair(&ZuziDor::PowerLow, "PowerLow"),
                          std::make_pair(&ZuziDor::SuspendApp, "SuspendApp"),
                          std::make_pair(&ZuziDor::ResumeApp, "ResumeApp")}) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(0, c.first());
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(std::string::npos, out.find(std::string("ZuziDor::") + c.second + ": the book is still loading"))
            << out;
    }
    EXPECT_FALSE(gBootDone);
}

TEST_F(LogoSceneTest, AMissingImageLeavesAtItsFirstUpdate)
{
    LogoScene* logo = new LogoScene((std::string(SB_SOURCE_DIR) + "/sample/Data/Logo_Screen/none.png").c_str(), &mState);
    mState.PushScene(logo, RA_SuspendHide, true, nullptr, nullptr);
    EXPECT_FALSE(logo->HasTexture());
    gRelease = true;
    while (GBootThread->joinable())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    mState.Update(kStep); // entered
    mState.Update(kStep); // nothing to fade in: active, and leaves at its update
    EXPECT_EQ(SCS_TransitionOut, topState());
    mState.Update(kStep);
    EXPECT_EQ(0, LogoScene::sInstanceCount);
}

TEST_F(LogoSceneTest, TheLogoAtFullOpacityCoversTheScreen)
{
    LogoScene* logo = push(1)[0];
    ASSERT_TRUE(logo->HasTexture());
    for (int i = 0; i < 1 + 8; ++i)
        mState.Update(kStep);
    ASSERT_FLOAT_EQ(1.0f, logo->GetAlpha());
    glDisable(GL_BLEND);
    EXPECT_TRUE(logo->OnRender());
    // The sample logo: a yellow disc in a white ring on deep blue.
    const gltest::Rgba blue{24, 40, 120, 255}, yellow{255, 208, 32, 255}, white{255, 255, 255, 255};
    EXPECT_EQ(blue, gltest::pixel(2, 2));
    EXPECT_EQ(blue, gltest::pixel(477, 269));
    EXPECT_EQ(yellow, gltest::pixel(240, 136));
    EXPECT_EQ(white, gltest::pixel(240, 136 - 85));
}

} // namespace
