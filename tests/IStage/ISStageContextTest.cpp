/*
 * Drives the stage's entry points for start, frames, saving and shutdown against a temporary
 * folder holding a skin, a HUD and a generated config.xml. The fixture makes that folder the
 * working directory, loads the configuration, and afterwards shuts the stage down and unloads the
 * configuration. A test sets its own keys through Configure first, then calls ISCore_Init_Context,
 * and after it ISCore_Init_ZuziDorWithGL where it needs scenes. The context, the configuration,
 * the current player and the profile are reached through globals, so a test puts back what it
 * changes there.
 */
#include "IStage/ISStageContext.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "ConfigSystem/ConfigFile.h"
#include "GEBase/TestFiles.h"
#include "IStage/ISActiveText.h"
#include "IStage/ISCore.h"
#include "IStage/ISScene.h"
#include "IStage/ISSceneInitData.h"
#include "IStage/IStageModule.h"
#include "Selk/AppManager.h"
#include "Selk/SystemData.h"
#include "StageTestFiles.h"
#include "Tomora/QzEngine.h"
#include "UserProfile/ArchiveMess.h"
#include "UserProfile/ArchiveReadingPath.h"
#include "UserProfile/PlayerProfile.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Core/XuiMessage.h"
#include "xui/Core/XuiObject.h"

namespace {

using Quorvel::Selk::CSystemData;

// The tests' book, unless the stage read another name earlier in the
// process: it keeps the first book name it reads.
const char kBook[] = "Tale";

// A property line of the configuration file.
std::string Prop(const std::string& name, const std::string& type, const std::string& value)
{
    // The strings go into the markup unescaped, so a caller must not pass quotes, ampersands or
    // angle brackets. Backslashes, as in the UI base path, go through as they are.
    return "<p name=\"" + name + "\" type=\"" + type + "\" value=\"" + value + "\"/>";
}

// std::to_string writes a float with six decimals, so 1500.7f is stored as 1500.699951 and 1e20f
// as its full run of digits, not in exponent form.
std::string Pair(const std::string& name, float a, float b)
{
    return "<p name=\"" + name + "\" type=\"vector2\" v0=\"" + std::to_string(a) + "\" v1=\"" + std::to_string(b) +
           "\"/>";
}

// A canvas class that cannot make its objects: registered before the stage
// starts the UI runtime, it takes the built-in canvas's place.
XUIRESULT NoInstance(_XUIOBJ*, void** instance)
{
    *instance = nullptr;
    return XUI_E_FAIL;
}

// Accepts a message without acting on it, so that the broken class fails at creating its instance
// and not earlier.
XUIRESULT NoProc(_XUIOBJ*, XUIMessage*, void*)
{
    return XUI_S_OK;
}

XUIRESULT NoDestroy(void*)
{
    return XUI_S_OK;
}

// Answers false for a null object or an unregistered class name, so a missing scene shows up as a
// failed expectation.
bool IsA(_XUIOBJ* object, const char* className)
{
    _XUICLASS* hClass = XuiFindClass(className);
    return object && hClass && XuiIsInstanceOf(object, hClass);
}

class StageContextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mDir = freshTestFolder("IStageContext");
        // Saved before the chdir below so that TearDown can return. A fatal failure in SetUp skips
        // the test body, but TearDown still runs.
        ASSERT_NE(nullptr, getcwd(mCwd, sizeof(mCwd)));
        ASSERT_EQ(0, system(("mkdir -p '" + mDir + "/Data/UI'").c_str()));
        std::ofstream(mDir + "/Data/UI/Skin.xui") << stagetest::kSkin;
        std::ofstream(mDir + "/Data/UI/HUD.xui") << stagetest::kHud;
        // The configured UI base path is relative, so the stage finds the skin and the HUD only
        // from this working directory.
        ASSERT_EQ(0, chdir(mDir.c_str()));
        CSystemData::Instance().SetPlayer(1);
        Configure("", "");
    }

    void TearDown() override
    {
        XuiSetMessageFilter(nullptr);
        // Returns 0 without a context too, so tests that never started the stage, or already ended
        // it, can pass through here.
        ISCore_Uninit();
        gConfigFile.unload();
        CSystemData::Instance().SetPlayer(1);
        EXPECT_EQ(0, chdir(mCwd));
    }

    // The title's keys with the UI of the test folder, plus the given root
    // and book properties.
    void Configure(const std::string& root, const std::string& book)
    {
        WriteConfig(root, book);
        // If the stage already holds another book name, the first write put the book's properties
        // under a node it does not look up. The second write repeats the file with the name the
        // stage uses.
        if (mBook != ISCore_GetBookName()) {
            mBook = ISCore_GetBookName();
            WriteConfig(root, book);
        }
    }

    void WriteConfig(const std::string& root, const std::string& book)
    {
        std::ofstream(mDir + "/config.xml")
            << "<?xml version=\"1.0\"?>\n<config>\n<node name=\"Root\" nodeType=\"childNode\">"
            << "<g nodeType=\"nodeProperty\">" << Prop("StartBook", "string", mBook)
            << Prop("UIBasePath", "string", "Data\\UI\\") << Prop("XuiDefaultSkin", "string", "Skin.xui")
            << Prop("HUD", "string", "HUD.xui") << root << "</g></node>\n"
            << "<node name=\"Book\" nodeType=\"childNode\"><g nodeType=\"nodeProperty\">"
            << Prop("RecordTimeSecond", "int", "12") << "</g>"
            << "<node name=\"" << mBook << "\" nodeType=\"childNode\"><g nodeType=\"nodeProperty\">" << book
            << "</g></node></node>\n</config>\n";
        // Unloaded before the load so that a key left out of the new file counts as missing, which
        // the ambient range test relies on.
        gConfigFile.unload();
        // A failure here leaves only this helper; the calling test goes on.
        ASSERT_TRUE(gConfigFile.load((mDir + "/config").c_str()));
    }

    // Where the title's profile is written; its folder exists.
    std::string ProfilePath()
    {
        // The folder is everything before the last slash: a/b/c.dat gives a/b. With no slash,
        // rfind gives npos and the whole path would be made a folder.
        std::string path = GetTitleArchiver()->getFilePath();
        std::string folder = path.substr(0, path.rfind('/'));
        EXPECT_EQ(0, system(("mkdir -p '" + folder + "'").c_str()));
        return path;
    }

    // Dereferences the context unchecked, so call it only between a successful ISCore_Init_Context
    // and the shutdown.
    static IStage::IStageModule* Module() { return IStage::g_pIStageContext->m_pModule; }

    std::string mDir;
    std::string mBook = kBook;
    char mCwd[4096] = {};
};

