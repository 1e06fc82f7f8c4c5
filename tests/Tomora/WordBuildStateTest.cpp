// The word builder on the sample's "WordBuilder" page on a running stage: the
// board laid out for one-letter and letter-pair questions, the fill check,
// the built word read back, the reaction chains, the attempts, the HUD
// commands and content that cannot play.
#include "Tomora/ActivityState/WordBuildState.h"

#include "GEBase/Rflx.h"
#include "IStage/ISCastTo.h"
#include "IStage/ISCore.h"
#include "IStage/ISSndSequencer.h"
#include "IStage/ISWordBuildItem.h"
#include "Tomora/ActivityState.h"
#include "Tomora/QzEngine.h"
#include "Tomora/SpreadResource.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Core/XuiFocus.h"

#include "../IStage/RunningStageTestSupport.h"
#include "IStage/SequencerTestSupport.h"
#include "Selk/HostControl.h"
#include "SampleActivityStage.h"
#include "TomoraTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

using IStage::ISWordBuildItem;
using Tomora::QzEngine;
using Tomora::WordBuildState;
using tomoratest::engine;
using tomoratest::tracesOf;

class WordBuildStateTest : public tomoratest::SampleActivityStage {
protected:
    const char* Group() const override { return "TomoraWordBuildState"; }

    // The word builder while it runs; null otherwise.
    static WordBuildState* Builder() { return RunningActivity<WordBuildState>(Tomora::EACTS_WORDBUILD); }

    static bool InPhase(Tomora::eWordBuildState phase) { return Builder() && Builder()->innerState() == phase; }

    void OpenWordBuilder()
    {
        int index = -1;
        for (int i = 0; i < engine().spreadNum(); ++i)
            if (engine().getSpreadResource(i) && engine().getSpreadResource(i)->spreadName == "WordBuilder")
                index = i;
        ASSERT_GE(index, 0);
        engine().launchSpread(index, 0, Tomora::ERM_ReadOnMyOwn);
        ASSERT_TRUE(RunUntil([] { return Builder() != nullptr; })) << engine().getCurrentStateId();
    }

    static bool Shown(_XUIOBJ* element)
    {
        const Xui::XuiElement* e = element ? Xui::XuiElementFromHandle(element) : nullptr;
        return e && e->m_Show && e->m_bShowState;
    }
    static std::string Visual(_XUIOBJ* element)
    {
        const std::string name = element ? Xui::XuiControlFromHandle(element)->m_Visual : "(none)";
        return name == XUI_NO_VISUAL ? "" : name;
    }
    static int Role(_XUIOBJ* element)
    {
        ISWordBuildItem* item = IStage::ISCastTo<ISWordBuildItem>(element);
        return item ? item->m_Role : -1;
    }
    // An item as "visual/role/enabled", or "-" when hidden.
    static std::string Item(_XUIOBJ* element)
    {
        if (!Shown(element))
            return "-";
        return Visual(element) + "/" + std::to_string(Role(element)) + "/" +
               std::to_string(XuiControlIsEnabled(element));
    }

};

