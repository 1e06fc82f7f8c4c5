// The engine's story-text keys and lookups on a small title of its own, and
// every page text of the sample book. Each test starts and ends the engine.
#include "Tomora/QzEngine.h"

#include "ConfigSystem/ConfigFile.h"
#include "DataBase/StoryTextBase.h"
#include "GEBase/Rflx.h"
#include "GEBase/TestFiles.h"
#include "GEBase/sys.h"
#include "Selk/HostControl.h"

#include "TomoraTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

using Tomora::QzEngine;
using tomoratest::tracesOf;

// A title "T" without a book file whose story texts hold spread 5's first
// page; levelSet is its "BookLevelSet".
class StoryTextAccessTest : public ::testing::Test {
protected:
    // Takes the level set as an argument, which SetUp could not, so a test calls it first. An
    // ASSERT that fails in here leaves only this function; the flags set on the way tell TearDown
    // how far it came.
    void start(const std::string& levelSet)
    {
        mFolder = freshTestFolder("TomoraStoryText");
        ASSERT_EQ(0, system(("mkdir -p '" + mFolder + "/Data/T/Languages'").c_str()));
        writeConfig(levelSet, "Data/%s/Extra_%s.xml");
        // The name joins "StoryTextMdd" and "Language" from the config: "Story" and "US". The
        // stream is a temporary, so the file is closed at the end of the statement, before the
        // engine reads it.
        std::ofstream(mFolder + "/Data/T/Languages/Story_US.xml") << R"(<?xml version="1.0"?>
<StoryTexts LineSpace="2">
  <StoryText><ID>5_1_L4_Story</ID><Text>Letter L.</Text></StoryText>
  <StoryText><ID>5_1_X4_Story</ID><Text>Letter X.</Text></StoryText>
  <StoryText><ID>5_1_4_Story</ID><Text>No letter.</Text></StoryText>
  <StoryText><ID>6_1_Q3_Extra</ID><Text>Wildcard.</Text></StoryText>
</StoryTexts>
)";
        // "sun" has a "_Word" entry but no "_Desc", and "cat" the reverse, so a description lookup
        // can be seen both to hit and to miss.
        std::ofstream(mFolder + "/Data/T/Languages/Gloss_US.xml") << R"(<?xml version="1.0"?>
<StoryTexts>
  <StoryText><ID>sun</ID><Text>sun</Text></StoryText>
  <StoryText><ID>sun_Word</ID><Text>Sun</Text></StoryText>
  <StoryText><ID>cat</ID><Text>cat</Text></StoryText>
  <StoryText><ID>cat_Desc</ID><Text>A small animal.</Text></StoryText>
</StoryTexts>
)";
        Quorvel::Selk::Host::UseVirtualClock(true);
        ASSERT_EQ(rflx::initialize(), rflx::ec_ok);
        // "Data/config" below is relative, so the folder has to be on the path before the load,
        // and the config loaded before the engine starts.
        ASSERT_TRUE(sys::pushPath(mFolder.c_str()));
        mPushed = true;
        ASSERT_TRUE(gConfigFile.load("Data/config"));
        tracesOf([] { QzEngine::startUp(); });
        mStarted = true;
    }
    void writeConfig(const std::string& levelSet, const std::string& extend)
    {
        // Each inner raw string ends right after the opening quote of value, and the next one
        // begins with the closing quote, so the arguments land inside the attribute unescaped.
        std::ofstream(mFolder + "/Data/config.xml") << R"(<?xml version="1.0"?>
<config>
  <node name="Root" nodeType="childNode">
    <group nodeType="nodeProperty">
      <p name="StartBook" type="string" value="T"/>
      <p name="Language" type="string" value="US"/>
      <p name="StoryTextExtend" type="string" value=")" + extend + R"("/>
    </group>
  </node>
  <node name="Book" nodeType="childNode">
    <node name="T" nodeType="childNode">
      <group nodeType="nodeProperty">
        <p name="StoryTextMdd" type="string" value="Story"/>
        <p name="StoryTextManual" type="string" value="Gloss"/>
        <p name="BookLevelSet" type="string" value=")" + levelSet + R"("/>
      </group>
    </node>
  </node>
</config>
)";
    }
    // Undoes start in reverse: the engine goes down while its config and folder are still there.
    void TearDown() override
    {
        if (mStarted)
            tracesOf([] { QzEngine::shutDown(); });
        gConfigFile.unload();
        if (mPushed)
            sys::popPath();
    }
    // A failed lookup compares as "(none)" and gives a readable mismatch instead of a null
    // dereference.
    static std::string textOf(StoryText* text) { return text ? text->text : std::string("(none)"); }

    std::string mFolder;
    bool mStarted = false;
    bool mPushed = false;
};