TEST_F(StageContextTest, StartsWithAFirstSceneOnEveryLayerAndTheHudOnTheMenuLayer)
{
    // The colour is written as eight hex digits and read back below as the number 0xFF00FF00.
    Configure(Prop("SISIColorWhite", "string", "ff00ff00"), "");
    ASSERT_EQ(0, ISCore_Init_Context(nullptr));
    IStage::IStageContext* context = IStage::g_pIStageContext;
    ASSERT_NE(nullptr, context);
    EXPECT_EQ(-1, context->m_nSpreadForMiniGameReturn);
    EXPECT_EQ(1, context->m_nPageForMiniGameReturn);
    EXPECT_EQ(0x7FFFFFFF, context->m_nGlossarySpreadId);
    EXPECT_EQ(0x7FFFFFFF, context->m_nRewardSpreadId);
    // A second context is refused; the first goes on.
    EXPECT_EQ(int(XUI_E_FAIL), ISCore_Init_Context(nullptr));
    EXPECT_EQ(context, IStage::g_pIStageContext);

    ASSERT_EQ(0, ISCore_Init_ZuziDorWithGL());
    ASSERT_EQ(context, IStage::g_pIStageContext);
    EXPECT_EQ(0xFF00FF00u, IStage::ISActiveText::m_nSISIColorWhite);
    // Indexed by layer, so the order must follow the NavID values; entries 2, 4 and 8 are the
    // three popup layers.
    const char* classes[] = {"XuiScene", "XuiScene", "ISRootPopupScene", "XuiScene", "ISRootPopupScene",
                             "ISDynamicVisualScene", "XuiScene", "XuiScene", "ISRootPopupScene",
                             "ISVisualTransActionScene"};
    for (unsigned layer = 0; layer < 10; ++layer)
        EXPECT_TRUE(IsA(ISCore_CurrentScene(layer), classes[layer])) << layer;
    // The class alone cannot show that the HUD was loaded here, because other layers expect an
    // XuiScene as well; the id can.
    EXPECT_STREQ("HUD", Xui::XuiObjectId(ISCore_CurrentScene(IStage::NavID_Menu)));

    // Missing reading-path keys: no branches, no culprit.
    ArchiveReadingPath* path = GetTitleArchiver()->data_of<ArchiveReadingPath>();
    EXPECT_FALSE(path->mBranchEnabled);
    EXPECT_EQ(-1, path->mCulpritIndex);

    // The layers are taken: a first scene again is refused.
    ISSceneInitData again = {};
    EXPECT_EQ(XUI_E_FAIL, Module()->ISLoadFirstScene(IStage::NavID_Book, &again));

    EXPECT_EQ(0, ISCore_Uninit());
    EXPECT_EQ(nullptr, IStage::g_pIStageContext);
    EXPECT_EQ(0, ISCore_Uninit());
}

