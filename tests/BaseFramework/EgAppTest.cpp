// The application object driven as the host drives it: start-up order, the
// frame loop's time gate, pausing and the exit reason.
#include "BaseFramework/AppGameManager.h"
#include "ConfigSystem/ConfigFile.h"
#include "GEBase/sys.h"
#include "GERender/ImageDataCache.h"
#include "IStage/ISCore.h"
#include "Platform/Quorvel/EgApp.h"
#include "GeneralLibrary/InputSystem/InputManager.h"
#include "Selk/AppManager.h"
#include "Selk/CameraMPI.h"
#include "Selk/HostControl.h"
#include "Selk/SystemData.h"

#include <gtest/gtest.h>
#include "ScratchDir.h"

#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Writes a scratch title folder whose Data/config.xml has one Debug node. The argument goes in as
// raw XML, so it has to be well-formed property elements; an empty string gives a Debug node with
// no properties.
std::string makeTitle(const std::string& debugKeys)
{
    std::string dir = scratch::makeFolderUntilExit("sbtitle");
    mkdir((dir + "/Data").c_str(), 0755);
    // The stream is a temporary: it is flushed and closed at the end of the statement, so the file
    // is complete before Enter reads it.
    std::ofstream(dir + "/Data/config.xml")
        << "<config><node name=\"Debug\" nodeType=\"childNode\"><g nodeType=\"nodeProperty\">" << debugKeys
        << "</g></node></config>";
    return dir;
}

int gUpdates = 0;
long countUpdate(const float&)
{
    ++gUpdates;
    return 0;
}

class EgAppTest : public ::testing::Test {
protected:
    // Remembers the working directory for TearDown to go back to, and zeroes the update count,
    // which is global and would otherwise carry over from the test before.
    void SetUp() override
    {
        getcwd(mCwd, sizeof mCwd);
        gUpdates = 0;
    }
    void TearDown() override
    {
        // Each test drives one application from construction to exit; the
        // game manager may be created again by the next one.
        AppGameManager::instance_ = AppGameManager::notCreated();
        // Singletons outlive the test, so this one too is put back to its not-created state by
        // hand.
        MessageService::instance_ = MessageService::notCreated();
        // The probe may hold a reference to a vector local to the test body; left in place, the
        // next Enter would write to a dead object.
        AppGameManager::sStartupProbe = nullptr;
        // The exit-state test leaves its last value here, and the next test's exit would read it.
        Quorvel::Selk::CAppManager::Instance().mExitState = 0;
        chdir(mCwd);
    }
    char mCwd[512];
};

TEST_F(EgAppTest, EnterRunsTheStartUpInItsOrderAndReadsTheDebugKeys)
{
    // Has to come before Enter, which reads the configuration from the title folder.
    Quorvel::Selk::CSystemData::Instance().SetTitlePath(
        makeTitle("<p name=\"ImageCacheMaxSizeMB\" type=\"unsigned int\" value=\"25\"/>"
                  "<p name=\"ShowFPS\" type=\"bool\" value=\"true\"/>"));
    std::vector<std::string> steps;
    AppGameManager::sStartupProbe = [&](const char* step) { steps.push_back(step); };
    EgApp app;
    app.Enter();
    // Whole vectors are compared, so a missing, added or swapped step fails. The configuration has
    // to precede the debug keys, which are read from it.
    const std::vector<std::string> expected = {
        "render callback", "message daemon", "trigonometric tables", "random seed", "configuration",
        "debug keys", "render system", "script manager", "reflection", "input manager", "message service",
        "enter callback"};
    EXPECT_EQ(steps, expected);
    // The file asks for 25 MB, but the budget stops at 10: 10 << 20 is 10485760 bytes.
    EXPECT_EQ(Imgc_GetMaxMemory(), 10u << 20);
    EXPECT_TRUE(appGet()->IsShowingFPS());
    // Reading the debug keys leaves the configuration standing at the Debug node.
    EXPECT_EQ(gConfigFile.getCurrentPath(), "Debug");
    app.Exit();
    EXPECT_FALSE(AppGameManager::exists());
}

