// The glossary page on a running stage: a 480 x 272 page scene of class
// "ISGlossaryManager" whose visual names a button look with a text, the
// book's glossary settings in the configuration, and words handed to it as
// the book engine's visual-dictionary list would be.
#include "IStage/ISGlossaryManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "GERender/FTFont.h"
#include "IStage/ISButton.h"
#include "IStage/ISCastTo.h"
#include "IStage/ISCore.h"
#include "IStage/ISMessageBox.h"
#include "RunningStageTestSupport.h"
#include "Tomora/QzEngine.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Core/XuiFocus.h"
#include "xui/Core/XuiModule.h"
#include "xui/Core/XuiTimeline.h"

#include <sigc++/connection.h>

namespace {

using IStage::ISButton;
using IStage::ISCastTo;
using IStage::ISGlossaryManager;

const char kWordSkin[] = R"(<?xml version="1.0"?>
<XuiCanvas>
  <XuiVisual><Properties><Id>XuiButton</Id><Width>40</Width><Height>20</Height></Properties></XuiVisual>
  <XuiVisual><Properties><Id>GlossaryWord</Id><Width>120</Width><Height>25</Height></Properties>
    <XuiTextPresenter><Properties><Id>Label</Id><Width>120</Width><Height>25</Height><PointSize>16</PointSize>
    </Properties></XuiTextPresenter>
    <Timelines><NamedFrames>
      <NamedFrame><Name>Normal</Name><Time>0</Time></NamedFrame>
      <NamedFrame><Name>EndNormal</Name><Time>1</Time><Command>stop</Command></NamedFrame>
      <NamedFrame><Name>Focus</Name><Time>2</Time></NamedFrame>
      <NamedFrame><Name>EndFocus</Name><Time>3</Time><Command>stop</Command></NamedFrame>
    </NamedFrames></Timelines></XuiVisual>
  <XuiVisual><Properties><Id>NoText</Id><Width>120</Width><Height>25</Height></Properties>
    <XuiGroup><Properties><Id>Face</Id></Properties></XuiGroup></XuiVisual>
</XuiCanvas>
)";

// The scene, with the arrival's named frames on its own timeline.
std::string Scene(const char* visual)
{
    return std::string("<?xml version=\"1.0\"?>\n<XuiCanvas><XuiScene><Properties><Id>Glossary</Id>"
                       "<ClassOverride>ISGlossaryManager</ClassOverride><Width>480</Width><Height>272</Height>"
                       "<Visual>") +
           visual +
           "</Visual></Properties><Timelines><NamedFrames>"
           "<NamedFrame><Name>TransTo</Name><Time>0</Time></NamedFrame>"
           "<NamedFrame><Name>EndTransTo</Name><Time>10</Time><Command>stop</Command></NamedFrame>"
           "</NamedFrames></Timelines></XuiScene></XuiCanvas>\n";
}

const std::vector<std::string> kThirteen = {"Apple", "Bee",  "Cow",  "Duck", "Egg", "Fox", "Goat",
                                            "Hen",   "Ink",  "Jam",  "Kite", "Lamp", "Moon"};

class ISGlossaryManagerTest : public stagetest::ISCoreStage {
protected:
    const char* Group() const override { return "Glossary"; }
    void PrepareFolder() override
    {
        ASSERT_EQ(0, std::system(("mkdir -p Data/Fonts && cp '" + std::string(SB_SOURCE_DIR) +
                                  "/sample/Data/Fonts/DefaultMono.ttf' Data/Fonts/")
                                     .c_str()));
        std::ofstream("Data/UI/Skin.xui") << kWordSkin;
        std::ofstream("Data/UI/Glossary.xui") << Scene("GlossaryWord");
        std::ofstream("Data/UI/NoFont.xui") << Scene("NoText");
    }
    std::string BookSection() const override { return mSection; }
    void SetUp() override
    {
        ISCoreStage::SetUp();
        if (!FTF_HasInitialized()) {
            ASSERT_EQ(1, FTF_Initialize(nullptr));
        }
    }

    // The book's glossary settings, read again at the next page turn.
    void Settings(const std::string& lines, const std::string& order = "")
    {
        mSection = "<g nodeType=\"nodeProperty\"><p name=\"GlossaryLineCount\" type=\"int\" value=\"" + lines + "\"/>" +
                   (order.empty() ? "" : stagetest::Prop("GlossaryWordOrder", order)) + "</g>";
        WriteConfig(ISCore_GetBookName());
    }

    ISGlossaryManager* Open(const char* file, const std::vector<std::string>& words)
    {
        _XUIOBJ* scene = Show(IStage::NavID_Book, file);
        // Past its arrival: the HUD leaves a page in transition alone.
        for (int f = 0; f < 120 && ISCore_InTransition(IStage::NavID_Book); ++f)
            ISCore_RunFrame(16);
        ISGlossaryManager* glossary = ISCastTo<ISGlossaryManager>(scene);
        if (glossary)
            glossary->InitGlossaryButton(words);
        return glossary;
    }

