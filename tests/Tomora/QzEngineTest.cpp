/*
 * Checks the engine that holds the current book, its configured paths and the state machine of the
 * spreads, mostly with no book loaded. The fixture tests share the one engine of the process and
 * feed it configuration text, then look at its answers, its traces on standard output and its
 * pending state. A state change takes two calls: switchTo leaves a request and step carries it
 * out, which is why many checks sit between the two. What a test changes has to be undone before
 * the next one, by the fixture's TearDown or by the test itself. Starting and ending the engine is
 * tried in child processes and in the sample title's folder.
 */
#include "Tomora/QzEngine.h"

#include "ConfigSystem/ConfigTestFiles.h"
#include "GEBase/Rflx.h"
#include "GEBase/sys.h"
#include "GEBase/trace.h"
#include "Selk/HostControl.h"
#include "Tomora/TomoraEnums.h"

#include <gtest/gtest.h>

#include <sigc++/connection.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Tomora::QzEngine;

QzEngine& qzEngine() { return QzEngine::instance(); }

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

void loadConfig(const std::string& xml) { loadConfigText("Tomora", xml); }

// Two books: B1 with a loading scene written with backslashes, B2 without.
const char* const kBooksXml = R"(<?xml version="1.0"?>
<config>
  <node name="Root" nodeType="childNode">
    <group nodeType="nodeProperty">
      <p name="UIBasePath" type="string" value="Data\UI\"/>
      <p name="XuiDefaultSkin" type="string" value="Skin.xui"/>
    </group>
  </node>
  <node name="Book" nodeType="childNode">
    <node name="B1" nodeType="childNode">
      <group nodeType="nodeProperty"><p name="HUDSkin_2" type="string" value="HUD2.xui"/></group>
      <node name="LoadingScene" nodeType="childNode">
        <group nodeType="nodeProperty">
          <p name="XuiBasePath" type="string" value="Data\Load\"/>
          <p name="XuiFile" type="string" value="Loading.xui"/>
          <p name="XuiSkin" type="string" value="Sub\Skin.xui"/>
        </group>
      </node>
    </node>
    <node name="B2" nodeType="childNode">
      <group nodeType="nodeProperty"><p name="HUDSkin_2" type="string" value="Other.xui"/></group>
    </node>
  </node>
</config>
)";

// The same keys with other values.
const char* const kChangedXml = R"(<?xml version="1.0"?>
<config>
  <node name="Root" nodeType="childNode">
    <group nodeType="nodeProperty">
      <p name="UIBasePath" type="string" value="Other/"/>
      <p name="XuiDefaultSkin" type="string" value="Other.xui"/>
    </group>
  </node>
</config>
)";

// There is no SetUp: each test counts on the previous one having put the shared engine back. A
// test that changes more than the book name, the state and the configuration must restore that
// itself.
class QzEngineTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Back to the engine as it was created: no book, the dummy state.
        testing::internal::CaptureStdout();
        // Setting another name matters because the engine skips a name it already has: a later
        // test asking for "B1" would otherwise keep the old paths. The capture keeps traces of
        // this reset out of the test output.
        qzEngine().setBookName("");
        testing::internal::GetCapturedStdout();
        qzEngine().switchTo(Tomora::ESS_Dummy);
        qzEngine().step(0);
        // Unloaded last, since setting the book name above reads the configuration.
        gConfigFile.unload();
    }
};

