// The launcher driven as the application manager drives it, on the platform
// stand-in: the device checks in their order and their error screens, the
// title's meta information, the microphone widget's installation through a
// stand-in "sudo", the title named by "AppInfo.json", and the button and
// touch loops that leave the error screen.
#include "ZotLApp.h"
#include "ZotLMainState.h"

#include "Selk/AppManager.h"
#include "Selk/BaseUtils.h"
#include "Selk/BlitBuffer.h"
#include "Selk/EventMPI.h"
#include "Selk/HostControl.h"
#include "Selk/SystemData.h"

#include "ScratchDir.h"

#include <gtest/gtest.h>

#include <boost/shared_ptr.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace Quorvel::Selk;
namespace fs = std::filesystem;

namespace {

const char kWidgetPackage[] = "KXTA-0x001E0003-000003";
const std::vector<std::string> kPackageRequests = {"KXTA-0x001E000F-000002 1.0.0.0",
                                                   "KXTA-0x001E0012-000001 2.2.2.0"};

void writeFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A title folder as the device holds it (the sample's launcher files: its
// "AppInfo.json", meta information, system version, error pictures and voices,
// and the widget package), a program files folder, and a "sudo" first on
// PATH that records its arguments, one a line, and runs the rest without
// "-n". The widget counts as installed unless a test takes it away.
class Launcher : public ::testing::Test {
protected:
    void SetUp() override
    {
        const fs::path sample = SB_SAMPLE_DIR;
        mTitle = mDir.path() + "/" + titleFolderName() + "/";
        fs::create_directories(mTitle);
        fs::copy_file(sample / "AppInfo.json", mTitle + "AppInfo.json");
        fs::copy_file(sample / "meta.inf", mTitle + "meta.inf");
        fs::copy(sample / "lib", mTitle + "lib", fs::copy_options::recursive);
        fs::create_directory_symlink(sample / "assets", mTitle + "assets");
        fs::copy(sample / kWidgetPackage, mTitle + kWidgetPackage, fs::copy_options::recursive);
        mProgramFiles = mDir.path() + "/program files/";
        fs::create_directories(mProgramFiles);

        const std::string bin = mDir.path() + "/bin";
        mSudoLog = mDir.path() + "/sudo.log";
        writeFile(bin + "/sudo", "#!/bin/sh\n"
                                 "for word in \"$@\"; do printf '%s\\n' \"$word\"; done >> '" + mSudoLog + "'\n"
                                 "echo --- >> '" + mSudoLog + "'\n"
                                 "[ \"$1\" = -n ] && shift\n"
                                 "exec \"$@\"\n");
        fs::permissions(bin + "/sudo", fs::perms::owner_exec, fs::perm_options::add);
        mPath = getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin";
        setenv("PATH", (bin + ":" + mPath).c_str(), 1);

        CSystemData& system = CSystemData::Instance();
        system.SetTitlePath(mTitle);
        system.SetProgramFilesPath(mProgramFiles);
        system.SetWidget("MicrophoneWidget", mDir.path() + "/installed widget/");
        Host::SetScreenSize(480, 272);
        Host::ForgetPresentedPicture();
        CAppManager& manager = CAppManager::Instance();
        manager.requests.clear();
        manager.replacement.clear();
        manager.popped = false;
        BaseUtils::RequestedPackages().clear();
        mListeners = Host::RegisteredListenerCount();
    }

    void TearDown() override
    {
        if (mApp)
            mApp->Exit();
        mApp.reset();
        EXPECT_EQ(mListeners, Host::RegisteredListenerCount()) << "the queues outlived the launcher";
        setenv("PATH", mPath.c_str(), 1);
        CSystemData::Instance().SetWidget("MicrophoneWidget", "");
        Host::SetScreenSize(480, 272);
    }

    virtual std::string titleFolderName() const { return "title"; }

    // CreateApp, Enter and the first Update, which enters the main state and
    // so runs the checks; what the launcher logged.
    std::string start()
    {
        mApp = CreateApp(nullptr);
        testing::internal::CaptureStdout();
        mApp->Enter();
        mApp->Update();
        return testing::internal::GetCapturedStdout();
    }

    // One more frame; what it logged.
    std::string frame()
    {
        testing::internal::CaptureStdout();
        mApp->Update();
        return testing::internal::GetCapturedStdout();
    }

    std::string exitApp()
    {
        testing::internal::CaptureStdout();
        mApp->Exit();
        mApp.reset();
        return testing::internal::GetCapturedStdout();
    }

    // Whether the screen shows the title's picture at that path, over the
    // part of it that a screen of that size holds.
    bool shows(const std::string& picture, int width, int height)
    {
        std::vector<uint8_t> screen;
        if (!Host::PresentedPicture(width, height, screen))
            return false;
        CBlitBuffer expected;
        if (!expected.createFromPng(mTitle + picture))
            return false;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 3; ++c)
                    if (screen[(size_t(y) * width + x) * 4 + c] != expected.pixels()[(size_t(y) * 480 + x) * 4 + c])
                        return false;
        return true;
    }

    bool launched() const
    {
        const std::vector<std::string>& requests = CAppManager::Instance().requests;
        return requests == std::vector<std::string>{"replace " + mTitle + "libstorybook.so"};
    }

    int pops() const
    {
        int count = 0;
        for (const std::string& request : CAppManager::Instance().requests)
            count += request == "pop" ? 1 : 0;
        return count;
    }

    scratch::ScratchDir mDir{"launcher"};
    std::string mTitle, mProgramFiles, mSudoLog, mPath;
    boost::shared_ptr<CAppInterface> mApp;
    int mListeners = 0;
};

const char kCompatibilityPicture[] = "assets/Art/US/VTL_CartridgeCompatibilityAlert.png";
const char kDownloadFailurePicture[] = "assets/Art/UI_DownloadFailure.png";

TEST_F(Launcher, AScreenOfAtLeast480By272PassesAndTheTitleReplacesTheLauncher)
{
    struct Case {
        int width, height;
        bool passes;
    };
    for (const Case& c : {Case{480, 272, true}, Case{800, 480, true}, Case{479, 272, false}, Case{480, 271, false},
                          Case{320, 240, false}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        // A system too old to pass: only a screen that fails never asks.
        writeFile(mTitle + "lib/meta.inf", c.passes ? "Version=2.1.3\n" : "Version=2.1.2\n");
        CAppManager::Instance().requests.clear();
        Host::ForgetPresentedPicture();
        Host::SetScreenSize(c.width, c.height);
        const std::string log = start();
        EXPECT_NE(log.find("\tscreen stats (" + std::to_string(c.width) + " x " + std::to_string(c.height) + ")\n"),
                  std::string::npos)
            << log;
        EXPECT_EQ(mListeners + 2, Host::RegisteredListenerCount()) << "the queues listen on every path";
        if (c.passes) {
            EXPECT_NE(log.find("\tScreen Size OK...\n\tFirmware and Device OK...\n\tLanguagePack Valid...\n"
                               "\tChecking Microphone Widget...\n\tMicrophone widget OK...\n\tLaunching Title...\n"),
                      std::string::npos)
                << log;
            EXPECT_TRUE(launched());
            // Launched: a frame only logs, and nothing is drawn.
            EXPECT_NE(frame().find("App should have launched. Why am I being printed????\n"), std::string::npos);
            std::vector<uint8_t> screen;
            EXPECT_FALSE(Host::PresentedPicture(480, 272, screen));
        } else {
            EXPECT_NE(log.find("\ton Vintrel. Use errorVTL.png\n"), std::string::npos) << log;
            EXPECT_NE(log.find("Got path: " + mTitle + "assets/audio/US/h_BN_VintrelError.ogg\n"), std::string::npos)
                << log;
            EXPECT_EQ(log.find("Screen Size OK"), std::string::npos) << log;
            EXPECT_EQ(log.find("Bad Version"), std::string::npos) << log;
            EXPECT_TRUE(CAppManager::Instance().requests.empty());
            EXPECT_TRUE(BaseUtils::RequestedPackages().empty());
            frame();
            EXPECT_TRUE(shows(kCompatibilityPicture, c.width, c.height));
        }
        exitApp();
    }
}

TEST_F(Launcher, ASystemBelow213ShowsTheDownloadFailureAndAsksForTwoPackages)
{
    struct Case {
        const char* meta;  // lib/meta.inf; null: none
        bool passes;
    };
    for (const Case& c : {Case{"Version=2.1.3\n", true}, Case{"Version=2.1.10\n", true}, Case{"Version=3\n", true},
                          Case{"Version=2.1.2\n", false}, Case{"Version=2.0.9.9\n", false}, Case{nullptr, false}}) {
        SCOPED_TRACE(c.meta ? c.meta : "no meta file");
        fs::remove(mTitle + "lib/meta.inf");
        if (c.meta)
            writeFile(mTitle + "lib/meta.inf", c.meta);
        CAppManager::Instance().requests.clear();
        BaseUtils::RequestedPackages().clear();
        Host::ForgetPresentedPicture();
        const std::string log = start();
        EXPECT_EQ(c.passes, launched()) << log;
        if (!c.passes) {
            EXPECT_NE(log.find("\tScreen Size OK...\n\tError: Bad Version...\n\tError. Use errorKXTA.png\n"),
                      std::string::npos)
                << log;
            EXPECT_NE(log.find("Got path: " + mTitle + "assets/audio/US/h_BN_MorvintError.ogg\n"), std::string::npos)
                << log;
            EXPECT_EQ(log.find("Checking Microphone Widget"), std::string::npos) << log;
            EXPECT_EQ(kPackageRequests, BaseUtils::RequestedPackages());
            frame();
            EXPECT_TRUE(shows(kDownloadFailurePicture, 480, 272));
        } else {
            EXPECT_TRUE(BaseUtils::RequestedPackages().empty());
        }
        exitApp();
    }
}

TEST_F(Launcher, TheTitlesMetaInformationIsLoggedWithDefaultsWhenItIsNotValid)
{
    struct Case {
        const char* meta;  // null: no file
        const char* logged;
    };
    const Case cases[] = {
        {"ProductId=48151\nPartNumber=SB-SAMPLE-01\nPackageVersion=1.0.0\n",
         "\tProductID: 48151\n\tPartNumber: SB-SAMPLE-01\n\tproductVersion: 1.0.0\n\tlog data version: 0\n"},
        {nullptr, "\tProductID: 0\n\tPartNumber: 000-000000\n\tproductVersion: 0.0.0.0\n\tlog data version: 0\n"},
        {"ProductId=forty\nPartNumber=SB-SAMPLE-01\nPackageVersion=1.0.0\n",
         "\tProductID: 0\n\tPartNumber: 000-000000\n\tproductVersion: 0.0.0.0\n\tlog data version: 0\n"},
        {"ProductId=7\nPackageVersion=1.0.0\n",
         "\tProductID: 0\n\tPartNumber: 000-000000\n\tproductVersion: 0.0.0.0\n\tlog data version: 0\n"},
    };
    for (const Case& c : cases) {
        fs::remove(mTitle + "meta.inf");
        if (c.meta)
            writeFile(mTitle + "meta.inf", c.meta);
        mApp = CreateApp(nullptr);
        testing::internal::CaptureStdout();
        mApp->Enter();
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_NE(log.find(std::string("[ZotLApp] Enter()\n") + c.logged), std::string::npos) << log;
        // Ended before its first frame: the requested state goes with it.
        const int cleanups = CGraphics2D::Instance()->cleanups();
        EXPECT_NE(exitApp().find("[ZotLApp] Exit()\n"), std::string::npos);
        EXPECT_EQ(cleanups + 1, CGraphics2D::Instance()->cleanups());
        EXPECT_TRUE(CAppManager::Instance().requests.empty());
    }
}

// A voice is the path given when it names a file, else the file of that
// name in the title's US audio folder, else what the device's audio pool
// answers (nothing off the device).
TEST_F(Launcher, AVoiceIsFoundByItsPathThenInTheTitlesAudioFolder)
{
    const std::string voice = mTitle + "assets/audio/US/h_BN_MorvintError.ogg";
    const std::string copy = mDir.path() + "/voice.ogg";
    fs::copy_file(voice, copy);
    struct Case {
        std::string name, played;
    };
    for (const Case& c : {Case{copy, copy}, Case{"h_BN_MorvintError.ogg", voice}, Case{"missing.ogg", ""}}) {
        ZotLMainState state;
        testing::internal::CaptureStdout();
        state.playAudio(c.name);
        EXPECT_EQ("Got path: " + c.played + "\n", testing::internal::GetCapturedStdout());
    }
}

// A "sudo" stand-in plays the device's: the widget is copied from the title
// folder into the program files and its "res/ui" renamed "res/UI", each word
// of the two commands as it stands, then the title launches.
class LauncherWidget : public Launcher {
protected:
    // Blanks and shell characters that a shell would split or run.
    std::string titleFolderName() const override { return "my title; touch 'hacked' $(touch hacked2)"; }

    void SetUp() override
    {
        Launcher::SetUp();
        CSystemData::Instance().SetWidget("MicrophoneWidget", "");
    }

    std::vector<std::string> sudoWords() const
    {
        std::vector<std::string> words;
        std::ifstream in(mSudoLog);
        for (std::string line; std::getline(in, line);)
            words.push_back(line);
        return words;
    }
};

TEST_F(LauncherWidget, AMissingWidgetIsCopiedAndRenamedWordForWordThenTheTitleLaunches)
{
    ASSERT_TRUE(CSystemData::Instance().FindWidget("MicrophoneWidget").empty());
    // The launcher's lines and the commands it runs, both on standard output:
    // the commands apart from the launcher's own lines.
    const std::string printed = start();
    std::string log;
    std::istringstream lines(printed);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("vsystem: ", 0) != 0)
            log += line + "\n";
    }
    const std::string installed = mProgramFiles + kWidgetPackage;
    EXPECT_EQ((std::vector<std::string>{"-n", "cp", "-r", "--", mTitle + kWidgetPackage, mProgramFiles, "---", "-n",
                                        "mv", "--", installed + "/res/ui", installed + "/res/UI", "---"}),
              sudoWords());
    EXPECT_NE(printed.find("vsystem: sudo -n cp -r -- " + mTitle + kWidgetPackage + " " + mProgramFiles + "\n"),
              std::string::npos)
        << printed;
    EXPECT_NE(log.find("\tCan't find Microphone Widget!!!!\nTrying to install...\n\tWidget copy: exit status 0\n"
                       "\tWidget rename: exit status 0\n\tLaunching Title...\n"),
              std::string::npos)
        << log;
    EXPECT_TRUE(fs::exists(installed + "/res/UI/README.txt"));
    EXPECT_FALSE(fs::exists(installed + "/res/ui"));
    EXPECT_EQ(installed + "/", CSystemData::Instance().FindWidget("MicrophoneWidget"));
    EXPECT_TRUE(launched());
    for (const char* made : {"hacked", "hacked2"}) {
        EXPECT_FALSE(fs::exists(made)) << "a shell ran the title path";
        EXPECT_FALSE(fs::exists(mDir.path() + "/" + made));
    }
}

