// The binding of a loaded spread scene to the engine: its story-text controls
// become the presenters of their page and level and take that page's text,
// layout and word times; its first three end-of-book answer buttons are kept
// and hidden. A running stage over the fixture book (Spread1 holds Page1 and
// Page2) with story texts of its own.
#include "IStage/RunningStageTestSupport.h"

#include "DataBase/StoryTextBase.h"
#include "GEBase/Rflx.h"
#include "IStage/ISButton.h"
#include "IStage/ISMediaText.h"
#include "IStage/ISObjectCast.h"
#include "IStage/IStageModule.h"
#include "Tomora/PageResource.h"
#include "Tomora/SpreadResource.h"
#include "TomoraTestSupport.h"
#include "xui/Class/XuiElementClass.h"

#include <fstream>
#include <string>
#include <vector>

namespace {

using IStage::ISMediaText;
using Tomora::QzEngine;
using tomoratest::engine;
using tomoratest::tracesOf;

class StageObjectBindingTest : public stagetest::ISCoreStage {
protected:
    const char* Group() const override { return "TomoraStageObjects"; }

    void PrepareFolder() override { ASSERT_EQ(0, system((std::string("cp -r '") + SB_TEST_DIR + "/Data/Book' .").c_str())); }

    // Page1: level 1 with times and a layout, level 2 only "--", blanks and
    // line ends (nothing narrated), level 3 without times; Page2 level 1.
    static void writeStoryTexts()
    {
        const std::string folder = std::string("Data/") + ISCore_GetBookName() + "/Languages";
        ASSERT_EQ(0, system(("mkdir -p '" + folder + "'").c_str()));
        std::ofstream(folder + "/Story_US.xml") << R"(<?xml version="1.0"?>
<StoryTexts LineSpace="3">
  <StoryText><ID>0_1_L1_Story</ID><Text>I see a cat.</Text>
    <HightlightInfo>0.25;0.5;1.125;2</HightlightInfo>
    <TextProp>X : 20, Y : 180, Width : 440, Height : 60</TextProp></StoryText>
  <StoryText><ID>0_1_L2_Story</ID><Text>-- --|--|</Text></StoryText>
  <StoryText><ID>0_1_L3_Story</ID><Text>No times here.</Text></StoryText>
  <StoryText><ID>0_2_L1_Story</ID><Text>The dog runs.</Text></StoryText>
</StoryTexts>
)";
    }

    std::string BookSection() const override
    {
        return "<g nodeType=\"nodeProperty\">" + stagetest::Prop("StoryTextMdd", "Story") +
               stagetest::Prop("BookStructPath", "Book/Book.xml") + stagetest::Prop("BookLevelSet", "L0") + "</g>";
    }

    void SetUp() override
    {
        ASSERT_EQ(rflx::ec_ok, rflx::initialize());
        stagetest::ISCoreStage::SetUp();
        mSpread = ISCore_CurrentScene(IStage::NavID_Book);
        ASSERT_NE(nullptr, mSpread);
        writeStoryTexts();
        tracesOf([] { QzEngine::startUp(); });
        mStarted = true;
        ASSERT_EQ(engine().spreadNum(), 2);
        ASSERT_TRUE(engine().internal_LoadSpreadData(0, 0));
    }

    void TearDown() override
    {
        if (mStarted) {
            engine().switchTo(Tomora::ESS_Dummy);
            engine().step(0);
        }
        stagetest::ISCoreStage::TearDown();
        if (mStarted)
            tracesOf([] { QzEngine::shutDown(); });
    }

    // A control of the class under parent (the spread scene by default).
    _XUIOBJ* add(const char* className, const char* id, _XUIOBJ* parent = nullptr)
    {
        _XUIOBJ* object = nullptr;
        EXPECT_EQ(XUI_S_OK, XuiCreateObject(className, &object));
        if (!object)
            return nullptr;
        Xui::XuiElementFromHandle(object)->m_Id = id;
        EXPECT_EQ(XUI_S_OK, XuiElementAddChild(parent ? parent : mSpread, object));
        return object;
    }

    _XUIOBJ* addText(int level, int page, _XUIOBJ* parent = nullptr)
    {
        _XUIOBJ* object = add("ISMediaText", "Story", parent);
        ISMediaText* text = IStage::ISObjectCast<ISMediaText>(object);
        EXPECT_NE(nullptr, text);
        if (text) {
            text->m_nLevel = level;
            text->m_nPage = page;
            // What the scene file gave it.
            text->m_nLeading = -7;
            text->m_HighlightTimes = {-1};
        }
        XuiElementSetBounds(object, 11, 12);
        return object;
    }

    static ISMediaText& textOf(_XUIOBJ* object) { return *IStage::ISObjectCast<ISMediaText>(object); }

    static Tomora::PageResource& page(int index) { return *engine().getCurSpread()->pageList[index]; }

    _XUIOBJ* mSpread = nullptr;
    bool mStarted = false;
};