TEST(QzEngineEnumsTest, RegisteredOnceUnderTheirNames)
{
    const rflx::EnumInfo* types = ENUM_Tomora_EActivityType::_InitEnumInfo();
    ASSERT_NE(types, nullptr);
    // A second call has to hand back the same object, and the lookup by name has to find it too,
    // so registration happens once.
    EXPECT_EQ(types, ENUM_Tomora_EActivityType::_InitEnumInfo());
    EXPECT_EQ(types, rflx::findEnumInfo("Tomora_EActivityType"));
    EXPECT_EQ(types->getCount(), 10u);
    EXPECT_STREQ(types->getItemByIndex(1)->name, "EACTS_GENARAL");
    EXPECT_STREQ(types->getItemByIndex(9)->name, "EACTS_LETTERTRACING");
    EXPECT_EQ(types->getItemByIndex(9)->value, 9);
    // The binary choice type has no name.
    EXPECT_EQ(types->getValueIndex(Tomora::EACTS_BINARYCHOICE), 0xFFFFFFFFu);

    const rflx::EnumInfo* games = ENUM_Tomora_EMiniGameID::_InitEnumInfo();
    ASSERT_NE(games, nullptr);
    EXPECT_EQ(games, rflx::findEnumInfo("Tomora_EMiniGameID"));
    // The values start at -1, so an item's index is its value plus one: MGID_INVALID is -1 at
    // index 0 and MGID_MAX is 3 at index 4.
    EXPECT_EQ(games->getCount(), 5u);
    EXPECT_STREQ(games->getItemByIndex(0)->name, "MGID_INVALID");
    EXPECT_EQ(games->getItemByIndex(0)->value, -1);
    EXPECT_STREQ(games->getItemByIndex(4)->name, "MGID_MAX");
    EXPECT_EQ(games->getItemByIndex(4)->value, 3);
}

TEST_F(QzEngineTest, SetBookNameReadsTheBookOnce)
{
    loadConfig(kBooksXml);
    testing::internal::CaptureStdout();
    qzEngine().setBookName("B1");
    EXPECT_FALSE(contains(testing::internal::GetCapturedStdout(), "Loading scene is invalid!"));
    EXPECT_EQ(qzEngine().getBookName(), "B1");
    // Base path and file name are joined and backslashes turned into slashes: "Data\UI\" and
    // "Skin.xui" give "Data/UI/Skin.xui". The loading scene's paths below follow the same rule,
    // also for the backslash inside "Sub\Skin.xui".
    EXPECT_EQ(qzEngine().getDefaultSkinFile(), "Data/UI/Skin.xui");
    EXPECT_EQ(qzEngine().getLoadingScenePath(), "Data/Load/");
    EXPECT_EQ(qzEngine().getLoadingSceneFile(), "Data/Load/Loading.xui");
    EXPECT_EQ(qzEngine().getLoadingSceneSkinFile(), "Data/Load/Sub/Skin.xui");

    // The same name again rereads nothing, whatever the configuration says now.
    loadConfig(kChangedXml);
    testing::internal::CaptureStdout();
    qzEngine().setBookName("B1");
    // The changed configuration has no Book node at all, so a reread would report the missing
    // loading scene. Silence and the old paths together show that nothing was read.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(qzEngine().getDefaultSkinFile(), "Data/UI/Skin.xui");
    EXPECT_EQ(qzEngine().getLoadingSceneFile(), "Data/Load/Loading.xui");
}

TEST_F(QzEngineTest, AMissingLoadingSceneIsReportedWhateverTheCategory)
{
    loadConfig(kBooksXml);
    // B1 goes first so that there are loading scene paths which the change to B2 has to clear.
    qzEngine().setBookName("B1");
    // The trace category is global to the process, so it is saved here and put back before the
    // checks on the output.
    const unsigned category = getTraceCategory();
    setTraceCategory(0);
    testing::internal::CaptureStdout();
    qzEngine().setBookName("B2");
    const std::string out = testing::internal::GetCapturedStdout();
    // The report must come out although the category is 0, and the call must leave that setting as
    // it found it.
    EXPECT_EQ(getTraceCategory(), 0u);
    setTraceCategory(category);
    EXPECT_TRUE(contains(out, "Loading scene is invalid!")) << out;
    // Nothing of the first book's loading scene is left.
    EXPECT_EQ(qzEngine().getLoadingScenePath(), "");
    EXPECT_EQ(qzEngine().getLoadingSceneFile(), "");
    EXPECT_EQ(qzEngine().getLoadingSceneSkinFile(), "");
}