// A touch on a popup root where none of its popups takes it goes on to the
// layers beneath (the activity HUD under the shake-and-drag popup): the
// root itself never takes it.
TEST_F(StageContextTest, APopupRootPassesOnTouchesItsPopupsDoNotTake)
{
    ASSERT_EQ(0, ISCore_Init_Context(nullptr));
    ASSERT_EQ(0, ISCore_Init_ZuziDorWithGL());
    for (unsigned layer : {IStage::NavID_PopUp_Aux, IStage::NavID_PopUp, IStage::NavID_PopUpEx}) {
        _XUIOBJ* root = ISCore_CurrentScene(layer);
        ASSERT_TRUE(IsA(root, "ISRootPopupScene")) << layer;
        // A popup part as large as the screen that takes no touch itself.
        _XUIOBJ* part = nullptr;
        ASSERT_EQ(XUI_S_OK, XuiCreateObject("XuiElement", &part));
        // The part covers the whole 480 by 272 screen, so the point (440, 32) lies on it. The null
        // pick then means that nothing there is an XuiControl, not that the point missed.
        ASSERT_EQ(XUI_S_OK, XuiElementSetBounds(part, 480.0f, 272.0f));
        ASSERT_EQ(XUI_S_OK, XuiElementAddChild(root, part));
        _XUICLASS* control = XuiFindClass("XuiControl");
        EXPECT_EQ(nullptr, Xui::XuiPickObject_ISSceneWithCamera({440.0f, 32.0f}, root, control, nullptr)) << layer;
        XuiDestroyObject(part);
    }
}

TEST_F(StageContextTest, BookModeAndReadingPathKeys)
{
    struct Case {
        std::string root;
        int portrait;
    };
    // Only the exact text 272x480 gives portrait; the trailing space in the last case makes it
    // count like a missing key.
    const Case cases[] = {
        {"", 0},
        {Prop("BookMode", "string", "272x480"), 1},
        {Prop("BookMode", "string", "480x272"), 0},
        {Prop("BookMode", "string", "272x480 "), 0},
    };
    for (const Case& c : cases) {
        Configure(c.root, "");
        ASSERT_EQ(0, ISCore_Init_Context(nullptr)) << c.root;
        EXPECT_EQ(c.portrait, IStage::g_pIStageContext->m_bPortrait) << c.root;
        // A context still standing would refuse the next round's ISCore_Init_Context.
        ISCore_Uninit();
    }

    // CulpritID counts from 1 and the stored index from 0, so 3 becomes 2. NONE stands for no
    // second skin; another name is loaded as a file and ends the start if that fails.
    Configure("", Prop("CulpritID", "int", "3") + Prop("BranchEnable", "bool", "true") +
                      Prop("HUDSkin_2", "string", "NONE"));
    ASSERT_EQ(0, ISCore_Init_Context(nullptr));
    ASSERT_EQ(0, ISCore_Init_ZuziDorWithGL());
    ArchiveReadingPath* path = GetTitleArchiver()->data_of<ArchiveReadingPath>();
    EXPECT_TRUE(path->mBranchEnabled);
    EXPECT_EQ(2, path->mCulpritIndex);
}

TEST_F(StageContextTest, AmbientIdleRange)
{
    struct Case {
        float first, second;
        int min, max;
    };
    // Negative limits become 0, fractions are cut, and a second value below the first is raised to
    // it, so (3000, 1000) gives 3000 to 3000. 1e20f is beyond int and becomes 2147483520, the
    // largest float below 2^31; the 5 is then raised to that.
    const Case cases[] = {
        {3000, 1000, 3000, 3000}, {-5, 2000, 0, 2000}, {0, 0, 0, 0}, {1500.7f, 4000.2f, 1500, 4000},
        {0, 700, 0, 700}, {1e20f, 5, 2147483520, 2147483520},
    };
    for (const Case& c : cases) {
        Configure("", Pair("AmbAnimIdleTimeRange", c.first, c.second));
        EXPECT_EQ(0, ISCore_LoadGlobalConfigs());
        EXPECT_EQ(c.min, IStage::GAmbientAnimIdleTimeRangeMin) << c.first << ", " << c.second;
        EXPECT_EQ(c.max, IStage::GAmbientAnimIdleTimeRangeMax) << c.first << ", " << c.second;
    }
    // A missing key keeps the range.
    Configure("", Pair("AmbAnimIdleTimeRange", 100, 200));
    ASSERT_EQ(0, ISCore_LoadGlobalConfigs());
    Configure("", "");
    EXPECT_EQ(0, ISCore_LoadGlobalConfigs());
    EXPECT_EQ(100, IStage::GAmbientAnimIdleTimeRangeMin);
    EXPECT_EQ(200, IStage::GAmbientAnimIdleTimeRangeMax);
    EXPECT_EQ(mBook, ISCore_GetBookName());
}

