// The fixture of the tests that need a running stage: the stage context
// started in a test folder with a skin, a HUD scene and a configuration of
// its own, shut down afterwards. Derived fixtures may name their folder, add
// files before the stage starts and add keys to the book's section.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include "ConfigSystem/ConfigFile.h"
#include "GEBase/TestFiles.h"
#include "GeneralLibrary/InputSystem/InputMessage.h"
#include "IStage/ISCore.h"
#include "IStage/ISMessageIds.h"
#include "IStage/ISMiniGame.h"
#include "IStage/ISMiniGameScene.h"
#include "IStage/ISObjectCast.h"
#include "IStage/ISSceneInitData.h"
#include "IStage/IStageModule.h"
#include "IStage/ISStageContext.h"
#include "StageTestFiles.h"
#include "Tomora/QzEngine.h"
#include "xui/Core/XuiMessage.h"

namespace stagetest {

// Copies a fixture folder of tests/IStage/Data into the working folder.
inline void CopyFixture(const std::string& name)
{
    ASSERT_EQ(0, system((std::string("cp -r '") + SB_TEST_DIR + "/Data/" + name + "/.' .").c_str()));
}

// Copies the sample's first spread (scene, skin, pictures) and the button
// face and star its skin uses into the working folder.
inline void CopySampleSpreadOne()
{
    const std::string data = std::string(SB_SOURCE_DIR) + "/sample/Data/";
    ASSERT_EQ(0, system("mkdir -p Data/Sample/Spread1 Data/UI/Images"));
    ASSERT_EQ(0, system(("cp '" + data + "Sample/Spread1/'*.xui '" + data + "Sample/Spread1/'*.png " +
                         "Data/Sample/Spread1/ && cp '" + data + "UI/Images/button.png' '" + data +
                         "UI/Images/star.png' Data/UI/Images/")
                            .c_str()));
}

// Opens the copied first spread on the book layer, running frames until its
// transition ends; the scene, null when it did not open.
template <class Frame>
_XUIOBJ* OpenSampleSpreadOne(ISSceneInitData& init, Frame frame)
{
    ISSceneInitDataInit(&init, nullptr, "Data/Sample/Spread1/S1.xui", "Data/Sample/Spread1/Skin_S1.xui", nullptr, 0,
                        -1, -1);
    if (ISCore_NavigateNewPage(IStage::NavID_Book, &init) < 0)
        return nullptr;
    for (int f = 0; f < 120 && ISCore_InTransition(IStage::NavID_Book); ++f)
        frame();
    return ISCore_CurrentScene(IStage::NavID_Book);
}

// Hands the stage a touch of that type (down, move, up) at (x, y).
inline void Touch(uint32_t type, int x, int y)
{
    InputMessage touch;
    touch.type = type;
    touch.x = int16_t(x);
    touch.y = int16_t(y);
    ISInput_Process(&touch);
}

// A touch as the book scene hands it on: a new touch first interrupts the
// book engine, which runs a step of 0 ms (a running touch graph starts
// again), then the stage gets it.
inline void BookTouch(uint32_t type, int x, int y)
{
    if (type == IMT_TouchDown) {
        Tomora::QzEngine& engine = Tomora::QzEngine::instance();
        engine.interrupt();
        engine.step(0);
    }
    Touch(type, x, y);
}

// Sends the mouse message of that id (down, move, up) at (x, y) to the
// object itself, as the stage hands it to the control under the pointer.
inline void SendMouse(_XUIOBJ* target, uint32_t id, float x, float y)
{
    XUIMessageMouse mouse = {};
    mouse.x = x;
    mouse.y = y;
    XuiSendMessageData(target, id, &mouse, sizeof(mouse));
}

// A string key of the configuration.
inline std::string Prop(const std::string& name, const std::string& value)
{
    return "<p name=\"" + name + "\" type=\"string\" value=\"" + value + "\"/>";
}

// The book section's cue package of that number: sounds from the working
// folder, cues from the file.
inline std::string CuePackage(int number, const std::string& cues)
{
    const std::string name = "Pkg_" + std::to_string(number);
    return "<node name=\"SequencePkg\" nodeType=\"childNode\"><node name=\"" + name +
           "\" nodeType=\"childNode\"><g nodeType=\"nodeProperty\">" + Prop("AudioFilePath", "./") +
           Prop("CuesFileFullPath", cues) + "</g></node></node>";
}

class ISCoreStage : public ::testing::Test {
protected:
    void SetUp() override
    {
        mDir = freshTestFolder(Group());
        ASSERT_NE(nullptr, getcwd(mCwd, sizeof(mCwd)));
        ASSERT_EQ(0, system(("mkdir -p '" + mDir + "/Data/UI'").c_str()));
        std::ofstream(mDir + "/Data/UI/Skin.xui") << stagetest::kSkin;
        std::ofstream(mDir + "/Data/UI/HUD.xui") << stagetest::kHud;
        ASSERT_EQ(0, chdir(mDir.c_str()));
        PrepareFolder();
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

    virtual const char* Group() const { return "ISCoreStage"; }
    // Adds the test's own files to the folder, before the stage starts.
    virtual void PrepareFolder() {}
    // Further groups and sections inside the book's section.
    virtual std::string BookSection() const { return ""; }

    // Shows the scene file of Data/UI on the layer; its scene.
    static _XUIOBJ* Show(unsigned layer, const char* file)
    {
        ISSceneInitData data;
        ISSceneInitDataInit(&data, "Data/UI/", file, nullptr, nullptr, 0, -1, -1);
        EXPECT_EQ(0, ISCore_NavigateNewPage(layer, &data)) << file;
        return ISCore_CurrentScene(layer);
    }

    // Shows a bare mini-game scene on the mini-game layer and hands it the
    // game of that name and parameters, as a launch does; the scene, null
    // when it did not open.
    static IStage::ISMiniGameScene* HostGame(const std::string& name, const std::map<std::string, std::string>& params)
    {
        std::ofstream("Data/UI/GameScene.xui") << kGameScene;
        _XUIOBJ* scene = Show(IStage::NavID_MiniGame, "GameScene.xui");
        if (!scene)
            return nullptr;
        ISMiniGameParams data = {name, params};
        XuiSendMessageData(scene, XM_IS_SET_MINI_GAME_PARAMS, &data, sizeof(data));
        return IStage::ISObjectCast<IStage::ISMiniGameScene>(scene);
    }

    void WriteConfig(const std::string& book)
    {
        std::ofstream(mDir + "/config.xml")
            << "<?xml version=\"1.0\"?>\n<config>\n<node name=\"Root\" nodeType=\"childNode\">"
            << "<g nodeType=\"nodeProperty\">" << Prop("StartBook", book) << Prop("UIBasePath", "Data\\UI\\")
            << Prop("XuiDefaultSkin", "Skin.xui") << Prop("HUD", "HUD.xui") << "</g></node>\n"
            << "<node name=\"Book\" nodeType=\"childNode\"><node name=\"" << book << "\" nodeType=\"childNode\">"
            << BookSection() << "</node></node>\n</config>\n";
        gConfigFile.unload();
        ASSERT_TRUE(gConfigFile.load((mDir + "/config").c_str()));
    }

    std::string mDir;
    char mCwd[4096] = {};
};

}  // namespace stagetest
