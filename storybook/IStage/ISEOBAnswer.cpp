#include "IStage/ISEOBAnswer.h"

#include "IStage/ISTouchAnimation.h"
#include "xui/Class/XuiButtonClass.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Core/XuiFocus.h"

using namespace Xui;

namespace IStage {

XUIRESULT ISEOBAnswer::OnHittest(XUIMessageHittest* hit, int32_t& handled)
{
    handled = 1;
    // Inside the answer's own rectangle (edges included) its visual decides;
    // without a visual the whole rectangle counts.
    return ISVisualHitTest(m_hObj, hit, true, false);
}

XUIRESULT ISEOBAnswer::OnMouseDown(XUIMessageMouse*, int32_t& handled)
{
    handled = 1;
    if (!XuiControlIsEnabled(m_hObj))
        return XUI_S_OK;
    // The listener runs before the press and the letters' look. It may
    // destroy the answer, signal and all: the emission runs on a copy that
    // shares the connections and drops them once it is over, and only a
    // handle still alive goes on to the press.
    _XUIOBJ* self = m_hObj;
    if (!m_SigPressed.empty()) {
        sigc::signal<void, _XUIOBJ*> pressed = m_SigPressed;
        pressed.emit(self);
        if (!XuiHandleIsValid(self))
            return XUI_S_OK;
    }
    XuiSendPress(m_hObj, XM_PRESS);
    for (_XUIOBJ* letter : m_LetterControls)
        XuiControlPlayVisualRange(letter, "Press", "Press", "EndPress");
    return XUI_S_OK;
}

}  // namespace IStage
