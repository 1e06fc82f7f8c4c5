/*
 * Shows a popup built from a visual and runs a message box from opening to destruction.
 * XuiShowPopupFromVisual creates the object, adds it to the parent, sends the init messages and
 * starts the opening transition. A box takes presses only while idle; a valid one informs the
 * owner and plays the way out, and OnTimelineEnd then calls Dismiss and sets a timer whose handler
 * destroys the box. m_nState tells the phases apart, and m_bDismissed makes sure that the
 * unlinking and the result callback happen once.
 */
#include "xui/Class/XuiMessageBoxClass.h"

#include <cstring>

#include "GEBase/trace.h"
#include "xui/Class/XuiButtonClass.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Class/XuiSceneClass.h"
#include "xui/Class/XuiTextPresenterClass.h"
#include "xui/Class/XuiVisualClass.h"
#include "xui/Core/XUIObjectData.h"
#include "xui/Core/XuiAlloc.h"
#include "xui/Core/XuiFocus.h"
#include "xui/Core/XuiMessage.h"
#include "xui/Core/XuiModule.h"
#include "xui/Core/XuiObject.h"
#include "xui/Core/XuiTimer.h"
#include "xui/Utils/XUIAllocatedArray.h"

using Xui::XuiMessageBox;

namespace {

constexpr XUIRESULT kBadArgument = static_cast<XUIRESULT>(0x80070057u);
// A press reports the buttons "Button0" to "Button9".
constexpr uint32_t kPressableButtons = 10;

// The number written right after the first "Button" of an id.
struct ButtonNumber {
    bool named;      // the id holds "Button"
    bool hasDigits;  // a digit follows it
    uint32_t value;  // 0 without digits; stops growing at the 32-bit limit
};

// Text around the number is ignored: "OkButton3b" gives 3. Only the first "Button" counts, so
// "ButtonButton1" is named but has no digits.
ButtonNumber ReadButtonNumber(const char* id)
{
    ButtonNumber number = {false, false, 0};
    const char* at = id ? strstr(id, "Button") : nullptr;
    if (!at)
        return number;
    number.named = true;
    for (const char* c = at + strlen("Button"); *c >= '0' && *c <= '9'; ++c) {
        number.hasDigits = true;
        const uint32_t digit = uint32_t(*c - '0');
        // Tests before multiplying, so the value sticks at the limit instead of wrapping. For
        // "Button4294967296" the value 429496729 meets digit 6, is above (4294967295 - 6) / 10 =
        // 429496728, and becomes 4294967295; wrapped, it would pass for button 0.
        number.value = number.value > (UINT32_MAX - digit) / 10 ? UINT32_MAX : number.value * 10 + digit;
    }
    return number;
}

// Calls each with the outer handle and element of every descendant, depth
// first in child order.
template <class F>
void ForEachDescendant(Xui::XuiElement* element, F& each)
{
    for (Xui::XuiElement* child = element ? element->m_pFirstChild : nullptr; child;) {
        // Read before the callback, so the walk does not depend on the child's link afterwards.
        // The child itself must survive its callback, as its own children are walked next.
        Xui::XuiElement* next = child->m_pNext;
        each(XuiGetOuter(child->m_hObj), child);
        ForEachDescendant(child, each);
        child = next;
    }
}

}  // namespace

Xui::XuiMessageBox* Xui::XuiMessageBoxFromHandle(_XUIOBJ* hObj)
{
    _XUIOBJ* part = XuiDynamicCast(hObj, XuiMessageBox::s_hClass);
    return part ? static_cast<XuiMessageBox*>(part->pInstance) : nullptr;
}

XuiMessageBox::~XuiMessageBox()
{
    FreeUserData();
}

void XuiMessageBox::FreeUserData()
{
    XuiFree(m_pUserData);
    // OnDestroy, the destructor and a repeated OnInit all come through here, so the pointer must
    // not keep the freed block.
    m_pUserData = nullptr;
}

