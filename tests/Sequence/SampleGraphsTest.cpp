// The sample book's page graphs and its glossary graphs: they load without
// a report, their scripts compile, and Page1 and Page2 run as the title runs
// them, with the stage's script functions played by small Lua stand-ins.
#include "Sequence/Action/SeqAct_Script.h"
#include "Sequence/SeqScriptApi.h"
#include "Sequence/Event/SeqEvent_TouchEvents.h"
#include "Sequence/Sequence.h"

#include "ConfigSystem/ConfigFile.h"
#include "GEBase/Rflx.h"
#include "GEBase/sys.h"
#include "ScriptManager/ScriptApi.h"
#include "Tomora/PageResource.h"
#include "Tomora/PageStates.h"
#include "Tomora/QzEngine.h"
#include "Tomora/SequencePackage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <regex>
#include <sstream>
#include <string>

namespace {

using Tomora::QzEngine;

QzEngine& graphsEngine() { return QzEngine::instance(); }

std::string tracesOf(const std::function<void()>& call)
{
    testing::internal::CaptureStdout();
    call();
    return testing::internal::GetCapturedStdout();
}

class SampleGraphs : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(rflx::ec_ok, rflx::initialize());
        ASSERT_TRUE(sys::pushPath((std::string(SB_SOURCE_DIR) + "/sample").c_str()));
        ASSERT_TRUE(gConfigFile.load("Data/config"));
        tracesOf([] { graphsEngine().setBookName("Sample"); });
        bool loaded = false;
        // The progress of the reading path is printed as its clue; nothing else.
        const std::string out = tracesOf([&] { loaded = graphsEngine().loadBook("Data/Sample/Book.xml"); });
        EXPECT_EQ(std::regex_replace(out, std::regex("Clue Index: [0-9]+\n"), ""), "");
        ASSERT_TRUE(loaded);
        Tomora::bFirstView = false;
    }

    void TearDown() override
    {
        QzEngine& e = graphsEngine();
        tracesOf([&] {
            e.switchTo(Tomora::ESS_Dummy);
            e.step(0);
            while (e.isFadeEffectRunning())
                e.tickFadeEffect(100.0f);
            e.setReadMode(Tomora::ERM_ReadWithMe, false);
            e.unloadBook();
        });
        if (crim::_internal::_current_lua_context())
            crim::cmUninit();
        e.setBookName("");
        gConfigFile.unload();
        sys::popPath();
    }

    // The title's script state with the page scripts' functions, and
    // stand-ins of the stage's event queue and animation functions: touch(id)
    // queues an animation touch of the object with that id, "played" lists
    // the animations played.
    void startScripts()
    {
        ASSERT_EQ(crim::cmInit(), 0);
        _RegisterVudizuAPI();
        lua_State* L = crim::_internal::_current_lua_context();
        ASSERT_EQ(luaL_dostring(L, "Event_AnimTouch = 6 pending = nil played = ''\n"
                                   "function ISEQueue_GetTop() return pending end\n"
                                   "function ISEQueue_Pop() pending = nil end\n"
                                   "function XuiElementGetId(object) return object.id end\n"
                                   "function ISAnim_Play(object, name) played = played .. object.id .. ':' .. name .. ' ' end\n"
                                   "shown = '' function ISShowMessageBoxGP(visual) shown = shown .. visual .. ' ' end\n"
                                   "function touch(id) pending = { getType = function() return Event_AnimTouch end,\n"
                                   "  getSender = function() return { id = id } end } end\n"),
                  0);
    }

    // The page in that read mode, its intro asked for.
    void startPage(int spread, int page, Tomora::EReadMode mode)
    {
        startScripts();
        QzEngine& e = graphsEngine();
        tracesOf([&] {
            EXPECT_TRUE(e.internal_LoadSpreadData(spread, page));
            e.setReadMode(mode, false);
            e.switchTo(Tomora::ESS_Intro);
        });
    }

    // Steps the engine by frames of 33 ms and returns the lines the page
    // scripts printed.
    std::string frames(int count)
    {
        std::istringstream traced(tracesOf([&] {
            for (int i = 0; i < count; ++i)
                graphsEngine().step(33);
        }));
        std::string said;
        const std::string prefix = "[Script Trace]: ";
        for (std::string line; std::getline(traced, line);)
            if (line.compare(0, prefix.size(), prefix) == 0)
                said += line.substr(prefix.size()) + "\n";
        return said;
    }
};

