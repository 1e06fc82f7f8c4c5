#include "IStage/ISCore.h"
#include "Selk/LogFile.h"
#include "Selk/SystemData.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <vector>

namespace {

using Quorvel::Selk::CSystemData;

std::vector<std::string> records()
{
    std::vector<std::string> lines;
    std::ifstream in(Quorvel::Selk::CLogFile::Instance().GetFilePath());
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(ISCoreLogging, OneLoggerAndTheStoredExitReason)
{
    const std::string root = std::string(SB_BINARY_DIR) + "/test-files/ISCoreLogging/";
    ASSERT_EQ(system(("rm -rf '" + root + "'").c_str()), 0);
    CSystemData::Instance().SetTitlePath(std::string(SB_SOURCE_DIR) + "/tests/BaseFramework/Data/Title/");
    CSystemData::Instance().SetPlayerRoot(root);
    CSystemData::Instance().SetPlayer(4);

    testing::internal::CaptureStdout();
    ISCore_LogTitleStart();   // no logger yet: nothing
    ISCore_LogSetTitleExitReason(TER_Normal);
    ISCore_CreateLogging();
    EXPECT_EQ(TER_User, ISCore_LogGetTitleExitReason());
    ISCore_LogTitleStart();
    ISCore_LogSetTitleExitReason(TER_System);
    ISCore_CreateLogging();   // keeps the logger, its open title and the reason
    EXPECT_EQ(TER_System, ISCore_LogGetTitleExitReason());
    ISCore_LogTitleExit();
    ISCore_DestroyLogging();
    ISCore_LogTitleExit();
    testing::internal::GetCapturedStdout();
    CSystemData::Instance().SetTitlePath("./");

    EXPECT_EQ(records(), std::vector<std::string>({"TitleStart\t31337\tPN-0042-A\t1.4.2\t1", "TitleExit\t3"}));
}

} // namespace
