// The sample title with its stage and book engine running on the virtual
// clock: a touch on page 2's star makes the effect "Sparkle" over it, gone
// at the end of its range; the next page after spread 2 offers the branch
// box with its two choices while "Branch_Tip" plays and the menu is away;
// choosing the meadow plays "Branch_Choice0", the box leaves and the engine
// opens the meadow's spread. As in the title, a new touch interrupts the
// engine first and frames are counted, so that unread script events go stale.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "../GERender/GLTestSupport.h"
#include "ConfigSystem/ConfigFile.h"
#include "GEBase/Rflx.h"
#include "GEBase/sys.h"
#include "GEBase/TestFiles.h"
#include "GERender/FTFont.h"
#include "GERender/RHI.h"
#include "GERender/TilingTexture.h"
#include "GeneralLibrary/InputSystem/InputMessage.h"
#include "IStage/ISBookImageList.h"
#include "IStage/ISBranchPopup.h"
#include "IStage/ISCore.h"
#include "IStage/ISDynamicVisualScene.h"
#include "IStage/ISEvent.h"
#include "IStage/ISSndSequencer.h"
#include "IStage/ISStageContext.h"
#include "IStage/IStageModule.h"
#include "ScriptManager/ScriptApi.h"
#include "Selk/HostControl.h"
#include "RunningStageTestSupport.h"
#include "StageScreenSupport.h"
#include "Tomora/QzEngine.h"
#include "UserProfile/PlayerProfile.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Class/XuiMessageBoxClass.h"

namespace {

using IStage::ISDynamicVisualScene;
using Tomora::QzEngine;

QzEngine& Engine() { return QzEngine::instance(); }

class BranchSampleRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        stagetest::EnterSampleCopy("BranchSampleRun", mDir, mCwd, mChanged);
        if (HasFatalFailure())
            return;
        // Time passes while a frame runs, as in the title.
        Quorvel::Selk::Host::SetClockReadCost(1);
        if (!FTF_HasInitialized()) {
            ASSERT_EQ(1, FTF_Initialize(nullptr));
        }
        ASSERT_EQ(0, crim::cmInit());
        testing::internal::CaptureStdout();
        GetTitleArchiver()->load();
        ISCore_Init_Context(nullptr);
        ISCore_Init_ZuziDorWithGL();
        ISCore_Init_ZuziDorWithoutGL(nullptr);
        testing::internal::GetCapturedStdout();
        mStarted = true;
    }

    void TearDown() override
    {
        if (mStarted) {
            testing::internal::CaptureStdout();
            Engine().switchTo(Tomora::ESS_Dummy);
            Engine().step(0);
            Engine().unloadBook();
            ISCore_Uninit();
            ISCore_UncacheSpreadImages();
            Tix_UnloadDataBase();
            QzEngine::shutDown();
            crim::cmUninit();
            testing::internal::GetCapturedStdout();
        }
        Quorvel::Selk::Host::SetClockReadCost(0);
        FTF_SetRenderMode(FTF_RENDER_MODE_SELF);
        gConfigFile.unload();
        if (mChanged) {
            EXPECT_EQ(0, chdir(mCwd));
        }
    }

    void Frame()
    {
        Quorvel::Selk::Host::AdvanceClock(kFrameMs * 1000);
        ISCore_RunFrame(kFrameMs);
        ISEQueue_Sweep();
        // The loading page loads in its drawing.
        ISCore_Render();
        sys::addFrameCount();
    }

    // Runs frames until the condition holds; false when it never does.
    template <class Condition>
    bool Until(Condition condition, int maxFrames = 600)
    {
        for (int i = 0; i < maxFrames; ++i) {
            if (condition())
                return true;
            Frame();
        }
        return condition();
    }

    // Opens the page and waits until the child may play on it.
    bool OpenPage(int spread, int page)
    {
        Engine().markDestinationPage(spread, page, Engine().getReadMode());
        Engine().launchDestinationPage(nullptr);
        return Until([&] {
            return Engine().getCurSpreadIndex() == spread && Engine().getCurPageIndex() == page &&
                   Engine().getCurrentStateId() == Tomora::ESS_Interacting;
        });
    }


    static _XUIOBJ* InBox(const char* id)
    {
        return Xui::XuiFindChildAll(ISCore_GetPopupPage(), id, nullptr);
    }

    static constexpr int kFrameMs = 20;
    std::string mDir;
    char mCwd[4096] = {};
    bool mChanged = false;
    bool mStarted = false;
};

