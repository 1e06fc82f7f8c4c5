// The UI classes of the acceptance module: a filled box to draw with, a
// control that shows its "Press" look while the pointer holds it, and a scene
// that prints what its controls report.
#pragma once

#include "xui/Core/XuiObjectImplBase.h"
#include "xui/Core/XuiProperty.h"
#include "xui/Core/XuiTypes.h"

namespace acceptance {

// An element that fills its rectangle with one colour under its opacity and
// then draws its children over it.
class TestBox : public XuiObjectImplBase<TestBox> {
public:
    static constexpr const char* kClassName = "TestBox";
    static constexpr const char* kBaseClassName = "XuiElement";

    static const XUIElementPropDef* _GetPropDef(uint32_t* count);

    XUIRESULT OnCreate();
    XUIRESULT OnRender(XUIMessageRender* render, int32_t& handled);

    XUIColor m_Fill = {1.0f, 1.0f, 1.0f, 1.0f};
};

// A control that plays its visual's "Press" range on a pointer press and its
// standard look again when the pointer lets go.
class TestPressControl : public XuiObjectImplBase<TestPressControl> {
public:
    static constexpr const char* kClassName = "TestPressControl";
    static constexpr const char* kBaseClassName = "XuiControl";

    XUIRESULT OnMouseDown(XUIMessageMouse* mouse, int32_t& handled);
    XUIRESULT OnMouseUp(XUIMessageMouse* mouse, int32_t& handled);

    int32_t m_nPresses = 0;
};

// A scene that prints the value notifications of its sliders and the drops
// of its draggable items, then lets the scene go on as usual.
class TestReportScene : public XuiObjectImplBase<TestReportScene> {
public:
    static constexpr const char* kClassName = "TestReportScene";
    static constexpr const char* kBaseClassName = "XuiScene";

    XUIRESULT OnNotify(XUINotify* notify, int32_t& handled);
    XUIRESULT OnDragDrop(XUIMessageDragDrop* drop, int32_t& handled);
};

// A button whose press opens the skin's message box "NotifyBox" over its
// scene, asking "Hello" with the buttons "Yes" and "No", and prints the
// answer as "acceptance: message box <n>".
class TestAskButton : public XuiObjectImplBase<TestAskButton> {
public:
    static constexpr const char* kClassName = "TestAskButton";
    static constexpr const char* kBaseClassName = "XuiButton";

    XUIRESULT OnPress(XUIMessagePress* press, int32_t& handled);
};

XUIRESULT RegisterClasses();
XUIRESULT UnregisterClasses();

}  // namespace acceptance
