/*
 * Supplies the behaviour behind the acceptance scene's test elements and the pair of calls that
 * add and remove their classes. RegisterClasses must succeed before a scene can create these
 * elements by class name. From then on the UI calls in through handlers: the box draws itself from
 * its render delegate, while the others answer pointer, notification, drop and press messages.
 * Results leave as "acceptance:" lines on stdout, so the wording of those lines is part of the
 * output.
 */
#include "AcceptanceClasses.h"

#include <cstdio>

#include "GERender/GLPort.h"
#include "GERender/RHI.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiDragableItemClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Class/XuiMessageBoxClass.h"
#include "xui/Core/XuiNameTable.h"
#include "xui/Core/XuiRender_GL.h"

namespace acceptance {

namespace {

// Clamps first, so the cast sees values strictly between 0 and 1; adding 0.5 rounds to nearest, so
// 0.5 gives 127.5 + 0.5 = 128.
uint8_t ChannelByte(float channel)
{
    if (channel <= 0.0f)
        return 0;
    if (channel >= 1.0f)
        return 255;
    return uint8_t(channel * 255.0f + 0.5f);
}

// The quad colour's bytes in memory: red, green, blue, alpha.
uint32_t QuadColour(const XUIColor& c)
{
    // Each byte is widened before its shift, which keeps alpha's top bit out of a signed int.
    // Opaque red packs to 0xFF0000FF.
    return uint32_t(ChannelByte(c.r)) | uint32_t(ChannelByte(c.g)) << 8 | uint32_t(ChannelByte(c.b)) << 16
           | uint32_t(ChannelByte(c.a)) << 24;
}

}  // namespace

const XUIElementPropDef* TestBox::_GetPropDef(uint32_t* count)
{
    // Static because the caller is handed a pointer into it; the first call fills it and later
    // calls return the same table.
    static XUIElementPropDef table[1];
    static bool filled = false;
    if (!filled) {
        table[0] = XuiPropDef<TestBox>(Xui::XuiSharedPropName("Fill"), XUI_EPT_COLOR, &TestBox::m_Fill,
                                       XuiDefault_ColorWhite(), "colorpicker color");
        Xui::XuiSortPropDefs(table, 1);
        filled = true;
    }
    *count = 1;
    return table;
}

XUIRESULT TestBox::OnCreate()
{
    m_hObj->renderDelegate.Bind<TestBox, &TestBox::OnRender>(this);
    return XUI_S_OK;
}

XUIRESULT TestBox::OnRender(XUIMessageRender*, int32_t&)
{
    // The element part draws the children after the box.
    _XUIOBJ* outer = XuiGetOuter(m_hObj);
    // Leaves before the alpha push below, so this path has nothing to pop.
    if (!XuiElementIsShown(outer))
        return XUI_S_OK;
    XUIMatrix world;
    XUIMessageGetBounds bounds = {0.0f, 0.0f};
    float opacity = 1.0f;
    XuiElementGetFullXForm(outer, &world);
    XuiSendMessageData(outer, XM_GET_BOUNDS, &bounds, sizeof(bounds));
    XuiElementGetOpacity(outer, &opacity);
    RHI::SetMatrix(RHI::MM_World, world.data());
    GLPort::tglPushMulAlpha(opacity);
    // The quad takes its colour as given: the alpha of the parents goes in here.
    XUIColor fill = m_Fill;
    // Must be read between the push and the pop, so that this element's own opacity counts too.
    fill.a *= GLPort::tglGetAlphaf();
    // The result is held rather than returned at once, so the alpha is popped even when the draw
    // fails.
    XUIRESULT hr = Xui::XuiDrawQuad(0.0f, 0.0f, bounds.width, bounds.height, QuadColour(fill));
    GLPort::tglPopAlpha();
    return hr;
}

XUIRESULT TestPressControl::OnMouseDown(XUIMessageMouse*, int32_t& handled)
{
    handled = 1;
    ++m_nPresses;
    return XuiControlPlayVisualRangeEx(XuiGetOuter(m_hObj), "Press", nullptr, nullptr, 0);
}

XUIRESULT TestPressControl::OnMouseUp(XUIMessageMouse*, int32_t& handled)
{
    handled = 1;
    return XuiControlPlayStandardVisual(XuiGetOuter(m_hObj));
}

XUIRESULT TestReportScene::OnNotify(XUINotify* notify, int32_t&)
{
    if (!notify || !notify->pvData)
        return XUI_S_OK;
    // The changing notice carries two words, old and new value; the changed notice carries one, so
    // words[1] is not read there.
    const int32_t* words = static_cast<const int32_t*>(notify->pvData);
    const char* source = Xui::XuiObjectId(notify->hObjSource);
    if (notify->dwNotify == XN_VALUE_CHANGING)
        printf("acceptance: %s value changing %d -> %d\n", source, words[0], words[1]);
    else if (notify->dwNotify == XN_VALUE_CHANGED)
        printf("acceptance: %s value changed %d\n", source, words[0]);
    return XUI_S_OK;
}

XUIRESULT TestReportScene::OnDragDrop(XUIMessageDragDrop* drop, int32_t&)
{
    if (drop)
        printf("acceptance: %s dropped on %s\n", Xui::XuiObjectId(drop->hItem), Xui::XuiObjectId(drop->hContainer));
    return XUI_S_OK;
}

namespace {

void PrintAnswer(_XUIOBJ*, int32_t result, void*, uint32_t)
{
    printf("acceptance: message box %d\n", result);
    // Flushed so the answer shows at once even when stdout is a pipe or file.
    fflush(stdout);
}

}  // namespace

XUIRESULT TestAskButton::OnPress(XUIMessagePress*, int32_t&)
{
    // Left unhandled: the button part plays its press and notifies as usual.
    _XUIOBJ* scene = nullptr;
    XuiElementGetParent(XuiGetOuter(m_hObj), &scene);
    static const char* captions[] = {"Yes", "No"};
    XUIRESULT hr = XuiShowMessageBoxEx("NotifyBox", 0, scene, "Hello", "Shall we read a story?", 2, captions, 0, 0,
                                       nullptr, &PrintAnswer, nullptr, nullptr);
    // A failure to open the box shows up in this line alone; the handler still returns success.
    printf("acceptance: show message box 0x%08x\n", unsigned(hr));
    return XUI_S_OK;
}

// Stops at the first failure and returns its code; classes registered before it stay registered.
XUIRESULT RegisterClasses()
{
    XUIRESULT hr = TestBox::Register();
    if (XUI_SUCCEEDED(hr))
        hr = TestPressControl::Register();
    if (XUI_SUCCEEDED(hr))
        hr = TestReportScene::Register();
    if (XUI_SUCCEEDED(hr))
        hr = TestAskButton::Register();
    return hr;
}

// Runs in the reverse order of registration and reports just the last result, that of TestBox.
XUIRESULT UnregisterClasses()
{
    TestAskButton::Unregister();
    TestReportScene::Unregister();
    TestPressControl::Unregister();
    return TestBox::Unregister();
}

}  // namespace acceptance
