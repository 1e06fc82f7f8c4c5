/*
 * Steps a check box through four states, 0 unchecked, 1 checking, 2 checked and 3 unchecking, in
 * time with its visual. A click arms m_bAnimating and sends XM_SET_CHECK_STATE, whose handler just
 * plays a range; the start and end events of that range then move the state on by one each. Ranges
 * that must not change the state are played with m_bAnimating cleared first.
 */
#include "xui/Class/XuiCheckboxClass.h"

#include "xui/Class/XuiControlClass.h"

using namespace Xui;

XUIRESULT XuiCheckbox::OnCreate()
{
    m_nState = kUnchecked;
    m_bAnimating = 0;
    m_bPending = 0;
    return XUI_S_OK;
}

void XuiCheckbox::Advance()
{
    // The modulo closes the cycle: a click at 2 leads to 3 at the range's start and to (3 + 1) % 4
    // = 0 at its end.
    if (m_bAnimating)
        m_nState = (m_nState + 1) % 4;
}

void XuiCheckbox::Play(const char* name, const char* endName)
{
    XuiControlPlayVisualRange(XuiGetOuter(m_hObj), name, nullptr, endName);
}

XUIRESULT XuiCheckbox::OnTimelineEnd(_XUIOBJ*, int32_t& handled)
{
    handled = 1;
    Advance();
    if (!m_bPending)
        return XUI_S_OK;
    if (m_nState == kUnchecked) {
        // Cleared before Play, or the events of the resting range would advance the state again.
        m_bAnimating = 0;
        Play("Normal", "EndNormal");
        m_bPending = 0;
    } else if (m_nState == kChecked) {
        m_bAnimating = 0;
        Play("NormalCheck", "EndNormalCheck");
        m_bPending = 0;
    }
    return XUI_S_OK;
}

XUIRESULT XuiCheckbox::OnTimelineStart(_XUIOBJ*, int32_t& handled)
{
    handled = 1;
    Advance();
    return XUI_S_OK;
}

XUIRESULT XuiCheckbox::OnMouseDown(XUIMessageMouse*, int32_t&)
{
    m_bAnimating = 1;
    XuiControl* control = XuiControlFromHandle(m_hObj);
    if (control && control->m_Enabled) {
        int32_t checked = m_nState == kUnchecked ? 1 : 0;
        // A click in state 1 or 3 sends nothing, so a running range is not restarted.
        if (m_nState == kUnchecked || m_nState == kChecked)
            XuiSendMessageData(m_hObj, XM_SET_CHECK_STATE, &checked, sizeof(checked));
        return XUI_S_OK;
    }
    if (m_nState == kUnchecked) {
        m_bAnimating = 0;
        Play("Focus", "EndFocus");
    } else if (m_nState == kChecked) {
        m_bAnimating = 0;
        Play("FocusCheck", "EndFocusCheck");
    }
    return XUI_S_OK;
}

XUIRESULT XuiCheckbox::OnGetCheckState(int32_t* state, int32_t& handled)
{
    if (state)
        *state = m_nState;
    handled = 1;
    return XUI_S_OK;
}

XUIRESULT XuiCheckbox::OnSetCheckState(int32_t checked, int32_t& handled)
{
    handled = 1;
    // The state itself moves only with the range's start and end.
    if (checked && m_nState == kUnchecked)
        Play("FocusCheck", "EndFocusCheck");
    else if (!checked && m_nState == kChecked)
        Play("Focus", "EndFocus");
    return XUI_S_OK;
}

XUIRESULT XuiCheckbox::OnPlayVisual(XUIMessagePlayVisual* play, int32_t& handled)
{
    handled = 1;
    const bool transient = m_nState == kChecking || m_nState == kUnchecking;
    if (play && play->bFocusChange) {
        // A focus change in mid-range waits for OnTimelineEnd, which plays the resting range for
        // the state reached.
        if (transient) {
            m_bPending = 1;
            return XUI_S_OK;
        }
        m_bAnimating = 0;
        if (m_nState == kChecked)
            Play("NormalCheck", "EndNormalCheck");
        else
            Play("Normal", "EndNormal");
        return XUI_S_OK;
    }
    if (transient)
        return XUI_S_OK;
    m_bAnimating = 0;
    return XuiControlPlayStandardVisual(XuiGetOuter(m_hObj));
}