TEST_F(EgAppTest, ImageCacheBudgetIsClampedToOneToTenMegabytes)
{
    struct Case {
        const char* value;
        unsigned megabytes;
    };
    // One value below the range, one inside it and one above: 0 is raised to 1, 7 stays 7, 25 is
    // cut to 10.
    const Case cases[] = {{"0", 1}, {"7", 7}, {"25", 10}};
    for (const Case& c : cases) {
        Quorvel::Selk::CSystemData::Instance().SetTitlePath(makeTitle(
            std::string("<p name=\"ImageCacheMaxSizeMB\" type=\"unsigned int\" value=\"") + c.value + "\"/>"));
        EgApp app;
        app.Enter();
        EXPECT_EQ(Imgc_GetMaxMemory(), c.megabytes << 20) << c.value;
        app.Exit();
        // TearDown runs once per test, but this loop builds an application per case, so the
        // singletons are put back here as well.
        AppGameManager::instance_ = AppGameManager::notCreated();
        MessageService::instance_ = MessageService::notCreated();
    }
}

TEST_F(EgAppTest, AFrameOfAtMostOneMicrosecondDoesNothing)
{
    Quorvel::Selk::CSystemData::Instance().SetTitlePath(makeTitle(""));
    EgApp app;
    app.Enter();
    appSetUpdateCallback(countUpdate);
    // Taken after Enter as the base value, so the checks do not depend on frames counted earlier
    // in the process.
    unsigned frames = sys::getFrameCount();
    Quorvel::Selk::Host::AdvanceClock(1);
    app.Update();
    EXPECT_EQ(sys::getFrameCount(), frames);
    EXPECT_EQ(gUpdates, 0);
    // With or without the microsecond from before, more than one has now passed, so this frame
    // runs.
    Quorvel::Selk::Host::AdvanceClock(2);
    app.Update();
    EXPECT_EQ(sys::getFrameCount(), frames + 1);
    EXPECT_EQ(gUpdates, 1);

    // Paused: the statistics run, nothing else.
    appGet()->Pause();
    // About a sixtieth of a second, far beyond the time gate: only the pause can hold this frame
    // back.
    Quorvel::Selk::Host::AdvanceClock(16667);
    app.Update();
    EXPECT_EQ(sys::getFrameCount(), frames + 1);
    EXPECT_EQ(gUpdates, 1);
    appGet()->Resume();
    app.Exit();
}

TEST_F(EgAppTest, TheExitStateDecidesTheTitleExitReason)
{
    struct Case {
        uint8_t exitState;
        int reason;
    };
    // States 1 and 6 give reason 3, their outer neighbours 0 and 7 give 0, so both edges of the
    // range are covered.
    const Case cases[] = {{0, 0}, {1, 3}, {6, 3}, {7, 0}};
    for (const Case& c : cases) {
        Quorvel::Selk::CSystemData::Instance().SetTitlePath(makeTitle(""));
        EgApp app;
        app.Enter();
        Quorvel::Selk::CAppManager::Instance().mExitState = c.exitState;
        // No case expects -1, so a reason left by the case before (two in a row expect 3) cannot
        // pass for a new one.
        ISCore_LogSetTitleExitReason(-1);
        app.Exit();
        EXPECT_EQ(ISCore_LogGetTitleExitReason(), c.reason) << int(c.exitState);
        AppGameManager::instance_ = AppGameManager::notCreated();
        MessageService::instance_ = MessageService::notCreated();
    }
}

// Suspending marks the book engine, which a process makes once: an earlier
// case's exit has released it for good, so this case is a suite of its own
// and runs in a process of its own.
class EgAppSuspendTest : public EgAppTest {};

TEST_F(EgAppSuspendTest, SuspendStopsACaptureAndResumeStartsItAgain)
{
    Quorvel::Selk::CSystemData::Instance().SetTitlePath(makeTitle(""));
    EgApp app;
    app.Enter();
    EXPECT_TRUE(app.initDevice());
    EXPECT_TRUE(InputManager::instance().startAudioCapture());
    EXPECT_TRUE(Quorvel::Selk::CCameraMPI::IsCapturing());
    app.Suspend();
    EXPECT_FALSE(Quorvel::Selk::CCameraMPI::IsCapturing());
    app.Resume();
    EXPECT_TRUE(Quorvel::Selk::CCameraMPI::IsCapturing());
    EXPECT_TRUE(InputManager::instance().isAudioCaptureEnabled());
    // One release ends the capture: the suspend and resume in between add no start that would need
    // a release of its own.
    EXPECT_EQ(InputManager::instance().releaseAudioCapture(), 0u);
    EXPECT_FALSE(Quorvel::Selk::CCameraMPI::IsCapturing());

    for (int i = 0; i < 11; ++i)
        appGet()->AddTraceMsg("line %d", i);
    ASSERT_EQ(appGet()->GetTraceMsgs().size(), 10u);
    EXPECT_EQ(appGet()->GetTraceMsgs().front(), "line 1");
    app.Exit();
    EXPECT_EQ(Quorvel::Selk::Host::RegisteredListenerCount(), 0);
}

} // namespace