XUIRESULT XuiMessageBox::OnDestroy()
{
    FreeUserData();
    return XUI_S_OK;
}

XUIRESULT XuiMessageBox::OnInit(XUIMessageInit* init, int32_t& handled)
{
    handled = 1;
    const XuiMessageBoxParams* params =
        init ? static_cast<const XuiMessageBoxParams*>(init->pvInitData) : nullptr;
    // Any other init record (a scene's, or none) is shorter than the box's
    // and must not be read as one.
    if (!params || params->cbSize != sizeof(XuiMessageBoxParams)) {
        trace(__FILE__, __LINE__, false, false, false, "XuiMessageBox: %s has no message box parameters",
              XuiElementGetAbsPath(m_hObj));
        return kBadArgument;
    }
    if (params->szTitle)
        m_Title = params->szTitle;
    if (params->szText)
        m_Text = params->szText;
    m_hOwner = params->hOwner;
    if (params->pszButtons) {
        auto caption = [params](_XUIOBJ* hObj, XuiElement* element) {
            if (!XuiIsInstanceOf(hObj, XuiButton::s_hClass))
                return;
            // An id without digits reads as 0 and gets the first caption. With two captions
            // "Button" and "Button0" take the first, "Button1" the second, and "Button2" keeps the
            // text it has.
            const ButtonNumber number = ReadButtonNumber(element->m_Id.c_str());
            if (number.named && number.value < params->nButtons)
                XuiControlFromHandle(hObj)->SetText(params->pszButtons[number.value]);
        };
        ForEachDescendant(XuiElementFromHandle(m_hObj), caption);
    }
    m_pfnResult = params->pfnResult;
    m_pfnPress = params->pfnPress;
    m_pfnTimeline = params->pfnTimeline;
    FreeUserData();
    // The box keeps its own copy, so the caller's block need not outlive the call. Without a
    // result callback nobody would receive the data, so none is made.
    if (params->cbUserData && params->pvUserData && m_pfnResult) {
        m_pUserData = XUI_ALLOC(params->cbUserData);
        if (!m_pUserData)
            return XUI_E_OUTOFMEMORY;
        memcpy(m_pUserData, params->pvUserData, params->cbUserData);
    }
    return XUI_S_OK;
}

XUIRESULT XuiMessageBox::OnInitResources(XUIMessage*, int32_t& handled)
{
    handled = 1;
    // The texts go in before the presenter gets its InitResources message, and each descendant is
    // sent a message of its own.
    auto fill = [this](_XUIOBJ* hObj, XuiElement* element) {
        _XUIOBJ* part = XuiDynamicCast(hObj, XuiTextPresenter::s_hClass);
        if (part && element->m_Id == "Title")
            static_cast<XuiTextPresenter*>(part->pInstance)->SetText(m_Title.c_str());
        else if (part && element->m_Id == "MessageText")
            static_cast<XuiTextPresenter*>(part->pInstance)->SetText(m_Text.c_str());
        XUIMessage message;
        XuiMessage(&message, XM_INIT_RESOURCES);
        XuiSendMessage(hObj, &message);
    };
    ForEachDescendant(XuiElementFromHandle(m_hObj), fill);
    return XUI_S_OK;
}

XUIRESULT XuiMessageBox::OnTimelineStart(_XUIOBJ*, int32_t&)
{
    // The last argument is 0 for a start and 1 for an end, as in OnTimelineEnd.
    if (m_pfnTimeline)
        m_pfnTimeline(XuiGetOuter(m_hObj), m_nState, 0);
    return XUI_S_OK;
}

