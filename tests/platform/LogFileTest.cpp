#include "Selk/LogFile.h"

#include "Selk/LogData.h"
#include "Selk/SystemData.h"

#include "ScratchDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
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

// The usage log keeps to the bound of every log in a player's folder: a
// record that would take it past kMaxLogFileBytes first turns it into
// UsageLog.txt.1, replacing the older copy, and goes to a new log.
TEST(LogFile, TheUsageLogRollsOverAtItsBound)
{
    scratch::ScratchDir dir("sblogfile");
    CSystemData& system = CSystemData::Instance();
    const std::string savedRoot = system.GetPlayerPath(0).substr(0, system.GetPlayerPath(0).size() - 2);
    const int savedPlayer = system.GetCurrentPlayerID();
    system.SetPlayerRoot(dir.path("players") + "/");
    system.SetPlayer(3);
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
    system.SetPlayerRoot(savedRoot);
    system.SetPlayer(savedPlayer);
}

} // namespace