// The nodes of a graph, by class name in list order.
std::string shape(const Sequence* graph)
{
    if (!graph)
        return "-";
    std::string text;
    for (const SequenceObject* object : graph->mSeqObjectList)
        text += (text.empty() ? "" : " ") + std::string(rflx::getClassName(object->getClass()));
    return text;
}

TEST_F(SampleGraphs, EveryGraphLoadsWithoutAReportAndEveryScriptCompiles)
{
    QzEngine& e = graphsEngine();
    struct Page {
        int spread, page;
        const char* graphs[Tomora::ESPT_Count];   // intro, story, touch and respond, outro
    };
    // Page2's and Page3's sentences, lit and spoken for the reading level.
    const char* const kReadByLevel = "SeqEvent_ReadStory SeqAct_PlayStoryTextHighlight SeqCond_Switch_ReadLevel "
                                     "SeqAct_PlayAudioSequence SeqAct_Script SeqAct_PlayAudioSequence "
                                     "SeqAct_PlayAudioSequence";
    const Page pages[] = {
        {0, 0,
         {"SeqEvent_PageIntroStart SeqAct_Script SeqEvent_PageIntroStart SeqAct_Script",
          "SeqEvent_ReadStory SeqAct_Script SeqAct_PlayStoryTextHighlight SeqAct_PlayAudioSequence SeqAct_Script",
          "SeqEvent_PageInteractingStart SeqAct_Wait SeqAct_Script SeqCond_Switch_ReadMode "
           "SeqAct_PlayAnimation SeqAct_MathAddSelf SeqAct_Script SeqVar_Int SeqVar_Int SeqAct_PlaySisi SeqVar_Int "
           "SeqAct_Script SeqEvent_TnR SeqAct_PlayAnimation SeqAct_Script SeqEvent_TnR SeqAct_PlayAnimation "
           "SeqAct_PlayAudioSequence SeqEvent_PTA SeqAct_Script SeqEvent_TiltDevice SeqAct_Script "
           "SeqEvent_ShakeDevice SeqAct_Script",
           "-"}},
        // Page2: the spread's answers as on Page1, and its ball and bird.
        {0, 1,
         {"SeqEvent_PageIntroStart SeqCond_Switch_ReadMode SeqAct_Wait SeqAct_Script SeqEvent_PageIntroInterrupt "
          "SeqAct_Script",
          kReadByLevel,
          "SeqEvent_PageInteractingStart SeqAct_Script SeqEvent_TnR SeqAct_PlayAnimation SeqAct_Script SeqEvent_TnR "
          "SeqAct_PlayAnimation SeqAct_PlayAudioSequence",
          "-"}},
        {1, 0, {"-", "-", "-", "-"}},
        // Page3: a touch on its bell rings it.
        {1, 1, {"-", kReadByLevel, "SeqEvent_TnR SeqAct_PlayAnimation SeqAct_PlayAudioSequence SeqAct_PlayInteractable", "-"}},
        {1, 2, {"-", "-", "-", "-"}},
    };
    lua_State* compiler = luaL_newstate();
    for (const Page& p : pages) {
        bool cached = false;
        // The engine's one line for the page made current, and no report.
        const std::string traces = tracesOf([&] { cached = e.internal_LoadSpreadData(p.spread, p.page); });
        EXPECT_NE(traces.find("QzEngine: page "), std::string::npos) << traces;
        EXPECT_EQ(std::count(traces.begin(), traces.end(), '\n'), 1) << traces;
        ASSERT_TRUE(cached);
        const Tomora::PageResource* page = e.getCurPage();
        ASSERT_NE(page, nullptr);
        for (int type = 0; type < Tomora::ESPT_Count; ++type) {
            const Sequence* graph = page->sequencePkgs[type];
            EXPECT_EQ(shape(graph), p.graphs[type]) << page->pageName << " graph " << type;
            for (const SequenceObject* object : graph ? graph->mSeqObjectList : std::vector<SequenceObject*>()) {
                if (const auto* script = dynamic_cast<const SeqAct_Script*>(object)) {
                    EXPECT_EQ(luaL_loadstring(compiler, script->Script.c_str()), 0)
                        << script->Name << ": " << lua_tostring(compiler, -1);
                    lua_settop(compiler, 0);
                }
            }
        }
    }
    lua_close(compiler);

    // The glossary's graphs: a header for its word.
    Tomora::SequencePackage glossary;
    bool created = false;
    EXPECT_EQ(tracesOf([&] { created = glossary.create("Data/Sample/Glossary/VDSequences.xml"); }), "");
    ASSERT_TRUE(created);
    EXPECT_TRUE(glossary.playSequence("apple"));
    EXPECT_FALSE(glossary.playSequence("pear"));
    glossary.destory();
}

