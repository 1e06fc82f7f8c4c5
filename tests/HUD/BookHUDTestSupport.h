// The stage and the book engine started on a copy of the sample title, with
// the book HUD opened on the menu layer: frames on the virtual clock, UI
// notifications to the HUD's controls, and the stop handler that the compact
// HUD binds for actionInfo.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "BaseFramework/AppGameManager.h"
#include "ConfigSystem/ConfigFile.h"
#include "GEBase/Rflx.h"
#include "GEBase/TestFiles.h"
#include "HUD/HUD.h"
#include "HUD/ZuziDorHUD.h"
#include "IStage/ISCore.h"
#include "IStage/ISObjectCast.h"
#include "IStage/ISSceneInitData.h"
#include "IStage/ISSndSequencer.h"
#include "IStage/ISStageContext.h"
#include "IStage/IStageModule.h"
#include "IStage/StageScreenSupport.h"
#include "Selk/HostControl.h"
#include "Tomora/QzEngine.h"
#include "UserProfile/ArchiveTutorial.h"
#include "UserProfile/PlayerProfile.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Core/XuiMessage.h"

namespace hudtest {

// The compact HUD's part: the stops of slots 1 to 11 reach actionInfo.
inline long SequenceStopped(unsigned id)
{
    if (id >= 1 && id <= 11)
        actionInfo.seqStop(id);
    return 0;
}

class BookHUDOnSample : public ::testing::Test {
protected:
    void SetUp() override
    {
        Quorvel::Selk::Host::UseVirtualClock(true);
        ASSERT_EQ(rflx::ec_ok, rflx::initialize());
        gltest::makeCurrent();
        gltest::initDynamicRender();
        mDir = freshTestFolder("BookHUD");
        ASSERT_NE(nullptr, getcwd(mCwd, sizeof(mCwd)));
        ASSERT_EQ(0, system((std::string("cp -r '") + SB_SOURCE_DIR + "/sample/Data' '" + mDir + "/'").c_str()));
        AddBookKeys(mDir + "/Data/config.xml");
        ASSERT_EQ(0, chdir(mDir.c_str()));
        ASSERT_TRUE(gConfigFile.load("Data/config"));
        ASSERT_EQ(0, ISCore_Init_Context(nullptr));
        ASSERT_EQ(0, ISCore_Init_ZuziDorWithGL());
        testing::internal::CaptureStdout();
        Tomora::QzEngine::startUp();
        testing::internal::GetCapturedStdout();
        mStarted = true;
        GetTitleArchiver()->data_of<ArchiveTutorial>()->mTutorialBits = 0;
        actionInfo.clearAll();
        while (appGet()->GetAnyInputCounter() > 0)
            appGet()->LowerAnyInput();
        ISSnd_BindSequenceStopEvent(fastdelegate::FastDelegate1<unsigned int, long>(&SequenceStopped));
        if (!OpensBookHUD())
            return;
        mHud = OpenHUD();
        ASSERT_NE(nullptr, mHud);
    }

    // Whether SetUp opens the book HUD over the compact one.
    virtual bool OpensBookHUD() const { return true; }

    void TearDown() override
    {
        if (mStarted) {
            Tomora::QzEngine::instance().switchTo(Tomora::ESS_Dummy);
            Tomora::QzEngine::instance().step(0);
        }
        ISCore_Uninit();
        if (mStarted) {
            testing::internal::CaptureStdout();
            Tomora::QzEngine::shutDown();
            testing::internal::GetCapturedStdout();
        }
        gConfigFile.unload();
        EXPECT_EQ(0, chdir(mCwd));
    }

    // Changes the copied configuration text before it is loaded.
    virtual void EditConfig(std::string&) const {}

    void AddBookKeys(const std::string& path)
    {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        std::string config = text.str();
        EditConfig(config);
        std::ofstream(path) << config;
    }

    // Puts keys into the sample book's section.
    static void AddToBook(std::string& config, const std::string& keys)
    {
        const size_t at = config.find("<property name=\"BookStructPath\"");
        ASSERT_NE(std::string::npos, at);
        config.insert(at, keys);
    }

    static std::string IntKey(const char* name, int value)
    {
        return std::string("<property name=\"") + name + "\" type=\"int\" value=\"" + std::to_string(value) + "\"/>";
    }

    static std::string StringKey(const char* name, const char* value)
    {
        return std::string("<property name=\"") + name + "\" type=\"string\" value=\"" + value + "\"/>";
    }

    // Navigates the menu layer to the sample's BookHUD.xui and runs frames
    // until it has arrived (forward, as from the compact HUD: going back
    // returns to it); its class part.
    ZuziDorHUD* OpenHUD()
    {
        ISSceneInitDataInit(&mInit, nullptr, "Data/UI/BookHUD.xui", nullptr, nullptr, 0, -1, -1);
        if (ISCore_NavigateForward(IStage::NavID_Menu, &mInit) < 0)
            return nullptr;
        for (int f = 0; f < 120 && ISCore_InTransition(IStage::NavID_Menu); ++f)
            Frame();
        mScene = ISCore_CurrentScene(IStage::NavID_Menu);
        return IStage::ISObjectCast<ZuziDorHUD>(mScene);
    }

    // One frame of 16 ms on the virtual clock.
    static void Frame()
    {
        Quorvel::Selk::Host::AdvanceClock(16000);
        ISCore_RunFrame(16);
    }

    _XUIOBJ* Control(const char* id) const { return Xui::XuiFindChildAll(mScene, id, nullptr); }

    // The control notifies the HUD as a press (down) or a press-release.
    void Notify(const char* id, uint32_t code)
    {
        _XUIOBJ* control = Control(id);
        ASSERT_NE(nullptr, control) << id;
        XuiBubbleNotify(control, code, control, 0, nullptr);
    }

    static int Counter() { return appGet()->GetAnyInputCounter(); }

    // Frames until the sequence of the slot (its user value) has ended, for
    // ten seconds at most; whether it has.
    static bool PlayOut(unsigned slot)
    {
        for (int f = 0; f < 625 && ISSnd_IsSequencePlaying(slot); ++f)
            Frame();
        return ISSnd_IsSequencePlaying(slot) == 0;
    }

    // The object's show state.
    static bool Shown(_XUIOBJ* object)
    {
        int32_t shown = 0;
        XuiSendMessageData(object, XM_GET_SHOW_STATE, &shown, sizeof(shown));
        return shown != 0;
    }

    std::string mDir;
    char mCwd[4096] = {};
    bool mStarted = false;
    ISSceneInitData mInit = {};
    _XUIOBJ* mScene = nullptr;
    ZuziDorHUD* mHud = nullptr;
};

}  // namespace hudtest
