// The book HUD's parts: its map texts, the table of contents, the reading
// level tutorial, the mini-game menu, the preview paths and the skin.
#include "BookHUDTestSupport.h"

#include <functional>
#include <vector>

#include "xui/Class/XuiControlClass.h"

namespace {

using hudtest::BookHUDOnSample;
typedef std::vector<std::vector<int>> Entries;

Entries EntriesOf(const ZuziDorHUD::TocMap& map)
{
    Entries entries;
    for (const ZuziDorHUD::TocEntry& e : map)
        entries.push_back({e[0], e[1], e[2]});
    return entries;
}

std::string Traces(const std::function<void()>& call)
{
    testing::internal::CaptureStdout();
    call();
    return testing::internal::GetCapturedStdout();
}

TEST(ZuziDorHUDMapTest, EntriesAreReadAndMalformedOnesSkippedWithATrace)
{
    const struct {
        const char* text;
        Entries entries;
        const char* traced;  // null: nothing traced
    } cases[] = {
        {"<1,0-1><2,3-2>", {{1, 0, 1}, {2, 3, 2}}, nullptr},
        {"<1,0-1>\n  <2,3-2>", {{1, 0, 1}, {2, 3, 2}}, nullptr},
        {"", {}, nullptr},
        {"<5,2147483647-1>", {{5, 2147483647, 1}}, nullptr},
        {"garbage", {}, "stray character"},
        {"<1,x0-1>", {{1, 0, 1}}, "stray character"},
        {"<1,0-1<2,3-2>", {{2, 3, 2}}, "without '>'"},
        {"<1,0-1><2,3-2", {{1, 0, 1}}, "without '>'"},
        {"1,0-1>", {}, "without '<'"},
        {"<1,2147483648-1><2,3-2>", {{2, 3, 2}}, "too large"},
        {"<1,0-99999999999999999999999><2,3-2>", {{2, 3, 2}}, "too large"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ZuziDorHUD::TocMap map;
        const std::string out = Traces([&] { ZuziDorHUD::MakeTocMap(map, c.text); });
        EXPECT_EQ(c.entries, EntriesOf(map));
        if (c.traced)
            EXPECT_NE(std::string::npos, out.find(c.traced)) << out;
        else
            EXPECT_EQ("", out);
    }
}

TEST(ZuziDorHUDMapTest, ControlAndAnimationNames)
{
    std::string name = "kept", big, endBig;
    ZuziDorHUD::GetControlName(2, "ReadingLevel", name);
    EXPECT_EQ("Reading level\\ReadingLevel_2", name);
    ZuziDorHUD::GetControlName(2, "ReadingMode", name);
    EXPECT_EQ("Reading mode\\Read on my own", name);
    ZuziDorHUD::GetControlName(4, "ReadingLevel", name);
    EXPECT_EQ("Reading level\\", name);
    ZuziDorHUD::GetControlName(1, "Other", name);
    EXPECT_EQ("Reading level\\", name);
    ZuziDorHUD::GetAnimationString(0, "ReadingMode", big, endBig);
    EXPECT_EQ("Read to me_big", big);
    EXPECT_EQ("End_Read to me_big", endBig);
    ZuziDorHUD::GetAnimationString(3, "ReadingLevel", big, endBig);
    EXPECT_EQ("ReadingLevel_3_big", big);
    EXPECT_EQ("End_ReadingLevel_3_big", endBig);
}

// The first opening of the reading-level menu speaks its tutorial on slot 10
// and holds input back until it has played; the second plays the menu's own
// sound and holds nothing.
TEST_F(BookHUDOnSample, TheFirstOpeningPlaysTheTutorialTheSecondTheMenuSound)
{
    ArchiveTutorial* tutorials = GetTitleArchiver()->data_of<ArchiveTutorial>();
    Notify("ReadingLevel", XN_PRESS);
    EXPECT_TRUE(tutorials->IsTutorialChecked(ETT_ReadingLevel));
    EXPECT_EQ(1, ISSnd_IsSequencePlaying(10));
    EXPECT_EQ(1, Counter());
    for (int f = 0; f < 120 && ISSnd_IsSequencePlaying(10); ++f)
        Frame();
    EXPECT_EQ(0, Counter());

    Notify("ReadingLevel", XN_PRESS);
    EXPECT_EQ(0, ISSnd_IsSequencePlaying(10));
    EXPECT_EQ(1, ISSnd_IsSequencePlaying(0));
    EXPECT_EQ(0, Counter());
    EXPECT_EQ("ReadingLevel", mHud->m_OpenMenu);
}

// A cue with user value 10 that ended before (a pop-up plays its cues with
// its state as user value) leaves the slot's sound marked as stopped. The
// first opening still holds input only until its tutorial has played.
TEST_F(BookHUDOnSample, AnEarlierCueOfTheTutorialSlotLeavesInputFreeAfterTheTutorial)
{
    ASSERT_GE(ISSnd_PlaySequence("All_All_All_Tutorial_StoryMap", 10, -1, 1, 0, nullptr, 0, nullptr, nullptr), 0);
    ASSERT_TRUE(PlayOut(10));

    Notify("ReadingLevel", XN_PRESS);
    EXPECT_EQ(1, ISSnd_IsSequencePlaying(10));
    EXPECT_EQ(1, Counter());
    ASSERT_TRUE(PlayOut(10));
    EXPECT_EQ(0, Counter());
}

// The selection of a pressed spread button: its map entry, else the spread
// before its number and page 1.
TEST_F(BookHUDOnSample, ASpreadButtonSelectsItsMapEntryElseTheSpreadBeforeItsNumber)
{
    mHud->m_SpreadMap.clear();
    ZuziDorHUD::MakeTocMap(mHud->m_SpreadMap, "<1,0-1><2,3-2>");
    const struct {
        const char* button;
        int selected, spread, page;
    } cases[] = {{"PreviewButton2", 2, 3, 2}, {"PreviewButton5", 5, 4, 1}, {"PreviewButton1", 1, 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        mHud->m_LastPressed = c.button;
        mHud->HandleSpreadTOCButton();
        EXPECT_EQ(c.selected, mHud->m_nSpreadSelected);
        EXPECT_EQ(c.spread, mHud->m_nSelectedSpread);
        EXPECT_EQ(c.page, mHud->m_nSelectedSpreadPage);
    }
}

// Three spread buttons lay out buttons 1 to 6 in one row of three, shown
// twice: button 4 where button 1 is. The sample's HUD holds buttons 1 to 3;
// the test adds 4 to 6. The scene and the group are 480 wide, so the row
// starts at (480 - 370) / 2.
TEST_F(BookHUDOnSample, ThreeSpreadButtonsLayOutSixButtons)
{
    _XUIOBJ* group = Control("PreviewGroup");
    ASSERT_NE(nullptr, group);
    for (const char* id : {"PreviewButton4", "PreviewButton5", "PreviewButton6"}) {
        _XUIOBJ* button = nullptr;
        ASSERT_EQ(XUI_S_OK, XuiCreateObject("XuiButton", &button));
        Xui::XuiElementFromHandle(button)->m_Id = id;
        ASSERT_EQ(XUI_S_OK, XuiElementAddChild(group, button));
    }
    mHud->m_nSpreadButtonCount = 3;
    Notify("TableofContents", XN_PRESS);
    EXPECT_EQ("TableofContents", mHud->m_OpenMenu);
    const float expectedX[] = {55, 130, 205, 55, 130, 205};
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE(n);
        _XUIOBJ* button = Control(("PreviewButton" + std::to_string(n)).c_str());
        ASSERT_NE(nullptr, button);
        XUIVector position = {};
        XuiElementGetPosition(button, &position);
        EXPECT_EQ(expectedX[n - 1], position.x);
        EXPECT_EQ(0.0f, position.y);
        EXPECT_TRUE(Xui::XuiElementFromHandle(button)->m_bShowState);
    }
}

// Each of the sample's three buttons takes its own preview.
TEST_F(BookHUDOnSample, SpreadButtonsTakeTheirPreviewPaths)
{
    Notify("TableofContents", XN_PRESS);
    for (int n = 1; n <= 3; ++n) {
        XUIMessageSourceImage image = {nullptr};
        XuiSendMessageData(Control(("PreviewButton" + std::to_string(n)).c_str()), XM_GET_SOURCE_DATA_IMAGE, &image,
                           sizeof(image));
        ASSERT_NE(nullptr, image.szPath);
        EXPECT_EQ("Data/Sample/Preview/Sample_" + std::to_string(n) + ".png", std::string(image.szPath));
    }
}

class BadPreviewFormat : public BookHUDOnSample {
protected:
    void EditConfig(std::string& config) const override
    {
        const std::string good = "Data/Sample/Preview/%s_%d.png";
        config.replace(config.find(good), good.size(), "Data\\Sample\\Preview\\%s_%d_%s.png");
    }
};

// A preview format other than one "%s" followed by one "%d" sets no picture.
TEST_F(BadPreviewFormat, IsTracedAndSetsNoPicture)
{
    _XUIOBJ* button = Control("PreviewButton1");
    const std::string out =
        Traces([&] { ZuziDorHUD::SetPreviewImage(button, "PreviewButton1", "Root.HUDPreview", 1); });
    EXPECT_NE(std::string::npos, out.find("is not a path with one %s and one %d")) << out;
    XUIMessageSourceImage image = {nullptr};
    XuiSendMessageData(button, XM_GET_SOURCE_DATA_IMAGE, &image, sizeof(image));
    EXPECT_EQ("", std::string(image.szPath ? image.szPath : ""));
}

class MiniGameMenu : public BookHUDOnSample {
protected:
    void EditConfig(std::string& config) const override
    {
        AddToBook(config, IntKey("MiniGameCount", 2) + IntKey("MiniGameTocButtonCount", 3) +
                              StringKey("MiniGameTocMapTable", "&lt;3,1-2&gt;"));
    }

    // The button chosen and the HUD's closing transition ended.
    std::string Choose(const char* button)
    {
        mHud->m_LastPressed = button;
        mHud->HandleMiniGameTOCButton();
        XUIMessageTransition out = {};
        out.nKind = 2;
        int32_t handled = 0;
        return Traces([&] { mHud->OnTransitionEnd(&out, handled); });
    }
};

// With two mini-games, button 3 opens its activity's spread (from the map:
// spread 1, page 2) and button 2 launches game 1.
TEST_F(MiniGameMenu, ButtonsAboveTheGameCountOpenActivitySpreads)
{
    EXPECT_EQ(2, mHud->m_nMiniGameCount);
    Tomora::QzEngine& engine = Tomora::QzEngine::instance();
    ASSERT_NE(Tomora::ESS_Loading, engine.getCurrentStateId());
    const std::string out = Choose("MiniGameButton2");
    EXPECT_EQ(1, mHud->m_nMiniGameValue);
    EXPECT_EQ(std::string::npos, out.find("open activity")) << out;
    engine.step(0);
    EXPECT_NE(Tomora::ESS_Loading, engine.getCurrentStateId());

    EXPECT_EQ("", Choose("MiniGameButton3"));
    EXPECT_EQ(1, mHud->m_nMiniGameValue);
    EXPECT_EQ(2, mHud->m_nMiniGamePage);
    engine.step(0);
    EXPECT_EQ(Tomora::ESS_Loading, engine.getCurrentStateId());
}

// A game button whose value is no game id launches nothing.
TEST_F(MiniGameMenu, AValueOutsideTheGameIdsLaunchesNothing)
{
    mHud->m_MiniGameMap.clear();
    ZuziDorHUD::MakeTocMap(mHud->m_MiniGameMap, "<1,7-1><2,3-1>");
    for (const char* button : {"MiniGameButton1", "MiniGameButton2"}) {
        const std::string out = Choose(button);
        EXPECT_NE(std::string::npos, out.find("not a mini-game id")) << button << out;
    }
}

// The page shown now, chosen again, is gone to without reloading its spread;
// another page of another spread opens that spread.
TEST_F(BookHUDOnSample, TheCurrentPageChosenAgainDoesNotReloadTheSpread)
{
    Tomora::QzEngine& engine = Tomora::QzEngine::instance();
    ASSERT_TRUE(engine.internal_LoadSpreadData(0, 0));
    XUIMessageTransition out = {};
    out.nKind = 4;
    int32_t handled = 0;

    mHud->m_LastPressed = "PreviewButton1";
    mHud->m_nSelectedSpread = ISCore_GetSpreadIndex();
    mHud->m_nSelectedSpreadPage = ISCore_GetPageId();
    mHud->OnTransitionEnd(&out, handled);
    engine.step(0);
    EXPECT_NE(Tomora::ESS_Loading, engine.getCurrentStateId());
    EXPECT_EQ(0, engine.getCurSpreadIndex());

    mHud->m_nSelectedSpread = 1;
    mHud->m_nSelectedSpreadPage = 2;
    mHud->OnTransitionEnd(&out, handled);
    engine.step(0);
    EXPECT_EQ(Tomora::ESS_Loading, engine.getCurrentStateId());
}

// Key 4 presses the shown and enabled down arrow; the stage skips its input
// for a frame. Other keys are left to the stage.
TEST_F(BookHUDOnSample, KeyFourPressesTheDownArrow)
{
    XUIMessageInput key = {};
    key.dwKeyCode = 5;
    int32_t handled = 0;
    mHud->OnKeyDown(&key, handled);
    EXPECT_EQ(0, handled);
    EXPECT_EQ(0, ISInput_IsSkipOneFrame());
    key.dwKeyCode = 4;
    mHud->OnKeyDown(&key, handled);
    EXPECT_EQ(1, handled);
    EXPECT_EQ(1, ISInput_IsSkipOneFrame());
    // The arrow is a back button: the HUD slides out.
    EXPECT_EQ(1, ISCore_InTransition(IStage::NavID_Menu));
}

// A skin that does not load fails the HUD's set-up with a trace.
TEST_F(BookHUDOnSample, ASkinThatDoesNotLoadFailsTheInit)
{
    std::ifstream in("Data/config.xml");
    std::stringstream text;
    text << in.rdbuf();
    std::string config = text.str();
    const std::string skin = "Data/UI/BookHUDSkin.xui";
    config.replace(config.find(skin), skin.size(), "Data/UI/Missing.xui");
    std::ofstream("Data/other.xml") << config;
    gConfigFile.unload();
    ASSERT_TRUE(gConfigFile.load("Data/other"));
    int32_t handled = 0;
    XUIRESULT hr = 0;
    const std::string traced = Traces([&] { hr = mHud->OnInit(nullptr, handled); });
    EXPECT_EQ(static_cast<XUIRESULT>(0x80004005), hr);
    EXPECT_NE(std::string::npos, traced.find("ZuziDorHUD::OnInit XuiLoadVisualFromText failed! Data/UI/Missing.xui"))
        << traced;
}

}  // namespace
