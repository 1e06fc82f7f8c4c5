// A UI object of a class of its own, over a UI runtime of its own, that keeps
// one line for each message its recorder takes down.
#pragma once
#include "xui/Core/XuiTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace stagetest {

class MessageProbe {
public:
    // Called for every message the object is sent; appends to received().
    typedef void (*Recorder)(_XUIOBJ* hObj, XUIMessage* message);

    MessageProbe(const char* className, Recorder record)
    {
        EXPECT_EQ(XUI_S_OK, XuiInit());
        mClass.name = className;
        mClass.base = "XuiElement";
        mClass.onMessage = record;
        EXPECT_EQ(XUI_S_OK, xuitest::RegisterProbe(&mClass));
        XuiBuildInheritingTree();
        EXPECT_EQ(XUI_S_OK, XuiCreateObject(className, &handle));
        received().clear();
    }
    ~MessageProbe()
    {
        XuiDestroyObject(handle);
        Xui::XuiDestroyObjectInQueue();
        XuiUnregisterClass(mClass.name.c_str());
        XuiUninit();
        xuitest::g_probeClasses.clear();
    }
    MessageProbe(const MessageProbe&) = delete;
    MessageProbe& operator=(const MessageProbe&) = delete;

    static std::vector<std::string>& received()
    {
        static std::vector<std::string> lines;
        return lines;
    }

    _XUIOBJ* handle = nullptr;

private:
    xuitest::ProbeClass mClass;
};

}  // namespace stagetest
