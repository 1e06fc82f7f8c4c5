// The word-touch node in the touch-and-respond graph of a running stage: the
// page's story text holds the word three times in three letter cases, and
// the glossary gives the word's text under two keys.
#include "Sequence/Event/SeqEvent_TouchEvents.h"

#include "IStage/ISActiveText.h"
#include "IStage/ISMediaText.h"
#include "IStage/ISObjectCast.h"
#include "IStage/RunningStageTestSupport.h"
#include "Tomora/InteractingState.h"
#include "Tomora/PageResource.h"
#include "Tomora/QzEngine.h"
#include "xui/Class/XuiElementClass.h"

#include "SequenceTestNodes.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using IStage::ISActiveText;
using IStage::ISMediaText;
using Tomora::QzEngine;

QzEngine& touchEngine() { return QzEngine::instance(); }

// What f printed, kept out of the test's output.
template <class F>
std::string printed(F f)
{
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
}

class WordTouchEvent : public stagetest::ISCoreStage, private seqtest::ReflectionReady {
protected:
    const char* Group() const override { return "SequenceWordTouch"; }
    void PrepareFolder() override { ASSERT_EQ(0, system((std::string("cp -r '") + SB_TEST_DIR + "/Data/Book' .").c_str())); }

    std::string BookSection() const override
    {
        return "<g nodeType=\"nodeProperty\">" + stagetest::Prop("StoryTextMdd", "Story") +
               stagetest::Prop("StoryTextManual", "Gloss") + stagetest::Prop("BookStructPath", "Book/Book.xml") +
               stagetest::Prop("BookLevelSet", "L0") + "</g>";
    }

    void SetUp() override
    {
        stagetest::ISCoreStage::SetUp();
        _XUIOBJ* spread = ISCore_CurrentScene(IStage::NavID_Book);
        ASSERT_NE(nullptr, spread);
        const std::string folder = std::string("Data/") + ISCore_GetBookName() + "/Languages";
        ASSERT_EQ(0, system(("mkdir -p '" + folder + "'").c_str()));
        std::ofstream story(folder + "/Story_US.xml");
        story << "<?xml version=\"1.0\"?>\n<StoryTexts>\n";
        for (int level = 1; level <= 3; ++level)
            story << "<StoryText><ID>0_1_L" << level
                  << "_Story</ID><Text>The sun, the Sun and a SUN in the sunny sky.</Text></StoryText>\n";
        story << "</StoryTexts>\n";
        story.close();
        std::ofstream(folder + "/Gloss_US.xml") << R"(<?xml version="1.0"?>
<StoryTexts>
  <StoryText><ID>sun_Word</ID><Text>sun</Text></StoryText>
  <StoryText><ID>star_Word</ID><Text>SUN</Text></StoryText>
  <StoryText><ID>moon_Word</ID><Text>moon</Text></StoryText>
</StoryTexts>
)";
        printed([] { QzEngine::startUp(); });
        mStarted = true;
        ASSERT_TRUE(touchEngine().internal_LoadSpreadData(0, 0));
        for (int level = 1; level <= 3; ++level) {
            _XUIOBJ* object = nullptr;
            ASSERT_EQ(XUI_S_OK, XuiCreateObject("ISMediaText", &object));
            ISMediaText* text = IStage::ISObjectCast<ISMediaText>(object);
            ASSERT_NE(nullptr, text);
            text->m_nLevel = level;
            text->m_nPage = 1;
            mTexts.push_back(text);
            XuiElementSetBounds(object, 400, 200);
            ASSERT_EQ(XUI_S_OK, XuiElementAddChild(spread, object));
        }
        ASSERT_TRUE(touchEngine().internal_CacheStageObjects());
    }

    void TearDown() override
    {
        if (mStarted) {
            touchEngine().switchTo(Tomora::ESS_Dummy);
            printed([] { touchEngine().step(0); });
        }
        stagetest::ISCoreStage::TearDown();
        if (mStarted)
            printed([] { QzEngine::shutDown(); });
    }

    // Puts the nodes in as the page's touch-and-respond graph and enters the
    // interacting state, which starts it; what the nodes traced.
    std::string enter(const std::string& nodes)
    {
        TiXmlDocument document;
        document.Parse(("<Event>" + nodes + "</Event>").c_str());
        EXPECT_FALSE(document.Error()) << document.ErrorDesc();
        mGraph = new Sequence();
        mGraph->PackageEvents(document.RootElement());
        touchEngine().getCurPage()->sequencePkgs[Tomora::ESPT_TNR] = mGraph;
        touchEngine().switchTo(Tomora::ESS_Interacting);
        std::string traced = printed([] { touchEngine().step(0); });
        EXPECT_EQ(touchEngine().getCurrentStateId(), Tomora::ESS_Interacting);
        return traced;
    }

    // The words of the presenter whose text is that, in any letter case.
    std::vector<ISActiveText*> occurrences(const std::string& lower)
    {
        std::vector<ISActiveText*> found;
        ISMediaText* text = IStage::ISObjectCast<ISMediaText>(touchEngine().getStoryTextPresenter(-1, Tomora::ELI_Invalid));
        EXPECT_NE(nullptr, text);
        if (!text)
            return found;
        for (ISActiveText* word : text->m_Words) {
            std::string folded = word->m_Word.text;
            for (char& c : folded)
                c = char(tolower(static_cast<unsigned char>(c)));
            if (folded == lower)
                found.push_back(word);
        }
        return found;
    }

    // A touch on the word and the two frames its node's output takes.
    void touch(ISActiveText* word)
    {
        word->m_SigTouched.emit(word);
        printed([] {
            touchEngine().step(0);
            touchEngine().step(0);
        });
    }

    int fired(const std::string& name)
    {
        for (SequenceObject* object : mGraph->mSeqObjectList)
            if (object && object->Name == name)
                if (auto* counter = dynamic_cast<seqtest::Counter*>(object))
                    return counter->activations;
        ADD_FAILURE() << name;
        return -1;
    }

    Sequence* mGraph = nullptr;
    std::vector<ISMediaText*> mTexts;
    bool mStarted = false;
};