    static _XUIOBJ* Button(size_t i)
    {
        return Xui::XuiFindChild(ISCore_CurrentScene(IStage::NavID_Book),
                                 ("GlossaryButton_" + std::to_string(i)).c_str(), nullptr);
    }

    // "index@x,y" for each shown button, in index order.
    static std::string Shown(size_t count)
    {
        std::string shown;
        for (size_t i = 0; i < count; ++i) {
            _XUIOBJ* button = Button(i);
            if (!button || !XuiElementIsShown(button))
                continue;
            XUIVector p = {};
            XuiElementGetPosition(button, &p);
            shown += std::to_string(i) + "@" + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)) + " ";
        }
        return shown;
    }

    // The x at which a word of that text stands in column 0.
    static int CellX(ISGlossaryManager* glossary, int column, const char* word)
    {
        return 50 + column * 125 + (120 - FTF_GetStringWidth(glossary->mFont, word)) / 2;
    }

    std::string mSection;
};

TEST_F(ISGlossaryManagerTest, ThirteenWordsOnFourLinesMakeTwoPagesTurnedByTheHud)
{
    Settings("4");
    ISGlossaryManager* glossary = Open("Glossary.xui", kThirteen);
    ASSERT_NE(glossary, nullptr);
    ASSERT_EQ(glossary->mButtons.size(), 13u);
    // The buttons start hidden, with the scene's visual and their word.
    EXPECT_EQ(Shown(13), "");
    EXPECT_STREQ(glossary->mButtons[0]->GetText(), "Apple");

    glossary->TurnToPage(0);
    ASSERT_NE(glossary->mFont, nullptr);
    EXPECT_EQ(glossary->mPageCount, 2);
    // The grid of a 480 x 272 scene with 4 lines starts at (50, 73).
    std::string page0;
    for (int i = 0; i < 12; ++i)
        page0 += std::to_string(i) + "@" + std::to_string(CellX(glossary, i % 3, kThirteen[size_t(i)].c_str())) +
                 "," + std::to_string(73 + (i / 3) * 30) + " ";
    EXPECT_EQ(Shown(13), page0);
    XUIMessageGetBounds bounds = {};
    XuiSendMessageData(Button(0), XM_GET_BOUNDS, &bounds, sizeof(bounds));
    EXPECT_EQ(int(bounds.width), FTF_GetStringWidth(glossary->mFont, "Apple"));
    EXPECT_EQ(bounds.height, 25.0f);

    // The HUD's next and previous commands turn the glossary's pages; past
    // its ends they are the book's.
    Tomora::QzEngine& engine = Tomora::QzEngine::instance();
    int bookTurns = 0;
    sigc::connection next = engine.mSigGotoNextPage.connect([&] { ++bookTurns; return true; });
    sigc::connection prev = engine.mSigGotoPrevPage.connect([&] { ++bookTurns; return true; });
    ISCore_HUDCommand(Tomora::EHCMD_NextPage);
    EXPECT_EQ(glossary->mCurrentPage, 1);
    EXPECT_EQ(Shown(13), "12@" + std::to_string(CellX(glossary, 0, "Moon")) + ",73 ");
    EXPECT_FALSE(glossary->TurnForward());
    EXPECT_EQ(glossary->mCurrentPage, 1);
    EXPECT_TRUE(glossary->TurnBack());
    EXPECT_EQ(Shown(13), page0);
    EXPECT_FALSE(glossary->TurnBack());
    EXPECT_EQ(bookTurns, 0);
    next.disconnect();
    prev.disconnect();

    // A page past the last, or before the first, changes nothing.
    testing::internal::CaptureStdout();
    glossary->TurnToPage(2);
    glossary->TurnToPage(-1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Glossary page is out of range."), std::string::npos) << out;
    EXPECT_EQ(glossary->mCurrentPage, 0);
    EXPECT_EQ(Shown(13), page0);
}

// A touch on an empty place of the page gives the scene the focus, and its
// visual (the word buttons' look) plays its focus state, whose end reaches
// the scene as well: the page of words stays. The end of the scene's own
// timeline, its arrival, shows the first page again.
TEST_F(ISGlossaryManagerTest, OnlyTheScenesOwnTimelineShowsTheFirstPage)
{
    Settings("4");
    ISGlossaryManager* glossary = Open("Glossary.xui", kThirteen);
    ASSERT_NE(glossary, nullptr);
    glossary->TurnToPage(0);
    const std::string page0 = Shown(13);
    ASSERT_TRUE(glossary->TurnForward());
    const std::string page1 = Shown(13);
    ASSERT_EQ(page1.substr(0, 3), "12@");

    _XUIOBJ* scene = ISCore_CurrentScene(IStage::NavID_Book);
    ASSERT_TRUE(XUI_SUCCEEDED(XuiElementSetUserFocus(scene, XuiGetMouseUser())));
    for (int f = 0; f < 30; ++f)
        ISCore_RunFrame(16);
    EXPECT_EQ(glossary->mCurrentPage, 1);
    EXPECT_EQ(Shown(13), page1);

    ASSERT_TRUE(XUI_SUCCEEDED(Xui::XuiElementPlayTimelineB(scene, "TransTo", "EndTransTo", 0, 0)));
    for (int f = 0; f < 30; ++f)
        ISCore_RunFrame(16);
    EXPECT_EQ(glossary->mCurrentPage, 0);
    EXPECT_EQ(Shown(13), page0);
}

TEST_F(ISGlossaryManagerTest, AWordOrderPicksTheCellsOfEachLine)
{
    std::vector<tMath::tVector<float, 3>> order;
    // a and b stay from the group before when a group leaves them out;
    // characters other than 0, 1, ',' and the brackets do not count.
    ISGlossaryManager::MakeWordOrder(order, " x<1,0,1> > <0,1,0><1 ,x><>");
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order[0].x, 1.0f);
    EXPECT_EQ(order[0].z, 1.0f);
    EXPECT_EQ(order[1].y, 1.0f);
    EXPECT_EQ(order[2].x, 1.0f);
    EXPECT_EQ(order[2].y, 1.0f);
    EXPECT_EQ(order[2].z, 0.0f);
    EXPECT_EQ(order[3].x, 1.0f);
    EXPECT_EQ(order[3].z, 0.0f);

    Settings("2", "<1,0,1><0,1,0>");
    ISGlossaryManager* glossary = Open("Glossary.xui", kThirteen);
    ASSERT_NE(glossary, nullptr);
    glossary->TurnToPage(0);
    // Top: (272 - 60 - 5) / 2, toward zero.
    EXPECT_EQ(Shown(13), "0@" + std::to_string(CellX(glossary, 0, "Apple")) + ",103 1@" +
                             std::to_string(CellX(glossary, 2, "Bee")) + ",103 2@" +
                             std::to_string(CellX(glossary, 1, "Cow")) + ",133 ");
    // Pages of six: the next page starts at index 6.
    EXPECT_TRUE(glossary->TurnForward());
    EXPECT_EQ(Shown(13).substr(0, 2), "6@");
    EXPECT_EQ(glossary->mPageCount, 3);

    // No line at all divides by nothing: 4 lines are used.
    testing::internal::CaptureStdout();
    Settings("0");
    glossary->TurnToPage(0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("GlossaryLineCount 0 is below 1"), std::string::npos) << out;
    EXPECT_EQ(glossary->mPageCount, 2);
}

