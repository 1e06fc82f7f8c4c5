// The stage's achievement service over a configuration of its own, with the
// usage logger open on a title with meta information; and the track-resource
// preloading on the shared GL context.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../GERender/GLTestSupport.h"
#include "GERender/GLTextureManager.h"
#include "IStage/ISAchievement.h"
#include "IStage/ISMessageBox.h"
#include "IStage/ISTextureQueue.h"
#include "IStage/IStageModule.h"
#include "PKM/PlayerProfile.h"
#include "xui/Class/XuiImageClass.h"
#include "RunningStageTestSupport.h"
#include "Selk/LogFile.h"
#include "Selk/SystemData.h"
#include "UserProfile/PlayerProfile.h"

namespace {

using Quorvel::Selk::CSystemData;
using stagetest::Prop;

// The value is turned into decimal text, as the configuration holds its numbers in attributes; the
// name goes in as it is.
std::string IntProp(const std::string& name, int value)
{
    return "<p name=\"" + name + "\" type=\"int\" value=\"" + std::to_string(value) + "\"/>";
}

// The node's name is the number by which the tests later ask for the achievement. Every node gets
// a goal of 1, so in the cases below one matching report is enough.
std::string Achievement(int n, const std::string& props)
{
    return "<node name=\"" + std::to_string(n) + "\" nodeType=\"childNode\"><g nodeType=\"nodeProperty\">" +
           IntProp("goal", 1) + props + "</g></node>";
}

class ISAchievement : public stagetest::ISCoreStage {
protected:
    const char* Group() const override { return "ISAchievement"; }

    // Each achievement serves certain rows of the tests: 1 and 4 react to interactables, 2 to
    // scores of mini-game 0, 3 and 5 to a level. Number 4 has no description and 5 neither title
    // nor description, which decides between a badge and a log record.
    std::string BookSection() const override
    {
        // The count has to cover the nodes 1 to 5 that follow; a further achievement needs a
        // higher count.
        return "<node name=\"Achievements\" nodeType=\"childNode\"><g nodeType=\"nodeProperty\">" +
               IntProp("AchievementCount", 5) + "</g>" +
               Achievement(1, IntProp("type", 12) + Prop("interactable", "Bell") + Prop("title", "Bell ringer") +
                                  Prop("discription", "Rang the bell")) +
               Achievement(2, IntProp("type", 10) + Prop("minigame", "0") + Prop("rank1", "100") +
                                  Prop("rank2", "200") + Prop("rank3", "300") + Prop("title", "Game star") +
                                  Prop("discription", "Scored")) +
               Achievement(3, IntProp("type", 6) + Prop("targetLevel", "3") + Prop("title", "Climber") +
                                  Prop("discription", "Reached level 3")) +
               // Only a title: no page.
               Achievement(4, IntProp("type", 12) + Prop("interactable", "Drum") + Prop("title", "Drummer")) +
               Achievement(5, IntProp("type", 6) + Prop("targetLevel", "2")) + "</node>";
    }

    void SetUp() override
    {
        stagetest::ISCoreStage::SetUp();
        // The title's archive is built once per process: rebuild it from this
        // configuration.
        *GetTitleArchiver()->data_of<ArchiveAchievement>() = ArchiveAchievement();
        // The page stack is global, so pages left by an earlier test would be counted in this one.
        IStage::GRewardPageStack.clear();
        // The file and the title path have to be in place before the logging is created below.
        std::ofstream(mDir + "/meta.inf") << "ProductId=7\nPartNumber=PN-7\nPackageVersion=1.0\n";
        CSystemData::Instance().SetTitlePath(mDir + "/");
        CSystemData::Instance().SetPlayerRoot(mDir + "/players/");
        CSystemData::Instance().SetPlayer(1);
        // The capture stays open for the whole test. Googletest allows one at a time, so a test
        // that takes the output must start a new capture at once, or TearDown has none to end.
        testing::internal::CaptureStdout();
        ISCore_CreateLogging();
        ISCore_LogTitleStart();
    }

    void TearDown() override
    {
        // The logger closes first, while the title path still points into the test's folder.
        ISCore_DestroyLogging();
        testing::internal::GetCapturedStdout();
        CSystemData::Instance().SetTitlePath("./");
        IStage::GRewardPageStack.clear();
        stagetest::ISCoreStage::TearDown();
    }

