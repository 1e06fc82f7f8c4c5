/*
 * Carries a message to the procedures of an object's parts. Sending reaches one object, bubbling
 * goes on to its ancestors, and broadcasting goes down to its descendants; the three share
 * XuiDeliverToParts and first ask the installed filter. A procedure ends delivery by setting
 * bHandled, which must be 0 when a message comes in. Render calls take a separate route through
 * the delegates, past filter and procedures.
 */
#include "xui/Core/XuiMessage.h"

#include "GEBase/trace.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Core/XuiObject.h"

namespace {

PFN_XUIMESSAGEFILTER s_pCurMessageFilter = nullptr;

// What every entry point checks first: a message, and the filter's consent.
// True when delivery may go on; else *hr is the answer.
bool Admit(_XUIOBJ* hObj, XUIMessage* message, XUIRESULT* hr)
{
    if (!message) {
        *hr = XUI_E_POINTER;
        return false;
    }
    if (!s_pCurMessageFilter)
        return true;
    *hr = s_pCurMessageFilter(hObj, message);
    // A filter can swallow a message by setting bHandled and returning success; the sender then
    // gets that success. It runs before the object is checked, so it may be handed a null object.
    return XUI_SUCCEEDED(*hr) && !message->bHandled;
}

_XUIOBJ* OuterOf(Xui::XuiElement* element)
{
    return element ? XuiGetOuter(element->m_hObj) : nullptr;
}

}  // namespace

PFN_XUIMESSAGEFILTER Xui::XuiGetMessageFilter()
{
    return s_pCurMessageFilter;
}

PFN_XUIMESSAGEFILTER XuiSetMessageFilter(PFN_XUIMESSAGEFILTER filter)
{
    PFN_XUIMESSAGEFILTER previous = s_pCurMessageFilter;
    s_pCurMessageFilter = filter;
    return previous;
}

XUIRESULT Xui::XuiDeliverToParts(_XUIOBJ* hObj, XUIMessage* message)
{
    XUIRESULT hr = XUI_S_OK;
    // hBase is read after the procedure returns, so a handler that lets delivery go on must leave
    // its part alive. With three parts where the second sets bHandled, the third is not called and
    // the second's result is returned.
    for (_XUIOBJ* part = hObj; part; part = part->hBase) {
        if (!part->hClass || !part->hClass->pfnObjectProc)
            continue;
        hr = part->hClass->pfnObjectProc(part, message, part->pInstance);
        if (XUI_FAILED(hr) || message->bHandled)
            break;
    }
    return hr;
}

XUIRESULT XuiSendMessage(_XUIOBJ* hObj, XUIMessage* message)
{
    XUIRESULT hr = XUI_S_OK;
    if (!Admit(hObj, message, &hr))
        return hr;
    if (!hObj || !hObj->pInstance)
        return XUI_E_INVALID_OBJECT;
    return Xui::XuiDeliverToParts(hObj, message);
}

XUIRESULT XuiBubbleMessage(_XUIOBJ* hObj, XUIMessage* message)
{
    XUIRESULT hr = XUI_S_OK;
    if (!Admit(hObj, message, &hr))
        return hr;
    if (!hObj || !hObj->pInstance)
        return XUI_E_INVALID_OBJECT;
    hr = Xui::XuiDeliverToParts(hObj, message);
    if (message->bHandled)
        return hr;
    // A failure at the object itself does not stop the bubbling.
    Xui::XuiElement* element = hObj->pElement;
    for (Xui::XuiElement* ancestor = element ? element->m_pParent : nullptr; ancestor;
         ancestor = ancestor->m_pParent) {
        message->bHandled = 0;
        _XUIOBJ* outer = OuterOf(ancestor);
        hr = outer ? Xui::XuiDeliverToParts(outer, message) : XUI_S_OK;
        // Unlike a failure at the starting object, one at an ancestor ends the bubbling.
        if (XUI_FAILED(hr)) {
            XUI_TRACE_ALWAYS_RAW("XuiBubbleMessage : message = %d\n", static_cast<int>(message->dwMessage));
            return hr;
        }
        if (message->bHandled)
            return hr;
    }
    return hr;
}

XUIRESULT Xui::XuiBroadcastMessage_(_XUIOBJ* hObj, XUIMessage* message)
{
    if (!hObj || !hObj->pInstance)
        return XUI_S_OK;
    XUIRESULT hr = XuiDeliverToParts(hObj, message);
    if (XUI_FAILED(hr)) {
        XUI_TRACE_ALWAYS_RAW("XuiBroadcastMessage : message = %d\n", static_cast<int>(message->dwMessage));
        if (message->dwMessage == XM_INIT_RESOURCES)
            XUI_TRACE_ALWAYS_RAW("XM_INIT_RESOURCES failed!\n");
    }
    // Handling stops the parts of one object, not the descent, so the flag is cleared for the
    // children. It is 0 again on return, and the sender cannot learn from it whether the message
    // was handled.
    message->bHandled = 0;
    XuiElement* element = hObj->pElement;
    for (XuiElement* child = element ? element->m_pFirstChild : nullptr; child;) {
        // The next sibling is taken first: a handler may unlink the child.
        XuiElement* next = child->m_pNext;
        message->bHandled = 0;
        XuiBroadcastMessage_(OuterOf(child), message);
        child = next;
    }
    return XUI_S_OK;
}

XUIRESULT XuiBroadcastMessage(_XUIOBJ* hObj, XUIMessage* message)
{
    XUIRESULT hr = XUI_S_OK;
    // The filter is asked once for the whole broadcast, since the recursion uses the inner
    // function.
    if (!Admit(hObj, message, &hr))
        return hr;
    return Xui::XuiBroadcastMessage_(hObj, message);
}

XUIRESULT XuiInvokeRender(_XUIOBJ* hObj, XUIMessage* message)
{
    if (!message)
        return XUI_E_POINTER;
    XUIRESULT hr = XUI_S_OK;
    for (_XUIOBJ* part = hObj; part; part = part->hBase) {
        if (part->renderDelegate.IsEmpty())
            continue;
        hr = part->renderDelegate.invoke(part->renderDelegate.object, static_cast<XUIMessageRender*>(message->pvData),
                                         message->bHandled);
        if (XUI_FAILED(hr) || message->bHandled)
            break;
    }
    return hr;
}

// Hands out the address of the delegate inside the object: it is valid as long as the object, and
// writes through it take effect at once.
XUIRESULT XuiGetRenderDelegate(_XUIOBJ* hObj, XuiRenderDelegate** delegate)
{
    if (!delegate)
        return XUI_E_POINTER;
    if (!hObj) {
        *delegate = nullptr;
        return XUI_E_INVALID_OBJECT;
    }
    *delegate = &hObj->renderDelegate;
    return XUI_S_OK;
}

XUIRESULT XuiSetRenderDelegate(_XUIOBJ* hObj, const XuiRenderDelegate* delegate)
{
    if (!hObj)
        return XUI_E_INVALID_OBJECT;
    if (delegate)
        hObj->renderDelegate = *delegate;
    else
        hObj->renderDelegate.Clear();
    return XUI_S_OK;
}

XUIRESULT XuiSendMessageToBase(_XUIOBJ* part, const XUIMessage* message)
{
    if (!part || !part->hBase || !message)
        return XUI_E_FAIL;
    // The copy has its own handled flag but shares pvData: what the base writes there reaches the
    // original, while its bHandled does not. The filter sees the copy as a new message.
    XUIMessage forward = *message;
    forward.bHandled = 0;
    return XuiSendMessage(part->hBase, &forward);
}
