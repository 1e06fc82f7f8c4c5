// Scenes under a canvas for the canvas and scene tests: the scene files
// beside the tests are copied into a scratch data folder that is the working
// folder while a test runs (scene paths are relative to the data folder), a
// canvas with layer records, and a log of the messages sent to named objects.
#pragma once

#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

#include <unistd.h>

#include "../Core/XuiSceneTestSupport.h"
#include "../Core/XuiTestSupport.h"
#include "xui/Class/XuiCanvasClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Class/XuiSceneClass.h"
#include "xui/Core/XuiAnim.h"
#include "xui/Core/XuiFocus.h"
#include "xui/Core/XuiModule.h"

namespace xuitest {

// Messages sent, bubbled or broadcast to objects, as "id@elementId".
inline std::vector<std::string> g_sent;
inline std::vector<uint32_t> g_loggedIds;

inline XUIRESULT LogSent(_XUIOBJ* hObj, XUIMessage* message)
{
    for (uint32_t id : g_loggedIds) {
        if (message->dwMessage == id) {
            g_sent.push_back(std::to_string(id) + "@" + Xui::XuiObjectId(hObj));
            break;
        }
    }
    return XUI_S_OK;
}

class XuiNavigationTest : public XuiRuntimeTest {
protected:
    void SetUp() override
    {
        XuiRuntimeTest::SetUp();
        g_sent.clear();
        g_loggedIds.clear();
        ASSERT_NE(nullptr, getcwd(mCwd, sizeof(mCwd)));
        ASSERT_EQ(0, chdir(mDir.Path("").c_str()));
        mCtl = Probe("Ctl", "XuiControl");
        mCanvasHandle = Create("XuiCanvas", "canvas");
        mCanvas = Xui::XuiCanvasFromHandle(mCanvasHandle);
        XuiElementSetBounds(mCanvasHandle, 480.0f, 272.0f);
        XuiSetMouseUser(0);
    }

    void TearDown() override
    {
        XuiSetMessageFilter(nullptr);
        XuiElementSetFocus(nullptr);
        XuiRuntimeTest::TearDown();
        EXPECT_EQ(0, chdir(mCwd));
    }

    // Copies a scene file from beside the tests into the data folder.
    void Install(const std::string& fixture, const std::string& path)
    {
        std::string folder = path.substr(0, path.find_last_of('/') + 1);
        if (!folder.empty()) {
            ASSERT_EQ(0, system(("mkdir -p '" + folder + "'").c_str()));
        }
        std::string text = ReadBytes(std::string(SB_TEST_DIR) + "/Class/Scenes/" + fixture);
        ASSERT_FALSE(text.empty()) << fixture;
        WriteText(path, text);
    }

    // A scene from a file of the data folder on the layer, not yet shown.
    _XUIOBJ* Load(const std::string& fixture, uint32_t layer = 0)
    {
        Install(fixture, fixture);
        _XUIOBJ* scene = nullptr;
        EXPECT_EQ(XUI_S_OK, XuiSceneCreate(nullptr, fixture.c_str(), nullptr, &scene)) << fixture;
        if (scene)
            Xui::XuiSceneFromHandle(scene)->m_nNavLayer = layer;
        return scene;
    }

    // The layer's first scene, shown as the stage module shows it.
    _XUIOBJ* First(const std::string& fixture, uint32_t layer = 0)
    {
        _XUIOBJ* scene = Load(fixture, layer);
        if (!scene)
            return nullptr;
        mCanvas->m_NavScenes[layer].hScene = scene;
        EXPECT_EQ(XUI_S_OK, XuiSceneNavigateFirst(mCanvasHandle, scene, 0));
        return scene;
    }

    // The record the canvas navigates to; its texts live in the fixture.
    XuiSceneInitData* Record(const std::string& fixture)
    {
        Install(fixture, fixture);
        mFiles.push_back(fixture);
        mRecords.push_back(XuiSceneInitData{nullptr, nullptr, nullptr, nullptr, nullptr});
        mRecords.back().szSceneFile = mFiles.back().c_str();
        return &mRecords.back();
    }

    void Log(std::vector<uint32_t> ids)
    {
        g_loggedIds = ids;
        g_sent.clear();
        XuiSetMessageFilter(&LogSent);
    }

    static Xui::XuiScene* S(_XUIOBJ* scene) { return Xui::XuiSceneFromHandle(scene); }

    // The outer handle of the parent's child of that id, or null.
    static _XUIOBJ* Child(_XUIOBJ* parent, const char* id)
    {
        _XUIOBJ* child = nullptr;
        XuiElementGetChildById(parent, id, &child);
        return child ? XuiGetOuter(child) : nullptr;
    }

    std::vector<_XUIOBJ*> Children() { return ChildrenOf(mCanvasHandle); }

    size_t UnlinkedCount(uint32_t layer) { return mCanvas->m_UnlinkedScenes[layer].size(); }

    // Runs the clock in frames of 16 ms until nothing of the layer plays.
    int RunUntilSettled(uint32_t layer, int calls = 200)
    {
        int n = 0;
        while (n < calls && mCanvas->InTransition(layer)) {
            XuiAnimRun(16);
            ++n;
        }
        return n;
    }

    ScratchDir mDir;
    char mCwd[4096] = {};
    ProbeClass* mCtl = nullptr;
    _XUIOBJ* mCanvasHandle = nullptr;
    Xui::XuiCanvas* mCanvas = nullptr;
    std::list<std::string> mFiles;
    std::list<XuiSceneInitData> mRecords;
};

}  // namespace xuitest
