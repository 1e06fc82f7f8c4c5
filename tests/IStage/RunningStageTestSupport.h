// The fixture of the tests that need a running stage: the stage context
// started in a test folder with a skin, a HUD scene and a configuration of
// its own, shut down afterwards.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "ConfigSystem/ConfigFile.h"
#include "GEBase/TestFiles.h"
#include "IStage/ISStageContext.h"
#include "StageTestFiles.h"
#include "xui/Core/XuiMessage.h"

namespace stagetest {

// A string key of the configuration.
inline std::string Prop(const std::string& name, const std::string& value)
{
    return "<p name=\"" + name + "\" type=\"string\" value=\"" + value + "\"/>";
}

class ISCoreStage : public ::testing::Test {
protected:
    void SetUp() override
    {
        mDir = freshTestFolder("ISCoreStage");
        ASSERT_NE(nullptr, getcwd(mCwd, sizeof(mCwd)));
        ASSERT_EQ(0, system(("mkdir -p '" + mDir + "/Data/UI'").c_str()));
        std::ofstream(mDir + "/Data/UI/Skin.xui") << stagetest::kSkin;
        std::ofstream(mDir + "/Data/UI/HUD.xui") << stagetest::kHud;
        ASSERT_EQ(0, chdir(mDir.c_str()));
        // The stage keeps the first book name it reads in the process.
        WriteConfig("Tale");
        WriteConfig(ISCore_GetBookName());
        ASSERT_EQ(0, ISCore_Init_Context(nullptr));
        ASSERT_EQ(0, ISCore_Init_ZuziDorWithGL());
    }

    void TearDown() override
    {
        XuiSetMessageFilter(nullptr);
        ISCore_Uninit();
        gConfigFile.unload();
        EXPECT_EQ(0, chdir(mCwd));
    }

    void WriteConfig(const std::string& book)
    {
        std::ofstream(mDir + "/config.xml")
            << "<?xml version=\"1.0\"?>\n<config>\n<node name=\"Root\" nodeType=\"childNode\">"
            << "<g nodeType=\"nodeProperty\">" << Prop("StartBook", book) << Prop("UIBasePath", "Data\\UI\\")
            << Prop("XuiDefaultSkin", "Skin.xui") << Prop("HUD", "HUD.xui") << "</g></node>\n</config>\n";
        gConfigFile.unload();
        ASSERT_TRUE(gConfigFile.load((mDir + "/config").c_str()));
    }

    std::string mDir;
    char mCwd[4096] = {};
};

}  // namespace stagetest
