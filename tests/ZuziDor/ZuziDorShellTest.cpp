// The book scene's choices and input handling, and the suspend and resume
// callbacks, on the book engine without a running stage.
#include "ZuziDor/ZuziDor.h"
#include "ZuziDor/ZuziDorGameState.h"

#include "ConfigSystem/ConfigTestFiles.h"
#include "GEBase/Rflx.h"
#include "GEBase/sys.h"
#include "GeneralLibrary/InputSystem/InputManager.h"
#include "GeneralLibrary/InputSystem/InputMessage.h"
#include "IStage/ISCore.h"
#include "Selk/HostControl.h"
#include "Tomora/PageResource.h"
#include "Tomora/QzEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>

namespace {

// All tests here share this one engine, so whatever a test sets on it has to be put back.
Tomora::QzEngine& engine() { return Tomora::QzEngine::instance(); }

TEST(ZuziDorGameSceneTest, AFrameStepsTheStageByAtMost100Ms)
{
    // Fractions of a millisecond are dropped: 0.0995 s is 99.5 ms and gives 99, 1/60 s gives 16.
    // Negative time and NaN give 0. For 1e30 the limit has to come before the conversion to int,
    // which is undefined for a float out of range.
    const struct {
        float seconds;
        int ms;
    } cases[] = {
        {0.25f, 100}, {0.1f, 100}, {0.0995f, 99}, {1.0f / 60, 16}, {0.0f, 0}, {-0.5f, 0}, {1e30f, 100},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.ms, ZuziDorGameScene::FrameStepMs(c.seconds)) << c.seconds;
}

// What the book scene does with each kind of input.
TEST(ZuziDorGameSceneTest, InputInterruptsTheEngineOnlyForTouchMicrophoneAndBookKeys)
{
    InputManager& input = InputManager::instance();
    // The input manager is a singleton, so keys or touches of one case would otherwise reach the
    // next.
    auto clear = [&] {
        input.reset();
        input.update();
        input.update();
    };
    auto touch = [&] {
        TPData down;
        down.x = 100;
        down.y = 50;
        down.down = true;
        input.getTouchScreen().setTpData(down);
        input.update();
    };
    auto key = [&](uint32_t mask) {
        input.setPendingKeys(mask);
        input.update();
    };
    struct Case {
        const char* name;
        std::function<void()> setUp;
        uint32_t type;
        const char* probes;
        bool handled;
    };
    // probes lists what the scene did, in order and each with a space after it: "interrupt stage "
    // means that the engine was interrupted before the stage got the input.
    const Case cases[] = {
        {"touch down", touch, IMT_TouchDown, "interrupt stage ", true},
        {"microphone latched", [&] { input.setPendingMicrophoneEvent(); input.update(); }, IMT_KeyHeld,
         "interrupt stage ", true},
        {"microphone latched, a newer one waiting",
         [&] {
             // The update latches the first event; the second is still pending when the handler
             // runs, and then the scene does not interrupt.
             input.setPendingMicrophoneEvent();
             input.update();
             input.setPendingMicrophoneEvent();
         },
         IMT_KeyHeld, "stage ", true},
        {"key A (0x1)", [&] { key(0x1); }, IMT_KeyPressed, "interrupt stage ", true},
        {"key 0x800", [&] { key(0x800); }, IMT_KeyPressed, "interrupt stage ", true},
        {"key 0x100", [&] { key(0x100); }, IMT_KeyPressed, "stage ", true},
        {"key 0x1000", [&] { key(0x1000); }, IMT_KeyPressed, "stage ", true},
        {"key held, not new", [&] { key(0x1); input.update(); }, IMT_KeyHeld, "stage ", true},
        {"nothing", [] {}, IMT_KeyReleased, "stage ", true},
        {"skip one frame", [&] { touch(); ISInput_SkipOneFrame(); }, IMT_TouchDown, "", false},
        {"any input (locked)", touch, IMT_AnyInput, "lock sound ", true},
    };
    std::string probes;
    // The probe is static and holds a reference to the local probes, so it must be taken off again
    // before this function returns.
    ZuziDorGameScene::sInputProbe = [&](const char* what) { probes += std::string(what) + " "; };
    ZuziDorGameScene scene;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear();
        c.setUp();
        // Emptied after the set-up, so that only the handler's own calls are compared.
        probes.clear();
        InputMessage message;
        message.type = c.type;
        EXPECT_EQ(c.handled, scene.InputMsgHandler(message));
        EXPECT_EQ(c.probes, probes);
        // Runs after every case, hence also between the one that skips a frame and the next, which
        // expects its input to be handled again.
        ISInput_PreProcess(nullptr);
    }
    ZuziDorGameScene::sInputProbe = nullptr;
    clear();
}

