/*
 * Moves a scene between numbered tabs by playing named ranges of its timeline. The keys and the
 * goto functions end in XuiSwitchTab, which decides whether a switch may happen, starts the
 * animation and stores the new number. The first and last tab are limits of the previous and next
 * steps alone; XuiTabSceneGoto and XuiSwitchTab take the number as given. A refused switch still
 * answers XUI_S_OK, so a caller that must know reads the current tab again.
 */
#include "xui/Class/XuiTabSceneClass.h"

#include <cstdio>

#include "GEBase/Math/FloatHack.h"
#include "GEBase/Math/ttyper.h"
#include "GEBase/trace.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Core/XuiNameTable.h"
#include "xui/Core/XuiTimeline.h"

using Xui::XuiTabScene;

namespace {

// The key codes of the left and right buttons.
constexpr uint32_t kTabKeyLeft = 3;
constexpr uint32_t kTabKeyRight = 4;

// Resolves the handle for the public functions and traces the caller's name on failure; the null
// goes back so that each caller picks its own answer, 0 or XUI_E_INVALID_OBJECT.
XuiTabScene* TabSceneOf(_XUIOBJ* hObj, const char* function)
{
    XuiTabScene* tabs = Xui::XuiTabSceneFromHandle(hObj);
    if (!tabs)
        trace(__FILE__, __LINE__, false, false, false, "%s: not a tab scene", function);
    return tabs;
}

}  // namespace

const XUIElementPropDef* XuiTabScene::_GetPropDef(uint32_t* count)
{
    static XUIElementPropDef table[6];
    static bool filled = false;
    if (!filled) {
        table[0] = XuiPropDef<XuiTabScene>(XuiSharedPropName("DefaultTab"), XUI_EPT_UNSIGNED,
            &XuiTabScene::m_DefaultTab, XuiDefault_UnsignedOne(), "lineedit unsigned");
        table[1] = XuiPropDef<XuiTabScene>(XuiSharedPropName("NoAutoHide"), XUI_EPT_BOOL, &XuiTabScene::m_NoAutoHide,
            XuiDefault_False(), "checkbox bool");
        table[2] = XuiPropDef<XuiTabScene>(XuiSharedPropName("TabCount"), XUI_EPT_UNSIGNED, &XuiTabScene::m_TabCount,
            XuiDefault_UnsignedTwo(), "lineedit unsigned");
        table[3] = XuiPropDef<XuiTabScene>(XuiSharedPropName("UserInterrupt"), XUI_EPT_BOOL,
            &XuiTabScene::m_UserInterrupt, XuiDefault_False(), "checkbox bool");
        table[4] = XuiPropDef<XuiTabScene>(XuiSharedPropName("VerticalTabs"), XUI_EPT_BOOL,
            &XuiTabScene::m_VerticalTabs, XuiDefault_False(), "checkbox bool");
        table[5] = XuiPropDef<XuiTabScene>(
            XuiSharedPropName("Wrap"), XUI_EPT_BOOL, &XuiTabScene::m_Wrap, XuiDefault_False(), "checkbox bool");
        // The sort and the returned count both repeat the table's size, so a new property changes
        // all three numbers.
        XuiSortPropDefs(table, 6);
        filled = true;
    }
    *count = 6;
    return table;
}

Xui::XuiTabScene* Xui::XuiTabSceneFromHandle(_XUIOBJ* hObj)
{
    // The instance comes from the part the cast finds, not from hObj itself, which may be of a
    // derived class.
    _XUIOBJ* part = XuiDynamicCast(hObj, XuiTabScene::s_hClass);
    return part ? static_cast<XuiTabScene*>(part->pInstance) : nullptr;
}

XUIRESULT XuiTabScene::OnCreate()
{
    m_hObj->renderDelegate.Bind<XuiTabScene, &XuiTabScene::OnRender>(this);
    XUIRESULT hr = Xui::XuiSetDefaultProps(this, &_GetPropDef);
    m_bTabbingEnabled = 1;
    // Has to follow XuiSetDefaultProps, which writes the m_DefaultTab copied here.
    m_nCurrentTab = m_DefaultTab;
    return hr;
}

XUIRESULT XuiTabScene::OnRender(XUIMessageRender*, int32_t& handled)
{
    // A hidden or clear tab scene draws nothing of itself or its children;
    // otherwise the scene draws on.
    Xui::XuiElement* element = Xui::XuiElementFromHandle(m_hObj);
    // An object without an element part counts as hidden too.
    if (!element || !element->m_Show || !element->m_bShowState ||
        FloatHack::LessThan(FloatHack::FastAbs(element->m_Opacity), ttyper<float>::Epsilon))
        handled = 1;
    return XUI_S_OK;
}