// Page1 in read with me: its intro, its story and, half a second into the
// play, its visit count; a touched Ball then answers, once.
TEST_F(SampleGraphs, Page1SaysEachStepAndAnswersATouch)
{
    startPage(0, 0, Tomora::ERM_ReadWithMe);
    QzEngine& e = graphsEngine();
    // No sequencer runs here, so the narration cannot play and ends at once.
    std::string said = frames(10);
    EXPECT_EQ(said, "Sample: Page1 intro\nSample: Page1 story\nSample: Page1 narration end\n");
    EXPECT_EQ(e.getCurrentStateId(), Tomora::ESS_Interacting);
    // The wait of 500 ms is 16 frames.
    EXPECT_EQ(frames(12), "");
    // No stage runs here, so the wave has no scene to play on and is done
    // at once.
    EXPECT_EQ(frames(8), "Sample: Page1 interacting 1\nSample: Page1 wave done 1\n");

    // The Ball's touch node (no stage runs here to press it): its answer is
    // printed once.
    SeqEvent_TnR* touchBall = nullptr;
    for (SequenceObject* object : e.getSequencePkg(Tomora::ESPT_TNR)->mSeqObjectList)
        if (object && object->Name == "TouchBall")
            touchBall = dynamic_cast<SeqEvent_TnR*>(object);
    ASSERT_NE(touchBall, nullptr);
    touchBall->OnReceive();
    EXPECT_EQ(frames(2), "AnimTouch Ball\n");
    EXPECT_EQ(frames(5), "");

    // A later visit counts again from the graph's start.
    tracesOf([&] { e.switchTo(Tomora::ESS_Intro); });
    said = frames(60);
    EXPECT_NE(said.find("Sample: Page1 interacting 1\n"), std::string::npos) << said;
}

// Page2's intro shows its notice and, before the book reads the page, holds
// for 3 s unless a touch interrupts it.
TEST_F(SampleGraphs, Page2sIntroEndsEarlyWhenInterrupted)
{
    startPage(0, 1, Tomora::ERM_ReadWithMe);
    QzEngine& e = graphsEngine();
    EXPECT_EQ(frames(10), "");
    ASSERT_TRUE(e.mIntroInterruptible);
    e.interrupt();
    std::string said;
    int frame = 0;
    while (e.getCurrentStateId() == Tomora::ESS_Intro && frame < 90) {
        said += frames(1);
        ++frame;
    }
    EXPECT_EQ(said, "Sample: Page2 interrupted\n");
    // The page's notice was shown when the page arrived.
    lua_State* L = crim::_internal::_current_lua_context();
    lua_getglobal(L, "shown");
    EXPECT_STREQ(lua_tostring(L, -1), "SampleNotice ");
    lua_pop(L, 1);
    // The fade covers the screen after 400 ms; the intro ends soon after,
    // and the book reads the page.
    EXPECT_LT(frame, 30);
    EXPECT_EQ(e.getCurrentStateId(), Tomora::ESS_ReadStory);
}

// Read on one's own, Page2's intro shows its notice and ends at once, as
// Page1's does, so that the page and its buttons are the child's as soon as
// it is there: the intro held 3 s first (90 frames here).
TEST_F(SampleGraphs, Page2sIntroHoldsNothingReadOnOnesOwn)
{
    startPage(0, 1, Tomora::ERM_ReadOnMyOwn);
    QzEngine& e = graphsEngine();
    // The first step enters the intro.
    std::string said = frames(1);
    int frame = 0;
    while (e.getCurrentStateId() == Tomora::ESS_Intro && frame < 120) {
        said += frames(1);
        ++frame;
    }
    EXPECT_LE(frame, 5);
    EXPECT_EQ(e.getCurrentStateId(), Tomora::ESS_Interacting);
    EXPECT_EQ(said, "");
    lua_State* L = crim::_internal::_current_lua_context();
    lua_getglobal(L, "shown");
    EXPECT_STREQ(lua_tostring(L, -1), "SampleNotice ");
    lua_pop(L, 1);
}

} // namespace
