#include "IStage/ISButton.h"

#include "IStage/ISCastTo.h"
#include "IStage/ISScene.h"
#include "IStage/ISTouchAnimation.h"
#include "xui/Class/XuiButtonClass.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Class/XuiTextPresenterClass.h"
#include "xui/Core/XuiFocus.h"
#include "xui/Core/XuiModule.h"

using namespace Xui;

namespace IStage {

namespace {

// The control's visual, or null.
_XUIOBJ* ButtonVisual(_XUIOBJ* hObj)
{
    _XUIOBJ* visual = nullptr;
    if (XUI_FAILED(XuiControlGetVisual(hObj, &visual)))
        return nullptr;
    return visual;
}

}  // namespace

// ISButton

XUIRESULT ISButton::OnCreate()
{
    // The routine draws nothing and leaves the drawing to the button base.
    m_hObj->renderDelegate.Bind<ISButton, &ISButton::OnRender>(this);
    return XUI_S_OK;
}

XUIRESULT ISButton::OnRender(XUIMessageRender*, int32_t&)
{
    return XUI_S_OK;
}

XUIRESULT ISButton::SetText(const char* text)
{
    XUIMessageSourceText record = {text};
    return XuiSendMessageData(XuiGetOuter(m_hObj), XM_SET_SOURCE_DATA_TEXT, &record, sizeof(record));
}

const char* ISButton::GetText()
{
    XUIMessageSourceText record = {nullptr};
    XuiSendMessageData(XuiGetOuter(m_hObj), XM_GET_SOURCE_DATA_TEXT, &record, sizeof(record));
    return record.szText;
}

void ISButton::SetBounder(float width, float height)
{
    XuiElementSetBounds(m_hObj, width, height);
    FindViusalTextHandle();
    if (!m_pTextPresenter)
        return;
    XuiElementSetBounds(m_pTextPresenter->m_hObj, width, height);
    m_pTextPresenter->RefreshAABB();
}

void ISButton::FindViusalTextHandle()
{
    _XUIOBJ* visual = ButtonVisual(m_hObj);
    if (!visual)
        return;
    m_pTextPresenter = nullptr;
    _XUIOBJ* child = nullptr;
    XuiElementGetFirstChild(visual, &child);
    for (; child; XuiElementGetNext(child, &child)) {
        if (_XUIOBJ* part = XuiDynamicCast(child, XuiTextPresenter::s_hClass)) {
            m_pTextPresenter = static_cast<XuiTextPresenter*>(part->pInstance);
            return;
        }
    }
}

XUIRESULT ISButton::OnHittest(XUIMessageHittest* hit, int32_t& handled)
{
    handled = 1;
    // The world matrix as it was last drawn; a button without width can
    // still be hit.
    return ISVisualHitTest(m_hObj, hit, false, false);
}

XUIRESULT ISButton::FocusChanging(_XUIOBJ* other, int32_t gaining)
{
    _XUIOBJ* outer = XuiGetOuter(m_hObj);
    if (XuiElementIsShown(m_hObj) && XuiControlIsEnabled(m_hObj)) {
        XUIMessagePlayVisual play = {1, gaining, 0, 0};
        XuiSendMessageData(outer, XM_PLAY_VISUAL, &play, sizeof(play));
    }
    return XuiBubbleNotify(outer, gaining ? XN_SET_FOCUS : XN_KILL_FOCUS, outer, sizeof(other), &other);
}

XUIRESULT ISButton::OnSetFocus(_XUIOBJ* other, int32_t& handled)
{
    handled = 1;
    return FocusChanging(other, 1);
}

XUIRESULT ISButton::OnKillFocus(_XUIOBJ* other, int32_t& handled)
{
    handled = 1;
    return FocusChanging(other, 0);
}

XUIRESULT ISButton::OnInitResources(XUIMessage* message, int32_t& handled)
{
    // The control base makes the visual here: look for the text after it.
    XUIRESULT hr = message ? XuiSendMessageToBase(m_hObj, message) : XUI_S_OK;
    handled = message ? 1 : 0;
    FindViusalTextHandle();
    return hr;
}

XUIRESULT ISButton::OnMouseDown(XUIMessageMouse*, int32_t& handled)
{
    handled = 1;
    if (!XuiControlIsEnabled(m_hObj))
        return XUI_S_OK;
    // Slots run before the press visual starts. A slot may destroy the
    // button, signals and all: each emission runs on a copy that shares the
    // connections and drops them once it is over, and only a handle still
    // alive goes on.
    _XUIOBJ* self = m_hObj;
    if (!m_SigPress.empty()) {
        sigc::signal<void> press = m_SigPress;
        press.emit();
        if (!XuiHandleIsValid(self))
            return XUI_S_OK;
    }
    if (!m_SigPressWithButton.empty()) {
        sigc::signal<void, ISButton*> pressWithButton = m_SigPressWithButton;
        pressWithButton.emit(this);
        if (!XuiHandleIsValid(self))
            return XUI_S_OK;
    }
    return XuiSendPress(self, XM_PRESS);
}

XUIRESULT ISButton::OnSetEnableState(int32_t enabled, int32_t& handled)
{
    handled = 1;
    // Only the next press is refused: the visual stays as it is.
    if (XuiControl* control = XuiControlFromHandle(m_hObj))
        control->m_Enabled = enabled;
    return XUI_S_OK;
}

// ISAutoButton

XUIRESULT ISAutoButton::OnTimelineEnd(_XUIOBJ*, int32_t& handled)
{
    handled = 1;
    const int enabled = XuiControlIsEnabled(m_hObj);
    XuiButton* button = ISCastTo<XuiButton>(m_hObj);
    if (button && button->m_bPressed) {
        // The press range has ended: now the release counts.
        button->m_bPressed = 0;
        if (enabled)
            return XuiBubblePointerNotify(m_hObj, XN_PRESS_RELEASE);
        return XuiControlPlayStandardVisual(XuiGetOuter(m_hObj));
    }
    if (!enabled)
        return XuiControlPlayStandardVisual(XuiGetOuter(m_hObj));
    return XUI_S_OK;
}

XUIRESULT ISAutoButton::OnMouseUp(XUIMessageMouse*, int32_t& handled)
{
    // The finger lifting does not end the press: the range's end does.
    handled = 1;
    return XUI_S_OK;
}

XUIRESULT ISAutoButton::OnPress(XUIMessagePress*, int32_t& handled)
{
    handled = 1;
    _XUIOBJ* outer = XuiGetOuter(m_hObj);
    if (!XuiControlIsEnabled(m_hObj))
        return XuiControlPlayVisualRange(outer, "PressDisable", nullptr, "EndPressDisable");
    XuiControlPlayVisualRange(outer, "Press", nullptr, "EndPress");
    return XuiBubblePointerNotify(m_hObj, XN_PRESS);
}

// ISIndicatorButton

XUIRESULT ISIndicatorButton::OnTimelineEnd(_XUIOBJ*, int32_t& handled)
{
    handled = 1;
    const int enabled = XuiControlIsEnabled(m_hObj);
    _XUIOBJ* outer = XuiGetOuter(m_hObj);
    _XUIOBJ* parent = nullptr;
    XUIRESULT hr = XUI_S_OK;
    if (XUI_SUCCEEDED(XuiElementGetParent(outer, &parent)) && parent)
        hr = XuiSendMessageData(XuiGetOuter(parent), XM_TIMELINE_END, &outer, sizeof(outer));
    if (!enabled)
        return XuiControlPlayStandardVisual(outer);
    return hr;
}

}  // namespace IStage
