/*
 * Keeps a checked flag for a button and switches off the other radio buttons of its group when it
 * is checked. Mouse down on an enabled button sends it XM_SET_CHECK_STATE, whose handler stores
 * the flag, plays the matching visual range and clears the siblings. The end of a timeline then
 * turns the pending press into XM_PRESS_RELEASE, which is passed on as a notification if the
 * control is enabled. The notification thus waits for the visual, not for the mouse.
 */
#include "xui/Class/XuiRadioButtonClass.h"

#include "GEBase/trace.h"
#include "xui/Class/XuiButtonClass.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Core/XuiFocus.h"
#include "xui/Class/XuiRadioGroupClass.h"

using namespace Xui;

namespace {

constexpr const char* kRadioButtonSource = "Class/XuiRadioButtonClass.cpp";

void TraceChecked(int32_t checked)
{
    TraceCategoryGuard guard(kTraceCategoryAll);
    trace(kRadioButtonSource, __LINE__, false, false, false, checked ? "Radio button checked state changed, current checked"
                                                          : "Radio button checked state changed, current not checked");
}

}  // namespace

// Shared by all radio buttons: nonzero while one of them is switching off its siblings.
int XuiRadioButton::recursion = 0;

XUIRESULT XuiRadioButton::OnCreate()
{
    m_nChecked = 0;
    m_bReserved = 0;
    m_bPressPending = 0;
    return XUI_S_OK;
}

void XuiRadioButton::PlayCheckRange(int32_t checked)
{
    _XUIOBJ* outer = XuiGetOuter(m_hObj);
    if (checked)
        XuiControlPlayVisualRange(outer, "FocusCheck", nullptr, "EndFocusCheck");
    else
        XuiControlPlayVisualRange(outer, "Focus", nullptr, "EndFocus");
}

XUIRESULT XuiRadioButton::OnTimelineEnd(_XUIOBJ*, int32_t& handled)
{
    handled = 1;
    // The flag is cleared before sending, so one mouse down gives one release, and a timeline end
    // without a pending press sends nothing.
    if (m_nChecked && m_bPressPending) {
        m_bPressPending = 0;
        return XuiSendPress(m_hObj, XM_PRESS_RELEASE);
    }
    return XUI_S_OK;
}

XUIRESULT XuiRadioButton::OnTimelineStart(_XUIOBJ*, int32_t& handled)
{
    handled = 1;
    return XUI_S_OK;
}

XUIRESULT XuiRadioButton::OnMouseDown(XUIMessageMouse*, int32_t&)
{
    // Set before the state message, because that message starts the visual whose end looks for
    // this flag.
    m_bPressPending = 1;
    XuiControl* control = XuiControlFromHandle(m_hObj);
    if (control && control->m_Enabled) {
        int32_t checked = 1;
        return XuiSendMessageData(m_hObj, XM_SET_CHECK_STATE, &checked, sizeof(checked));
    }
    PlayCheckRange(m_nChecked);
    return XUI_S_OK;
}

XUIRESULT XuiRadioButton::OnGetCheckState(int32_t* state, int32_t& handled)
{
    if (state)
        *state = m_nChecked;
    handled = 1;
    return XUI_S_OK;
}

XUIRESULT XuiRadioButton::OnSetCheckState(int32_t checked, int32_t& handled)
{
    handled = 1;
    checked = checked ? 1 : 0;
    // Checking a checked button again replays its visual but leaves the siblings alone. The
    // comparison relies on the line above, which turns any nonzero input into 1.
    if (checked == m_nChecked) {
        TraceChecked(m_nChecked);
        if (m_nChecked)
            PlayCheckRange(1);
        return XUI_S_OK;
    }
    m_nChecked = checked;
    TraceChecked(m_nChecked);
    PlayCheckRange(m_nChecked);

    // When A is checked it sends off to B, and B stops here after updating its own flag and
    // visual. Without this return B would send off back to A and undo the check.
    if (recursion != 0)
        return XUI_S_OK;
    recursion = 1;
    XuiElement* element = XuiElementFromHandle(m_hObj);
    XuiElement* parent = element ? element->m_pParent : nullptr;
    if (parent && XuiIsInstanceOf(parent->m_hObj, XuiRadioGroup::s_hClass)) {
        _XUIOBJ* self = XuiGetOuter(m_hObj);
        for (XuiElement* child = parent->m_pFirstChild; child; child = child->m_pNext) {
            _XUIOBJ* sibling = XuiDynamicCast(child->m_hObj, s_hClass);
            if (!sibling || XuiGetOuter(sibling) == self)
                continue;
            int32_t off = 0;
            XuiSendMessageData(sibling, XM_SET_CHECK_STATE, &off, sizeof(off));
        }
    }
    --recursion;
    return XUI_S_OK;
}

XUIRESULT XuiRadioButton::OnPlayVisual(XUIMessagePlayVisual* play, int32_t& handled)
{
    handled = 1;
    _XUIOBJ* outer = XuiGetOuter(m_hObj);
    if (!play || !play->bFocusChange)
        return XuiControlPlayStandardVisual(outer);
    if (m_nChecked)
        return XuiControlPlayVisualRange(outer, "NormalCheck", nullptr, "EndNormalCheck");
    return XuiControlPlayVisualRange(outer, "Normal", nullptr, "EndNormal");
}

XUIRESULT XuiRadioButton::OnPressRelease(XUIMessagePressRelease*, int32_t& handled)
{
    handled = 1;
    // A disabled button's release counts as handled, but no notification goes out.
    if (!XuiControlIsEnabled(m_hObj))
        return XUI_S_OK;
    return XuiBubblePointerNotify(m_hObj, XN_PRESS_RELEASE);
}
