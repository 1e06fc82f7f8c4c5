// The script container on a running stage with the script manager: its text
// names a script under the scene's folder (Data/UI/ here) or holds quoted
// source; the scripts leave their marks in Lua globals.
#include "IStage/ISScriptContainer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <string>

#include "IStage/ISCastTo.h"
#include "IStage/ISCore.h"
#include "RunningStageTestSupport.h"
#include "ScriptManager/ScriptApi.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"

namespace {

using IStage::ISCastTo;
using IStage::ISScriptContainer;

const char kContainerScene[] = R"(<?xml version="1.0"?>
<XuiCanvas><XuiScene><Properties><Id>Page</Id><Width>480</Width><Height>272</Height></Properties>
  <ISScriptContainer><Properties><Id>Runner</Id></Properties></ISScriptContainer>
  <ISScriptContainer><Properties><Id>Loaded</Id><Text>loaded.lua</Text></Properties></ISScriptContainer>
</XuiScene></XuiCanvas>
)";

class ISScriptContainerTest : public stagetest::ISCoreStage {
protected:
    const char* Group() const override { return "ScriptContainer"; }
    void PrepareFolder() override
    {
        ASSERT_EQ(0, std::system("mkdir -p Data/UI/Scripts Data/UI/Levels"));
        std::ofstream("Data/UI/Page.xui") << kContainerScene;
        std::ofstream("Data/UI/Scripts/intro.lua") << "ran = 'intro.lua'";
        // The manager loads compiled and source chunks alike.
        std::ofstream("Data/UI/Scripts/intro.luac") << "ran = 'intro.luac'";
        std::ofstream("Data/UI/Levels/intro.lua") << "ran = 'Levels/intro.lua'";
        std::ofstream("Data/UI/Scripts/count.lua") << "starts = (starts or 0) + 1";
        std::ofstream("Data/UI/Scripts/loaded.lua") << "loaded = (loaded or 0) + 1";
        std::ofstream("Data/UI/Scripts/loop.lua") << "while true do steps = (steps or 0) + 1 WaitFrame(0) end";
    }

    void SetUp() override
    {
        ASSERT_EQ(0, crim::cmInit());
        ISCoreStage::SetUp();
        L = crim::_internal::_current_lua_context();
        ASSERT_NE(nullptr, L);
        mScene = Show(IStage::NavID_Book, "Page.xui");
        ASSERT_NE(mScene, nullptr);
        mRunner = ISCastTo<ISScriptContainer>(Xui::XuiFindChild(mScene, "Runner", nullptr));
        ASSERT_NE(mRunner, nullptr);
    }

    void TearDown() override
    {
        ISCoreStage::TearDown();
        crim::cmUninit();
    }

    void SetText(const char* text) { Xui::XuiControlFromHandle(mRunner->m_hObj)->SetText(text); }

    // A Lua global as text, "nil" when unset.
    std::string Global(const char* name)
    {
        lua_getglobal(L, name);
        const char* text = lua_tostring(L, -1);
        std::string value = text ? text : "nil";
        lua_pop(L, 1);
        return value;
    }

    void Clear(const char* name)
    {
        lua_pushnil(L);
        lua_setglobal(L, name);
    }

    lua_State* L = nullptr;
    _XUIOBJ* mScene = nullptr;
    ISScriptContainer* mRunner = nullptr;
};

TEST_F(ISScriptContainerTest, ANameRunsTheCompiledScriptFirstUnderTheScenesFolder)
{
    // A text set by the scene file, before the control had a scene, ran at
    // the scene's Init, once.
    EXPECT_EQ(Global("loaded"), "1");

    const struct {
        const char* text;
        bool dropCompiled;
        const char* ran;
        int period;
    } cases[] = {
        {"intro.lua", false, "intro.luac", 10},
        {"Levels\\intro.lua", false, "Levels/intro.lua", 0},
        {"intro.lua", true, "intro.lua", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.dropCompiled)
            std::remove("Data/UI/Scripts/intro.luac");
        SetText("");
        Clear("ran");
        SetText(c.text);
        EXPECT_EQ(Global("ran"), c.ran);
        EXPECT_EQ(mRunner->m_nTimerPeriod, c.period);
    }

    // The same text again is no change: the script does not start again.
    SetText("count.lua");
    SetText("count.lua");
    EXPECT_EQ(Global("starts"), "1");
}

TEST_F(ISScriptContainerTest, QuotedSourceRunsAtOnceAndANewTextStopsTheOldScripts)
{
    SetText("\"ran = 'quoted'\"");
    EXPECT_EQ(Global("ran"), "quoted");
    EXPECT_EQ(mRunner->m_nTimerPeriod, 100);

    // The timer steps the waiting script every frame until the text changes.
    SetText("loop.lua");
    EXPECT_EQ(Global("steps"), "1");
    for (int f = 0; f < 3; ++f)
        ISCore_RunFrame(16);
    EXPECT_EQ(Global("steps"), "4");
    SetText("");
    EXPECT_EQ(mRunner->m_nTimerPeriod, -1);
    EXPECT_TRUE(mRunner->m_pBank->empty());
    for (int f = 0; f < 3; ++f)
        ISCore_RunFrame(16);
    EXPECT_EQ(Global("steps"), "4");
}

TEST_F(ISScriptContainerTest, BadTextsAreTracedAndRunNothing)
{
    const struct {
        const char* text;
        const char* trace;
    } cases[] = {
        {"\"ran = 'half'", "Script string illegal format!"},
        {"\"", "Script string illegal format!"},
        {"missing.lua", "Script File Data/UI/Scripts/missing.lua not found!"},
        {"..\\..\\intro.lua", "leaves the scene's folder"},
        {"Levels/../../x.lua", "leaves the scene's folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        SetText("loop.lua");
        Clear("ran");
        testing::internal::CaptureStdout();
        SetText(c.text);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find(c.trace), std::string::npos) << out;
        EXPECT_EQ(Global("ran"), "nil");
        // What ran before stays closed.
        EXPECT_TRUE(mRunner->m_pBank->empty());
        EXPECT_EQ(mRunner->m_nTimerPeriod, -1);
    }

    // A container outside any scene has no folder: nothing runs, silently,
    // until it is in a scene and initialised.
    _XUIOBJ* loose = nullptr;
    ASSERT_EQ(XUI_S_OK, XuiCreateObject(ISScriptContainer::kClassName, &loose));
    testing::internal::CaptureStdout();
    Xui::XuiControlFromHandle(loose)->SetText("count.lua");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(Global("starts"), "nil");
    ASSERT_EQ(XUI_S_OK, XuiElementAddChild(mScene, loose));
    XuiSendMessageData(loose, XM_INIT, nullptr, 0);
    EXPECT_EQ(Global("starts"), "1");
}

}  // namespace