TEST_F(WordBuildStateTest, TheBoardLaysOutSingleQuestionsByTheirCounts)
{
    OpenWordBuilder();
    WordBuildState* b = Builder();
    ASSERT_NE(b, nullptr);
    const struct {
        const char* pattern;
        std::vector<std::string> choices;
        int letterBegin, blankBegin;
        const char* tiles;  // which of the ten tiles show
        const char* gaps;   // which of the six gaps show
        const char* trace;
    } cases[] = {
        {"c#t", {"a", "o", "u"}, 1, 1, "0111000000", "011100", nullptr},
        {"c#t", {"a", "o"}, 2, 1, "0011000000", "011100", nullptr},
        {"c#t", {"a", "o", "u", "a", "o"}, 0, 1, "1111100000", "011100", nullptr},
        {"c#t", {"a", "o", "u", "a", "o", "u"}, 0, 1, "1111110000", "011100", "WordBuild has too much letters"},
        {"", {"a"}, 2, 3, "0010000000", "000000", nullptr},
        {"ca##to", {"a"}, 2, 0, "0010000000", "111111", "WordBuild has too much Blanks"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " with " + std::to_string(c.choices.size()) + " choices");
        const std::string out = tracesOf([&] {
            b->setQuestion(c.pattern, c.choices, {{c.pattern, ""}});
            b->setButtonsText();
        });
        EXPECT_EQ(b->letterBegin(), c.letterBegin);
        EXPECT_EQ(b->blankBegin(), c.blankBegin);
        std::string tiles, gaps, frames;
        for (int t = 0; t < WordBuildState::kLetters; ++t)
            tiles += Shown(b->letter(t)) ? "1" : "0";
        for (int k = 0; k < WordBuildState::kBlanks; ++k) {
            gaps += Shown(b->blank(k)) ? "1" : "0";
            frames += Shown(b->frame(k)) ? "1" : "0";
        }
        EXPECT_EQ(tiles, c.tiles);
        EXPECT_EQ(gaps, c.gaps);
        EXPECT_EQ(frames, c.gaps);
        if (c.trace) {
            EXPECT_NE(out.find(c.trace), std::string::npos) << out;
        }
    }

    // c#t with three choices: the tiles carry the choices, the gaps the word.
    b->setQuestion("c#t", {"a", "o", "u"}, {{"cat", "SayCat"}});
    b->setButtonsText();
    EXPECT_EQ(Item(b->letter(1)), "a1/1/1");
    EXPECT_EQ(Item(b->letter(2)), "o1/1/1");
    EXPECT_EQ(Item(b->letter(3)), "u1/1/1");
    EXPECT_EQ(Item(b->blank(1)), "c/2/0");
    EXPECT_EQ(Item(b->blank(2)), "/0/1");
    EXPECT_EQ(Item(b->blank(3)), "t/2/0");

    // The fill check: the confirm button only while every gap is filled.
    EXPECT_TRUE(b->isFillAllBlank());
    EXPECT_FALSE(Shown(b->confirmButton()));
    Xui::XuiControlSetVisual(b->blank(2), "a1");
    b->isFillAllBlank();
    EXPECT_TRUE(Shown(b->confirmButton()));
    EXPECT_EQ(b->getAnswer(), "cat");
    Xui::XuiControlSetVisual(b->blank(2), XUI_NO_VISUAL);
    b->isFillAllBlank();
    EXPECT_FALSE(Shown(b->confirmButton()));
}