void XuiMessageBox::Dismiss()
{
    if (m_bDismissed)
        return;
    // Set before any outside code runs, so a callback that comes back here returns at once.
    m_bDismissed = true;
    _XUIOBJ* outer = XuiGetOuter(m_hObj);
    // Looked up while the box is still linked, for the user whose focus is cleared.
    XuiScene* scene = XuiSceneFromHandle(outer);
    XuiElementSetUserFocus(nullptr, scene ? scene->m_nFocusUser : uint32_t(XUSER_ANY));
    XuiElementUnlink(outer);
    // Stays last: the callback may destroy the box, so no member may be used after it.
    if (m_pfnResult)
        m_pfnResult(outer, m_nResult, m_pUserData, m_dwCallbackWord);
}

XUIRESULT XuiMessageBox::OnNotifyPress(_XUIOBJ* source, int32_t& handled)
{
    handled = 1;
    _XUIOBJ* outer = XuiGetOuter(m_hObj);
    // Presses are dropped while the box opens or closes, which also stops a second press from
    // answering twice.
    if (XuiSceneIsInTransition(outer) || m_nState != XUI_MSGBOX_IDLE || m_bDismissed || !source ||
        !XuiIsInstanceOf(source, XuiButton::s_hClass))
        return XUI_S_OK;
    const ButtonNumber number = ReadButtonNumber(XuiObjectId(source));
    // "Button3" gives result 3, while "Button12" and "Button" give -1. The press callback hears of
    // -1 too, but the owner gets no answer and the box stays open.
    const bool valid = number.hasDigits && number.value < kPressableButtons;
    m_nResult = valid ? int32_t(number.value) : -1;
    if (m_pfnPress)
        m_pfnPress(outer, m_nResult, source);
    if (!valid)
        return XUI_S_OK;
    XUIMessageMessageBoxReturn answer = {m_nResult, outer};
    XuiSendMessageData(m_hOwner, XM_MSG_RETURN, &answer, sizeof(answer));
    if (XUI_SUCCEEDED(XuiScenePlayBackFromTransition(outer))) {
        // Leaves the rest to OnTimelineEnd, which finishes the box when it finds this state.
        m_nState = XUI_MSGBOX_CLOSING;
        return XUI_S_OK;
    }
    // No way out to play: the box goes now and is destroyed on the next
    // timer pass, when nothing of this press is running any more. The timer
    // comes first, so that a callback that destroys the box takes it along.
    XuiSetTimer(outer, kXuiMessageBoxDestroyTimer, 0);
    Dismiss();
    return XUI_S_OK;
}

XUIRESULT XuiMessageBox::OnTimelineEnd(_XUIOBJ*, int32_t&)
{
    _XUIOBJ* outer = XuiGetOuter(m_hObj);
    if (m_pfnTimeline)
        m_pfnTimeline(outer, m_nState, 1);
    // Taken before the state goes back to idle, which would hide it. After an opening the same
    // reset is what lets presses through.
    const bool closing = IsClosing();
    m_nState = XUI_MSGBOX_IDLE;
    // A box dismissed while it was closing already has its destroy timer and has given its result.
    if (closing && !m_bDismissed) {
        XuiSetTimer(outer, kXuiMessageBoxDestroyTimer, 0);
        Dismiss();
    }
    return XUI_S_OK;
}

XUIRESULT XuiMessageBox::OnTimer(XUIMessageTimer* timer, int32_t& handled)
{
    // Other timers leave handled untouched.
    if (!timer || timer->nId != kXuiMessageBoxDestroyTimer)
        return XUI_S_OK;
    handled = 1;
    _XUIOBJ* outer = XuiGetOuter(m_hObj);
    // Stopped first, while the handle still names a live object.
    XuiKillTimer(outer, kXuiMessageBoxDestroyTimer);
    // Last: nothing of the box may be touched afterwards.
    XuiDestroyObject(outer);
    return XUI_S_OK;
}