TEST_F(StoryTextAccessTest, KeyLetterAndOffsetBuildTheKey)
{
    start("L1");
    QzEngine& e = QzEngine::instance();
    // "L1" gives the letter L and the offset 1: spread 5, page 0 + 1, level 3 + 1 make
    // "5_1_L4_Story".
    EXPECT_EQ(textOf(e.getStoryText(0, Tomora::ELI_Level3, 5)), "Letter L.");
    // No exact key: the wildcard 6_1_*3_* finds the page's text.
    EXPECT_EQ(textOf(e.getStoryText(0, Tomora::ELI_Level2, 6)), "Wildcard.");
    // Page index 1 asks for "5_2_L4_Story". No entry has that key or fits its wildcard, so the
    // result is null and the miss is traced.
    const std::string traces = tracesOf([&] { EXPECT_EQ(e.getStoryText(1, Tomora::ELI_Level3, 5), nullptr); });
    EXPECT_NE(traces.find("Story text is empty!"), std::string::npos);
    // No spread is current, so no presenter, and never at level 0.
    EXPECT_EQ(e.getStoryTextPresenter(0, Tomora::ELI_AllLevel), nullptr);
    // The 2 is the LineSpace attribute of the story file's root.
    EXPECT_EQ(e.getStoryTextLeading(), 2);

    // The layout setters reach the page's text.
    tMath::tVector<float, 2> size(100.0f, 40.0f);
    // Set by page, level and spread but read back by the full key, which shows that both ways
    // reach one entry.
    e.setStoryTextSize(0, Tomora::ELI_Level3, 5, size);
    EXPECT_EQ(e.getTextData("5_1_L4_Story")->width, 100.0f);
    EXPECT_EQ(e.getTextData("5_1_L4_Story")->height, 40.0f);

    // The glossary.
    EXPECT_EQ(textOf(e.getVdWord("sun")), "sun");
    EXPECT_EQ(textOf(e.getGlobalWordText("sun")), "Sun");
    EXPECT_EQ(textOf(e.getVDDescription("cat")), "A small animal.");
    EXPECT_EQ(e.getVDDescription("sun"), nullptr);
    ASSERT_NE(e.getVDSequence("cat"), nullptr);
    EXPECT_STREQ(e.getVDSequence("cat"), "cat");
    // The first %s takes the title "T", the second the language "US".
    EXPECT_EQ(e.getStoryTextExtendPath(), "Data/T/Extra_US.xml");
}

TEST_F(StoryTextAccessTest, LetterXLeavesTheLetterOut)
{
    start("X1");
    // The key is "5_1_4_Story", although the file also holds "5_1_X4_Story"; the offset 1 still
    // counts.
    EXPECT_EQ(textOf(QzEngine::instance().getStoryText(0, Tomora::ELI_Level3, 5)), "No letter.");
}

TEST_F(StoryTextAccessTest, ExtendPathNeedsExactlyTwoStrings)
{
    start("L0");
    // In turn: one string, three strings, a %d in place of a string, and two strings with a %n
    // between them.
    for (const char* format : {"Data/%s.xml", "Data/%s/%s/%s.xml", "Data/%d_%s.xml", "Data/%s%n%s"}) {
        writeConfig("L0", format);
        // The running engine gets the new format through the reloaded config; rewriting the file
        // alone would leave the old value in memory.
        gConfigFile.unload();
        ASSERT_TRUE(gConfigFile.load("Data/config"));
        // A start value other than empty proves that the call itself returned the empty path.
        std::string path = "unset";
        const std::string traces = tracesOf([&] { path = QzEngine::instance().getStoryTextExtendPath(); });
        EXPECT_EQ(path, "") << format;
        EXPECT_NE(traces.find("StoryTextExtend"), std::string::npos) << format;
    }
}

// Every page text of the sample book at levels 1 to 3.
TEST(QzEngineSampleStoryTest, EveryPageHasItsTextAtEveryLevel)
{
    Quorvel::Selk::Host::UseVirtualClock(true);
    ASSERT_EQ(rflx::initialize(), rflx::ec_ok);
    ASSERT_TRUE(sys::pushPath((std::string(SB_SOURCE_DIR) + "/sample").c_str()));
    ASSERT_TRUE(gConfigFile.load("Data/config"));
    tracesOf([] { QzEngine::startUp(); });
    QzEngine& e = QzEngine::instance();
    // Spread and page both count from 0, so {1, 1} is the second page of the second spread.
    const struct {
        int spread, page;
    } pages[] = {{0, 0}, {0, 1}, {1, 1}};
    // One capture spans all nine lookups, three pages at three levels, so a single search
    // afterwards covers every one.
    const std::string traces = tracesOf([&] {
        for (const auto& p : pages)
            for (int level = 1; level <= 3; ++level)
                EXPECT_NE(e.getStoryText(p.page, static_cast<Tomora::ELevelId>(level), p.spread), nullptr)
                    << p.spread << " " << p.page << " " << level;
    });
    EXPECT_EQ(traces.find("Story text is empty!"), std::string::npos);
    // Each level reads another sentence.
    EXPECT_NE(e.getStoryText(1, Tomora::ELI_Level1, 0)->text, e.getStoryText(1, Tomora::ELI_Level3, 0)->text);
    // No fixture cleans up here, so the test itself takes down the engine, the config and the
    // path, in that order.
    tracesOf([] { QzEngine::shutDown(); });
    gConfigFile.unload();
    sys::popPath();
}

} // namespace
