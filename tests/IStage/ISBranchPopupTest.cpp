// The branch-choice box on a running stage over a small book whose first
// page branches: the visual by choice count, the choices' icons and texts,
// the arrival and per-choice tips (silent cues that end on the clock), the
// launch of the chosen branch after the box has left, and its failures.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "BaseFramework/AppGameManager.h"
#include "GEBase/Rflx.h"
#include "GESound/GESoundSystem.h"
#include "IStage/ISBranchPopup.h"
#include "IStage/ISCore.h"
#include "IStage/ISDialog.h"
#include "IStage/ISSndSequencer.h"
#include "RunningStageTestSupport.h"
#include "SequencerTestSupport.h"
#include "StageScreenSupport.h"
#include "Tomora/PageStates.h"
#include "Tomora/QzEngine.h"
#include "Tomora/TomoraTypes.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Class/XuiMessageBoxClass.h"

namespace {

using Tomora::QzEngine;

QzEngine& Engine() { return QzEngine::instance(); }

// Page1 offers Page2 (with the choice tip) and Page3 (none); "Tip" plays on
// arrival.
const char kFlowChart[] =
    "<FlowChart><Node Type=\"PathingNodeStart\" ID=\"0\"><OutStubs><StubData Name=\"Out\"><Link Node=\"1\"/>"
    "</StubData></OutStubs></Node>"
    "<Node Type=\"PathingNode\" ID=\"1\"><Properties><Property Name=\"SpreadName\" Value=\"Spread1\"/>"
    "<Property Name=\"PageName\" Value=\"Page1\"/></Properties><OutStubs><StubData Name=\"Out\">"
    "<Link Node=\"2\"/><Link Node=\"3\"/></StubData></OutStubs></Node>"
    "<Node Type=\"PathingNode\" ID=\"2\"><Properties><Property Name=\"SpreadName\" Value=\"Spread1\"/>"
    "<Property Name=\"PageName\" Value=\"Page2\"/><Property Name=\"Text\" Value=\"Stay\"/>"
    "<Property Name=\"IntroSequence\" Value=\"Tip\"/><Property Name=\"TipSequence\" Value=\"ChoiceTip\"/>"
    "</Properties><OutStubs><StubData Name=\"Out\"/></OutStubs></Node>"
    "<Node Type=\"PathingNode\" ID=\"3\"><Properties><Property Name=\"SpreadName\" Value=\"Spread2\"/>"
    "<Property Name=\"PageName\" Value=\"Page3\"/><Property Name=\"Text\" Value=\"Go\"/></Properties>"
    "<OutStubs><StubData Name=\"Out\"/></OutStubs></Node></FlowChart>";

class BranchBoxOnStage : public stagetest::ISCoreStage {
protected:
    const char* Group() const override { return "BranchBoxOnStage"; }

    void PrepareFolder() override
    {
        stagetest::CopyFixture("BranchBox");
        ASSERT_EQ(0, system((std::string("mv Skin.xui Data/UI/Skin.xui && cp -r '") + SB_SOURCE_DIR + "/tests/Tomora/Data/Book' . && "
                            "cp '" + SB_SOURCE_DIR + "/sample/Data/UI/Images/button.png' icon.png").c_str()));
        std::ofstream("Book/FlowChart.xml") << kFlowChart;
    }

    std::string BookSection() const override { return stagetest::CuePackage(0, "cues.xml"); }

    void SetUp() override
    {
        gltest::makeCurrent();
        ISCoreStage::SetUp();
        seqtest::startSound();
        ASSERT_EQ(rflx::ec_ok, rflx::initialize());
        Tomora::bFirstView = false;
        ASSERT_TRUE(Engine().loadBook(mDir + "/Book/Book.xml"));
        // The cue packages are read from the engine's book section.
        Engine().setBookName(ISCore_GetBookName());
        ASSERT_EQ(0, ISSnd_InitSequencer());
        ASSERT_TRUE(Engine().internal_LoadSpreadData(0, 0));
        Engine().setReadMode(Tomora::ERM_ReadWithMe, false);
    }

    void TearDown() override
    {
        while (ISUI_IsSpreadBranchSelectePromptingVisible() && mFrames < 1000)
            Frame();
        Engine().switchTo(Tomora::ESS_Dummy);
        Engine().step(0);
        Engine().markDestinationPage(-1, -1, static_cast<Tomora::EReadMode>(-1));
        Engine().unloadBook();
        seqtest::stopSequencerAndSound();
        ISCoreStage::TearDown();
    }

    // One frame of the UI and the sequencer; the engine is not stepped, so
    // a launched branch stays pending.
    void Frame(int ms = 50)
    {
        ++mFrames;
        seqtest::stageFrame(ms);
    }

    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            Frame();
    }

    static _XUIOBJ* Find(const char* id)
    {
        return Xui::XuiFindChildAll(ISCore_GetPopupPage(), id, nullptr);
    }

