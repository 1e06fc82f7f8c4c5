// Every change the title makes in a player's folder, each of a kind of its
// own, while the title's folder of the player (1/storybook) or the player's
// folder itself (1) is a link to a folder elsewhere that holds what long use
// leaves: full logs beside their older copies, an unreadable progress file
// and its four kept copies, the oldest a folder holding a file. Nothing
// there is written, renamed or removed, and each change says it failed.
#include "ProfileTestSupport.h"
#include "PlayersOutside.h"

#include "GEBase/File.h"
#include "GEBase/LogManager.h"
#include "PKM/PlayerProfile.h"
#include "Selk/LogData.h"
#include "Selk/LogFile.h"
#include "Selk/SystemData.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>

namespace {

namespace fs = std::filesystem;
using players_outside::filesUnder;
using players_outside::Linked;
using Quorvel::Selk::CSystemData;

// LogManager tells logs apart by the name's address and says a refusal once
// a log: each layout writes to names of its own.
const char kCommonLog[2][10] = {"CommonLog", "CommonLog"};
const char kSoundLog[2][9] = {"SoundLog", "SoundLog"};

// A running title in <top>/title beside the players' folder <top>/players;
// each case links a folder of player 1's into <top>/outside.
class PlayerFolderChangesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        loadFixtureConfig();
        char real[PATH_MAX];
        ASSERT_NE(realpath(freshTestFolder("UserProfile").c_str(), real), nullptr);
        mTop = real;
        for (const char* folder : {"title", "players", "players/1"})
            ASSERT_TRUE(fs::create_directory(mTop + "/" + folder)) << folder;
        File::setRootPath((mTop + "/title").c_str());
        CSystemData& system = CSystemData::Instance();
        mSavedPlayer = system.GetCurrentPlayerID();
        system.SetPlayerRoot(mTop + "/players");
        system.SetPlayer(1);
        system.SetPackage("storybook");
    }

    void TearDown() override
    {
        File::setRootPath("");
        CSystemData::Instance().SetPlayerRoot("./");
        CSystemData::Instance().SetPlayer(mSavedPlayer);
    }

    std::string mTop;
    int mSavedPlayer = 0;
};

// Whether no line of the text is there twice.
bool noLineTwice(const std::string& text)
{
    std::set<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        if (!lines.insert(text.substr(start, end - start)).second)
            return false;
    return true;
}

// One row a kind of change; each is tried with a folder of player 1's linked
// elsewhere, the title's folder of the player and the player's own in turn.
// Each change is asked for twice, as a run asks again, and its refusal said
// once.
TEST_F(PlayerFolderChangesTest, AFolderOfThePlayersThatLiesElsewhereTakesNoChange)
{
    struct Case {
        const char* kind;
        // Whether the change's file lies in the title's folder of the player
        // (else in the player's own, which the story link leaves in place).
        bool inStory;
        // Readies the outside folder for this kind of change.
        std::function<void(const std::string& story)> ready;
        std::function<bool()> change;
    };
    bool wholePlayer = false;
    auto saveProgress = [this] {
        TestProfile test(mTop + "/players/1/storybook");
        test.profile.load();
        const bool saved = test.profile.save();
        return test.profile.save() || saved;
    };
    const Case cases[] = {
        {"log roll-over", true, [](const std::string&) {},
         [&wholePlayer] {
             bool written = false;
             for (int message = 0; message < 2; ++message) {
                 written = LogManager::instance().writeLog(kCommonLog[wholePlayer], "a message") || written;
                 written = LogManager::instance().writeLog(kSoundLog[wholePlayer], "a sound") || written;
             }
             return written;
         }},
        {"kept copy of an unreadable progress file", true,
         [](const std::string& story) { fs::remove_all(story + "/Book.dat.bad.4"); }, saveProgress},
        {"the oldest kept copy dropped", true, [](const std::string&) {}, saveProgress},
        {"usage log", false, [](const std::string&) {},
         [] {
             const LogData::Vespane::CGameStart record("Climb");
             const bool appended = Quorvel::Selk::CLogFile::Instance().Append(record);
             return Quorvel::Selk::CLogFile::Instance().Append(record) || appended;
         }},
        {"profile", false, [](const std::string&) {},
         [] {
             PKM::CPlayerProfile profile(1);
             profile.AddBadge(7);
             return profile.Save();
         }},
    };
    for (bool whole : {false, true}) {
        wholePlayer = whole;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.kind) + (wholePlayer ? ", the player's folder a link" : ", storybook a link"));
            c.ready(players_outside::layOut(mTop + "/players", mTop + "/outside",
                                            wholePlayer ? Linked::Player : Linked::Story));
            const std::map<std::string, std::string> before = filesUnder(mTop + "/outside");
            testing::internal::CaptureStdout();
            testing::internal::CaptureStderr();
            const bool changed = c.change();
            const std::string said = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
            EXPECT_EQ(filesUnder(mTop + "/outside"), before);
            // A change in the player's own folder, which lies in place, is made.
            const bool elsewhere = wholePlayer || c.inStory;
            EXPECT_EQ(changed, !elsewhere) << said;
            if (elsewhere) {
                EXPECT_NE(said.find("lies outside the"), std::string::npos) << said;
                EXPECT_TRUE(noLineTwice(said)) << said;
            }
        }
    }
}

// The same changes in a player's folder that is its own: the logs roll over
// and the unreadable file is kept aside, the oldest kept copy dropped, as
// before.
TEST_F(PlayerFolderChangesTest, APlayersOwnFolderTakesEveryChange)
{
    const std::string story = mTop + "/players/1/storybook";
    ASSERT_TRUE(fs::create_directory(story));
    writeFileBytes(story + "/CommonLog", std::string(Quorvel::Selk::kMaxLogFileBytes + 10, 'x'));
    writeFileBytes(story + "/Book.dat", "junk\n");
    for (int k = 1; k <= 3; ++k)
        writeFileBytes(story + "/Book.dat.bad." + std::to_string(k), std::to_string(k));
    fs::create_directories(story + "/Book.dat.bad.4/sub");
    testing::internal::CaptureStdout();
    EXPECT_TRUE(LogManager::instance().writeLog(kCommonLog[0], "a message"));
    TestProfile test(story);
    test.profile.load();
    EXPECT_TRUE(test.profile.save());
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(fs::file_size(story + "/CommonLog.1"), Quorvel::Selk::kMaxLogFileBytes + 10);
    EXPECT_EQ(readFileBytes(story + "/Book.dat.bad.1"), "junk\n");
    EXPECT_EQ(readFileBytes(story + "/Book.dat.bad.4"), "3");
}

} // namespace