TEST_F(StageContextTest, FramesHandOnAtMost300Ms)
{
    ASSERT_EQ(0, ISCore_Init_Context(nullptr));
    ISInput_SkipOneFrame();
    EXPECT_EQ(0, ISCore_RunFrame(1000));
    EXPECT_EQ(300, Module()->GetFrameDeltaTime());
    EXPECT_EQ(0, ISInput_IsSkipOneFrame());
    EXPECT_EQ(0, ISCore_RunFrame(16));
    EXPECT_EQ(16, Module()->GetFrameDeltaTime());
    // The total adds the bounded times: 1000 counts as 300, and 300 + 16 = 316.
    EXPECT_EQ(316, Module()->GetFrameTotalTime());
}

TEST_F(StageContextTest, FailedStartsLeaveNoContextAndTheBookRunsWithoutAStage)
{
    // The module cannot start: no context, and nothing aborts.
    XUIClass broken = {};
    broken.szClassName = "XuiCanvas";
    broken.szBaseClassName = "XuiElement";
    broken.pfnObjectProc = &NoProc;
    broken.pfnCreateInstance = &NoInstance;
    broken.pfnDestroyInstance = &NoDestroy;
    // The registration does not outlast the failed start: the next ISCore_Init_Context below
    // succeeds with no further step.
    ASSERT_EQ(XUI_S_OK, XuiRegisterClass(&broken, nullptr));
    // gtest allows one stdout capture at a time, so each one is fetched before the next begins.
    testing::internal::CaptureStdout();
    EXPECT_EQ(int(XUI_E_FAIL), ISCore_Init_Context(nullptr));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, out.find("init IStageModule failed!")) << out;
    EXPECT_EQ(nullptr, IStage::g_pIStageContext);

    // A skin that does not load ends the graphics start with the context.
    ASSERT_EQ(0, rename("Data/UI/Skin.xui", "Data/UI/Gone.xui"));
    ASSERT_EQ(0, ISCore_Init_Context(nullptr));
    testing::internal::CaptureStdout();
    EXPECT_EQ(int(XUI_E_FAIL), ISCore_Init_ZuziDorWithGL());
    out = testing::internal::GetCapturedStdout();
    // The configured backslashes have become slashes by the time the path is reported.
    EXPECT_NE(std::string::npos, out.find("Load default skin Data/UI/Skin.xui failed!")) << out;
    EXPECT_NE(std::string::npos, out.find("Init_ZuziDor_Resource failed!")) << out;
    EXPECT_EQ(nullptr, IStage::g_pIStageContext);

    // So does a second skin that does not load.
    ASSERT_EQ(0, rename("Data/UI/Gone.xui", "Data/UI/Skin.xui"));
    // This value carries its own folder; unlike the default skin's name, it is reported without
    // UIBasePath in front.
    Configure("", Prop("HUDSkin_2", "string", "Data/UI/Other.xui"));
    ASSERT_EQ(0, ISCore_Init_Context(nullptr));
    testing::internal::CaptureStdout();
    EXPECT_EQ(int(XUI_E_FAIL), ISCore_Init_ZuziDorWithGL());
    out = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, out.find("Load default skin2 Data/UI/Other.xui failed!")) << out;
    EXPECT_EQ(nullptr, IStage::g_pIStageContext);

    // Every entry point copes without a stage.
    EXPECT_EQ(0, ISCore_Uninit());
    EXPECT_EQ(0, ISCore_RunFrame(16));
    EXPECT_EQ(0, ISCore_Render());
    EXPECT_EQ(nullptr, ISCore_CurrentScene(0));
    ISCore_PauseBook();
    ISCore_ResumeBook();
    EXPECT_EQ(int(XUI_E_FAIL), ISCore_Init_ZuziDorWithGL());
}