    static bool Shown(_XUIOBJ* element)
    {
        Xui::XuiElement* e = element ? Xui::XuiElementFromHandle(element) : nullptr;
        return e && e->m_bShowState;
    }

    // The engine offers its branch: the box comes and has arrived after a
    // few frames.
    _XUIOBJ* OfferBranch()
    {
        EXPECT_TRUE(Engine().internal_GotoNextPage());
        _XUIOBJ* box = Find("Section");
        Frames(10);
        return box;
    }

    static void Press(const char* id)
    {
        _XUIOBJ* button = Find(id);
        ASSERT_NE(nullptr, button) << id;
        XuiBubbleNotify(button, XN_PRESS, button, 0, nullptr);
    }

    // Runs frames until the box has left; false when it stays.
    bool UntilLeft()
    {
        for (int i = 0; i < 100 && ISUI_IsSpreadBranchSelectePromptingVisible(); ++i)
            Frame();
        return !ISUI_IsSpreadBranchSelectePromptingVisible();
    }

    static bool Launched(int spread, int page)
    {
        return Engine().getDestSpread() == spread && Engine().getDestPage() == page &&
               Engine().getPendingState() && Engine().getPendingState()->getId() == Tomora::ESS_Outro;
    }

    int mFrames = 0;
};

TEST_F(BranchBoxOnStage, TheVisualFollowsTheCountAndOnlyOneBoxIsUp)
{
    struct Case {
        int count;
        const char* boxId;
    };
    const Case cases[] = {{2, "Section"}, {3, "Section3"}, {4, "Section4"}, {5, "Section"}};
    for (const Case& c : cases) {
        ISSpreadBranchSelectionParams params;
        params.visualCount = c.count;
        ASSERT_GE(ISUI_MessageBox_Branch(&params), 0) << c.count;
        _XUIOBJ* box = Find(c.boxId);
        ASSERT_NE(nullptr, box) << c.count;
        Frame();
        EXPECT_TRUE(ISUI_IsSpreadBranchSelectePromptingVisible());
        // A second box while one is up is refused and nothing more shows.
        EXPECT_EQ(static_cast<int>(0x80004005), ISUI_MessageBox_Branch(&params));
        int boxes = 0;
        Xui::XuiElement_ForEach(
            ISCore_GetPopupPage(), [&boxes](_XUIOBJ* e) { boxes += Xui::XuiMessageBoxFromHandle(e) != nullptr; },
            false);
        EXPECT_EQ(1, boxes) << c.count;
        Frames(10);
        ASSERT_EQ(0, ISUI_Close(box));
        EXPECT_TRUE(UntilLeft()) << c.count;
        Frame();
    }
}

TEST_F(BranchBoxOnStage, ChoicesBeyondTheCountKeepTheirContent)
{
    const char* images[] = {"icon.png", "icon.png"};
    // Two quoted words: each closing quote is marked; a lone quote is not.
    const char* texts[] = {"The \"cat\" and the \"dog\"", "A \"lone quote"};
    ISSpreadBranchSelectionParams params;
    params.visualCount = 2;
    params.imageNames = images;
    params.texts = texts;
    params.choiceCount = 2;
    ASSERT_GE(ISUI_MessageBox_Branch(&params), 0);

    auto text = [](const char* id) { return Xui::XuiControlFromHandle(Find(id))->m_Text; };
    EXPECT_EQ("The \"cat\x1f and the \"dog\x1f", text("ClickableText0"));
    EXPECT_EQ("A \"lone quote", text("ClickableText1"));
    EXPECT_EQ("ClickableText2", text("ClickableText2"));
    XUIVector position = {};
    XuiElementGetPosition(Find("ClickableText2"), &position);
    EXPECT_EQ(200.0f, position.x);
    EXPECT_EQ(60.0f, position.y);

    EXPECT_NE(nullptr, Xui::XuiControlFromHandle(Find("ImageIcon0"))->m_pCurrentImage);
    EXPECT_NE(nullptr, Xui::XuiControlFromHandle(Find("ImageIcon1"))->m_pCurrentImage);
    EXPECT_EQ(nullptr, Xui::XuiControlFromHandle(Find("ImageIcon2"))->m_pCurrentImage);
    EXPECT_FALSE(Shown(Find("Button0")));
    EXPECT_TRUE(Shown(Find("Button")));
    Frames(10);
    ISUI_Close(Find("Section"));
}