TEST_F(QzEngineTest, AnEmptyBookAnswersNothing)
{
    QzEngine& e = qzEngine();
    EXPECT_EQ(e.spreadNum(), 0);
    // Spread 0 is one past the last.
    EXPECT_EQ(e.getSpreadResource(0), nullptr);
    // Page queries have to answer null or 0 for an index outside the empty book, negative ones
    // included, instead of reaching into the lists.
    EXPECT_EQ(e.getPageResource(0, 0), nullptr);
    EXPECT_EQ(e.getPageByIndex(0, 0), nullptr);
    EXPECT_EQ(e.pageNum(0), 0);
    EXPECT_EQ(e.pageNum(-1), 0);
    EXPECT_EQ(e.pageNum(), 0);
    EXPECT_FALSE(e.validCheck(0, 0));
    EXPECT_FALSE(e.validCheck(-1, -1));
    EXPECT_EQ(e.getXuiPath(0), "");
    EXPECT_EQ(e.getXuiSkinPath(-5), "");
    // With no spreads both neighbours are 0, so a caller can't tell from the index alone that
    // there is nowhere to go.
    EXPECT_EQ(e.getNextSpreadIndex(), 0);
    EXPECT_EQ(e.getPrevSpreadIndex(), 0);
    // An empty book still claims a next spread, though not a next page. Callers that loop on this
    // answer need a check of their own.
    EXPECT_TRUE(e.hasNextSpread());
    EXPECT_FALSE(e.hasNextPage());
    EXPECT_FALSE(e.hasActivity());
    EXPECT_FALSE(e.isPageLaunchFromHUD());
    EXPECT_FALSE(e.isReadToMeAllowable());
    EXPECT_EQ(e.getSequencePkg(Tomora::ESPT_Story), nullptr);
    EXPECT_EQ(e.glossarySpreadId(), -1);
    EXPECT_EQ(e.rewardSpreadId(), -1);
    EXPECT_EQ(e.curISScene(), nullptr);
    // From here on come the defaults that an engine without a book reports: the general activity,
    // reading along, and the invalid level.
    EXPECT_EQ(e.getCurrentActivityState(), Tomora::EACTS_GENARAL);
    EXPECT_EQ(e.getReadMode(), Tomora::ERM_ReadWithMe);
    EXPECT_EQ(e.getReadLevel(), Tomora::ELI_Invalid);
    EXPECT_EQ(e.getSISIType(), -1);

    // No reading path and no sliding words.
    BranchPath::_NodeInfo node;
    EXPECT_FALSE(e.queryPageNode(node, 0));
    EXPECT_FALSE(e.getFirstPageNode(node));
    EXPECT_FALSE(e.isNextPageBranching());
    // Marking a step without a reading path must simply return, so there is no result to check.
    e.markStepNode(0, 0);
    const SlidingWord* word = nullptr;
    EXPECT_FALSE(e.getSlidingWord("cat", word));
    // A failed lookup leaves the caller's pointer untouched, here still null.
    EXPECT_EQ(word, nullptr);
}

TEST_F(QzEngineTest, MiniGamePathNodesAndScriptTags)
{
    QzEngine& e = qzEngine();
    e.markMiniGameToPathPair(Tomora::MGID_TWO, 7);
    // A negative path is ignored, so the 7 stored just before survives.
    e.markMiniGameToPathPair(Tomora::MGID_TWO, -1);
    // MGID_MAX is only the upper bound and no game, so its path is not kept and the query below
    // gives -1.
    e.markMiniGameToPathPair(Tomora::MGID_MAX, 9);
    EXPECT_EQ(e.getMiniGamePath(Tomora::MGID_TWO), 7);
    EXPECT_EQ(e.getMiniGamePath(Tomora::MGID_INVALID), -1);
    EXPECT_EQ(e.getMiniGamePath(Tomora::MGID_MAX), -1);

    e.addScriptDelegateTag(Tomora::ESTN_Delegate_Next_Page);
    e.addScriptDelegateTag(Tomora::ESTN_Delegate_Prev_Page);
    e.removeScriptDelegateTag(Tomora::ESTN_Delegate_Next_Page);
    // Tags are kept independently: removing one leaves the other set until everything is cleared.
    EXPECT_FALSE(e.hasScriptDelegateTag(Tomora::ESTN_Delegate_Next_Page));
    EXPECT_TRUE(e.hasScriptDelegateTag(Tomora::ESTN_Delegate_Prev_Page));
    e.clearScriptDelegateTag();
    EXPECT_FALSE(e.hasScriptDelegateTag(Tomora::ESTN_Delegate_Prev_Page));
}

