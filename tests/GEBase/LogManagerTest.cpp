#include "GEBase/LogManager.h"
#include "Selk/LogFile.h"
#include "Selk/SystemData.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>

namespace {

using Quorvel::Selk::CSystemData;

const char kTestLog[] = "TestLog";
const char kOtherLog[] = "OtherLog";
const char kRollLog[] = "RollLog";  // first written by the roll-over test

size_t countOf(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + 1))
        ++n;
    return n;
}

class LogManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // One folder per test: the tests run side by side as separate processes.
        mRoot = freshTestFolder("log") + "/";
        mFolder = mRoot + "5/storybook/";
        ASSERT_EQ(system(("mkdir -p '" + mFolder + "'").c_str()), 0);
        CSystemData::Instance().SetPlayerRoot(mRoot);
        CSystemData::Instance().SetPlayer(5);
        CSystemData::Instance().SetPackage("storybook");
    }

    std::string mRoot;
    std::string mFolder;
};

TEST_F(LogManagerTest, OneHeaderPerRun)
{
    // An older run left its lines in the file.
    std::ofstream(mFolder + kTestLog) << "old run\n";
    LogManager& logs = LogManager::instance();
    EXPECT_TRUE(logs.writeLog(kTestLog, "first %d\n", 1));
    EXPECT_TRUE(logs.writeLog(kTestLog, "second %s", "100%"));
    std::string text = readFileBytes(mFolder + kTestLog);

    const std::string start = "\n" + std::string(38, '-') + "end" + std::string(41, '-') + "\r\n";
    const std::string end = std::string(38, '-') + "end" + std::string(42, '-') + "\r\n\r\n\r\n";
    EXPECT_EQ(start.size(), 85u);
    EXPECT_EQ(end.size(), 89u);
    EXPECT_EQ(countOf(text, start), 1u);
    EXPECT_EQ(countOf(text, end), 1u);
    ASSERT_EQ(text.compare(0, 8 + start.size(), "old run\n" + start), 0) << text;
    EXPECT_NE(text.find("FILE NAME: " + mFolder + kTestLog + "\r\n"), std::string::npos);
    EXPECT_NE(text.find("create time: "), std::string::npos);
    const std::string tail = "first 1\nsecond 100%";
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    EXPECT_EQ(text[text.size() - tail.size() - 1], '\n'); // right after the header block
}

TEST_F(LogManagerTest, FailsWithoutAFolderOrRoomForThePath)
{
    EXPECT_FALSE(LogManager::instance().createLog((mRoot + "none/x").c_str()));
    CSystemData::Instance().SetPlayerRoot(mRoot + std::string(300, 'p'));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(LogManager::instance().writeLog(kOtherLog, "lost"));
    CSystemData::Instance().SetPlayerRoot(mRoot + std::string(240, 'p'));
    EXPECT_FALSE(LogManager::instance().writeLog(kOtherLog, "lost")); // folder fits, name does not
    EXPECT_FALSE(testing::internal::GetCapturedStdout().empty());
    // A log whose folder is missing is reported on its first message only.
    CSystemData::Instance().SetPlayerRoot(mRoot + "missing/");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(LogManager::instance().writeLog(kOtherLog, "lost"));
    EXPECT_FALSE(LogManager::instance().writeLog(kOtherLog, "lost"));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(countOf(out, "cannot open the log " + mRoot + "missing/5/storybook/" + kOtherLog), 1u) << out;
}

off_t sizeOf(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? info.st_size : -1;
}

// A log takes at most kMaxLogFileBytes: a message that would take it past
// the bound (with the header of a run's first message) first turns it into
// its one older copy, NAME.1, replacing the copy before; the new log begins
// with a header. A full log that cannot be rolled over takes nothing more.
TEST_F(LogManagerTest, ALogPastItsBoundRollsOverToOneOlderCopy)
{
    const size_t bound = Quorvel::Selk::kMaxLogFileBytes;
    ASSERT_EQ(size_t(2) << 20, bound);
    const std::string log = mFolder + kRollLog, older = log + ".1";
    LogManager& logs = LogManager::instance();
    auto fillTo = [&](size_t size, char with) {
        std::ofstream(log, std::ios::binary | std::ios::trunc) << std::string(size, with);
    };

    // The first message of the run: its header does not fit either.
    fillTo(bound - 100, 'a');
    ASSERT_TRUE(logs.writeLog(kRollLog, "first\n"));
    EXPECT_EQ(sizeOf(older), off_t(bound - 100));
    std::string text = readFileBytes(log);
    EXPECT_EQ(countOf(text, "FILE NAME: " + log), 1u);
    EXPECT_EQ(text.substr(text.size() - 6), "first\n");

    // Up to the bound, messages go on; one byte past it rolls over again.
    text = readFileBytes(log);
    fillTo(bound - 6 - text.size(), 'b');
    std::ofstream(log, std::ios::binary | std::ios::app) << text;
    ASSERT_TRUE(logs.writeLog(kRollLog, "fits\n"));
    EXPECT_EQ(sizeOf(log), off_t(bound - 1));
    EXPECT_EQ(sizeOf(older), off_t(bound - 100)) << "not rolled over yet";
    ASSERT_TRUE(logs.writeLog(kRollLog, "xy"));
    EXPECT_EQ(sizeOf(older), off_t(bound - 1));
    EXPECT_EQ(readFileBytes(older).substr(0, 1), "b") << "the older copy replaced";
    text = readFileBytes(log);
    EXPECT_EQ(countOf(text, "FILE NAME: " + log), 1u) << "a log begun anew has its header";
    EXPECT_EQ(text.substr(text.size() - 2), "xy");

    // The older copy cannot be replaced (a folder holding a file): the full
    // log is not written, and that is reported once.
    ASSERT_EQ(0, std::remove(older.c_str()));
    ASSERT_EQ(0, mkdir(older.c_str(), 0755));
    std::ofstream(older + "/keep") << "x";
    fillTo(bound, 'c');
    testing::internal::CaptureStdout();
    EXPECT_FALSE(logs.writeLog(kRollLog, "lost"));
    EXPECT_FALSE(logs.writeLog(kRollLog, "lost"));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(countOf(out, "cannot roll over the log " + log), 1u) << out;
    EXPECT_EQ(sizeOf(log), off_t(bound));
}

} // namespace
