// Page1 of the sample on the GL pbuffer with the book engine, its cue
// packages and the sound system on the virtual clock: the story graph
// narrates (the story text's highlight moves from the first word to the next
// at its word time and the narration cue ends the graph), and "SISI_apple"
// lights the letter groups of "apple" in turn. Read-backs are kept as PNG
// files in the test's folder.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "../GERender/GLTestSupport.h"
#include "ConfigSystem/ConfigFile.h"
#include "DataBase/StoryTextBase.h"
#include "GEBase/Rflx.h"
#include "GEBase/TestFiles.h"
#include "GEBase/sys.h"
#include "GESound/SoundTestSupport.h"
#include "IStage/ISActiveText.h"
#include "IStage/ISCastTo.h"
#include "IStage/ISMediaText.h"
#include "IStage/ISSndSequencer.h"
#include "IStage/IStageModule.h"
#include "IStage/SampleSpreadRunSupport.h"
#include "IStage/StageScreenSupport.h"
#include "ScriptManager/ScriptApi.h"
#include "Selk/HostControl.h"
#include "Sequence/SeqScriptApi.h"
#include "Sequence/Action/SeqAct_TextHighlight.h"
#include "Sequence/Sequence.h"
#include "SequenceTestNodes.h"
#include "Tomora/GlobalSisi.h"
#include "Tomora/PageResource.h"
#include "Tomora/QzEngine.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Class/XuiSceneClass.h"
#include "xui/Class/XuiVisualClass.h"
#include "xui/Core/XuiRender.h"

namespace {

using IStage::ISActiveText;
using IStage::ISMediaText;

const char* const kPrefix = "SampleStory";
constexpr int kFrameMs = 20;

class SampleStoryRun : public stagetest::SampleSpreadRun {
protected:
    const char* Group() const override { return "SampleStoryRun"; }
    const char* Prefix() const override { return kPrefix; }

    void SetUp() override
    {
        GESound::sndMute(false);
        stagetest::SampleSpreadRun::SetUp();
        // The page scripts' state.
        if (!crim::_internal::_current_lua_context()) {
            ASSERT_EQ(0, crim::cmInit());
        }
        _RegisterVudizuAPI();
    }

    void TearDown() override
    {
        if (mStory)
            mStory->EndPlay();
        if (Tomora::PageResource* page = Tomora::QzEngine::instance().getCurPage()) {
            for (_XUIOBJ*& presenter : page->storyTextPresenters)
                presenter = nullptr;
        }
        if (crim::_internal::_current_lua_context())
            crim::cmUninit();
        stagetest::SampleSpreadRun::TearDown();
    }

    // Page 1 of spread 1 at reading level 1, its story text filled as the
    // engine fills it with the text stored under that page and textLevel.
    void LoadPageOne(Tomora::ELevelId textLevel)
    {
        LoadSpread();
        Tomora::QzEngine& engine = Tomora::QzEngine::instance();
        _XUIOBJ* found = Xui::XuiFindChild(mScene, "StoryText", nullptr);
        ASSERT_NE(nullptr, found);
        mText = IStage::ISCastTo<ISMediaText>(found);
        ASSERT_NE(nullptr, mText);
        const StoryText* story = engine.getStoryText(0, textLevel, 0);
        ASSERT_NE(nullptr, story);
        mText->m_nLeading = engine.getStoryTextLeading();
        std::vector<int> times;
        for (const Word& word : story->words)
            if (!(word.flags & Word::kNotNarrated))
                times.push_back(int(word.time * 1000.0f));
        testing::internal::CaptureStdout();
        mText->ReflushContent(*story);
        testing::internal::GetCapturedStdout();
        mText->ReflushHighlight(times);
        engine.getCurPage()->storyTextPresenters[0] = found;
        XuiElementGetPosition(found, &mOrigin);
    }

    // One frame of the title: the stage, the cue sequencer and the sound
    // system, then the story graph.
    void Frame()
    {
        Quorvel::Selk::Host::AdvanceClock(kFrameMs * 1000);
        ASSERT_EQ(XUI_S_OK, mModule->RunFrame(kFrameMs));
        ISSnd_RunSequencer(kFrameMs);
        GESound::sndUpdate(float(kFrameMs));
        if (mStory)
            mStory->TickSequence(float(kFrameMs));
    }