XUIRESULT Xui::XuiMessageBox_Close(_XUIOBJ* hBox)
{
    XuiMessageBox* box = XuiMessageBoxFromHandle(hBox);
    if (!box)
        return XUI_E_INVALID_OBJECT;
    // A box on its way out is refused, so its transition is not started twice.
    if (box->IsClosing() || box->m_bDismissed)
        return XUI_E_FAIL;
    _XUIOBJ* outer = XuiGetOuter(hBox);
    if (XUI_SUCCEEDED(XuiScenePlayBackFromTransition(outer))) {
        box->m_nState = XUI_MSGBOX_CLOSING;
        return XUI_S_OK;
    }
    box->Dismiss();
    // Without a transition the box is destroyed at once, not on a timer as after a press, so hBox
    // is no longer valid when this returns.
    XuiDestroyObject(outer);
    return XUI_S_OK;
}

XUIRESULT Xui::XuiMessageBox_Dismiss(_XUIOBJ* hBox)
{
    XuiMessageBox* box = XuiMessageBoxFromHandle(hBox);
    if (!box)
        return XUI_E_INVALID_OBJECT;
    // A closing box is accepted here, unlike in XuiMessageBox_Close: the dismissal cuts the
    // transition short, and OnTimelineEnd then finds nothing left to do.
    if (box->m_bDismissed)
        return XUI_E_FAIL;
    // The timer first, as for a press: a callback of the dismissal that
    // destroys the box takes it along.
    XuiSetTimer(XuiGetOuter(hBox), kXuiMessageBoxDestroyTimer, 0);
    box->Dismiss();
    return XUI_S_OK;
}

// C functions

XUIRESULT Xui::XuiShowPopupFromVisual(const XuiPopupFromVisual& from, _XUIOBJ** popup)
{
    const char* visual = from.szVisual ? from.szVisual : "";
    XUIObjectData* node = nullptr;
    // The parent is tested first, so no lookup is made without one.
    if (!from.hParent || XUI_FAILED(XuiVisualFind(visual, from.szPrefix, &node, nullptr)) || !node) {
        trace(__FILE__, __LINE__, false, false, false, "%s: no parent or no visual \"%s\"", from.szCaller, visual);
        return XUI_E_FAIL;
    }
    const int32_t children = node->pChildren ? node->pChildren->nCount : 0;
    if (children < 1) {
        trace(__FILE__, __LINE__, false, false, false, "%s: the visual \"%s\" is empty", from.szCaller, visual);
        return XUI_E_FAIL;
    }
    if (children > 1)
        XUI_TRACE_ALWAYS_RAW("More than one children in %s visual.\n", from.szKind);
    // The popup is the visual's own tree: a control inside it drawn with
    // this visual, or a popup of it shown while it initialises, is refused.
    XuiVisualLoading loading(node, visual, from.hParent);
    // The guard lives until the function returns, so it covers the init messages below as well as
    // the building of the tree.
    if (!loading.Admitted())
        return XUI_E_FAIL;

    // Unshared, as every visual: the popup keeps its own timeline data.
    _XUIOBJ* created = nullptr;
    XUIRESULT hr = XuiCreateObjectFromData(static_cast<XUIObjectData*>(node->pChildren->At(0)), &created, 0, 0, 0);
    // Checked before the object joins the parent, so a wrong visual never enters the shown tree.
    if (XUI_SUCCEEDED(hr) && created && from.bMessageBoxOnly && !XuiMessageBoxFromHandle(created)) {
        trace(__FILE__, __LINE__, false, false, false, "%s: the visual \"%s\" holds no message box", from.szCaller,
              visual);
        hr = XUI_E_FAIL;
    }
    if (XUI_SUCCEEDED(hr) && created)
        hr = XuiElementAddChild(from.hParent, created);
    if (XUI_FAILED(hr) || !created) {
        // The builder hands the object out even when a later step failed.
        if (created)
            XuiDestroyObject(created);
        trace(__FILE__, __LINE__, false, false, false, "%s: cannot show \"%s\" (0x%08x)", from.szCaller, visual,
              unsigned(hr));
        // A success code without an object is turned into a failure, so callers can rely on the
        // result alone.
        return XUI_FAILED(hr) ? hr : XUI_E_FAIL;
    }
    _XUIOBJ* hPopup = XuiGetOuter(created);

    const char* basePath = XuiVisualGetBasePath(from.szPrefix);
    // Base path and prefix go out before the init messages, since elements such as XuiImage ask
    // for the base path when they load their resources. The message carries the pointer, not the
    // characters.
    XuiSendMessageData(hPopup, XM_SET_BASE_PATH, &basePath, sizeof(basePath));
    if (from.szPrefix) {
        XUIMessageGetSetVisualPrefix prefix = {from.szPrefix};
        XuiSendMessageData(hPopup, XM_SET_VISUAL_PREFIX, &prefix, sizeof(prefix));
    }
    XUIMessageInit init = {from.pvInitData};
    XUIMessage message;
    XuiMessage(&message, XM_INIT);
    message.cbData = sizeof(init);
    message.pvData = &init;
    // The same record goes out to the whole popup, which is why XuiMessageBox::OnInit checks
    // cbSize before it reads one.
    XuiBroadcastMessage(hPopup, &message);
    // A message box hands InitResources to every descendant itself: a
    // broadcast would load each control's look a second time.
    XuiMessage(&message, XM_INIT_RESOURCES);
    XuiSendMessage(hPopup, &message);

    // If no transition can be played the popup still stays in the tree and is handed out, while
    // the failure is returned.
    hr = XuiScenePlayToTransition(hPopup);
    XuiMessageBox* box = XuiMessageBoxFromHandle(hPopup);
    if (XUI_SUCCEEDED(hr) && box) {
        box->m_nState = XUI_MSGBOX_OPENING;
        // Runs after OnInit, so the parent replaces the owner taken from the init record.
        box->m_hOwner = from.hParent;
    }
    XuiElementInitUserFocus(hPopup, XuiGetMouseUser(), 1);
    if (popup)
        *popup = hPopup;
    return hr;
}

