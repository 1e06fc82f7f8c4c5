#include "Selk/LogFile.h"

#include "Selk/LogData.h"
#include "Selk/SystemData.h"

#include "ScratchDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace {

using Quorvel::Selk::CLogFile;
using Quorvel::Selk::CSystemData;

off_t sizeOf(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? info.st_size : -1;
}

std::string contentOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The current player's folder in a scratch folder of the test's own; the
// players' folder and the player before it come back after it.
class LogFile : public testing::Test {
protected:
    void SetUp() override
    {
        CSystemData& system = CSystemData::Instance();
        mSavedRoot = system.GetPlayerPath(0).substr(0, system.GetPlayerPath(0).size() - 2);
        mSavedPlayer = system.GetCurrentPlayerID();
        system.SetPlayerRoot(mDir.path("players") + "/");
    }
    void TearDown() override
    {
        CSystemData::Instance().SetPlayerRoot(mSavedRoot);
        CSystemData::Instance().SetPlayer(mSavedPlayer);
    }

    scratch::ScratchDir mDir{"sblogfile"};
    std::string mSavedRoot;
    int mSavedPlayer = 0;
};

// The usage log keeps to the bound of every log in a player's folder: a
// record that would take it past kMaxLogFileBytes first turns it into
// UsageLog.txt.1, replacing the older copy, and goes to a new log.
TEST_F(LogFile, TheUsageLogRollsOverAtItsBound)
{
    CSystemData::Instance().SetPlayer(3);
    const std::string log = CLogFile::Instance().GetFilePath();
    const std::string older = log + ".1";
    const size_t bound = Quorvel::Selk::kMaxLogFileBytes;
    const LogData::Vespane::CGameStart record("Climb");
    const size_t recordBytes = record.GetText().size() + 1;

    ASSERT_TRUE(CLogFile::Instance().Append(record));
    std::ofstream(log, std::ios::binary | std::ios::app) << std::string(bound - recordBytes * 2, 'a');
    ASSERT_TRUE(CLogFile::Instance().Append(record));
    EXPECT_EQ(off_t(bound), sizeOf(log)) << "the bound itself is kept";
    EXPECT_EQ(-1, sizeOf(older));
    ASSERT_TRUE(CLogFile::Instance().Append(record));
    EXPECT_EQ(off_t(bound), sizeOf(older));
    EXPECT_EQ(record.GetText() + "\n", contentOf(log));

    // Full again: the older copy is replaced.
    std::ofstream(log, std::ios::binary | std::ios::app) << std::string(bound - recordBytes, 'b');
    ASSERT_TRUE(CLogFile::Instance().Append(record));
    EXPECT_EQ('G', contentOf(older)[0]);
    EXPECT_EQ(off_t(bound), sizeOf(older));
    EXPECT_EQ(off_t(recordBytes), sizeOf(log));
}

// A player's folder whose usage log is a link (to a file outside, to
// nothing yet, to a folder) or a file with another name: no record reaches
// what it leads to, nothing is made at a dangling link's target, and the
// refusal is said once however many records come. A link in place of the
// older copy is replaced by the roll-over, its target left as it was.
TEST_F(LogFile, TheUsageLogIsNotWrittenThroughALink)
{
    CSystemData::Instance().SetPlayer(1);
    const std::string log = CLogFile::Instance().GetFilePath();
    const std::string outside = mDir.path("outside");
    ASSERT_EQ(mkdir(mDir.path("players").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(mDir.path("players/1").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(outside.c_str(), 0755), 0);
    std::ofstream(outside + "/UsageLog.txt") << "victim UsageLog.txt\n";
    const LogData::Vespane::CGameStart record("Climb");
    struct Case {
        const char* kind;
        std::function<int()> make;
    };
    const Case cases[] = {
        {"link to a file outside", [&] { return symlink((outside + "/UsageLog.txt").c_str(), log.c_str()); }},
        {"dangling link", [&] { return symlink((outside + "/made.txt").c_str(), log.c_str()); }},
        {"link to a folder", [&] { return symlink(outside.c_str(), log.c_str()); }},
        {"hard link", [&] { return link((outside + "/UsageLog.txt").c_str(), log.c_str()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ASSERT_EQ(c.make(), 0);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(CLogFile::Instance().Append(record));
        EXPECT_FALSE(CLogFile::Instance().Append(record));
        const std::string said = testing::internal::GetCapturedStderr();
        const std::string line = "CLogFile: " + log + ": a link or a file with another name";
        EXPECT_NE(said.find(line), std::string::npos) << said;
        EXPECT_EQ(said.find(line), said.rfind(line)) << said;
        EXPECT_EQ("victim UsageLog.txt\n", contentOf(outside + "/UsageLog.txt"));
        EXPECT_EQ(-1, sizeOf(outside + "/made.txt"));
        ASSERT_EQ(unlink(log.c_str()), 0);
        // A log of its own is written again, and the next refusal said.
        EXPECT_TRUE(CLogFile::Instance().Append(record));
        ASSERT_EQ(unlink(log.c_str()), 0);
    }

    // A full log beside a link at its older copy's name.
    const std::string older = log + ".1";
    ASSERT_EQ(symlink((outside + "/UsageLog.txt").c_str(), older.c_str()), 0);
    std::ofstream(log, std::ios::binary) << std::string(Quorvel::Selk::kMaxLogFileBytes, 'a');
    ASSERT_TRUE(CLogFile::Instance().Append(record));
    struct stat info;
    ASSERT_EQ(lstat(older.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(record.GetText() + "\n", contentOf(log));
    EXPECT_EQ("victim UsageLog.txt\n", contentOf(outside + "/UsageLog.txt"));

    // The player's folder itself a link to the outside folder: the log's
    // name is no link, but it lands outside the players' folder.
    std::filesystem::remove_all(mDir.path("players/1"));
    ASSERT_EQ(symlink(outside.c_str(), mDir.path("players/1").c_str()), 0);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(CLogFile::Instance().Append(record));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("CLogFile: " + log + ": lies outside the players' folder"), std::string::npos) << said;
    EXPECT_EQ("victim UsageLog.txt\n", contentOf(outside + "/UsageLog.txt"));
}

} // namespace