    // Pixels in the SISI colour (green on the sample's sky) inside one
    // character's box.
    int GreenInk(const std::vector<gltest::Rgba>& pixels, const ISActiveText* word,
                 const ISActiveText::Region& box) const
    {
        const Xui::XuiElement* element = Xui::XuiElementFromHandle(word->m_hObj);
        const int x0 = int(mOrigin.x + element->m_Position.x + box.left);
        const int y0 = int(mOrigin.y + element->m_Position.y + box.top);
        const int x1 = int(mOrigin.x + element->m_Position.x + box.right);
        const int y1 = int(mOrigin.y + element->m_Position.y + box.bottom);
        int green = 0;
        for (int y = std::max(0, y0); y < std::min(272, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(480, x1); ++x) {
                const gltest::Rgba& c = pixels[size_t(y) * 480 + size_t(x)];
                green += c.g > 100 && c.r < 100 && c.b < 100;
            }
        return green;
    }

    int RedInk(const std::vector<gltest::Rgba>& pixels, const ISActiveText* word) const
    {
        return SampleSpreadRun::RedInk(pixels, word, mOrigin.x, mOrigin.y);
    }

    std::vector<gltest::Rgba> Shot(const char* name)
    {
        std::vector<gltest::Rgba> pixels = stagetest::DrawAndReadScreen(mScene);
        EXPECT_TRUE(stagetest::WriteScreenPng(mDir + "/" + name, pixels)) << name;
        return pixels;
    }

    soundtest::SoundLogWatch mLog;
    Quorvel::Selk::CAudioMPI mAudio;
    ISMediaText* mText = nullptr;
    Sequence* mStory = nullptr;
    XUIVector mOrigin = {};
};

TEST_F(SampleStoryRun, PageOneStoryGraphNarratesWithTheHighlight)
{
    LoadPageOne(Tomora::ELI_Level1);
    Tomora::QzEngine& engine = Tomora::QzEngine::instance();
    mStory = engine.getCurPage()->sequencePkgs[Tomora::ESPT_Story];
    ASSERT_NE(nullptr, mStory);
    mStory->Reset();
    mStory->BeginPlay();
    SequenceEvent* readStory = nullptr;
    for (SequenceObject* object : mStory->mSeqObjectList)
        if (object && object->Name == "ReadStory")
            readStory = dynamic_cast<SequenceEvent*>(object);
    ASSERT_NE(nullptr, readStory);

    std::vector<ISActiveText*> words;
    for (ISActiveText* word : mText->m_Words)
        if (!(word->m_Word.flags & Word::kNotNarrated))
            words.push_back(word);
    ASSERT_GE(words.size(), 2u);

    testing::internal::CaptureStdout();
    readStory->OnReceive();
    // The nodes start at the end of the first tick; from then on the first
    // word is lit for its 500 ms, then the second.
    Frame();
    const unsigned start = sys::getTimeMS();
    while (int(sys::getTimeMS() - start) < 250)
        Frame();
    EXPECT_EQ(1, mText->m_bPlaying);
    EXPECT_EQ(1, ISSnd_IsSequencePlaying(0xFFFFFFFFu)) << "the narration plays";
    std::vector<gltest::Rgba> first = Shot("Narration_0.png");
    EXPECT_GT(RedInk(first, words[0]), 10);
    EXPECT_EQ(0, RedInk(first, words[1]));
    while (int(sys::getTimeMS() - start) < 750)
        Frame();
    std::vector<gltest::Rgba> second = Shot("Narration_1.png");
    EXPECT_EQ(0, RedInk(second, words[0]));
    EXPECT_GT(RedInk(second, words[1]), 10);

    // The recording lasts 7.5 s; its end ends the graph.
    for (int f = 0; f < 600 && mStory->IsRunning(); ++f)
        Frame();
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(mStory->IsRunning());
    EXPECT_GT(int(sys::getTimeMS() - start), 7000);
    EXPECT_NE(std::string::npos, said.find("Sample: Page1 narration end")) << said;
}

TEST_F(SampleStoryRun, SisiAppleLightsItsLetterGroupsInTurn)
{
    // Page 1's level-3 text holds "apple".
    LoadPageOne(Tomora::ELI_Level3);
    ISActiveText* apple = mText->FindWord("apple", 0, 1);
    ASSERT_NE(nullptr, apple);
    ASSERT_EQ(5u, apple->m_Regions.size());
    // The text's second page shows the word.
    while (apple->m_nLine >= mText->m_nFirstLine + mText->m_nLinesPerPage)
        ASSERT_NE(0, mText->TurnForward());
    Frame();
    const std::vector<gltest::Rgba> plain = Shot("Sisi_plain.png");
    for (int letter = 0; letter < 5; ++letter)
        ASSERT_EQ(0, GreenInk(plain, apple, apple->m_Regions[size_t(letter)]));

    Tomora::GlobalSisi sisi;
    ASSERT_TRUE(sisi.play(apple->m_hObj));
    const std::vector<std::vector<int>> groups = {{0}, {1, 2}, {3, 4}};
    size_t next = 0;
    for (int f = 0; f < 200 && next < groups.size(); ++f) {
        Frame();
        if (apple->m_nShowMode != ISActiveText::SHOW_GLOBAL_HIGHLIGHT || apple->m_HighlightPositions != groups[next])
            continue;
        char name[32];
        std::snprintf(name, sizeof name, "Sisi_%zu.png", next);
        const std::vector<gltest::Rgba> lit = Shot(name);
        for (int letter = 0; letter < 5; ++letter) {
            const bool inGroup = std::find(groups[next].begin(), groups[next].end(), letter) != groups[next].end();
            const int green = GreenInk(lit, apple, apple->m_Regions[size_t(letter)]);
            if (inGroup)
                EXPECT_GT(green, 5) << "letter " << letter << " of group " << next;
            else
                EXPECT_EQ(0, green) << "letter " << letter << " of group " << next;
        }
        ++next;
    }
    EXPECT_EQ(groups.size(), next) << "every letter group lit";
    for (int f = 0; f < 100 && apple->m_nShowMode == ISActiveText::SHOW_GLOBAL_HIGHLIGHT; ++f)
        Frame();
    EXPECT_EQ(ISActiveText::SHOW_NORMAL, apple->m_nShowMode) << "the end removes the highlight";
}

}  // namespace

namespace {

// The highlight nodes against page 1's story text holding a text of the
// test's own: E and F fire P's inputs 0 and 1, P's output 0 reaches A.
class HighlightNodeRun : public SampleStoryRun {
protected:
    void Build(const char* type, const std::string& props)
    {
        TiXmlDocument document;
        document.Parse(("<Event>" + seqtest::node("SequenceEvent", "0", "E", seqtest::out({"1:0"})) +
                        seqtest::node("SequenceEvent", "2", "F", seqtest::out({"1:1"})) + "<Node Type=\"" + type +
                        "\" ID=\"1\"><Properties><Property Name=\"Name\" Value=\"P\"/>" + props + "</Properties>" +
                        seqtest::in(2) + seqtest::out({"3:0"}) + "</Node>" + seqtest::node("SeqTest_Counter", "3", "A") +
                        "</Event>")
                           .c_str());
        mGraph.reset(new Sequence());   // reflection is ready only after SetUp
        mGraph->PackageEvents(document.RootElement());
        mGraph->Reset();
        mStory = mGraph.get();
        for (SequenceObject* object : mGraph->mSeqObjectList) {
            if (object && object->Name == "A")
                mCounter = dynamic_cast<seqtest::Counter*>(object);
        }
        ASSERT_NE(nullptr, mCounter);
    }
    void Fire(const char* name)
    {
        for (SequenceObject* object : mGraph->mSeqObjectList)
            if (object && object->Name == name)
                dynamic_cast<SequenceEvent*>(object)->OnReceive();
    }
    void TearDown() override
    {
        if (mGraph) {
            mGraph->EndPlay();
            mGraph->UnpackgeEvents();
            mGraph.reset();
        }
        mStory = nullptr;
        SampleStoryRun::TearDown();
    }

