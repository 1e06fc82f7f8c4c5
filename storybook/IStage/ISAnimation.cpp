/*
 * Plays one named range of its parent control's visual, looping if asked, and restarts it when the
 * name changes. The name arrives through the property setter, and PlayRange starts it on the outer
 * object. The timeline notifications keep m_bPlaying current, which SetAnimationName reads to
 * avoid restarting a range that is already running.
 */
#include "IStage/ISAnimation.h"

#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Core/XuiMessage.h"
#include "xui/Core/XuiPropVal.h"
#include "xui/Core/XuiProperty.h"

namespace IStage {

const XUIElementPropDef* ISAnimation::_GetPropDef(uint32_t* count)
{
    static XUIElementPropDef table[2];
    static bool filled = false;
    if (!filled) {
        table[0] = XuiPropDef<ISAnimation>("AnimationName", XUI_EPT_STRING, &ISAnimation::m_AnimationName,
                                           XuiDefault_EmptyString(), nullptr);
        // Own accessors replace the plain member access, so that setting the property goes through
        // SetAnimationName and starts the range as well as storing the name.
        table[0].pfnGetProp = &ISAnimation_GetAnimationName;
        table[0].pfnSetProp = &ISAnimation_SetAnimationName;
        table[1] = XuiPropDef<ISAnimation>("Loop", XUI_EPT_BOOL, &ISAnimation::m_bLoop, XuiDefault_True(), nullptr);
        Xui::XuiSortPropDefs(table, 2);
        filled = true;
    }
    *count = 2;
    return table;
}

XUIRESULT ISAnimation_GetAnimationName(uint32_t, void* instance, XUIElementPropVal* value)
{
    if (!instance || !value)
        return XUI_E_POINTER;
    return XUIElementPropVal_SetString(value, static_cast<ISAnimation*>(instance)->m_AnimationName.c_str());
}

XUIRESULT ISAnimation_SetAnimationName(uint32_t, void* instance, const XUIElementPropVal* value)
{
    if (!instance || !value || value->type != XUI_EPT_STRING)
        return XUI_E_PROPERTY_TYPE;
    static_cast<ISAnimation*>(instance)->SetAnimationName(value->strVal);
    return XUI_S_OK;
}

XUIRESULT ISAnimation::OnCreate()
{
    // Cleared before the defaults are applied, since SetAnimationName reads it.
    m_bPlaying = 0;
    return Xui::XuiSetDefaultProps(this, &_GetPropDef);
}

void ISAnimation::PlayRange()
{
    // A range that is not there plays nothing; there is no one to tell.
    XuiControlPlayVisualRangeEx(XuiGetOuter(m_hObj), m_AnimationName.c_str(), nullptr, nullptr, m_bLoop ? 1 : 0);
}

void ISAnimation::SetAnimationName(const char* name)
{
    const std::string wanted = name ? name : "";
    // The same name is ignored only while it plays; once the range has ended, setting it again
    // replays it. A null name counts as empty.
    if (wanted == m_AnimationName && m_bPlaying)
        return;
    m_AnimationName = wanted;
    PlayRange();
}

XUIRESULT ISAnimation::OnWantFocus(int32_t* want, int32_t& handled)
{
    // Answers that no focus is wanted, and marks the message handled so that the answer stands.
    handled = 1;
    if (want)
        *want = 0;
    return XUI_S_OK;
}

XUIRESULT ISAnimation::OnTimelineEnd(_XUIOBJ*, int32_t&)
{
    m_bPlaying = 0;
    return XUI_S_OK;
}

XUIRESULT ISAnimation::OnTimelineStart(_XUIOBJ*, int32_t&)
{
    m_bPlaying = 1;
    return XUI_S_OK;
}

XUIRESULT ISAnimation::OnInitResources(XUIMessage* message, int32_t& handled)
{
    handled = 1;
    if (!m_hObj->hBase || !message)
        return XUI_E_FAIL;
    // The base class gets a copy with the handled mark cleared, so it processes the message as
    // new. It goes first so that its resources are ready when the range starts, which also starts
    // a name that was set earlier.
    XUIMessage forward = *message;
    forward.bHandled = 0;
    const XUIRESULT hr = XuiSendMessage(m_hObj->hBase, &forward);
    if (XUI_SUCCEEDED(hr) && !m_AnimationName.empty())
        PlayRange();
    return hr;
}

XUIRESULT ISAnimation::OnPlayVisual(XUIMessagePlayVisual*, int32_t& handled)
{
    // Taken without doing anything, so that a general request to play the visual does not reach
    // the base class and displace the named range.
    handled = 1;
    return XUI_S_OK;
}

}  // namespace IStage
