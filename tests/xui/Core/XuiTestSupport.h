// Test classes for the UI runtime: "probe" classes registered from plain
// descriptors whose answers a test sets per class and message id, with a log
// of every delivery and a count of live instances.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "xui/Class/XuiElementClass.h"
#include "xui/Core/XuiAlloc.h"
#include "xui/Core/XuiObject.h"
#include "xui/Core/XuiProperty.h"

namespace xuitest {

struct Reply {
    XUIRESULT result = XUI_S_OK;
    bool handle = false;
};

struct ProbeClass {
    std::string name;
    std::string base;
    XUIRESULT createResult = XUI_S_OK;
    XUIRESULT destroyInstanceResult = XUI_S_OK;
    std::map<uint32_t, Reply> replies;  // by message id; XM_DESTROY included
    // Called on every delivery to this class, after logging.
    void (*onMessage)(_XUIOBJ* hObj, XUIMessage* message) = nullptr;
};

struct ProbeInstance {
    ProbeClass* cls;
    _XUIOBJ* hObj;
};

// One line per delivery: "ClassName@id:message".
inline std::vector<std::string> g_log;
inline int g_liveProbes = 0;
inline std::vector<Xui::XUI_OBJECT_SYSSTATE_TYPE> g_createStates;

inline ProbeClass* ClassOfPart(_XUIOBJ* hObj)
{
    return static_cast<ProbeInstance*>(hObj->pInstance)->cls;
}

inline XUIRESULT ProbeProc(_XUIOBJ* hObj, XUIMessage* message, void* instance)
{
    ProbeInstance* probe = static_cast<ProbeInstance*>(instance);
    g_log.push_back(probe->cls->name + "@" + Xui::XuiObjectId(hObj) + ":" + std::to_string(message->dwMessage));
    if (probe->cls->onMessage)
        probe->cls->onMessage(hObj, message);
    auto it = probe->cls->replies.find(message->dwMessage);
    if (it == probe->cls->replies.end())
        return XUI_S_OK;
    if (it->second.handle)
        message->bHandled = 1;
    return it->second.result;
}

// The probe classes of the running test, by name (the create function has
// only the part to go by).
inline std::map<std::string, ProbeClass*> g_probeClasses;

inline XUIRESULT ProbeCreate(_XUIOBJ* hObj, void** instance)
{
    ProbeClass* cls = g_probeClasses.at(hObj->hClass->szClassName);
    g_createStates.push_back(Xui::XuiGetCurrentObjectSystemState());
    if (XUI_FAILED(cls->createResult))
        return cls->createResult;
    ProbeInstance* probe = static_cast<ProbeInstance*>(XuiAllocFunc(sizeof(ProbeInstance)));
    probe->cls = cls;
    probe->hObj = hObj;
    *instance = probe;
    ++g_liveProbes;
    return XUI_S_OK;
}

inline XUIRESULT ProbeDestroy(void* instance)
{
    ProbeInstance* probe = static_cast<ProbeInstance*>(instance);
    XUIRESULT hr = probe->cls->destroyInstanceResult;
    XuiFree(probe);
    --g_liveProbes;
    return hr;
}

inline XUIRESULT RegisterProbe(ProbeClass* cls)
{
    g_probeClasses[cls->name] = cls;
    XUIClass desc = {};
    desc.szClassName = cls->name.c_str();
    desc.szBaseClassName = cls->base.empty() ? nullptr : cls->base.c_str();
    desc.pfnObjectProc = &ProbeProc;
    desc.pfnCreateInstance = &ProbeCreate;
    desc.pfnDestroyInstance = &ProbeDestroy;
    return XuiRegisterClass(&desc, nullptr);
}

// The 26 classes the runtime registers at start.
inline const char* const kBuiltinClasses[] = {
    "XuiElement",  "XuiFigure",       "XuiCanvas",        "XuiControl",     "XuiDragableItem", "XuiDragableContainer",
    "XuiSlider",   "XuiScene",        "XuiImage",         "XuiImagePresenter", "XuiVisual",   "XuiButton",
    "XuiBackButton", "XuiNavButton",  "XuiGroup",         "XuiText",        "XuiSound",        "XuiSoundXAudio",
    "XuiTextPresenter", "XuiTabScene", "XuiLabel",        "XuiCheckbox",    "XuiRadioButton",  "XuiRadioGroup",
    "XuiMessageBox", "XuiNineGrid",
};

// The outer handles of the object's children, in child order.
inline std::vector<_XUIOBJ*> ChildrenOf(_XUIOBJ* parent)
{
    std::vector<_XUIOBJ*> children;
    _XUIOBJ* child = nullptr;
    for (XuiElementGetFirstChild(parent, &child); child; XuiElementGetNext(child, &child))
        children.push_back(XuiGetOuter(child));
    return children;
}

// Starts the runtime with the built-in classes and the class tree; at the end
// destroys the test's objects and checks that every probe instance is gone
// and no class stays registered.
class XuiRuntimeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_log.clear();
        g_liveProbes = 0;
        g_createStates.clear();
        ASSERT_EQ(XUI_S_OK, XuiInit());
        ASSERT_EQ(XUI_S_OK, XuiBuildInheritingTree());
    }

    void TearDown() override
    {
        DestroyObjects();
        EXPECT_EQ(0, g_liveProbes);
        for (auto& probe : mProbes)
            XuiUnregisterClass(probe->name.c_str());
        XuiSetMessageFilter(nullptr);
        XuiUninit();
        for (const char* name : kBuiltinClasses)
            EXPECT_EQ(nullptr, XuiFindClass(name)) << name;
        g_probeClasses.clear();
    }

    // Objects go before the classes they were made from.
    void DestroyObjects()
    {
        for (_XUIOBJ* root : mRoots)
            XuiDestroyObject(root);
        mRoots.clear();
        Xui::XuiDestroyObjectInQueue();
    }

    // A probe class owned by the fixture, registered on base; the class tree
    // is rebuilt.
    ProbeClass* Probe(const std::string& name, const std::string& base = "XuiElement")
    {
        mProbeStore.emplace_back(new ProbeClass());
        ProbeClass* cls = mProbeStore.back().get();
        cls->name = name;
        cls->base = base;
        EXPECT_EQ(XUI_S_OK, RegisterProbe(cls));
        mProbes.push_back(cls);
        XuiBuildInheritingTree();
        return cls;
    }

    // Creates an object with an element id; it is destroyed at the end unless
    // linked under another object or destroyed by the test.
    _XUIOBJ* Create(const char* className, const char* id = "")
    {
        _XUIOBJ* hObj = nullptr;
        EXPECT_EQ(XUI_S_OK, XuiCreateObject(className, &hObj)) << className;
        if (hObj) {
            Xui::XuiElementFromHandle(hObj)->m_Id = id;
            mRoots.push_back(hObj);
        }
        return hObj;
    }

    // Links without the link notifications, so that logs show only what a
    // test sends.
    void Link(_XUIOBJ* parent, _XUIOBJ* child)
    {
        ASSERT_EQ(XUI_S_OK, Xui::XuiElementAddChildNotify(parent, child, 0));
        Forget(child);
    }

    // The test destroys this object itself.
    void Forget(_XUIOBJ* hObj)
    {
        for (auto it = mRoots.begin(); it != mRoots.end(); ++it) {
            if (*it == hObj) {
                mRoots.erase(it);
                return;
            }
        }
    }

    std::vector<std::unique_ptr<ProbeClass>> mProbeStore;
    std::vector<ProbeClass*> mProbes;
    std::vector<_XUIOBJ*> mRoots;
};

}  // namespace xuitest
