// The movie node over the engine's movie player, and the achievement keys of
// the hidden-letter and interaction nodes.
#include "Sequence/Action/SeqAct_PageAndMovie.h"

#include "SequenceTestNodes.h"

#include "GEBase/TestFiles.h"
#include "Selk/HostControl.h"
#include "Tomora/QzEngine.h"

#include <fstream>
#include <string>

using namespace seqtest;

namespace {

class PageNode : public GraphTest {
public:
    void SetUp() override
    {
        GraphTest::SetUp();
        Quorvel::Selk::Host::UseVirtualClock(true);
        mFolder = freshTestFolder("SequenceMovie");
        ASSERT_EQ(0, system(("mkdir -p '" + mFolder + "/Movies'").c_str()));
        std::ofstream(mFolder + "/Movies/Intro.mp4") << "movie";
        engine().setBookBasePath(mFolder + "/");
    }
    void TearDown() override
    {
        engine().stopMoviePlaying();
        engine().setBookBasePath("");
        GraphTest::TearDown();
    }
    static Tomora::QzEngine& engine() { return Tomora::QzEngine::instance(); }

    // E and F fire P's inputs 0 and 1; P's output 0 reaches the counter A.
    // reset: as a page start does, which loads a movie node's showings.
    void build(const char* type, const std::string& props, bool reset = true)
    {
        EXPECT_EQ("", load("<Event>" + node("SequenceEvent", "0", "E", out({"1:0"})) +
                           node("SequenceEvent", "2", "F", out({"1:1"})) + "<Node Type=\"" + type +
                           "\" ID=\"1\"><Properties><Property Name=\"Name\" Value=\"P\"/>" + props + "</Properties>" +
                           in(2) + out({"3:0"}) + "</Node>" + node("SeqTest_Counter", "3", "A") + "</Event>"));
        if (reset)
            graph.Reset();
        a = get<Counter>("A");
    }
    void tick() { graph.TickSequence(16.0f); }

