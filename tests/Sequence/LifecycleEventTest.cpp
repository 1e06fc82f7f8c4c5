// The page lifecycle event nodes in the page graphs of a one-page book, as
// the book engine's page states start, restart and end those graphs.
#include "Sequence/Sequence.h"

#include "GEBase/Rflx.h"
#include "Tomora/PageResource.h"
#include "Tomora/PageStates.h"
#include "Tomora/QzEngine.h"

#include "SequenceTestNodes.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cctype>
#include <sstream>
#include <string>

using namespace seqtest;

namespace {

using Tomora::QzEngine;

QzEngine& lifecycleEngine() { return QzEngine::instance(); }

class LifecycleEvents : public ::testing::Test, private ReflectionReady {
protected:
    void SetUp() override
    {
        callLog().clear();
        Tomora::bFirstView = false;
        ASSERT_TRUE(lifecycleEngine().loadBook((std::string(SB_TEST_DIR) + "/Data/Book/Book.xml").c_str()));
        ASSERT_TRUE(lifecycleEngine().internal_LoadSpreadData(0, 0));
        lifecycleEngine().setReadMode(Tomora::ERM_ReadWithMe, false);
    }

    void TearDown() override
    {
        QzEngine& e = lifecycleEngine();
        e.switchTo(Tomora::ESS_Dummy);
        e.step(0);
        while (e.isFadeEffectRunning())
            e.tickFadeEffect(100.0f);
        e.setUserRecordEnable(false);
        // Uncaching the spread destroys the graphs put in place.
        e.unloadBook();
    }

    // Builds the graph (one event element of nodes) into the page's slot.
    Sequence* place(Tomora::ESequencePackageType type, const std::string& nodes)
    {
        TiXmlDocument document;
        document.Parse(("<Event>" + nodes + "</Event>").c_str());
        EXPECT_FALSE(document.Error()) << document.ErrorDesc();
        Sequence* graph = new Sequence();
        testing::internal::CaptureStdout();
        graph->PackageEvents(document.RootElement());
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        lifecycleEngine().getCurPage()->sequencePkgs[type] = graph;
        return graph;
    }

    // The counter named so in any graph of the page.
    Counter* counter(const std::string& name)
    {
        for (Sequence* graph : lifecycleEngine().getCurPage()->sequencePkgs._data)
            for (SequenceObject* object : graph ? graph->mSeqObjectList : std::vector<SequenceObject*>())
                if (object && object->Name == name)
                    return dynamic_cast<Counter*>(object);
        ADD_FAILURE() << name;
        static Counter none;
        return &none;
    }