XUIRESULT XuiShowMessageBoxEx(const char* visual, uint32_t word0, _XUIOBJ* owner, const char* title, const char* text,
                              uint32_t buttonCount, const char** captions, uint32_t word1, uint32_t word2,
                              _XUIOBJ** box, PFN_XUIMESSAGEBOX_RESULT onResult, PFN_XUIMESSAGEBOX_PRESS onPress,
                              PFN_XUIMESSAGEBOX_TIMELINE onTimeline)
{
    // Filled by position, so the values must follow the field order of XuiMessageBoxParams. The
    // record lives on this stack frame, which is enough because OnInit runs before the call below
    // returns.
    Xui::XuiMessageBoxParams params = {sizeof(Xui::XuiMessageBoxParams),
                                       nullptr,
                                       nullptr,
                                       word0,
                                       owner,
                                       title,
                                       text,
                                       buttonCount,
                                       captions,
                                       word1,
                                       word2,
                                       0,
                                       nullptr,
                                       onResult,
                                       onPress,
                                       onTimeline};
    // The owner is also the parent, so the box is added under the object that gets its answer.
    const Xui::XuiPopupFromVisual from = {visual, nullptr, owner, &params, "XuiShowMessageBoxEx", "messagebox", true};
    return Xui::XuiShowPopupFromVisual(from, box);
}

XUIRESULT XuiShowMessageBox(_XUIOBJ* owner, const char* title, const char* text, uint32_t buttonCount,
                            const char** captions)
{
    // No callbacks and no handle are asked for, so the caller learns of the choice from the
    // XM_MSG_RETURN message sent to the owner.
    return XuiShowMessageBoxEx("XuiMessageBox", 0, owner, title, text, buttonCount, captions, 0, 1, nullptr, nullptr,
                               nullptr, nullptr);
}