// A PTA node at id with that word key, named "W<id>"; its output 0 runs the
// counter "Fired<id>".
std::string wordNode(int id, const char* wordId)
{
    const std::string target = std::to_string(id + 1);
    return "<Node Type=\"SeqEvent_PTA\" ID=\"" + std::to_string(id) +
           "\"><Properties><Property Name=\"Name\" Value=\"W" + std::to_string(id) +
           "\"/><Property Name=\"WordId\" Value=\"" + wordId + "\"/></Properties>" +
           seqtest::out({(target + ":0").c_str()}) + "</Node>" +
           seqtest::node("SeqTest_Counter", target.c_str(), "Fired" + std::to_string(id), seqtest::in(1));
}

TEST_F(WordTouchEvent, EveryOccurrenceInAnyCaseFiresTheNodeOncePerTouch)
{
    EXPECT_EQ(enter(wordNode(0, "sun")).find("SeqEvent_PTA"), std::string::npos);
    const std::vector<ISActiveText*> suns = occurrences("sun");
    ASSERT_EQ(suns.size(), 3u);
    int expected = 0;
    for (ISActiveText* word : suns) {
        EXPECT_EQ(word->m_SigTouched.size(), 1u) << word->m_Word.text;
        touch(word);
        EXPECT_EQ(fired("Fired0"), ++expected) << word->m_Word.text;
    }
    // A word that only begins with the text is not bound.
    ASSERT_EQ(occurrences("sunny").size(), 1u);
    EXPECT_TRUE(occurrences("sunny")[0]->m_SigTouched.empty());

    // Stopped, the graph leaves the words unbound.
    touchEngine().switchTo(Tomora::ESS_Dummy);
    printed([] { touchEngine().step(0); });
    for (ISActiveText* word : suns)
        EXPECT_TRUE(word->m_SigTouched.empty());
}

// "star" gives the same word in capitals: the node registered last takes the
// words from the one before.
TEST_F(WordTouchEvent, OfTwoNodesForTheSameWordOnlyTheLastRegisteredFires)
{
    enter(wordNode(0, "sun") + wordNode(2, "star"));
    for (ISActiveText* word : occurrences("sun")) {
        EXPECT_EQ(word->m_SigTouched.size(), 1u);
        touch(word);
    }
    EXPECT_EQ(fired("Fired0"), 0);
    EXPECT_EQ(fired("Fired2"), 3);
}

// A key without a glossary entry is traced and binds nothing; a word that
// is not on the page binds nothing and is not traced.
TEST_F(WordTouchEvent, AMissingEntryIsTracedAndAWordNotOnThePageIsNot)
{
    const std::string traced = enter(wordNode(0, "cloud") + wordNode(2, "moon"));
    EXPECT_NE(traced.find("SeqEvent_PTA[W0]::RegisterEvent failed with [cloud]"), std::string::npos) << traced;
    EXPECT_EQ(traced.find("[moon]"), std::string::npos) << traced;
    for (ISActiveText* word : occurrences("sun"))
        EXPECT_TRUE(word->m_SigTouched.empty());
}

// No story text of the current page on the stage: traced, nothing bound.
TEST_F(WordTouchEvent, WithoutTheStoryTextOfThePageTheNodeIsTraced)
{
    for (ISMediaText* text : mTexts)
        text->m_nPage = 2;
    const std::string traced = enter(wordNode(0, "sun"));
    EXPECT_NE(traced.find("SeqEvent_PTA[W0]::RegisterEvent failed with [sun]"), std::string::npos) << traced;
    for (ISActiveText* word : occurrences("sun"))
        EXPECT_TRUE(word->m_SigTouched.empty());
}

} // namespace
