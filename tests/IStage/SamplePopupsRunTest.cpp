// The sample title's page 2 with the stage and the book engine running on
// the virtual clock: the page's notice comes and goes by itself, a release
// of "Ask" brings the yes/no question and "Button1" closes it. A listener on
// the sequencer hears the popup sound for each box and never the button
// sound. As in the title, each new touch interrupts the engine (which starts
// a running touch graph again) and frames are counted, so that unread script
// events go stale.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "../GERender/GLTestSupport.h"
#include "ConfigSystem/ConfigFile.h"
#include "CueRecorder.h"
#include "GEBase/Rflx.h"
#include "GEBase/sys.h"
#include "GEBase/TestFiles.h"
#include "GERender/FTFont.h"
#include "GERender/TilingTexture.h"
#include "GeneralLibrary/InputSystem/InputMessage.h"
#include "IStage/ISBookImageList.h"
#include "IStage/ISCore.h"
#include "IStage/ISEvent.h"
#include "IStage/ISStageContext.h"
#include "IStage/IStageModule.h"
#include "ScriptManager/ScriptApi.h"
#include "RunningStageTestSupport.h"
#include "StageScreenSupport.h"
#include "Selk/HostControl.h"
#include "Tomora/QzEngine.h"
#include "xui/Class/XuiMessageBoxClass.h"
#include "xui/Core/XuiObject.h"

namespace {

constexpr int kPopupsFrameMs = 33;

class SamplePopupsRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        stagetest::EnterSampleCopy("SamplePopupsRun", mDir, mCwd, mChanged);
        ASSERT_FALSE(HasFatalFailure());
        // Time passes while a frame runs, as in the title.
        Quorvel::Selk::Host::SetClockReadCost(1);
        if (!FTF_HasInitialized()) {
            ASSERT_EQ(1, FTF_Initialize(nullptr));
        }
        // As the title starts: its script state, the stage's context, the engine, the stage's
        // resources, then the start page (here page 2 of the first spread).
        testing::internal::CaptureStdout();
        crim::cmInit();
        const int context = ISCore_Init_Context(nullptr);
        ISCore_Init_ZuziDorWithoutGL(nullptr);
        const int resources = ISCore_Init_ZuziDorWithGL();
        testing::internal::GetCapturedStdout();
        mStarted = true;
        ASSERT_EQ(0, context);
        ASSERT_EQ(0, resources);
        Tomora::QzEngine& engine = Tomora::QzEngine::instance();
        engine.markDestinationPage(0, 1, Tomora::ERM_ReadOnMyOwn);
        engine.launchDestinationPage(nullptr);
    }

    void TearDown() override
    {
        if (mStarted) {
            testing::internal::CaptureStdout();
            Tomora::QzEngine::instance().unloadBook();
            ISCore_Uninit();
            ISCore_UncacheSpreadImages();
            Tix_UnloadDataBase();
            Tomora::QzEngine::shutDown();
            crim::cmUninit();
            testing::internal::GetCapturedStdout();
        }
        Quorvel::Selk::Host::SetClockReadCost(0);
        gConfigFile.unload();
        if (mChanged) {
            EXPECT_EQ(0, chdir(mCwd));
        }
    }

    void Frame()
    {
        Quorvel::Selk::Host::AdvanceClock(uint64_t(kPopupsFrameMs) * 1000);
        ISCore_RunFrame(kPopupsFrameMs);
        ISEQueue_Sweep();
        ISCore_Render();
        sys::addFrameCount();
        mCues.Listen();
        ++mFrame;
    }

    // Runs frames until the condition holds or the limit passes; whether it
    // held.
    template <class C>
    bool RunUntil(C condition, int limit)
    {
        for (int i = 0; i < limit; ++i) {
            if (condition())
                return true;
            Frame();
        }
        return condition();
    }

    void Tap(int x, int y)
    {
        for (uint32_t type : {uint32_t(IMT_TouchDown), uint32_t(IMT_TouchUp)}) {
            stagetest::BookTouch(type, x, y);
            mCues.Listen();
        }
    }

    // The id of the topmost popup of the popup layer, "" without one.
    static std::string TopPopup()
    {
        _XUIOBJ* box = ISCore_GetCurrentPopupPageEx(IStage::NavID_PopUp, nullptr);
        return box ? Xui::XuiObjectId(box) : "";
    }

    std::string mDir;
    char mCwd[4096] = {};
    bool mChanged = false;
    bool mStarted = false;
    int mFrame = 0;
    stagetest::CueRecorder mCues;
};

TEST_F(SamplePopupsRun, TheNoticeLeavesByItselfAndAskBringsTheQuestionThatButton1Closes)
{
    Tomora::QzEngine& engine = Tomora::QzEngine::instance();
    // The page arrives and shows its notice.
    ASSERT_TRUE(RunUntil([] { return TopPopup() == "SampleNotice"; }, 300)) << mFrame;
    const int arrived = mFrame;
    EXPECT_EQ(1, mCues.Count("UI_HUD_PopUp_Appears"));
    // About a second later it has gone, without any touch.
    ASSERT_TRUE(RunUntil([] { return TopPopup().empty(); }, 120));
    const int shownMs = (mFrame - arrived) * kPopupsFrameMs;
    EXPECT_GT(shownMs, 700);
    EXPECT_LT(shownMs, 1600);

    // Once the page is played with, a release of "Ask" asks the question.
    ASSERT_TRUE(RunUntil([&] { return engine.getCurrentStateId() == Tomora::ESS_Interacting; }, 200));
    Frame();
    Tap(400, 164);
    ASSERT_TRUE(RunUntil([] { return TopPopup() == "ISMessageBox_YesNo"; }, 60));
    EXPECT_EQ(2, mCues.Count("UI_HUD_PopUp_Appears"));
    _XUIOBJ* box = XuiGetOuter(ISCore_GetCurrentPopupPageEx(IStage::NavID_PopUp, nullptr));
    ASSERT_TRUE(RunUntil([&] { return Xui::XuiMessageBoxFromHandle(box)->m_nState == Xui::XUI_MSGBOX_IDLE; }, 60));

    // "Button1" closes it.
    Tap(324, 188);
    ASSERT_TRUE(RunUntil([] { return TopPopup().empty(); }, 60));
    Frame();
    EXPECT_EQ(2, mCues.Count("UI_HUD_PopUp_Appears"));
    EXPECT_EQ(0, mCues.Count("UI_HUD_Icon_RedX_RedX"));
}

}  // namespace