TEST_F(ISGlossaryManagerTest, APressedWordAsksForItsPopupInLowerCase)
{
    Settings("4");
    ISGlossaryManager* glossary = Open("Glossary.xui", kThirteen);
    ASSERT_NE(glossary, nullptr);
    glossary->TurnToPage(0);
    std::vector<std::string> asked;
    sigc::connection c = Tomora::QzEngine::instance().mSigVisualDictionary.connect(
        [&](const IStage::ISMBVisualDictionary* record) {
            asked.push_back(std::string(record->mWord) + "/" + record->mSequence);
        });
    // A press of the button bubbles to the scene; a press from anything not
    // a glossary button is not a word.
    XuiBubbleNotify(Button(0), XN_PRESS, Button(0), 0, nullptr);
    _XUIOBJ* scene = ISCore_CurrentScene(IStage::NavID_Book);
    XuiBubbleNotify(scene, XN_PRESS, scene, 0, nullptr);
    c.disconnect();
    EXPECT_EQ(asked, std::vector<std::string>{"apple/apple_vd"});
}

TEST_F(ISGlossaryManagerTest, NoWordsOrNoFontShowNoPage)
{
    Settings("4");
    ISGlossaryManager* glossary = Open("Glossary.xui", {});
    ASSERT_NE(glossary, nullptr);
    EXPECT_TRUE(glossary->mButtons.empty());
    testing::internal::CaptureStdout();
    glossary->TurnToPage(0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Glossary page is out of range."), std::string::npos) << out;
    EXPECT_FALSE(glossary->TurnForward());
    EXPECT_FALSE(glossary->TurnBack());

    // Without a text in the scene's visual no page is shown, silently.
    glossary = Open("NoFont.xui", kThirteen);
    ASSERT_NE(glossary, nullptr);
    testing::internal::CaptureStdout();
    glossary->TurnToPage(0);
    out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(glossary->mFont, nullptr);
    EXPECT_EQ(glossary->mPageCount, 0);
    EXPECT_EQ(Shown(13), "");
    EXPECT_EQ(out.find("Glossary page"), std::string::npos) << out;
}

}  // namespace