TEST_F(QzEngineTest, InterruptOnlyLeavesTheReadStoryState)
{
    struct Case {
        Tomora::ESpreadState state;
        Tomora::ESpreadState after;
    };
    // An intro without an interrupt node is left alone too.
    const Case cases[] = {
        {Tomora::ESS_Dummy, Tomora::ESS_Dummy},     {Tomora::ESS_Intro, Tomora::ESS_Intro},
        {Tomora::ESS_Outro, Tomora::ESS_Outro},     {Tomora::ESS_Loading, Tomora::ESS_Loading},
        {Tomora::ESS_Activity, Tomora::ESS_Activity}, {Tomora::ESS_MiniGame, Tomora::ESS_MiniGame},
        {Tomora::ESS_ReadStory, Tomora::ESS_Interacting},
    };
    QzEngine& e = qzEngine();
    // Each round enters the state with a real step, interrupts it and returns to the dummy state,
    // so no request carries over to the next case.
    for (const Case& c : cases) {
        e.switchTo(c.state);
        e.step(0);
        ASSERT_EQ(e.getCurrentStateId(), c.state);
        // A state may have asked for its own next state already.
        const QzEngine::State* pending = e.getPendingState();
        // The call answers true in every case, even where it changes nothing, so its effect can be
        // seen only in the pending state.
        EXPECT_TRUE(e.interrupt());
        // For an unaffected state the pending state must be the one noted before the call, which
        // may be null or the state's own request. From the read story state it must be the
        // interacting one.
        if (c.after == c.state)
            EXPECT_EQ(e.getPendingState(), pending) << "from state " << c.state;
        else
            EXPECT_EQ(e.getPendingState(), e.getState(c.after)) << "from state " << c.state;
        e.switchTo(Tomora::ESS_Dummy);
        e.step(0);
    }
}

TEST_F(QzEngineTest, HudCommandsEmitTheirRequests)
{
    QzEngine& e = qzEngine();
    // Slot 0 stays unused, so that the command's number is the index both here and in the table of
    // signals.
    int counts[8] = {};
    sigc::signal<bool>* requests[] = {nullptr,
                                      &e.mSigGotoPrevPage,
                                      &e.mSigGotoNextPage,
                                      &e.mSigReadStory,
                                      &e.mSigLaunchActivity,
                                      &e.mSigActivityTerminate,
                                      &e.mSigActivityReplay,
                                      &e.mSigActivitySkip};
    std::vector<sigc::connection> connections;
    for (int command = 1; command <= 7; ++command)
        connections.push_back(requests[command]->connect([&counts, command] {
            ++counts[command];
            return true;
        }));

    for (int command = 1; command <= 6; ++command) {
        // The request for the outro is bait: if a command stepped the machine, the request would
        // be used up and the pending state would be null.
        e.switchTo(Tomora::ESS_Outro);
        EXPECT_TRUE(e.processHUDCommand(Tomora::EHUDCommand(command)));
        EXPECT_EQ(counts[command], 1) << command;
        // No step: the request stays pending.
        EXPECT_NE(e.getPendingState(), nullptr) << command;
    }
    // Skipping and any other value step the machine once (into the loading
    // state, which stays until a spread has loaded).
    for (int command : {7, 9, 0}) {
        // Here the opposite is expected: the loading state has become current and nothing is
        // pending, which shows that the step took place. These commands also answer false.
        e.switchTo(Tomora::ESS_Loading);
        EXPECT_FALSE(e.processHUDCommand(Tomora::EHUDCommand(command)));
        EXPECT_EQ(e.getCurrentStateId(), Tomora::ESS_Loading) << command;
        EXPECT_EQ(e.getPendingState(), nullptr) << command;
        e.switchTo(Tomora::ESS_Dummy);
        e.step(0);
    }
    // Of the three values only 7 has a signal of its own, and it was sent once.
    EXPECT_EQ(counts[7], 1);
    for (sigc::connection& c : connections)
        c.disconnect();
}

