/*
 * Decides which object holds the focus and tells the old and new holders about it. The state is a
 * mode flag with two sets of holders: one object for any user, or one per user slot.
 * XuiElementSetFocus turns to any-user mode and empties the slots, while XuiElementSetUserFocus
 * turns to slot mode and empties the any-user holder. Holders are stored as outer parts, so an
 * object is converted with XuiGetOuter before it is compared. The initial-focus search walks down
 * an element tree and ends in those same setters.
 */
#include "xui/Core/XuiFocus.h"

#include "GEBase/trace.h"

#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Class/XuiSceneClass.h"
#include "xui/Core/XuiObject.h"
#include "xui/Core/XuiTimeline.h"

namespace Xui {
// Nonzero while g_hCurrentAnyUserFocus is the focus, 0 while the user slots are; the two setters
// switch it.
int g_bAnyUser = 1;
_XUIOBJ* g_hCurrentAnyUserFocus = nullptr;
_XUIOBJ* g_hCurrentUserFocus[XUSER_MAX_COUNT] = {};
_XUIOBJ* g_hCurrentAnyUserPressed = nullptr;
_XUIOBJ* g_hCurrentUserPressed[XUSER_MAX_COUNT] = {};
}  // namespace Xui

using namespace Xui;

namespace {

XUIRESULT SendFocusMessage(_XUIOBJ* target, uint32_t id, _XUIOBJ* other, uint32_t user)
{
    XUIMessage message;
    XUIMessageFocus data;
    XuiMessageFocus_(&message, id, &data, other, user);
    return XuiSendMessage(target, &message);
}

// A holder that loses focus hears of it only while enabled.
XUIRESULT KillFocusOf(_XUIOBJ* holder, _XUIOBJ* next, uint32_t user)
{
    if (!XuiControlIsEnabled(holder))
        return XUI_S_OK;
    return SendFocusMessage(holder, XM_KILL_FOCUS, next, user);
}

void SetSceneFocusUser(_XUIOBJ* hObj, uint32_t user)
{
    if (XuiScene* scene = XuiSceneFromHandle(hObj))
        scene->m_nFocusUser = user;
}

// Forgets the object in both holder sets without sending it a message, and tells whether it was
// found. The loop goes on after a match because one object can fill several slots.
bool Unlink(_XUIOBJ* hObj, _XUIOBJ*& anyUser, _XUIOBJ* (&slots)[XUSER_MAX_COUNT])
{
    if (!hObj)
        return false;
    _XUIOBJ* outer = XuiGetOuter(hObj);
    bool cleared = false;
    if (anyUser == outer) {
        anyUser = nullptr;
        cleared = true;
    }
    for (_XUIOBJ*& slot : slots) {
        if (slot == outer) {
            slot = nullptr;
            cleared = true;
        }
    }
    return cleared;
}

}  // namespace

int XuiControlIsEnabled(_XUIOBJ* hObj)
{
    // Starts at 0 and the send's result is dropped, so a null object or one that gives no answer
    // counts as disabled.
    int32_t enabled = 0;
    XuiSendMessageData(hObj, XM_GET_ENABLE_STATE, &enabled, sizeof(enabled));
    return enabled != 0;
}

_XUIOBJ* XuiElementGetFocus()
{
    return g_bAnyUser ? g_hCurrentAnyUserFocus : nullptr;
}

_XUIOBJ* XuiElementGetUserFocus(uint32_t user)
{
    if (user == XUSER_ANY)
        return g_hCurrentAnyUserFocus;
    if (user >= XUSER_MAX_COUNT)
        return nullptr;
    return g_hCurrentUserFocus[user];
}

uint32_t XuiElementGetFocusUser(_XUIOBJ* hObj)
{
    if (!hObj)
        return XUSER_NONE;
    _XUIOBJ* outer = XuiGetOuter(hObj);
    if (g_hCurrentAnyUserFocus && outer == g_hCurrentAnyUserFocus)
        return XUSER_ANY;
    for (uint32_t user = 0; user < XUSER_MAX_COUNT; ++user) {
        if (g_hCurrentUserFocus[user] == outer)
            return user;
    }
    return XUSER_NONE;
}

int XuiElementHasFocus(_XUIOBJ* hObj)
{
    return g_bAnyUser && hObj && XuiGetOuter(hObj) == g_hCurrentAnyUserFocus;
}

XUIRESULT XuiElementSetFocus(_XUIOBJ* hObj)
{
    // Children come as their element parts: every query goes to the outer part.
    _XUIOBJ* target = XuiGetOuter(hObj);
    // A disabled target is refused before any state changes; a null target passes and clears the
    // focus.
    if (target && !XuiControlIsEnabled(target))
        return XUI_E_FAIL;
    g_bAnyUser = 1;
    for (_XUIOBJ*& slot : g_hCurrentUserFocus) {
        // A slot that already holds the target is emptied without a kill message, since the target
        // has the focus in the new mode too. If a kill message fails, the change ends here with
        // the earlier slots already empty.
        if (slot && slot != target) {
            XUIRESULT hr = KillFocusOf(slot, target, XUSER_ANY);
            if (XUI_FAILED(hr))
                return hr;
        }
        slot = nullptr;
    }
    if (g_hCurrentAnyUserFocus == target)
        return XUI_S_OK;
    if (g_hCurrentAnyUserFocus) {
        XUIRESULT hr = KillFocusOf(g_hCurrentAnyUserFocus, target, XUSER_ANY);
        if (XUI_FAILED(hr))
            return hr;
    }
    if (!target) {
        g_hCurrentAnyUserFocus = nullptr;
        return XUI_S_OK;
    }
    SetSceneFocusUser(target, XUSER_ANY);
    // Stored before XM_SET_FOCUS goes out, so a handler that asks for the focus finds the target.
    // The object stays the holder even if its handler returns a failure.
    g_hCurrentAnyUserFocus = target;
    return SendFocusMessage(target, XM_SET_FOCUS, target, XUSER_ANY);
}