TEST_F(WordBuildStateTest, APairQuestionUsesThePairTilesAndGaps)
{
    OpenWordBuilder();
    WordBuildState* b = Builder();
    ASSERT_NE(b, nullptr);
    b->setQuestion("c##t", {"ha", "sh"}, {{"chat", "SayChat"}});
    ASSERT_TRUE(b->isDoubleWord());
    b->setButtonsText();
    EXPECT_EQ(b->letterBegin(), 1);
    EXPECT_EQ(b->blankBegin(), 0);
    EXPECT_EQ(Item(b->doubleLetter(1)), "ha1/1/1");
    EXPECT_EQ(Item(b->doubleLetter(2)), "sh1/1/1");
    EXPECT_EQ(Item(b->doubleLetter(3)), "-");
    EXPECT_EQ(Item(b->blank(0)), "c/2/0");
    EXPECT_EQ(Item(b->blank(1)), "-");
    EXPECT_EQ(Item(b->blank(2)), "-");
    EXPECT_TRUE(Shown(b->frame(1)) && Shown(b->frame(2)));
    EXPECT_EQ(Item(b->blank(3)), "t/2/0");
    EXPECT_EQ(Item(b->blank(4)), "-");
    EXPECT_EQ(Item(b->doubleBlank(0)), "/0/1");
    for (int p = 1; p < WordBuildState::kDoubleBlanks; ++p)
        EXPECT_EQ(Item(b->doubleBlank(p)), "-") << p;

    // The pair gap filled: full, and the word reads with the pair in place
    // of the two '#'. Every '1' and '2' is taken out.
    Xui::XuiControlSetVisual(b->doubleBlank(0), "ha1");
    b->isFillAllBlank();
    EXPECT_TRUE(Shown(b->confirmButton()));
    EXPECT_EQ(b->getDoubleWordAnswer(), "chat");
    // Read back: the filled pair gap shows its read form; the unused pair
    // gaps keep no visual rather than asking for one named "2".
    const std::string read = tracesOf([&] { b->playWords(); });
    EXPECT_EQ(Visual(b->doubleBlank(0)), "ha2");
    for (int p = 1; p < WordBuildState::kDoubleBlanks; ++p)
        EXPECT_EQ(Visual(b->doubleBlank(p)), "") << p;
    EXPECT_EQ(read.find("failed"), std::string::npos) << read;
    std::string text = "a1b2c12";
    WordBuildState::removePostFix(text);
    EXPECT_EQ(text, "abc");

    // Four '#' trace and show two pair gaps.
    const std::string out = tracesOf([&] {
        b->setQuestion("####", {"ha", "sh"}, {{"hash", ""}});
        b->setButtonsText();
    });
    EXPECT_NE(out.find("Not support mulit word pair!"), std::string::npos) << out;
    EXPECT_TRUE(Shown(b->doubleBlank(0)) && Shown(b->doubleBlank(1)));
    EXPECT_FALSE(Shown(b->doubleBlank(2)));
}

TEST_F(WordBuildStateTest, ARightAnswerPlaysItsChainAndTheNextQuestionFollows)
{
    OpenWordBuilder();
    ASSERT_TRUE(RunUntil([] { return InPhase(Tomora::WBS_WaitAnswer); }));
    WordBuildState* b = Builder();
    EXPECT_EQ(b->currentPattern(), "c#t");
    EXPECT_EQ(WordBuildState::caStep(), 0);
    Xui::XuiControlSetVisual(b->blank(2), "a1");
    b->onButton(nullptr);
    // The hint plays: the word shows its read form and every tile is locked.
    EXPECT_EQ(WordBuildState::caStep(), 1);
    EXPECT_EQ(Visual(b->blank(1)) + Visual(b->blank(2)) + Visual(b->blank(3)), "c2a2t2");
    for (int t = 1; t <= 3; ++t)
        EXPECT_EQ(Role(b->letter(t)), ISWordBuildItem::Role_Locked) << t;
    _XUIOBJ* scene = QzEngine::instance().curISScene();
    _XUIOBJ* fireworks = Xui::XuiFindChildAll(scene, "Fireworks2", nullptr);
    EXPECT_FALSE(Shown(fireworks));
    // The word's own sequence: the fireworks.
    ASSERT_TRUE(RunUntil([] { return WordBuildState::caStep() == 2; }));
    EXPECT_TRUE(Shown(fireworks));
    // The chain over: the fireworks go, the next question is asked.
    ASSERT_TRUE(RunUntil([] { return InPhase(Tomora::WBS_WaitAnswer) && WordBuildState::caStep() == 0; }));
    EXPECT_EQ(WordBuildState::caStep(), 0);
    EXPECT_FALSE(Shown(fireworks));
    EXPECT_EQ(b->currentPattern(), "c##t");
    EXPECT_EQ(Visual(Xui::XuiFindChildAll(scene, "Picture_Context", nullptr)), "burfder");
}