TEST(QzEngineDeathTest, NoEngineAfterShutDown)
{
    // In this style the child runs the test program anew up to this statement, so it doesn't
    // inherit the engine as earlier tests left it. The expected text is looked for in what the
    // child writes to standard error.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_DEATH(
        {
            QzEngine::instance();
            QzEngine::shutDown();
            QzEngine::instance();
        },
        "instance_");
}

// Starts and ends the engine in a child process; its exit code tells what the
// start-up traced.
TEST(QzEngineDeathTest, MissingBookFilesAreTracedAndStartUpGoesOn)
{
    // Failed expectations in the child would not reach the parent, so each check owns one bit of
    // the exit code and 0 means that all passed. For example, 5 is 1 + 4: neither the loading
    // scene report nor the mention of "Book.xpl" was found.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(
        {
            Quorvel::Selk::Host::UseVirtualClock(true);
            rflx::initialize();
            sys::pushPath((std::string(SB_TEST_DIR) + "/Data/BrokenTitle").c_str());
            if (!gConfigFile.load("Data/config"))
                std::_Exit(10);
            testing::internal::CaptureStdout();
            QzEngine::startUp();
            const std::string out = testing::internal::GetCapturedStdout();
            int failures = 0;
            failures |= contains(out, "Loading scene is invalid!") ? 0 : 1;
            failures |= contains(out, "QzEngine: BookConfig not found!") ? 0 : 2;
            failures |= contains(out, "Book.xpl") ? 0 : 4;
            failures |= contains(out, "Load story text data base failed.") ? 0 : 8;
            // Both story texts are opened, even when empty.
            failures |= QzEngine::instance().getTextDatabase() ? 0 : 16;
            failures |= QzEngine::instance().getBookBasePath() == "Data/Broken/" ? 0 : 32;
            QzEngine::shutDown();
            gConfigFile.unload();
            sys::popPath();
            std::exit(failures);
        },
        testing::ExitedWithCode(0), "");
}

// The sample title from its own folder: the engine starts, opens both story
// texts and ends without a report.
TEST(QzEngineSampleTest, StartUpAndShutDownInTheSampleTitle)
{
    Quorvel::Selk::Host::UseVirtualClock(true);
    ASSERT_EQ(rflx::initialize(), rflx::ec_ok);
    // The configuration and the paths inside it are relative, so the sample folder has to be in
    // place before anything is loaded.
    ASSERT_TRUE(sys::pushPath((std::string(SB_SOURCE_DIR) + "/sample").c_str()));
    ASSERT_TRUE(gConfigFile.load("Data/config"));
    // Only the start-up is captured, since the two reports checked below are traced there.
    testing::internal::CaptureStdout();
    QzEngine::startUp();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(contains(out, "Loading scene is invalid!")) << out;
    EXPECT_FALSE(contains(out, "Load story text data base failed.")) << out;

    QzEngine& e = QzEngine::instance();
    EXPECT_EQ(e.getBookName(), "Sample");
    EXPECT_EQ(e.getBookBasePath(), "Data/Sample/");
    EXPECT_EQ(e.getDefaultSkinFile(), "Data/UI/Skin.xui");
    EXPECT_EQ(e.getLoadingSceneFile(), "Data/UI/Loading.xui");
    EXPECT_EQ(e.getLoadingSceneSkinFile(), "Data/UI/Skin.xui");
    // Stops here without the database, as the values below come from the story text.
    ASSERT_NE(e.getTextDatabase(), nullptr);
    // The line spacing of StoryText_US.xml.
    EXPECT_EQ(e.getStoryTextLeading(), 4);
    EXPECT_FALSE(e.getStoryTextIsDirty());

    // Undone in reverse order: the engine ends while its configuration and folder are still there.
    QzEngine::shutDown();
    gConfigFile.unload();
    sys::popPath();
}

} // namespace