    // Enters the state (from the dummy state) and steps the engine; returns
    // what the graphs' nodes traced meanwhile (reports of other subsystems,
    // which begin with their file, are left out: this book has no sound; so
    // is the reading path's clue line, printed without a line end when the
    // interacting state checks the story achievements).
    std::string enter(Tomora::ESpreadState state, int steps = 3)
    {
        QzEngine& e = lifecycleEngine();
        testing::internal::CaptureStdout();
        e.switchTo(Tomora::ESS_Dummy);
        e.step(0);
        e.switchTo(state);
        e.step(0);
        EXPECT_EQ(e.getCurrentStateId(), state);
        for (int i = 1; i < steps; ++i)
            e.step(0);
        std::string output = testing::internal::GetCapturedStdout();
        for (size_t clue; (clue = output.find("Clue Index: ")) != std::string::npos;) {
            size_t end = clue + 12;
            while (end < output.size() && (isdigit(static_cast<unsigned char>(output[end])) || output[end] == '-'))
                ++end;
            if (end < output.size() && output[end] == '\n')
                ++end;
            output.erase(clue, end - clue);
        }
        std::istringstream traced(output);
        std::string nodes;
        for (std::string line; std::getline(traced, line);)
            if (line.compare(0, 10, "storybook/") != 0)
                nodes += line + "\n";
        return nodes;
    }
};

// An event node X whose output runs the counter A; a RunTicks of 100 keeps
// the graph, and so the state, running.
std::string eventTo(const char* type, const char* id, const char* target)
{
    return node(type, id, std::string(type), out({(std::string(target) + ":0").c_str()}));
}

std::string counterNode(const char* id, const char* name, int runTicks = 100)
{
    return "<Node Type=\"SeqTest_Counter\" ID=\"" + std::string(id) +
           "\"><Properties><Property Name=\"Name\" Value=\"" + name +
           "\"/><Property Name=\"RunTicks\" Value=\"" + std::to_string(runTicks) + "\"/></Properties>" + in(1) +
           "</Node>";
}

TEST_F(LifecycleEvents, EachFiresOncePerStartOfItsState)
{
    struct Case {
        const char* type;
        Tomora::ESequencePackageType graph;
        Tomora::ESpreadState state;
    };
    const Case cases[] = {
        {"SeqEvent_PageIntroStart", Tomora::ESPT_Intro, Tomora::ESS_Intro},
        {"SeqEvent_ReadStory", Tomora::ESPT_Story, Tomora::ESS_ReadStory},
        {"SeqEvent_PageInteractingStart", Tomora::ESPT_TNR, Tomora::ESS_Interacting},
        {"SeqEvent_PageOutroStart", Tomora::ESPT_Outro, Tomora::ESS_Outro},
    };
    for (const Case& c : cases) {
        SetUp();
        place(c.graph, eventTo(c.type, "0", "1") + counterNode("1", "A"));
        EXPECT_EQ(enter(c.state), "") << c.type;
        EXPECT_EQ(counter("A")->activations, 1) << c.type;
        EXPECT_EQ(enter(c.state), "") << c.type;
        EXPECT_EQ(counter("A")->activations, 2) << c.type;
        TearDown();
    }
    SetUp();
}

// A node in a graph another state starts tells so at each start and never
// fires; the intro-interrupt node stays silent and leaves the intro
// uninterruptible.
TEST_F(LifecycleEvents, ANodeInAnotherStatesGraphNeverFires)
{
    struct Case {
        const char* type;
        Tomora::ESequencePackageType graph;
        Tomora::ESpreadState state;
        const char* trace;
    };
    const Case cases[] = {
        {"SeqEvent_ReadStory", Tomora::ESPT_TNR, Tomora::ESS_Interacting, "SeqEvent_ReadStory::RegisterEvent failed!\n"},
        {"SeqEvent_PageIntroStart", Tomora::ESPT_TNR, Tomora::ESS_Interacting,
         "SeqEvent_PageIntroStart::RegisterEvent failed!\n"},
        {"SeqEvent_ReadKidVoice", Tomora::ESPT_Intro, Tomora::ESS_Intro,
         "SeqEvent_ReadKidVoice::RegisterEvent failed!\n"},
        {"SeqEvent_PageInteractingStart", Tomora::ESPT_Story, Tomora::ESS_ReadStory,
         "SeqEvent_PageInteractingStart::RegisterEvent failed!\n"},
        {"SeqEvent_PageOutroStart", Tomora::ESPT_Intro, Tomora::ESS_Intro,
         "SeqEvent_PageOutroStart::RegisterEvent failed!\n"},
        {"SeqEvent_PageIntroInterrupt", Tomora::ESPT_TNR, Tomora::ESS_Interacting, ""},
    };
    for (const Case& c : cases) {
        SetUp();
        place(c.graph, eventTo(c.type, "0", "1") + counterNode("1", "A"));
        EXPECT_EQ(enter(c.state, 1), c.trace) << c.type;
        EXPECT_EQ(enter(c.state, 1), c.trace) << c.type;
        EXPECT_EQ(counter("A")->activations, 0) << c.type;
        EXPECT_FALSE(lifecycleEngine().mIntroInterruptible) << c.type;
        TearDown();
    }
    SetUp();
}

TEST_F(LifecycleEvents, TwoIntroStartsBothFireAndLoadedAndVisibleNever)
{
    place(Tomora::ESPT_Intro, eventTo("SeqEvent_PageIntroStart", "0", "1") + counterNode("1", "A") +
                                  node("SeqEvent_PageIntroStart", "2", "Second", out({"3:0"})) +
                                  counterNode("3", "B") +
                                  node("SeqEvent_PageLoadedAndVisible", "4", "Visible", out({"5:0"})) +
                                  counterNode("5", "C"));
    EXPECT_EQ(enter(Tomora::ESS_Intro), "");
    EXPECT_EQ(counter("A")->activations, 1);
    EXPECT_EQ(counter("B")->activations, 1);
    EXPECT_EQ(counter("C")->activations, 0);
}

// A touch during the intro fades the screen; when it is covered the intro
// graph starts again and only its interrupt nodes fire, once per interrupt.
TEST_F(LifecycleEvents, AnInterruptFiresOnlyTheInterruptNodes)
{
    QzEngine& e = lifecycleEngine();
    place(Tomora::ESPT_Intro, eventTo("SeqEvent_PageIntroStart", "0", "1") + counterNode("1", "A", 100000) +
                                  node("SeqEvent_PageIntroInterrupt", "2", "I1", out({"3:0"})) +
                                  counterNode("3", "B", 100000) +
                                  node("SeqEvent_PageIntroInterrupt", "4", "I2", out({"5:0"})) +
                                  counterNode("5", "C", 1));
    EXPECT_EQ(enter(Tomora::ESS_Intro), "");
    EXPECT_TRUE(e.mIntroInterruptible);
    auto* intro = static_cast<Tomora::IntroState*>(e.getState(Tomora::ESS_Intro));
    for (int round = 1; round <= 3; ++round) {
        e.interrupt();
        ASSERT_TRUE(e.isFadeEffectRunning());
        EXPECT_EQ(intro->introStage(), Tomora::IntroState::EIS_Interrupting);
        // A second touch while the fade runs changes nothing.
        e.interrupt();
        for (int frame = 0; frame < 100 && e.isFadeEffectRunning(); ++frame)
            e.step(20);
        EXPECT_EQ(e.getCurrentStateId(), Tomora::ESS_Intro);
        EXPECT_EQ(intro->introStage(), Tomora::IntroState::EIS_Running);
        EXPECT_EQ(counter("A")->activations, 1) << round;
        EXPECT_EQ(counter("B")->activations, round) << round;
        EXPECT_EQ(counter("C")->activations, round) << round;
        EXPECT_TRUE(e.mIntroInterruptible);
    }
    // Leaving the intro ends the interruptible intro.
    e.switchTo(Tomora::ESS_Dummy);
    e.step(0);
    EXPECT_FALSE(e.mIntroInterruptible);
}

TEST_F(LifecycleEvents, WithoutAnInterruptNodeTheIntroIsNotInterrupted)
{
    QzEngine& e = lifecycleEngine();
    place(Tomora::ESPT_Intro, eventTo("SeqEvent_PageIntroStart", "0", "1") + counterNode("1", "A"));
    enter(Tomora::ESS_Intro);
    EXPECT_FALSE(e.mIntroInterruptible);
    e.interrupt();
    EXPECT_FALSE(e.isFadeEffectRunning());
}

// A replay with the child's recording enabled restarts the story graph and
// fires the kid-voice nodes, not the story nodes.
TEST_F(LifecycleEvents, ReplayWithRecordingFiresTheKidVoiceNodes)
{
    QzEngine& e = lifecycleEngine();
    place(Tomora::ESPT_Story, eventTo("SeqEvent_ReadStory", "0", "1") + counterNode("1", "A") +
                                  eventTo("SeqEvent_ReadKidVoice", "2", "3") + counterNode("3", "K"));
    EXPECT_EQ(enter(Tomora::ESS_ReadStory), "");
    EXPECT_EQ(counter("A")->activations, 1);
    e.setUserRecordEnable(true);
    EXPECT_TRUE(e.processHUDCommand(Tomora::EHCMD_PlayStory));
    e.step(0);
    e.step(0);
    EXPECT_EQ(counter("K")->activations, 1);
    EXPECT_EQ(counter("A")->activations, 1);
    // Without a recording the story is read as before.
    enter(Tomora::ESS_ReadStory);
    EXPECT_EQ(counter("A")->activations, 2);
    EXPECT_EQ(counter("K")->activations, 1);
}

} // namespace