TEST_F(BranchBoxOnStage, AChoiceWithoutTipLaunchesAtOnceAndOnce)
{
    _XUIOBJ* box = OfferBranch();
    ASSERT_NE(nullptr, box);
    EXPECT_TRUE(ISUI_IsSpreadBranchSelectePromptingVisible());
    EXPECT_FALSE(Shown(ISCore_CurrentScene(IStage::NavID_Menu)));
    EXPECT_EQ("Go", Xui::XuiControlFromHandle(Find("ClickableText1"))->m_Text);

    Press("ImageIcon1");
    EXPECT_TRUE(Launched(1, 1));
    // The numbered buttons come back with the choice.
    EXPECT_TRUE(Shown(Find("Button0")));
    Engine().markDestinationPage(-1, -1, static_cast<Tomora::EReadMode>(-1));
    ASSERT_TRUE(UntilLeft());
    Frames(5);
    EXPECT_EQ(-1, Engine().getDestSpread());
    EXPECT_TRUE(Shown(ISCore_CurrentScene(IStage::NavID_Menu)));
}

TEST_F(BranchBoxOnStage, AChoiceWithATipLaunchesOnceTheBoxHasLeft)
{
    ASSERT_NE(nullptr, OfferBranch());
    // The arrival tip plays; the choice's tip replaces it.
    EXPECT_TRUE(ISSnd_IsSequencePlaying(0));
    Press("ClickableText0");
    EXPECT_EQ(-1, Engine().getDestSpread());
    EXPECT_TRUE(ISSnd_IsSequencePlaying(0));
    // A second press is ignored until the box has left.
    Press("ImageIcon1");
    EXPECT_EQ(-1, Engine().getDestSpread());
    Frames(4);
    EXPECT_TRUE(ISUI_IsSpreadBranchSelectePromptingVisible());
    ASSERT_TRUE(UntilLeft());
    EXPECT_TRUE(Launched(0, 1));
    Engine().markDestinationPage(-1, -1, static_cast<Tomora::EReadMode>(-1));
    Frames(10);
    EXPECT_EQ(-1, Engine().getDestSpread());
}

TEST_F(BranchBoxOnStage, ABoxClosedBeforeTheChoiceTipEndsIsNotClosedAgain)
{
    ASSERT_NE(nullptr, OfferBranch());
    Press("ClickableText0");
    // The numbered button shown with the choice closes the box itself.
    Press("Button0");
    ASSERT_TRUE(UntilLeft());
    EXPECT_TRUE(Launched(0, 1));
    Frames(10);
    // The tip has ended after the box was destroyed.
    EXPECT_FALSE(ISSnd_IsSequencePlaying(0));
}

TEST_F(BranchBoxOnStage, AChoiceWhoseTipDoesNotPlayLaunchesAtOnce)
{
    std::string flowChart = kFlowChart;
    flowChart.replace(flowChart.find("ChoiceTip"), 9, "NoSuchTip");
    std::ofstream("Book/FlowChart.xml") << flowChart;
    ASSERT_TRUE(Engine().loadBook(mDir + "/Book/Book.xml"));
    ASSERT_TRUE(Engine().internal_LoadSpreadData(0, 0));
    ASSERT_NE(nullptr, OfferBranch());
    Press("ImageIcon0");
    EXPECT_TRUE(Launched(0, 1));
    EXPECT_TRUE(UntilLeft());
}

TEST_F(BranchBoxOnStage, OtherButtonsAndBadChoicesCloseWithoutLaunch)
{
    struct Case {
        const char* pressed;
        int readMode;
        int readModeAfter;
        bool traced;
    };
    const Case cases[] = {
        {"Button", 1, 1, false},
        {"Button", 0, 2, false},
        // Only two choices are offered.
        {"ImageIcon2", 0, 2, true},
    };
    for (const Case& c : cases) {
        // Someone else holds the any-input counter: the box leaves it alone.
        appGet()->RaiseAnyInput();
        const int32_t held = appGet()->GetAnyInputCounter();
        ASSERT_NE(nullptr, OfferBranch()) << c.pressed;
        ASSERT_TRUE(ISSnd_IsSequencePlaying(0));
        ISCore_SetReadMode(c.readMode, 1);
        testing::internal::CaptureStdout();
        Press(c.pressed);
        const std::string traces = testing::internal::GetCapturedStdout();
        EXPECT_EQ(c.traced, traces.find("BranchBox: Invalid Id 2!") != std::string::npos) << traces;
        if (!c.traced) {
            EXPECT_FALSE(ISSnd_IsSequencePlaying(0)) << c.pressed;
        }
        ASSERT_TRUE(UntilLeft()) << c.pressed;
        Frames(10);
        EXPECT_EQ(-1, Engine().getDestSpread()) << c.pressed;
        EXPECT_FALSE(Launched(-1, -1)) << c.pressed;
        EXPECT_EQ(c.readModeAfter, ISCore_GetReadMode()) << c.pressed;
        EXPECT_EQ(held, appGet()->GetAnyInputCounter()) << c.pressed;
        appGet()->LowerAnyInput();
        ASSERT_TRUE(Engine().internal_LoadSpreadData(0, 0));
    }
}

}  // namespace