TEST_F(StageContextTest, SaveAllWritesTheProgressFileButNotForPlayer3)
{
    const std::string path = ProfilePath();
    remove(path.c_str());
    EXPECT_EQ(0, ISCore_SaveAll());
    std::ifstream file(path, std::ios::binary);
    char magic[4] = {};
    ASSERT_TRUE(file.read(magic, 4));
    EXPECT_EQ("BOOK", std::string(magic, 4));
    ArchiveMess* misc = GetTitleArchiver()->data_of<ArchiveMess>();
    EXPECT_EQ(Tomora::QzEngine::instance().getCurSpreadIndex(), misc->mLastSpread);
    EXPECT_EQ(Tomora::QzEngine::instance().getCurPageIndex(), misc->mLastPage);

    remove(path.c_str());
    CSystemData::Instance().SetPlayer(3);
    // The result 3 is neither 0 nor XUI_E_FAIL, so a caller can tell a skipped save from a done or
    // failed one.
    EXPECT_EQ(3, ISCore_SaveAll());
    struct stat st;
    EXPECT_NE(0, stat(path.c_str(), &st));
    CSystemData::Instance().SetPlayer(1);

    // A file that cannot be written is a failure, not a save.
    ASSERT_EQ(0, mkdir(path.c_str(), 0755));
    EXPECT_EQ(int(XUI_E_FAIL), ISCore_SaveAll());
    // rmdir removes only an empty directory, so this also shows that nothing was written inside.
    EXPECT_EQ(0, rmdir(path.c_str()));
}

TEST_F(StageContextTest, MicrophoneWidgetGetsItsParameterBlock)
{
    CSystemData& system = CSystemData::Instance();
    system.SetPlayerRoot(mDir + "/players");
    system.SetWidget("MicrophoneWidget", "");
    EXPECT_FALSE(ISCore_LoadMicrophoneWidget());

    system.SetWidget("MicrophoneWidget", "/widgets/Microphone");
    // Requests pile up in the shared manager; the exact comparison below needs the list to start
    // empty.
    Quorvel::Selk::CAppManager::Instance().requests.clear();
    EXPECT_TRUE(ISCore_LoadMicrophoneWidget());
    const std::string folder = mDir + "/players/1/storybook/RecordAudios/";
    EXPECT_EQ(folder, ISCore_GetAudioPathByPlatform());
    const std::string name = ISCore_GetAudioNameBySpread();
    // The limit of 12 is the RecordTimeSecond that WriteConfig puts in the Book node.
    const std::vector<std::string> expected = {"push /widgets/Microphone {\"usedopengl\":true,\"audiofilename\":\"" +
                                               folder + name + "\",\"limittime\":12}"};
    EXPECT_EQ(expected, Quorvel::Selk::CAppManager::Instance().requests);
    // The double slash is part of the path as it is built, and the comparison is exact.
    EXPECT_EQ(mDir + "/players/1/ZuziDor//GlobalBook.dat", ISCore_GetGlobalBookArchivePathWithName());
    system.SetWidget("MicrophoneWidget", "");
}

TEST_F(StageContextTest, PhonemeAudioByTheLastPartOfItsName)
{
    CSystemData::Instance().SetBookAudioPath(mDir + "/pool");
    ASSERT_EQ(0, mkdir((mDir + "/pool").c_str(), 0755));
    std::ofstream(mDir + "/pool/ba.wav") << "RIFF";
    const std::string expected = mDir + "/pool/ba.wav";
    // Both separators count and the last of either kind decides, so a\b/ba.wav is looked up as
    // ba.wav.
    for (const char* name : {"ba.wav", "Sisi/ba.wav", "Sisi\\Words\\ba.wav", "a\\b/ba.wav"})
        EXPECT_EQ(expected, ISCore_GetSisiAudioPathByName(name, "")) << name;

    testing::internal::CaptureStdout();
    EXPECT_EQ("", ISCore_GetSisiAudioPathByName("Sisi/missing.wav", ""));
    // Nothing follows the slash, so the answer is an empty string and not the pool folder itself.
    EXPECT_EQ("", ISCore_GetSisiAudioPathByName("Sisi/", ""));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, out.find("Can't find SISI audio file missing.wav in the audio pool.")) << out;
    EXPECT_TRUE(_ISCore_IsFileExisted("pool/ba.wav"));
    EXPECT_FALSE(_ISCore_IsFileExisted(nullptr));
}

}  // namespace
