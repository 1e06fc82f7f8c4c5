#include "UsageReport.h"

#include <gtest/gtest.h>

#include "host/HostRunSupport.h"

#include <cstdio>
#include <fstream>

namespace usage_report_test {
namespace {

void append(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::app | std::ios::binary);
    out << text;
}

// A kept player's folder holds the records of earlier runs: only those
// written after the run began are this run's.
TEST(UsageReport, OnlyTheRecordsOfTheRunAreRead)
{
    const std::string log = hostrun::makeTempDir() + "/UsageLog.txt";
    EXPECT_EQ(host::UsageLogSize(log), 0);
    host::UsageReport none;
    EXPECT_FALSE(host::ReadUsageReport(log, 0, none));

    append(log, "TitleStart\t1\tPN\t1.0\t1\nGameStart\tOld\nGameExit\nActivityStart\tBC\t\tEasy\nTitleExit\t0\n");
    const long long from = host::UsageLogSize(log);
    append(log, "TitleStart\t1\tPN\t1.0\t1\nGameStart\tJungle\nGameAreaStart\tCave\nGameExit\n"
                "ActivityStart\tMS\t\tHard\nActivityStart\t\t\tHard\nGameStart\tJungle\nTitleExit\t0\n");

    host::UsageReport run;
    ASSERT_TRUE(host::ReadUsageReport(log, from, run));
    EXPECT_EQ(run.games, std::vector<std::string>({"Jungle", "Jungle"}));
    EXPECT_EQ(run.activities, std::vector<std::string>({"MS", ""}));

    // A log shorter than where the run began was started again: all of it
    // is the run's.
    host::UsageReport again;
    ASSERT_TRUE(host::ReadUsageReport(log, from * 10, again));
    EXPECT_EQ(again.games, std::vector<std::string>({"Old", "Jungle", "Jungle"}));

    // Rolled over in the run: the rest of the older copy, then the new log.
    ASSERT_EQ(0, std::rename(log.c_str(), (log + ".1").c_str()));
    append(log, "GameStart\tRace\n");
    host::UsageReport rolled;
    ASSERT_TRUE(host::ReadUsageReport(log, from, rolled));
    EXPECT_EQ(rolled.games, std::vector<std::string>({"Jungle", "Jungle", "Race"}));
    EXPECT_EQ(rolled.activities, std::vector<std::string>({"MS", ""}));
}

TEST(UsageReport, NamesAreListedOnceInTheOrderFirstPlayed)
{
    struct Case {
        std::vector<std::string> names;
        const char* list;
    } cases[] = {
        {{}, "none"},
        {{"JungleWorld", "RacingWorld", "WhackAMole"}, "JungleWorld, RacingWorld, WhackAMole"},
        {{"MS", "BC", "MS", "MS"}, "MS x3, BC"},
        {{""}, "\"\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(host::NameList(c.names), c.list);
}

} // namespace
} // namespace usage_report_test