XUIRESULT XuiElementSetUserFocus(_XUIOBJ* hObj, uint32_t user)
{
    if (user == XUSER_ANY)
        return XuiElementSetFocus(hObj);
    _XUIOBJ* target = XuiGetOuter(hObj);
    if (target && !XuiControlIsEnabled(target))
        return XUI_E_FAIL;
    if (user >= XUSER_MAX_COUNT) {
        trace(__FILE__, __LINE__, false, false, false, "XuiElementSetUserFocus: no user slot %u", user);
        return XUI_E_FAIL;
    }
    g_bAnyUser = 0;
    if (g_hCurrentAnyUserFocus) {
        if (g_hCurrentAnyUserFocus != target) {
            XUIRESULT hr = KillFocusOf(g_hCurrentAnyUserFocus, target, user);
            if (XUI_FAILED(hr))
                return hr;
        }
        g_hCurrentAnyUserFocus = nullptr;
    }
    _XUIOBJ*& slot = g_hCurrentUserFocus[user];
    if (slot == target)
        return XUI_S_OK;
    if (slot) {
        // An object that another slot still holds keeps its focus.
        int holders = 0;
        // With A in slots 0 and 1, moving slot 1 to B counts two holders, so A hears nothing and
        // stays in slot 0. Moving slot 0 to C next counts one, and A gets XM_KILL_FOCUS.
        for (_XUIOBJ* other : g_hCurrentUserFocus)
            holders += other == slot;
        if (holders < 2) {
            XUIRESULT hr = KillFocusOf(slot, target, user);
            if (XUI_FAILED(hr))
                return hr;
        }
    }
    if (!target) {
        slot = nullptr;
        return XUI_S_OK;
    }
    SetSceneFocusUser(target, user);
    slot = target;
    return SendFocusMessage(target, XM_SET_FOCUS, target, user);
}

XUIRESULT XuiElementInitUserFocus(_XUIOBJ* hObj, uint32_t user, int32_t playVisual)
{
    if (!hObj)
        return XUI_E_FAIL;
    int32_t want = 0;
    XUIMessage message;
    // Built by hand instead of through XuiSendMessageData because the answer counts only when
    // bHandled was set, and that flag is read afterwards.
    XuiMessage(&message, XM_WANT_FOCUS);
    message.cbData = sizeof(want);
    message.pvData = &want;
    XuiSendMessage(XuiGetOuter(hObj), &message);
    // A control answers with whether it is shown: a hidden one passes.
    if (message.bHandled && want) {
        XUIRESULT hr = XuiElementSetUserFocus(hObj, user);
        XuiControl* control = playVisual ? XuiControlFromHandle(hObj) : nullptr;
        if (control && control->m_hVisual) {
            // The setter above refuses a disabled control, but its visual can still play a frame
            // of its own. Where the frame exists, the result of playing it replaces hr.
            const char* frameName = XuiControlIsEnabled(XuiGetOuter(hObj)) ? "InitFocus" : "InitFocusDisable";
            int32_t frame = -1;
            if (XUI_SUCCEEDED(XuiElementFindNamedFrame(control->m_hVisual, frameName, &frame)) && frame >= 0)
                return XuiElementPlayTimeline(control->m_hVisual, frame, frame, -1, 1, 0);
        }
        return hr;
    }
    _XUIOBJ* child = nullptr;
    XuiElementGetFirstChild(hObj, &child);
    if (!child)
        return XUI_E_NO_FOCUS;
    XUIRESULT hr = XUI_E_NO_FOCUS;
    // Depth first in child order: the first subtree that takes the focus ends the search; if none
    // does, the last child's error is returned.
    for (; child; XuiElementGetNext(child, &child)) {
        hr = XuiElementInitUserFocus(child, user, playVisual);
        if (XUI_SUCCEEDED(hr))
            return hr;
    }
    return hr;
}

XUIRESULT XuiElementInitFocus(_XUIOBJ* hObj, int32_t playVisual)
{
    return XuiElementInitUserFocus(hObj, XUSER_ANY, playVisual);
}

_XUIOBJ* XuiElementTreeGetFocus(_XUIOBJ* hObj)
{
    if (!hObj || !g_bAnyUser || !g_hCurrentAnyUserFocus)
        return nullptr;
    if (XuiGetOuter(hObj) == g_hCurrentAnyUserFocus)
        return hObj;
    _XUIOBJ* child = nullptr;
    for (XuiElementGetFirstChild(hObj, &child); child; XuiElementGetNext(child, &child)) {
        // Gives the direct child on the way to the holder, not the holder: for root, panel and
        // focused button, a call on root returns panel.
        if (XuiElementTreeGetFocus(child))
            return child;
    }
    return nullptr;
}

int XuiElementTreeHasFocus(_XUIOBJ* hObj)
{
    return XuiElementTreeGetFocus(hObj) != nullptr;
}

XUIRESULT XuiElementWantFocus(_XUIOBJ*, int32_t* want)
{
    if (want)
        *want = 1;
    return XUI_S_OK;
}

int XuiPlayingInitialFocus()
{
    return 1;
}

bool Xui::XuiUnlinkFocusObj(_XUIOBJ* hObj)
{
    return Unlink(hObj, g_hCurrentAnyUserFocus, g_hCurrentUserFocus);
}

bool Xui::XuiUnlinkPressedObj(_XUIOBJ* hObj)
{
    return Unlink(hObj, g_hCurrentAnyUserPressed, g_hCurrentUserPressed);
}