// The sample with its pair question's wrong-answer hint and sound taken out,
// so that the chain after a wrong pair has nothing it can play.
class WordBuildWithoutPairHintTest : public WordBuildStateTest {
protected:
    void PrepareFolder() override
    {
        WordBuildStateTest::PrepareFolder();
        const std::string path = "Data/Sample/Activities/WordBuilder/WordBuilder.xml";
        std::ifstream in(path);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string cues = " WAHint=\"WB_Wrong\" WASFX=\"WB_Buzz\" question=\"c##t\"";
        int removed = 0;
        for (size_t at; (at = text.find(cues)) != std::string::npos; ++removed)
            text.replace(at, cues.size(), " question=\"c##t\"");
        ASSERT_GT(removed, 0);
        std::ofstream(path) << text;
    }
};

TEST_F(WordBuildWithoutPairHintTest, TheThirdWrongAnswerMovesOnAndAnUnplayableHintDoesNotStall)
{
    OpenWordBuilder();
    ASSERT_TRUE(RunUntil([] { return InPhase(Tomora::WBS_WaitAnswer); }));
    WordBuildState* b = Builder();
    for (int attempt = 1; attempt <= 3; ++attempt) {
        SCOPED_TRACE(attempt);
        ASSERT_EQ(b->currentPattern(), "c#t");
        Xui::XuiControlSetVisual(b->blank(2), "o1");
        b->onButton(nullptr);
        EXPECT_EQ(b->wrongCount(), attempt);
        // The hint, then the error visuals with the sound effect.
        EXPECT_EQ(WordBuildState::waStep(), 1);
        ASSERT_TRUE(RunUntil([] { return WordBuildState::waStep() == 0; }));
        ASSERT_TRUE(RunUntil([] { return InPhase(Tomora::WBS_WaitAnswer); }));
    }
    EXPECT_EQ(b->wrongCount(), 0);
    EXPECT_EQ(b->currentPattern(), "c##t");

    // The pair question has no wrong-answer hint nor sound: the chain cannot
    // play, and the question is asked again at once instead of waiting.
    Xui::XuiControlSetVisual(b->doubleBlank(0), "sh1");
    tracesOf([&] { b->onButton(nullptr); });
    EXPECT_EQ(b->innerState(), Tomora::WBS_Question);
    EXPECT_EQ(b->wrongCount(), 1);
    EXPECT_EQ(WordBuildState::waStep(), 0);
    ASSERT_TRUE(RunUntil([] { return InPhase(Tomora::WBS_WaitAnswer); }));
    EXPECT_EQ(b->currentPattern(), "c##t");
}

TEST_F(WordBuildStateTest, TerminateSkipsTheIntroAndALeftChainStartsAfreshNextTime)
{
    OpenWordBuilder();
    WordBuildState* b = Builder();
    ASSERT_EQ(b->innerState(), Tomora::WBS_Learning);
    EXPECT_FALSE(b->terminate());
    EXPECT_EQ(b->innerState(), Tomora::WBS_Question);
    ASSERT_TRUE(RunUntil([] { return InPhase(Tomora::WBS_WaitAnswer); }, 100));

    // Left in the middle of a right answer's chain.
    Xui::XuiControlSetVisual(b->blank(2), "a1");
    b->onButton(nullptr);
    ASSERT_EQ(WordBuildState::caStep(), 1);
    EXPECT_TRUE(b->terminate());
    ASSERT_TRUE(RunUntil([] { return Builder() == nullptr; }));
    EXPECT_FALSE(Shown(b->confirmButton()));

    // Back on the page: the chain starts at its first step, the read form
    // with the locked tiles.
    OpenWordBuilder();
    b = Builder();
    EXPECT_EQ(WordBuildState::caStep(), 0);
    ASSERT_TRUE(RunUntil([] { return InPhase(Tomora::WBS_WaitAnswer); }));
    Xui::XuiControlSetVisual(b->blank(2), "a1");
    b->onButton(nullptr);
    EXPECT_EQ(WordBuildState::caStep(), 1);
    EXPECT_EQ(Visual(b->blank(2)), "a2");
    EXPECT_EQ(Role(b->letter(2)), ISWordBuildItem::Role_Locked);
}

} // namespace