TEST_F(LauncherWidget, AFailedCopyIsLoggedWithItsStatusSkipsTheRenameAndTheTitleStillLaunches)
{
    fs::remove_all(mTitle + kWidgetPackage);
    const std::string log = start();
    const std::vector<std::string> words = sudoWords();
    ASSERT_EQ(7u, words.size()) << "only the copy ran";
    EXPECT_EQ("cp", words[1]);
    EXPECT_NE(log.find("\tWidget copy: exit status 1\n\tThe widget was not copied; it is not renamed\n"
                       "\tLaunching Title...\n"),
              std::string::npos)
        << log;
    EXPECT_TRUE(launched());
}

TEST_F(LauncherWidget, AnInstalledWidgetRunsNothing)
{
    fs::create_directories(mProgramFiles + kWidgetPackage + "/res/UI");
    const std::string log = start();
    EXPECT_NE(log.find("\tChecking Microphone Widget...\n\tMicrophone widget OK...\n"), std::string::npos) << log;
    EXPECT_FALSE(fs::exists(mSudoLog));
    EXPECT_TRUE(launched());
}

// "App" names the title's module: a plain file name of the title folder.
// Anything else launches nothing and shows the download failure, without
// package requests, until a touch leaves.
TEST_F(Launcher, AppInfoMustNameAModuleFileOfTheTitleFolder)
{
    struct Case {
        const char* appInfo;  // null: no file
        const char* logged;
    };
    const Case cases[] = {
        {nullptr, "AppInfo.json: cannot be read"},
        {"{\"App\": ", "AppInfo.json: cannot be read"},
        {"{\"Name\": \"libstorybook.so\"}", "AppInfo.json: no \"App\" text"},
        {"{\"App\": 5}", "AppInfo.json: no \"App\" text"},
        {"{\"App\": \"../x\"}", "AppInfo.json: \"App\" is not a file name in the title's folder"},
        {"{\"App\": \"a/b\"}", "AppInfo.json: \"App\" is not a file name in the title's folder"},
        {"{\"App\": \"/lib/libc.so.6\"}", "AppInfo.json: \"App\" is not a file name in the title's folder"},
        {"{\"App\": \"\"}", "AppInfo.json: \"App\" is not a file name in the title's folder"},
        {"{\"App\": \".\"}", "AppInfo.json: \"App\" is not a file name in the title's folder"},
        {"{\"App\": \"..\"}", "AppInfo.json: \"App\" is not a file name in the title's folder"},
        {"{\"App\": \"lib\\u0000/../x.so\"}", "AppInfo.json: \"App\" is not a file name in the title's folder"},
        {"{\"App\": \"libstorybook.so\"}", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.appInfo ? c.appInfo : "no AppInfo.json");
        fs::remove(mTitle + "AppInfo.json");
        if (c.appInfo)
            writeFile(mTitle + "AppInfo.json", c.appInfo);
        CAppManager::Instance().requests.clear();
        Host::ForgetPresentedPicture();
        const std::string log = start();
        if (!c.logged) {
            EXPECT_TRUE(launched());
        } else {
            EXPECT_NE(log.find(c.logged), std::string::npos) << log;
            EXPECT_NE(log.find("Nothing launched. Use UI_DownloadFailure.png\n"), std::string::npos) << log;
            EXPECT_TRUE(CAppManager::Instance().requests.empty());
            EXPECT_TRUE(BaseUtils::RequestedPackages().empty());
            frame();
            EXPECT_TRUE(shows(kDownloadFailurePicture, 480, 272));
            Host::SendTouch(true, 100, 100);
            frame();
            EXPECT_EQ(std::vector<std::string>{"pop"}, CAppManager::Instance().requests);
        }
        exitApp();
    }
}