XUIRESULT XuiTabScene::OnKeyDown(XUIMessageInput* input, int32_t& handled)
{
    // Every key stops here, so the scene's focus moves never run in tabs.
    handled = 1;
    if (!input)
        return XUI_S_OK;
    _XUIOBJ* outer = XuiGetOuter(m_hObj);
    if (input->dwKeyCode == kTabKeyRight)
        return XuiTabSceneGotoNext(outer);
    if (input->dwKeyCode == kTabKeyLeft)
        return XuiTabSceneGotoPrev(outer);
    return XUI_S_OK;
}

uint32_t XuiTabSceneGetCurrentTab(_XUIOBJ* hTabScene)
{
    XuiTabScene* tabs = TabSceneOf(hTabScene, "XuiTabSceneGetCurrentTab");
    return tabs ? tabs->m_nCurrentTab : 0;
}

uint32_t XuiTabSceneGetCount(_XUIOBJ* hTabScene)
{
    XuiTabScene* tabs = TabSceneOf(hTabScene, "XuiTabSceneGetCount");
    return tabs ? tabs->m_TabCount : 0;
}

int32_t XuiTabSceneCanUserTab(_XUIOBJ* hTabScene)
{
    XuiTabScene* tabs = TabSceneOf(hTabScene, "XuiTabSceneCanUserTab");
    return tabs ? tabs->m_bTabbingEnabled : 0;
}

XUIRESULT XuiTabSceneEnableTabbing(_XUIOBJ* hTabScene, int32_t enable)
{
    XuiTabScene* tabs = TabSceneOf(hTabScene, "XuiTabSceneEnableTabbing");
    if (!tabs)
        return XUI_E_INVALID_OBJECT;
    // Stored as given: any value but 0 turns tabbing on, and XuiTabSceneCanUserTab hands the same
    // value back.
    tabs->m_bTabbingEnabled = enable;
    return XUI_S_OK;
}

XUIRESULT XuiTabSceneGoto(_XUIOBJ* hTabScene, uint32_t tab)
{
    XuiTabScene* tabs = TabSceneOf(hTabScene, "XuiTabSceneGoto");
    return tabs ? XuiSwitchTab(hTabScene, tabs->m_nCurrentTab, tab) : XUI_E_INVALID_OBJECT;
}

XUIRESULT XuiTabSceneGotoPrev(_XUIOBJ* hTabScene)
{
    XuiTabScene* tabs = TabSceneOf(hTabScene, "XuiTabSceneGotoPrev");
    if (!tabs)
        return XUI_E_INVALID_OBJECT;
    // Covers 0 as well as 1: from 0 the unsigned subtraction below would wrap to 4294967295.
    if (tabs->m_nCurrentTab < 2)
        return XUI_S_OK;
    return XuiSwitchTab(hTabScene, tabs->m_nCurrentTab, tabs->m_nCurrentTab - 1);
}

XUIRESULT XuiTabSceneGotoNext(_XUIOBJ* hTabScene)
{
    XuiTabScene* tabs = TabSceneOf(hTabScene, "XuiTabSceneGotoNext");
    if (!tabs)
        return XUI_E_INVALID_OBJECT;
    // Not a plain equality, because XuiTabSceneGoto can leave the current tab above the count.
    // With a count of 2, tab 1 moves to 2 and tab 2 stays.
    if (tabs->m_nCurrentTab >= tabs->m_TabCount)
        return XUI_S_OK;
    return XuiSwitchTab(hTabScene, tabs->m_nCurrentTab, tabs->m_nCurrentTab + 1);
}

XUIRESULT XuiSwitchTab(_XUIOBJ* hTabScene, uint32_t from, uint32_t to)
{
    XuiTabScene* tabs = TabSceneOf(hTabScene, "XuiSwitchTab");
    if (!tabs)
        return XUI_E_INVALID_OBJECT;
    if (!tabs->m_bTabbingEnabled)
        return XUI_S_OK;
    _XUIOBJ* outer = XuiGetOuter(hTabScene);
    XUITimeline* timeline = nullptr;
    XuiElementGetTimeline(outer, &timeline);
    // Refuses the switch before anything changes, so the tab number and the running animation stay
    // in step.
    if (timeline && !XUITimeline_IsStopped(timeline) && !tabs->m_UserInterrupt)
        return XUI_S_OK;
    if (timeline) {
        // Two 32-bit numbers take at most 10 digits each: "<from>To<to>" needs 23 bytes with its
        // terminator, and the "End" form 26.
        char start[32];
        char end[40];
        snprintf(start, sizeof start, "%uTo%u", from, to);
        snprintf(end, sizeof end, "%sEnd", start);
        const XUINamedFrame* startFrame = XUITimeline_FindNamedFrame(timeline, start);
        const XUINamedFrame* endFrame = XUITimeline_FindNamedFrame(timeline, end);
        if (startFrame && endFrame)
            XuiElementPlayTimeline(outer, startFrame->nFrame, startFrame->nFrame, endFrame->nFrame, 0, 1);
    }
    // Set as the animation starts, not when it ends, and also when a frame is missing. With
    // UserInterrupt on, a right key during "1To2" therefore asks for "2To3" next.
    tabs->m_nCurrentTab = to;
    return XUI_S_OK;
}