// The sample book, with the start keys of each case.
class StartPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Quorvel::Selk::Host::UseVirtualClock(true);
        ASSERT_EQ(rflx::ec_ok, rflx::initialize());
        // The relative paths of the configuration and the book below start from this folder, so it
        // is pushed before either is loaded.
        ASSERT_TRUE(sys::pushPath((std::string(SB_SOURCE_DIR) + "/sample").c_str()));
        ASSERT_TRUE(gConfigFile.load("Data/config"));
        engine().setBookName("Sample");
        ASSERT_TRUE(engine().loadBook("Data/Sample/Book.xml"));
    }
    void TearDown() override
    {
        // Put back here and not in the test that sets it, so that it is also cleared when an
        // assertion ends that test early.
        engine().mCheatPageEnabled = false;
        engine().unloadBook();
        gConfigFile.unload();
        sys::popPath();
    }

    // An empty string leaves its key out altogether, which is a different case from a key with the
    // value 0.
    static void startKeys(const std::string& spread, const std::string& page)
    {
        std::string props;
        if (!spread.empty())
            props += "<p name=\"StartSpread\" type=\"unsigned int\" value=\"" + spread + "\"/>";
        if (!page.empty())
            props += "<p name=\"StartPage\" type=\"unsigned int\" value=\"" + page + "\"/>";
        loadConfigText("StartPage", "<?xml version=\"1.0\"?>\n<config><node name=\"Root\" nodeType=\"childNode\">"
                                    "<g nodeType=\"nodeProperty\">" + props + "</g></node></config>\n");
    }
};

TEST_F(StartPageTest, TheConfiguredPageElseTheReadingPathsFirstNode)
{
    // The sample's reading path starts on spread 0, page 0; spread 0 has two
    // pages, spread 1 three, spreads 2 and 3 one each; no spread 99.
    const struct {
        // Spreads count from 0 but configured pages from 1: "1"/"3" is spread 1, page 2 in the
        // engine's count. Page 0, a page past the spread's last and an unknown spread all fall
        // back to the reading path's start, as do missing keys; 4294967295 is the largest value a
        // 32-bit unsigned key can hold.
        const char* spread;
        const char* page;
        int expectedSpread, expectedPage;
    } cases[] = {
        {"0", "1", 0, 0}, {"0", "2", 0, 1}, {"1", "3", 1, 2}, {"", "", 0, 0},
        {"1", "0", 0, 0}, {"0", "3", 0, 0}, {"2", "2", 0, 0}, {"99", "1", 0, 0}, {"4294967295", "4294967295", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.spread) + "/" + c.page);
        startKeys(c.spread, c.page);
        // No case expects -2, so an output left unwritten fails.
        int spread = -2, page = -2;
        EXPECT_TRUE(ZuziDorGameScene::ChooseStartPage(spread, page));
        EXPECT_EQ(c.expectedSpread, spread);
        EXPECT_EQ(c.expectedPage, page);
    }
}

TEST_F(StartPageTest, CheatsOpenTheCheatPage)
{
    // These keys alone would choose spread 0, page 1; the cheat page has to win over them.
    startKeys("0", "2");
    const Tomora::PageResource* cheat = engine().getCheatPage();
    ASSERT_NE(nullptr, cheat);
    // The chooser answers with indices while the engine gives the cheat page as a pointer, so its
    // place is found by comparing the pointers of all pages.
    int cheatSpread = -1, cheatPage = -1;
    for (int s = 0; s < engine().spreadNum(); ++s)
        for (int p = 0; p < engine().pageNum(s); ++p)
            if (engine().getPageResource(s, p) == cheat)
                cheatSpread = s, cheatPage = p;
    engine().mCheatPageEnabled = true;
    int spread = -1, page = -1;
    EXPECT_TRUE(ZuziDorGameScene::ChooseStartPage(spread, page));
    EXPECT_EQ(cheatSpread, spread);
    EXPECT_EQ(cheatPage, page);
}