// The error screen reads its queues once a frame: the buttons up to the
// first that holds the menu bit (0x100), and touches up to the first down;
// either leaves once.
TEST_F(Launcher, TheErrorScreenLeavesOnceByAMenuButtonOrATouch)
{
    Host::SetScreenSize(479, 272);

    start();
    EXPECT_EQ(std::string::npos, frame().find("button:")) << "no input, no leaving";
    EXPECT_EQ(0, pops());
    Host::SendButtons(kButtonA);
    Host::SendButtons(kButtonMenu | kButtonA);
    Host::SendButtons(kButtonB);
    Host::SendTouch(true, 10, 10);
    std::string log = frame();
    EXPECT_NE(log.find("[ZotLMainState] button: 16\n[ZotLMainState] button: 272\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("button: 32"), std::string::npos) << log;
    EXPECT_EQ(1, pops()) << "the touch of the same frame pops nothing more";
    exitApp();

    CAppManager::Instance().requests.clear();
    start();
    for (int i = 0; i < 3; ++i)
        Host::SendTouch(true, 10 + i, 10);
    Host::SendTouch(false, 12, 10);
    frame();
    EXPECT_EQ(1, pops());
    exitApp();

    // Releases and drags do not leave.
    CAppManager::Instance().requests.clear();
    start();
    Host::SendTouch(false, 10, 10);
    Host::SendButtons(kButtonA);
    Host::SendButtons(0);
    frame();
    EXPECT_EQ(0, pops());
}

// Around a system interruption the error screen gives up its display and
// its queues, and takes them back; a launched launcher has no display
// handle, and the null one it passes is no error.
TEST_F(Launcher, SuspendAndResumeReleaseAndRetakeTheScreenAndTheQueues)
{
    start();
    ASSERT_TRUE(launched());
    testing::internal::CaptureStdout();
    mApp->Suspend();
    EXPECT_EQ(mListeners, Host::RegisteredListenerCount());
    mApp->Resume();
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("[ZotLApp] Suspend\n[ZotLMainState] Suspend\n[ZotLApp] Resume\n[ZotLMainState] Resume\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(mListeners + 2, Host::RegisteredListenerCount());
    std::vector<uint8_t> screen;
    EXPECT_FALSE(Host::PresentedPicture(480, 272, screen));
    EXPECT_NE(exitApp().find("[ZotLMainState] Exiting\n"), std::string::npos);

    Host::SetScreenSize(320, 240);
    start();
    frame();
    mApp->Suspend();
    EXPECT_EQ(mListeners, Host::RegisteredListenerCount());
    Host::SendTouch(true, 10, 10);
    mApp->Resume();
    EXPECT_EQ(mListeners + 2, Host::RegisteredListenerCount());
    Host::ForgetPresentedPicture();
    frame();
    EXPECT_TRUE(shows(kCompatibilityPicture, 320, 240));
    EXPECT_EQ(0, pops()) << "a touch while suspended is not the launcher's";
}

} // namespace