    // Destroys the page as closing its spread does, under the running graph;
    // the frames after it, what they traced.
    std::string DestroyPageAndRun(int frames)
    {
        XuiDestroyObject(mScene);
        mScene = nullptr;
        mText = nullptr;
        testing::internal::CaptureStdout();
        for (int f = 0; f < frames; ++f)
            Frame();
        return testing::internal::GetCapturedStdout();
    }

    std::unique_ptr<Sequence> mGraph;
    seqtest::Counter* mCounter = nullptr;
};

TEST_F(HighlightNodeRun, StoryHighlightPassesAndInputOneStopsOnlyThePass)
{
    LoadPageOne(Tomora::ELI_Level1);
    mText->ReflushContent(std::string("one two"));
    mText->ReflushHighlight(std::vector<int>{100, 200});
    Build("SeqAct_PlayStoryTextHighlight", "<Property Name=\"LoopCount\" Value=\"2\"/>");
    Fire("E");
    // Count the passes by the first word lighting up; the next pass starts
    // in the frame in which the last one ended.
    ISActiveText* first = mText->m_Words.at(0);
    int starts = 0, frames = 0;
    bool was = false;
    for (; frames < 200 && mCounter->impulses.empty(); ++frames) {
        Frame();
        const bool lit = first->m_bHighlightOn != 0;
        starts += lit && !was;
        was = lit;
    }
    EXPECT_EQ(2, starts);
    EXPECT_EQ(1u, mCounter->impulses.size());

    // Input 1 with a pass left ends the running pass; the next one starts.
    mCounter->impulses.clear();
    Fire("E");
    Frame();
    Frame();
    ASSERT_EQ(1, mText->m_bPlaying);
    Fire("F");
    Frame();
    Frame();
    EXPECT_EQ(1, mText->m_bPlaying) << "the second pass";
    EXPECT_TRUE(mCounter->impulses.empty());
}

// The story is read again after the reader changed the reading level: each
// play lights the text of the level current at that moment, and a play that
// finds another level's text running stops it first.
TEST_F(HighlightNodeRun, StoryHighlightFollowsTheReadingLevelOfEachPlay)
{
    LoadPageOne(Tomora::ELI_Level1);
    Tomora::QzEngine& engine = Tomora::QzEngine::instance();
    struct LevelKept {
        Tomora::QzEngine& engine;
        Tomora::ELevelId level;
        ~LevelKept() { engine.internal_ChangeReadLevel(level); }
    } kept{engine, engine.getReadLevel()};
    mText->ReflushContent(std::string("one two"));
    mText->ReflushHighlight(std::vector<int>{100, 200});
    _XUIOBJ* found = Xui::XuiFindChild(mScene, "StoryText2", nullptr);
    ASSERT_NE(nullptr, found);
    ISMediaText* levelTwo = IStage::ISCastTo<ISMediaText>(found);
    ASSERT_NE(nullptr, levelTwo);
    levelTwo->ReflushContent(std::string("three four"));
    levelTwo->ReflushHighlight(std::vector<int>{100, 200});
    engine.getCurPage()->storyTextPresenters[1] = found;
    engine.internal_ChangeReadLevel(Tomora::ELI_Level1);
    Build("SeqAct_PlayStoryTextHighlight", "");

    Fire("E");
    Frame();
    EXPECT_EQ(1, mText->m_bPlaying);
    for (int f = 0; f < 100 && mCounter->impulses.empty(); ++f)
        Frame();
    ASSERT_EQ(1u, mCounter->impulses.size());

    engine.internal_ChangeReadLevel(Tomora::ELI_Level2);
    Fire("E");
    Frame();
    EXPECT_EQ(1, levelTwo->m_bPlaying) << "the text of the new level";
    EXPECT_EQ(0, mText->m_bPlaying);

    // Back to level 1 while level 2 is being read: that pass stops.
    engine.internal_ChangeReadLevel(Tomora::ELI_Level1);
    Fire("E");
    Frame();
    EXPECT_EQ(1, mText->m_bPlaying);
    EXPECT_EQ(0, levelTwo->m_bPlaying);
}

// The page is destroyed during a pass with one more to come: the node says
// so once, fires its output and ends; nothing reads the freed text.
TEST_F(HighlightNodeRun, StoryHighlightEndsWhenItsPageIsDestroyed)
{
    LoadPageOne(Tomora::ELI_Level1);
    mText->ReflushContent(std::string("one two"));
    mText->ReflushHighlight(std::vector<int>{100, 200});
    Build("SeqAct_PlayStoryTextHighlight", "<Property Name=\"LoopCount\" Value=\"2\"/>");
    Fire("E");
    Frame();
    ASSERT_EQ(1, mText->m_bPlaying);
    ASSERT_TRUE(mGraph->IsRunning());
    const std::string traced = DestroyPageAndRun(3);
    EXPECT_EQ("SeqAct_PlayStoryTextHighlight: the story text was destroyed; the highlight ends\n", traced);
    EXPECT_FALSE(mGraph->IsRunning());
    EXPECT_EQ(1u, mCounter->impulses.size());
    // The page's presenter is gone too: a new play finds nothing and ends.
    Fire("E");
    for (int f = 0; f < 3; ++f)
        Frame();
    EXPECT_FALSE(mGraph->IsRunning());
    EXPECT_EQ(2u, mCounter->impulses.size());
}

// Held until input 1 while its words live; once they are destroyed there is
// nothing left to stop, and the node ends by itself.
TEST_F(HighlightNodeRun, WordHighlightEndsWhenItsPageIsDestroyed)
{
    LoadPageOne(Tomora::ELI_Level1);
    mText->ReflushContent(std::string("apple pie Apple"));
    Build("SeqAct_PlayTextHighlight", "<Property Name=\"WordId\" Value=\"apple\"/>");
    Fire("E");
    Frame();
    Frame();
    ASSERT_TRUE(mGraph->IsRunning());
    const std::string traced = DestroyPageAndRun(3);
    EXPECT_EQ("SeqAct_PlayTextHighlight: the words of [apple] were destroyed; the highlight ends\n", traced);
    EXPECT_FALSE(mGraph->IsRunning());
    EXPECT_TRUE(mCounter->impulses.empty());
    // Input 1 afterwards has nothing to stop.
    Fire("F");
    for (int f = 0; f < 3; ++f)
        Frame();
    EXPECT_FALSE(mGraph->IsRunning());
}

TEST_F(HighlightNodeRun, WordHighlightLightsEveryOccurrenceUntilInputOne)
{
    LoadPageOne(Tomora::ELI_Level1);
    mText->ReflushContent(std::string("apple pie Apple tart APPLE"));
    Build("SeqAct_PlayTextHighlight", "<Property Name=\"WordId\" Value=\"apple\"/>");
    auto* node = dynamic_cast<SeqAct_PlayTextHighlight*>(mGraph->mSeqObjectList[1]);
    ASSERT_NE(nullptr, node);
    Fire("E");
    Frame();
    Frame();
    ASSERT_EQ(3u, node->mWordObjects.size());
    std::vector<std::string> lit;
    for (const LiveObjects::Ref<_XUIOBJ>& word : node->mWordObjects)
        lit.push_back(IStage::ISCastTo<ISActiveText>(word.get())->m_Word.text);
    EXPECT_EQ((std::vector<std::string>{"apple", "Apple", "APPLE"}), lit);
    EXPECT_NE(-1, node->mHighlightInstance);
    EXPECT_TRUE(mGraph->IsRunning()) << "held until input 1";
    Fire("F");
    Frame();
    Frame();
    EXPECT_EQ(-1, node->mHighlightInstance);
    EXPECT_FALSE(mGraph->IsRunning());
    EXPECT_TRUE(mCounter->impulses.empty());

    // An empty "WordId" finds nothing and ends at once.
    node->WordId.clear();
    Fire("E");
    Frame();
    Frame();
    EXPECT_TRUE(node->mWordObjects.empty());
    EXPECT_FALSE(mGraph->IsRunning());
}

}  // namespace