TEST_F(StageObjectBindingTest, StoryTextsBecomeThePresentersOfTheirPageAndLevel)
{
    _XUIOBJ* group = add("XuiElement", "Group");
    _XUIOBJ* timed = addText(1, 1);
    _XUIOBJ* silent = addText(2, 1, group);
    _XUIOBJ* untimed = addText(3, 1);
    _XUIOBJ* second = addText(1, 2, group);
    // Unbound: every level, a page outside the spread, a page without text.
    _XUIOBJ* everyLevel = addText(0, 1);
    _XUIOBJ* farPage = addText(1, 3);
    _XUIOBJ* noText = addText(2, 2);

    ASSERT_TRUE(engine().internal_CacheStageObjects());

    EXPECT_EQ(XuiGetOuter(timed), page(0).storyTextPresenters[0]);
    EXPECT_EQ(XuiGetOuter(silent), page(0).storyTextPresenters[1]);
    EXPECT_EQ(XuiGetOuter(untimed), page(0).storyTextPresenters[2]);
    EXPECT_EQ(XuiGetOuter(second), page(1).storyTextPresenters[0]);
    // A level without a text is bound, but keeps what the scene gave it.
    EXPECT_EQ(XuiGetOuter(noText), page(1).storyTextPresenters[1]);
    EXPECT_EQ(nullptr, page(1).storyTextPresenters[2]);
    EXPECT_EQ(XuiGetOuter(timed), engine().getStoryTextPresenter(0, Tomora::ELI_Level1));

    // The stored times in milliseconds, the text's layout and the leading.
    EXPECT_EQ((std::vector<int>{250, 500, 1125, 2000}), textOf(timed).m_HighlightTimes);
    EXPECT_EQ(3, textOf(timed).m_nLeading);
    Xui::XuiElement* element = Xui::XuiElementFromHandle(timed);
    EXPECT_FLOAT_EQ(440.0f, element->m_Width);
    EXPECT_FLOAT_EQ(60.0f, element->m_Height);
    XUIVector position{};
    XuiElementGetPosition(timed, &position);
    EXPECT_FLOAT_EQ(20.0f, position.x);
    EXPECT_FLOAT_EQ(180.0f, position.y);

    // Nothing narrated: one time every 75 ms for each word.
    StoryText* silentText = engine().getStoryText(0, Tomora::ELI_Level2, 0);
    ASSERT_NE(nullptr, silentText);
    std::vector<int> expected;
    for (size_t i = 0; i < silentText->words.size(); ++i) {
        EXPECT_TRUE(silentText->words[i].flags & Word::kNotNarrated) << silentText->words[i].text;
        expected.push_back(75 * static_cast<int>(i + 1));
    }
    ASSERT_GE(expected.size(), 3u);
    EXPECT_EQ(expected, textOf(silent).m_HighlightTimes);
    // Narrated words without times start at 0; the scene's layout stays.
    EXPECT_EQ((std::vector<int>{0, 0, 0}), textOf(untimed).m_HighlightTimes);
    EXPECT_FLOAT_EQ(11.0f, Xui::XuiElementFromHandle(untimed)->m_Width);
    XuiElementGetPosition(untimed, &position);
    EXPECT_FLOAT_EQ(0.0f, position.x);

    for (_XUIOBJ* unbound : {everyLevel, farPage, noText}) {
        EXPECT_EQ(-7, textOf(unbound).m_nLeading);
        EXPECT_EQ(std::vector<int>{-1}, textOf(unbound).m_HighlightTimes);
    }

    // Bound again without a control: the page keeps no handle of it.
    ASSERT_EQ(XUI_S_OK, XuiDestroyObject(group));
    ASSERT_TRUE(engine().internal_CacheStageObjects());
    EXPECT_EQ(XuiGetOuter(timed), page(0).storyTextPresenters[0]);
    EXPECT_EQ(nullptr, page(0).storyTextPresenters[1]);
    EXPECT_EQ(nullptr, page(1).storyTextPresenters[0]);
}

TEST_F(StageObjectBindingTest, TheThreeSmallestAnswerButtonIdsAreKeptAndHidden)
{
    _XUIOBJ* group = add("XuiElement", "Answers");
    _XUIOBJ* d = add("ISButton", "EOB_Question_D");
    _XUIOBJ* b = add("ISButton", "EOB_Question_B", group);
    _XUIOBJ* c = add("ISButton", "EOB_Question_C");
    _XUIOBJ* a = add("ISButton", "EOB_Question_A", group);
    // Not answers: another prefix, and a plain element with the prefix.
    _XUIOBJ* other = add("ISButton", "EOB_Questio");
    _XUIOBJ* plain = add("XuiElement", "EOB_Question_0");

    ASSERT_TRUE(engine().internal_CacheStageObjects());

    Tomora::SpreadResource* spread = engine().getCurSpread();
    EXPECT_EQ(3, spread->eobAnswerCount);
    EXPECT_EQ(XuiGetOuter(a), spread->eobAnswers[0]);
    EXPECT_EQ(XuiGetOuter(b), spread->eobAnswers[1]);
    EXPECT_EQ(XuiGetOuter(c), spread->eobAnswers[2]);
    for (_XUIOBJ* hidden : {a, b, c})
        EXPECT_EQ(0, Xui::XuiElementIsVisible(hidden)) << Xui::XuiObjectId(hidden);
    for (_XUIOBJ* shown : {d, other, plain})
        EXPECT_EQ(1, Xui::XuiElementIsVisible(shown)) << Xui::XuiObjectId(shown);

    // A scene with one answer: the count follows and the other slots empty.
    ASSERT_EQ(XUI_S_OK, XuiDestroyObject(group));
    ASSERT_EQ(XUI_S_OK, XuiDestroyObject(c));
    ASSERT_TRUE(engine().internal_CacheStageObjects());
    EXPECT_EQ(1, spread->eobAnswerCount);
    EXPECT_EQ(XuiGetOuter(d), spread->eobAnswers[0]);
    EXPECT_EQ(nullptr, spread->eobAnswers[1]);
    EXPECT_EQ(nullptr, spread->eobAnswers[2]);
}

}  // namespace