    std::string mFolder;
    Counter* a = nullptr;
};

TEST_F(PageNode, CinematicShowsTheMovieLoopCountTimesFromASlashPath)
{
    build("SeqAct_Cinematic", "<Property Name=\"LoopCount\" Value=\"2\"/>"
                              "<Property Name=\"MoviePath\" Value=\"Movies\\Intro.mp4\"/>");
    auto* p = get<SeqAct_Cinematic>("P");
    get<SequenceEvent>("E")->OnReceive();
    tick();
    tick();
    EXPECT_EQ("Movies/Intro.mp4", p->MoviePath);
    ASSERT_TRUE(engine().isMoviePlaying());
    tick();
    EXPECT_TRUE(engine().isMoviePlaying());
    engine().stopMoviePlaying();   // the first showing ends
    tick();
    ASSERT_TRUE(engine().isMoviePlaying()) << "second showing";
    EXPECT_TRUE(a->impulses.empty());
    engine().stopMoviePlaying();
    tick();
    EXPECT_EQ(1u, a->impulses.size());
    EXPECT_FALSE(engine().isMoviePlaying());
    EXPECT_EQ(2, p->mRemainingPlays) << "reloaded when it finished";
}

// The node ends in its first update, firing output 0, with no movie left
// playing.
void expectEndsAtOnce(PageNode& t, const char* event)
{
    t.get<SequenceEvent>(event)->OnReceive();
    t.tick();
    t.tick();
    EXPECT_EQ(1u, t.a->impulses.size());
    EXPECT_FALSE(PageNode::engine().isMoviePlaying());
}

TEST_F(PageNode, CinematicWithoutShowingsEndsAtOnce)
{
    build("SeqAct_Cinematic", "");
    expectEndsAtOnce(*this, "E");
}

TEST_F(PageNode, CinematicWhoseMovieFailsEndsAtOnce)
{
    build("SeqAct_Cinematic", "<Property Name=\"LoopCount\" Value=\"2\"/>"
                              "<Property Name=\"MoviePath\" Value=\"Missing.mp4\"/>");
    expectEndsAtOnce(*this, "E");
}

TEST_F(PageNode, CinematicFirstImpulsedOnInputOneLoadsNoShowings)
{
    build("SeqAct_Cinematic", "<Property Name=\"LoopCount\" Value=\"1\"/>"
                              "<Property Name=\"MoviePath\" Value=\"Movies/Intro.mp4\"/>",
          false);
    expectEndsAtOnce(*this, "F");
    // Its end loaded the showing for the next run.
    EXPECT_EQ(1, get<SeqAct_Cinematic>("P")->mRemainingPlays);
}

TEST(AchievementNodeKeys, KeysAreFormattedAndCutAtTheirRoom)
{
    ReflectionReady classes;   // nodes are reflected objects
    SeqAct_FindHiddenLetter letter;
    EXPECT_EQ(0, letter.Story);
    letter.Story = 3;
    letter.Letter = "B";
    EXPECT_EQ("3-B", letter.Key());
    letter.Story = -12345678;
    letter.Letter = "LongLetterName";
    testing::internal::CaptureStdout();
    EXPECT_EQ("-12345678-LongL", letter.Key());
    EXPECT_NE(std::string::npos, testing::internal::GetCapturedStdout().find("longer than 15"));

    SeqAct_PlayInteractable interact;
    interact.Interact = "Tap";
    interact.Target = "Tree";
    EXPECT_EQ("Tap:Tree", interact.Key());
    interact.Target = std::string(40, 'x');
    testing::internal::CaptureStdout();
    EXPECT_EQ("Tap:" + std::string(27, 'x'), interact.Key());
    EXPECT_NE(std::string::npos, testing::internal::GetCapturedStdout().find("longer than 31"));
}

TEST_F(PageNode, AchievementNodesFinishWithoutFiring)
{
    for (const char* type : {"SeqAct_FindHiddenLetter", "SeqAct_PlayInteractable"}) {
        build(type, "");
        get<SequenceEvent>("E")->OnReceive();
        tick();
        tick();
        tick();
        EXPECT_TRUE(a->impulses.empty()) << type;
        EXPECT_FALSE(graph.IsRunning()) << type;
        graph.EndPlay();
        graph.UnpackgeEvents();
    }
}

}  // namespace

namespace {

// Nothing to spell (no glossary entry, or no story text on the page): the
// node says so once and ends at its first update, as when the highlight is
// over, instead of holding its graph.
TEST_F(PageNode, PlaySisiWithNothingToSpellEndsAtItsFirstUpdate)
{
    build("SeqAct_PlaySisi", "<Property Name=\"Word\" Value=\"nowhere\"/>");
    testing::internal::CaptureStdout();
    get<SequenceEvent>("E")->OnReceive();
    tick();
    tick();
    const std::string traced = testing::internal::GetCapturedStdout();
    EXPECT_EQ(1u, a->impulses.size()) << traced;
    tick();
    EXPECT_FALSE(graph.IsRunning());
    EXPECT_NE(std::string::npos, traced.find("[SeqAct_PlaySisi]No glossary entry for nowhere.")) << traced;
}

// Without a presenter on the page the story node fires at its first update
// and the word node ends without firing.
TEST_F(PageNode, HighlightNodesWithoutAPresenterEndAtTheirFirstUpdate)
{
    build("SeqAct_PlayStoryTextHighlight", "<Property Name=\"LoopCount\" Value=\"2\"/>");
    get<SequenceEvent>("E")->OnReceive();
    tick();
    tick();
    EXPECT_EQ(1u, a->impulses.size());
    tick();   // A's own tick
    EXPECT_FALSE(graph.IsRunning());
    graph.EndPlay();
    graph.UnpackgeEvents();

    build("SeqAct_PlayTextHighlight", "<Property Name=\"WordId\" Value=\"apple\"/>");
    get<SequenceEvent>("E")->OnReceive();
    tick();
    tick();
    EXPECT_TRUE(a->impulses.empty());
    EXPECT_FALSE(graph.IsRunning());
}

}  // namespace