TEST_F(StartPageTest, WithoutAReadingPathTheBookStartsOnItsFirstPage)
{
    // The sample's first spread in a book with no reading path.
    const std::string dir = freshTestFolder("NoPath");
    ASSERT_EQ(0, system(("mkdir -p '" + dir + "/Spread1' && cp Data/Sample/Spread1/Spread1.xml '" + dir +
                         "/Spread1/'").c_str()));
    // The book names the file with a backslash, while on disk it lies at Spread1/Spread1.xml.
    std::ofstream(dir + "/Book.xml") << "<Book><Spread Index=\"0\" Name=\"Spread1\" Path=\"Spread1\\Spread1.xml\"/>"
                                        "</Book>\n";
    // The fixture's sample book makes way for the new one, which TearDown then unloads.
    engine().unloadBook();
    ASSERT_TRUE(engine().loadBook(dir + "/Book.xml"));
    BranchPath::_NodeInfo first;
    // Makes sure of the premise: with a first node in the reading path, the fallback to the first
    // page would not be reached.
    ASSERT_FALSE(engine().getFirstPageNode(first));
    // Page 0 is not a valid choice, so the keys do not decide the result.
    startKeys("0", "0");
    int spread = -1, page = -1;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(ZuziDorGameScene::ChooseStartPage(spread, page));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, out.find("starting on spread 0, page 0")) << out;
    EXPECT_EQ(0, spread);
    EXPECT_EQ(0, page);
}

TEST(StartPageWithoutBookTest, NoBookNoPage)
{
    loadConfigText("StartPage", "<?xml version=\"1.0\"?>\n<config/>\n");
    // Both start at 5 to show that a failed choice sets them to -1 and does not leave them alone.
    int spread = 5, page = 5;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(ZuziDorGameScene::ChooseStartPage(spread, page));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, out.find("no page to start on")) << out;
    EXPECT_EQ(-1, spread);
    EXPECT_EQ(-1, page);
    // There is no fixture to unload the configuration here.
    gConfigFile.unload();
}

TEST(ZuziDorResumeTest, TheSuspensionStaysUntilAResumeFindsTheRecording)
{
    Tomora::QzEngine& e = engine();
    e.mSuspended = false;
    // A resume without a suspension changes nothing and answers 0.
    EXPECT_EQ(0, ZuziDor::ResumeApp());
    EXPECT_FALSE(e.mSuspended);
    ZuziDor::SuspendApp();
    ZuziDor::SuspendApp();
    // The answer is 0 even though the suspension stays, so only mSuspended tells whether the
    // resume took effect.
    EXPECT_EQ(0, ZuziDor::ResumeApp());
    EXPECT_TRUE(e.mSuspended);

    // The recording lies below the player's folder, which may be relative.
    namespace fs = std::filesystem;
    ASSERT_TRUE(sys::pushPath(freshTestFolder("Resume").c_str()));
    const fs::path recording = e.getCurrentKidVoiceFullPath();
    // An ofstream creates the file but not the folders above it.
    fs::create_directories(recording.parent_path());
    std::ofstream(recording) << "RIFF";
    // One resume ends both suspensions from above: they are a flag, not a count. Four bytes of
    // content are enough for the recording to be found.
    EXPECT_EQ(0, ZuziDor::ResumeApp());
    EXPECT_FALSE(e.mSuspended);
    ZuziDor::SuspendApp();
    fs::remove(recording);
    EXPECT_EQ(0, ZuziDor::ResumeApp());
    EXPECT_TRUE(e.mSuspended);
    // The last resume left the shared engine suspended; later tests must not find it so.
    e.mSuspended = false;
    sys::popPath();
}

} // namespace