    // Reads the whole log from disk on each call. Callers compare the number of lines before and
    // after an action; a log that cannot be opened counts as empty.
    static std::vector<std::string> UsageLog()
    {
        std::vector<std::string> lines;
        std::ifstream in(Quorvel::Selk::CLogFile::Instance().GetFilePath());
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
};

TEST_F(ISAchievement, ReportsEarnAnnounceAndLog)
{
    struct Case {
        const char* name;
        std::function<void()> report;
        std::vector<std::string> pages;     // the two texts of each queued page
        std::vector<std::string> records;   // usage-log records added
        std::vector<unsigned> badges;       // badges in the player's profile
    };
    // Taken together, the rows show the split: achievements 1 to 3, with title and description,
    // leave a badge and no record, while 4 and 5 leave a record and no badge. Level "4" reaches
    // neither target 2 nor target 3, so a level has to match its target exactly.
    const Case cases[] = {
        {"an interactable played earns a titled achievement",
         [] { ISCore_CheckAchievement(EAT_Interactable, "Bell:Ring"); }, {"New Badge|New Badge"}, {}, {1}},
        {"a reached achievement is passed over",
         [] {
             ISCore_CheckAchievement(EAT_Interactable, "Bell:Ring");
             ISCore_CheckAchievement(EAT_Interactable, "Bell:Again");
         },
         {"New Badge|New Badge"}, {}, {1}},
        {"mini-game scores earn again at better ranks",
         [] {
             // 150 passes rank1 (100) and 250 passes rank2 (200), which makes two pages. 160 lies
             // below the rank already held, and no achievement is configured for mini-game 1. Both
             // pages belong to the same badge, 2.
             ISCore_NotifyMiniGameScore(0, 150.0f);
             ISCore_NotifyMiniGameScore(0, 250.0f);
             ISCore_NotifyMiniGameScore(0, 160.0f);
             ISCore_NotifyMiniGameScore(1, 350.0f);
         },
         {"New Badge|New Badge", "New Badge|New Badge"}, {}, {2}},
        {"a level-up that reaches nothing still shows one page",
         [] { ISCore_CheckAchievement(EAT_LevelUp, "4"); }, {"Level Up!|Level Up!"}, {}, {}},
        {"a level-up that reaches a titled achievement shows exactly one page",
         [] { ISCore_CheckAchievement(EAT_LevelUp, "3"); }, {"Level Up!|Level Up!"}, {}, {3}},
        {"a level-up that reaches an untitled achievement logs it and shows the level page",
         [] { ISCore_CheckAchievement(EAT_LevelUp, "2"); }, {"Level Up!|Level Up!"}, {"AchievementEarned\t5"}, {}},
        {"an achievement without a description logs false and shows nothing",
         [] { ISCore_CheckAchievement(EAT_Interactable, "Drum:Hit"); }, {}, {"AchievementEarned\t4"}, {}},
        {"a type without configured achievements changes nothing",
         [] { ISCore_CheckAchievement(EAT_ICanRead, ""); }, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reached states, queued pages and the profile file all outlive a row, so each is reset
        // before the next report.
        EXPECT_EQ(0, ISCore_ClearAllAchievement());
        IStage::GRewardPageStack.clear();
        remove(PKM::CPlayerProfile(1).GetFilePath().c_str());
        // The log is not emptied between rows; its length is remembered so that only the lines
        // added by this row are compared.
        const size_t before = UsageLog().size();

        c.report();

        std::vector<std::string> pages;
        for (const IStage::_rdparams_& request : IStage::GRewardPageStack) {
            EXPECT_EQ("RewardPage", request.mVisual);
            EXPECT_EQ(0, request.mQuiet);
            EXPECT_EQ(0, request.mValue);
            EXPECT_EQ(ISCore_CurrentScene(IStage::NavID_PopUpEx), request.mParent);
            pages.push_back(request.mText1 + "|" + request.mText2);
        }
        EXPECT_EQ(c.pages, pages);
        const std::vector<std::string> log = UsageLog();
        EXPECT_EQ(c.records, std::vector<std::string>(log.begin() + before, log.end()));
        // The profile is opened after the report, so it shows what the report stored for player 1.
        PKM::CPlayerProfile profile(1);
        // The count together with the lookups below also rules out a badge that the row does not
        // expect.
        EXPECT_EQ(int(c.badges.size()), profile.GetBadges());
        for (unsigned badge : c.badges)
            EXPECT_TRUE(profile.HasBadge(badge)) << badge;
    }
}

TEST_F(ISAchievement, ReadersTraceAndTheReportersItems)
{
    // Ranks count from zero: 100 gives 0, 200 gives 1 and 300 gives 2, so 250 is rank 1. An
    // unreached achievement reads 0 as well; only its state tells the two apart.
    ISCore_NotifyMiniGameScore(0, 250.0f);
    EXPECT_TRUE(ISCore_GetAchievementState(2));
    EXPECT_EQ(1, ISCore_GetAchievementRank(2));
    EXPECT_FALSE(ISCore_IsAchievementNotified(2));
    ISCore_SetAchievementNotified(2, true);
    EXPECT_TRUE(ISCore_IsAchievementNotified(2));
    // The score's item keeps six decimals and stays within its room.
    EXPECT_EQ(std::vector<std::string>({"middle"}), GetTitleArchiver()->data_of<ArchiveAchievement>()->mStates[2].ids);
    // With six decimals this number takes 39 digits, a point and 6 more digits, 46 characters in
    // all. It is also above 300, hence rank 2.
    ISCore_NotifyMiniGameScore(0, 3.0e38f);
    EXPECT_EQ(2, ISCore_GetAchievementRank(2));
    // Not reading on my own: nothing is reported.
    ISCore_AchievementCheckROMO();
    ISCore_CheckAchievement(EAT_Interactable, "Bell:Ring");
    // Taking the output ends the capture, and the next line opens another for TearDown.
    const std::string out = testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    EXPECT_NE(std::string::npos, out.find("Achievement 2, Game star")) << out;
    EXPECT_NE(std::string::npos, out.find("Achievement 1, Bell ringer")) << out;
    EXPECT_EQ(0, ISCore_ClearAllAchievement());
    EXPECT_FALSE(ISCore_GetAchievementState(1));
    EXPECT_EQ(0, ISCore_GetAchievementRank(2));
    // Number 99 is not configured: the readers answer as for an achievement that was never
    // reached.
    EXPECT_FALSE(ISCore_GetAchievementState(99));
    EXPECT_EQ(0, ISCore_GetAchievementRank(99));
}

// The page textures on the shared GL context, in the stage's test folder.
class ISTrackResource : public ISAchievement {
protected:
    const char* Group() const override { return "ISTrackResource"; }

    // Writes two small images under the working directory. "gone.tga", which the test records too,
    // is left out on purpose.
    void PrepareFolder() override
    {
        gltest::makeCurrent();
        ASSERT_EQ(0, system("mkdir -p Data/Pictures"));
        // 12 bytes of pixels are 2 x 2 pixels of 24 bits, 3 bytes each.
        for (const char* name : {"Data/Pictures/a.tga", "Data/Pictures/b.tga"})
            fixtures::writeFile(name, fixtures::tgaFile(2, 2, 24, 0x20, fixtures::Bytes(12, 0x7f), false));
    }

    static GLTexture* Loaded(const char* name) { return gxGetTextureManager()->FindTextureByName(name); }

    // Uses the page's textures and tells whether it preloaded.
    static bool Use(int release)
    {
        // Output from earlier calls is thrown away first, so that a trace line found below can
        // only come from this call.
        testing::internal::GetCapturedStdout();
        testing::internal::CaptureStdout();
        ISCore_UseTrackResource(release);
        const std::string out = testing::internal::GetCapturedStdout();
        testing::internal::CaptureStdout();
        return out.find("UseTraceResourceOn: ") != std::string::npos;
    }
};

TEST_F(ISTrackResource, APageLoadsItsRecordedTexturesOnceAndReleasesThem)
{
    ISCore_InitialTrackResource();
    ISCore_LoadTextureCallBack("Data/Pictures/a.tga");
    ISCore_LoadTextureCallBack("Data/Pictures/a.tga");
    ISCore_LoadTextureCallBack("Data/Pictures/b.tga");
    // Recorded but missing: left out of the held set.
    ISCore_LoadTextureCallBack("Data/Pictures/gone.tga");
    std::string out = testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    size_t first = out.find("LoadTextureCallBack: ");
    ASSERT_NE(std::string::npos, first) << out;
    // The second search starts one character after the first hit, so it finds only another mention
    // of the name.
    EXPECT_EQ(std::string::npos, out.find("a.tga", out.find("a.tga", first) + 1)) << "a.tga was recorded twice";

    // Recording merely notes the names; no texture exists until the page is used.
    ASSERT_EQ(nullptr, Loaded("Data/Pictures/a.tga"));
    EXPECT_TRUE(Use(0));
    for (const char* name : {"Data/Pictures/a.tga", "Data/Pictures/b.tga"}) {
        GLTexture* texture = Loaded(name);
        ASSERT_NE(nullptr, texture) << name;
        EXPECT_TRUE(texture->IsResident()) << name;
        // The held set's reference only: the queue's went with its cache.
        EXPECT_EQ(1, texture->m_iRefCount) << name;
    }
    EXPECT_EQ(0, gxGetTextureManager()->m_iLoadingMode);
    EXPECT_EQ(0, Xui::XuiIsCachingImageEnable());

    // The same page again loads nothing.
    EXPECT_FALSE(Use(0));
    // Still one reference: a repeated use does not take another, so a single release is enough.
    EXPECT_EQ(1, Loaded("Data/Pictures/a.tga")->m_iRefCount);

    // Releasing drops every held texture and keeps the page.
    EXPECT_FALSE(Use(1));
    EXPECT_EQ(nullptr, Loaded("Data/Pictures/a.tga"));
    EXPECT_EQ(nullptr, Loaded("Data/Pictures/b.tga"));
    // The released page is still the current one, so using it again does not bring its textures
    // back.
    EXPECT_FALSE(Use(0));
    EXPECT_EQ(nullptr, Loaded("Data/Pictures/a.tga"));
}

// A texture manager whose loads are counted by hand.
struct FakeQueue {
    // Free memory is the difference between these two; the test sets both for every case.
    static int s_MaxVRamSize;
    static unsigned s_uiTotalTextualSizeInMem;
    // The loads made whatever the memory, as the low-memory rows show.
    int counted;
    // May be larger than counted; the loads beyond that depend on free memory.
    int total;
    // Loads the manager makes before it stalls.
    int loadable;
    // The test fills only the three members above by position. Members with a default have to stay
    // behind them.
    int loaded = 0;
    int steps = 0;

    void PreAsynLoading(int* out) { *out = counted; }
    void LoadOneAsynTexture()
    {
        // Counted before the check, so a call that loads nothing still shows up as a step.
        ++steps;
        if (loaded < loadable)
            ++loaded;
    }
    void GetLoadingStatus(int* done, int* all)
    {
        *done = loaded;
        *all = total;
    }
};
int FakeQueue::s_MaxVRamSize = 0;
unsigned FakeQueue::s_uiTotalTextualSizeInMem = 0;

TEST(ISTextureQueue, WorksTheQueueUntilDoneMemoryRunsLowOrNothingMoves)
{
    struct Case {
        const char* name;
        int counted, total, loadable, freeBytes;
        int loaded, steps;
        bool traced;
    };
    // With 3 loads of which 1 can be made, the first step loads it, the second moves nothing and
    // the work stops: 1 loaded, 2 steps, and a trace. 0x40000 free bytes are too few for the loads
    // beyond the counted ones, while one byte more is enough.
    const Case cases[] = {
        {"every load made", 3, 3, 3, 1 << 20, 3, 3, false},
        {"an empty queue", 0, 0, 0, 1 << 20, 0, 0, false},
        {"a load that never completes", 3, 3, 1, 1 << 20, 1, 2, true},
        {"memory low after the counted loads", 2, 4, 4, 0x40000, 2, 2, false},
        {"memory low from the start still makes the counted loads", 2, 4, 4, 0x1000, 2, 2, false},
        {"memory enough for the rest", 2, 4, 4, 0x40001, 4, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeQueue queue{c.counted, c.total, c.loadable};
        // 1000 bytes count as used, so adding them here leaves exactly freeBytes.
        FakeQueue::s_MaxVRamSize = c.freeBytes + 1000;
        FakeQueue::s_uiTotalTextualSizeInMem = 1000;
        testing::internal::CaptureStdout();
        IStage::ISWorkTextureQueue(queue);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(c.loaded, queue.loaded);
        EXPECT_EQ(c.steps, queue.steps);
        EXPECT_EQ(c.traced, out.find("texture preloading stopped at 1 of 3 loads") != std::string::npos) << out;
    }
}

}  // namespace