TEST_F(BranchSampleRun, ASparkleOnPageTwoAndTheBranchAfterSpreadTwo)
{
    ASSERT_TRUE(OpenPage(0, 1)) << Engine().getCurSpreadIndex() << " " << Engine().getCurPageIndex() << " "
                                << Engine().getCurrentStateId();
    // The page's answers start a frame after the page became interactive.
    Frame();
    const int firstId = ISDynamicVisualScene::m_nIndex;
    testing::internal::CaptureStdout();
    stagetest::BookTouch(IMT_TouchDown, 424, 64);
    stagetest::BookTouch(IMT_TouchUp, 424, 64);
    const bool made = Until([&] { return ISDynamicVisualScene::FindHandleFrom(firstId) != nullptr; }, 20);
    std::string traces = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(made) << traces;
    EXPECT_NE(std::string::npos, traces.find("Sparkle " + std::to_string(firstId))) << traces;
    _XUIOBJ* sparkle = ISDynamicVisualScene::FindHandleFrom(firstId);
    _XUIOBJ* parent = nullptr;
    XuiElementGetParent(sparkle, &parent);
    EXPECT_STREQ("Star", Xui::XuiObjectId(parent));
    EXPECT_TRUE(Until([&] { return ISDynamicVisualScene::FindHandleFrom(firstId) == nullptr; }, 100));

    // Page3 is the last page the child sees in spread 2.
    ASSERT_TRUE(OpenPage(1, 1));
    Engine().internal_GotoNextPage();
    ASSERT_TRUE(Until([] { return InBox("ISSpreadBranchSection") != nullptr; }, 10));
    ASSERT_TRUE(Until([] { return ISUI_IsSpreadBranchSelectePromptingVisible(); }, 10));
    Xui::XuiElement* menu = Xui::XuiElementFromHandle(ISCore_CurrentScene(IStage::NavID_Menu));
    ASSERT_NE(nullptr, menu);
    EXPECT_FALSE(menu->m_bShowState);
    EXPECT_EQ("Run to the meadow", Xui::XuiControlFromHandle(InBox("ClickableText0"))->m_Text);
    EXPECT_EQ("Sail down the river", Xui::XuiControlFromHandle(InBox("ClickableText1"))->m_Text);
    EXPECT_NE(nullptr, Xui::XuiControlFromHandle(InBox("ImageIcon0"))->m_pCurrentImage);
    // The box arrives and "Branch_Tip" plays (the page's ambient sound may
    // play on the same package, so the box itself is asked).
    ASSERT_TRUE(Until([] {
        Xui::XuiMessageBox* box = Xui::XuiMessageBoxFromHandle(InBox("ISSpreadBranchSection"));
        return box && box->m_nState == Xui::XUI_MSGBOX_IDLE;
    }, 40));
    EXPECT_TRUE(ISSnd_IsSequencePlaying(0));

    // The meadow's text: its tip plays, then the box leaves and the meadow
    // opens.
    _XUIOBJ* text = InBox("ClickableText0");
    XuiBubbleNotify(text, XN_PRESS, text, 0, nullptr);
    EXPECT_TRUE(ISSnd_IsSequencePlaying(0));
    EXPECT_TRUE(ISUI_IsSpreadBranchSelectePromptingVisible());
    ASSERT_TRUE(Until([] { return !ISUI_IsSpreadBranchSelectePromptingVisible(); }, 300));
    EXPECT_TRUE(menu->m_bShowState);
    EXPECT_TRUE(Until([] {
        return Engine().getCurSpreadIndex() == 2 && Engine().getCurPageIndex() == 0 &&
               Engine().getCurrentStateId() == Tomora::ESS_Interacting;
    }));
}

}  // namespace
