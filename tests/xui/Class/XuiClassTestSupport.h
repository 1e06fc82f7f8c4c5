// Skins and hosts for the element-class tests: the fixture skins copied into
// a scratch folder and loaded under a prefix, and a "Host" probe class that
// answers the visual-prefix and base-path questions of the controls below it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "../Core/XuiSceneTestSupport.h"
#include "../Core/XuiTestSupport.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiVisualClass.h"
#include "xui/Core/XuiObjectDataBinary.h"
#include "xui/Core/XuiPropVal.h"
#include "xui/Core/XuiTimeline.h"

namespace xuitest {

// The instance of the object's part of class T, or null.
template <class T>
T* PartOf(_XUIOBJ* hObj)
{
    _XUIOBJ* part = T::s_hClass ? XuiDynamicCast(hObj, T::s_hClass) : nullptr;
    return part ? static_cast<T*>(part->pInstance) : nullptr;
}

// What the hosts answer; empty texts leave the questions unanswered.
inline std::string g_hostPrefix;
inline std::string g_hostBasePath;

inline void HostAnswers(_XUIOBJ*, XUIMessage* message)
{
    if (message->dwMessage == XM_GET_VISUAL_PREFIX && !g_hostPrefix.empty()) {
        static_cast<XUIMessageGetSetVisualPrefix*>(message->pvData)->szPrefix = g_hostPrefix.c_str();
        message->bHandled = 1;
    }
    if (message->dwMessage == XM_GET_BASE_PATH && !g_hostBasePath.empty()) {
        *static_cast<const char**>(message->pvData) = g_hostBasePath.c_str();
        message->bHandled = 1;
    }
}

// The range a timeline was last told to play.
struct PlayedRange {
    int32_t start;
    int32_t end;
    int32_t loop;
    bool operator==(const PlayedRange& o) const { return start == o.start && end == o.end && loop == o.loop; }
};

inline std::ostream& operator<<(std::ostream& os, const PlayedRange& r)
{
    return os << "{" << r.start << ", " << r.end << ", loop " << r.loop << "}";
}

class XuiSkinTest : public XuiRuntimeTest {
protected:
    void SetUp() override
    {
        XuiRuntimeTest::SetUp();
        g_hostPrefix.clear();
        g_hostBasePath.clear();
        Probe("Host")->onMessage = &HostAnswers;
    }

    // The scratch copy of a fixture skin.
    std::string Fixture(const std::string& name)
    {
        std::string path = mDir.Path(name);
        if (!Exists(path))
            WriteText(path, ReadBytes(std::string(SB_TEST_DIR) + "/Class/" + name));
        return path;
    }

    XUIRESULT LoadSkin(const std::string& name, const char* prefix)
    {
        return XuiLoadVisualFromText(Fixture(name).c_str(), prefix);
    }

    // A control of the class with that Visual, under the parent (none: a
    // root), with its resources initialised.
    _XUIOBJ* MakeControl(const char* className, const char* visual, _XUIOBJ* parent = nullptr, const char* id = "c")
    {
        _XUIOBJ* control = Create(className, id);
        if (!control)
            return nullptr;
        Xui::XuiControlFromHandle(control)->m_Visual = visual;
        if (parent)
            Link(parent, control);
        InitResources(control);
        return control;
    }

    static void InitResources(_XUIOBJ* hObj)
    {
        XUIMessage message;
        XuiMessage(&message, XM_INIT_RESOURCES);
        XuiSendMessage(hObj, &message);
    }

    // Whether the object answers a hit test at the screen point.
    static int32_t Hit(_XUIOBJ* hObj, float x, float y)
    {
        XUIMessageHittest hit = {x, y, 0};
        XuiSendMessageData(hObj, XM_HITTEST, &hit, sizeof(hit));
        return hit.bHit;
    }

    // The first object of a scene file with that content, built from the file
    // written to the scratch folder; it is destroyed at the end.
    _XUIOBJ* BuildScene(const std::string& content)
    {
        const std::string scene = mDir.Path("scene.xui");
        WriteText(scene, Canvas(content));
        XUIObjectData* data = nullptr;
        EXPECT_EQ(XUI_S_OK, XuiLoadObjectDataFromBinary(scene.c_str(), &data));
        if (!data)
            return nullptr;
        _XUIOBJ* root = nullptr;
        EXPECT_EQ(XUI_S_OK,
                  XuiCreateObjectFromData(static_cast<XUIObjectData*>(data->pChildren->At(0)), &root, 0, 0, 0));
        FreeData(data);
        if (root)
            mRoots.push_back(root);
        return root;
    }

    // Sets a property through its setter on the object's part of the class
    // (none: the control part).
    static XUIRESULT SetProperty(_XUIOBJ* hObj, const char* name, const XUIElementPropVal* value,
                                 _XUICLASS* hClass = nullptr)
    {
        _XUIOBJ* part = XuiDynamicCast(hObj, hClass ? hClass : Xui::XuiControl::s_hClass);
        const XUIElementPropDef* def = nullptr;
        XUIRESULT hr = XuiObjectGetPropertyDef(part, name, &def);
        return XUI_FAILED(hr) ? hr : XuiObjectSetProperty(part, def->dwId, 0, value);
    }

    static XUIRESULT SetString(_XUIOBJ* hObj, const char* name, const char* text, _XUICLASS* hClass = nullptr)
    {
        XUIElementPropVal value;
        XUIElementPropVal_Construct(&value);
        XUIElementPropVal_SetString(&value, text);
        XUIRESULT hr = SetProperty(hObj, name, &value, hClass);
        XUIElementPropVal_Destruct(&value);
        return hr;
    }

    static _XUIOBJ* VisualOf(_XUIOBJ* control)
    {
        _XUIOBJ* visual = nullptr;
        XuiControlGetVisual(control, &visual);
        return visual;
    }

    // The id of the control's visual ("" without one).
    static std::string VisualId(_XUIOBJ* control)
    {
        Xui::XuiElement* element = Xui::XuiElementFromHandle(VisualOf(control));
        return element ? element->m_Id : std::string();
    }

    static PlayedRange Played(_XUIOBJ* visual)
    {
        XUITimeline* timeline = nullptr;
        XuiElementGetTimeline(visual, &timeline);
        if (!timeline)
            return PlayedRange{-2, -2, -2};
        return PlayedRange{timeline->ctl.nStartFrame, timeline->ctl.nEndFrame, timeline->ctl.bLoop};
    }

    ScratchDir mDir;
};

}  // namespace xuitest
