/*
 * Gives a control its look by loading a separate visual object, feeding the control's text and
 * image to the presenters among that visual's children, and playing named ranges of its timeline.
 * Text, image path and visual name are stored in the control, so a visual loaded later can be
 * filled from them; ReloadVisual and OnInitResources do that. State changes travel as
 * XM_PLAY_VISUAL to the outer handle, where a derived class may answer in place of this one. The
 * visual may be missing, for example after a discard, and the stored values then wait for the next
 * load.
 */
#include "xui/Class/XuiControlClass.h"

#include <algorithm>
#include <cmath>

#include "BaseFramework/AppGameManager.h"
#include "GEBase/Math/tGeometry.h"
#include "GEBase/trace.h"
#include "GERender/GLPort.h"
#include "GERender/RHI.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Class/XuiImageClass.h"
#include "xui/Class/XuiImagePresenterClass.h"
#include "xui/Class/XuiTextPresenterClass.h"
#include "xui/Class/XuiVisualClass.h"
#include "xui/Core/XuiAnim.h"
#include "xui/Core/XuiFocus.h"
#include "xui/Core/XuiNameTable.h"
#include "xui/Core/XuiPropVal.h"
#include "xui/Core/XuiRender.h"
#include "xui/Core/XuiStdNamedFrame.h"
#include "xui/Core/XuiTimeline.h"

using namespace Xui;

namespace {

constexpr const char* kControlSource = "Class/XuiControlClass.cpp";

// A 32-bit answer of the object (enable or show state); 0 when unanswered.
int AskFlag(_XUIOBJ* hObj, uint32_t id)
{
    int32_t value = 0;
    XuiSendMessageData(hObj, id, &value, sizeof(value));
    return value != 0;
}

// Goes to the outer handle rather than the XuiControl part, so that a derived class such as
// XuiCheckbox can handle XM_PLAY_VISUAL with its own ranges.
XUIRESULT SendPlayVisual(_XUIOBJ* hObj, int32_t focusChange, int32_t gaining)
{
    XUIMessagePlayVisual play = {focusChange, gaining, 0, 0};
    return XuiSendMessageData(XuiGetOuter(hObj), XM_PLAY_VISUAL, &play, sizeof(play));
}

// Destroys the visual and clears the slot when that worked.
XUIRESULT DestroyVisualOf(XuiControl* control)
{
    XUIRESULT hr = XuiDestroyObject(control->m_hVisual);
    if (XUI_SUCCEEDED(hr))
        control->m_hVisual = nullptr;
    return hr;
}

// A shown control plays its focus state; then the change is told upward.
XUIRESULT FocusChanged(_XUIOBJ* hObj, _XUIOBJ* other, int32_t gaining)
{
    if (AskFlag(hObj, XM_GET_SHOW_STATE))
        SendPlayVisual(hObj, 1, gaining);
    // The notification carries the address of the parameter other, and the message that of notify.
    // Both live on this stack frame, so a receiver must copy what it wants to keep.
    XUINotify notify = {gaining ? XN_SET_FOCUS : XN_KILL_FOCUS, hObj, sizeof(other), &other};
    XUIMessage message;
    XuiMessage(&message, XM_NOTIFY);
    message.cbData = sizeof(notify);
    message.pvData = &notify;
    return XuiBubbleMessage(XuiGetOuter(hObj), &message);
}

const char* OrEmpty(const char* text)
{
    return text ? text : "";
}

// Plays first..last of the visual without loop, into its children; last
// is the frame of lastName when given and present, else the timeline's end.
XUIRESULT PlayOptionalRange(_XUIOBJ* visual, const XUITimeline* timeline, const XUINamedFrame* first,
                            const char* lastName)
{
    const XUINamedFrame* last = lastName ? XUITimeline_FindNamedFrame(timeline, lastName) : nullptr;
    return XuiElementPlayTimeline(visual, first->nFrame, first->nFrame, last ? last->nFrame : -1, 0, 1);
}

}  // namespace

// Properties

const XUIElementPropDef* XuiControl::_GetPropDef(uint32_t* count)
{
    // Filled and sorted on the first call, then handed out as the same table each time. The size
    // 12 is the ten string rows plus the two bool entries; a new property must raise it here, in
    // the sort call and in *count together.
    static XUIElementPropDef table[12];
    static bool filled = false;
    if (!filled) {
        struct Row {
            const char* name;
            std::string XuiControl::*member;
            const char* hint;
            uint32_t flags;
            PFN_GETPROP getter;
            PFN_SETPROP setter;
        };
        const Row strings[] = {
            {"ClassOverride", &XuiControl::m_ClassOverride, "lineedit string", 0, nullptr, nullptr},
            {"ImagePath", &XuiControl::m_ImagePath, "pathedit string image", XUI_ELEMENT_PROPF_FILEPATH, nullptr,
             &XuiControl_SetImagePath},
            {"NavDown", &XuiControl::m_NavDown, "combobox string nav", 0, nullptr, nullptr},
            {"NavLeft", &XuiControl::m_NavLeft, "combobox string nav", 0, nullptr, nullptr},
            {"NavRight", &XuiControl::m_NavRight, "combobox string nav", 0, nullptr, nullptr},
            {"NavTabBackward", &XuiControl::m_NavTabBackward, "combobox string nav", 0, nullptr, nullptr},
            {"NavTabForward", &XuiControl::m_NavTabForward, "combobox string nav", 0, nullptr, nullptr},
            {"NavUp", &XuiControl::m_NavUp, "combobox string nav", 0, nullptr, nullptr},
            {"Text", &XuiControl::m_Text, "textedit string", 0, &XuiControl_GetText, &XuiControl_SetText},
            {"Visual", &XuiControl::m_Visual, "combobox string enum", 0, nullptr, &XuiControl_SetVisual},
        };
        uint32_t i = 0;
        for (const Row& row : strings) {
            XUIElementPropDef def = XuiPropDef<XuiControl>(XuiSharedPropName(row.name), XUI_EPT_STRING, row.member,
                                                           XuiDefault_EmptyString(), row.hint, row.flags);
            // A row without its own getter or setter keeps the one XuiPropDef put there. Those
            // with a setter need more than a plain store, such as passing the new text on to the
            // visual.
            if (row.getter)
                def.pfnGetProp = row.getter;
            if (row.setter)
                def.pfnSetProp = row.setter;
            table[i++] = def;
        }
        table[i++] = XuiPropDef<XuiControl>(XuiSharedPropName("Enabled"), XUI_EPT_BOOL, &XuiControl::m_Enabled,
                                            XuiDefault_True(), "checkbox bool");
        table[i++] = XuiPropDef<XuiControl>(XuiSharedPropName("UnfocusedInput"), XUI_EPT_BOOL,
                                            &XuiControl::m_UnfocusedInput, XuiDefault_False(), "checkbox bool");
        XuiSortPropDefs(table, 12);
        filled = true;
    }
    *count = 12;
    return table;
}

XUIRESULT Xui::XuiControl_GetText(uint32_t, void* instance, XUIElementPropVal* value)
{
    return XUIElementPropVal_SetString(value, static_cast<XuiControl*>(instance)->m_Text.c_str());
}

XUIRESULT Xui::XuiControl_SetText(uint32_t, void* instance, const XUIElementPropVal* value)
{
    if (!value || value->type != XUI_EPT_STRING)
        return XUI_E_PROPERTY_TYPE;
    static_cast<XuiControl*>(instance)->SetText(value->strVal);
    return XUI_S_OK;
}

XUIRESULT Xui::XuiControl_SetImagePath(uint32_t, void* instance, const XUIElementPropVal* value)
{
    if (!value || value->type != XUI_EPT_STRING)
        return XUI_E_PROPERTY_TYPE;
    XuiControl* control = static_cast<XuiControl*>(instance);
    const char* path = OrEmpty(value->strVal);
    // An unchanged path is not loaded again. A new one is stored before the base path is looked
    // up, so if that lookup fails OnInitResources can still load the image from m_ImagePath.
    if (control->m_ImagePath == path)
        return XUI_S_OK;
    control->m_ImagePath = path;
    XUIRESULT hr = XUI_S_OK;
    const char* basePath = XuiBubbleBasePath(XuiGetOuter(control->m_hObj), &hr);
    if (XUI_SUCCEEDED(hr) && basePath)
        control->SetImage(basePath, control->m_ImagePath.c_str(), 0);
    return XUI_S_OK;
}

XUIRESULT Xui::XuiControl_SetVisual(uint32_t, void* instance, const XUIElementPropVal* value)
{
    if (!value || value->type != XUI_EPT_STRING)
        return XUI_E_PROPERTY_TYPE;
    XuiControl* control = static_cast<XuiControl*>(instance);
    XUI_OBJECT_SYSSTATE_TYPE state = XuiGetCurrentObjectSystemState();
    // While objects are built the visual waits for InitResources.
    if (state == XUI_OBJECT_SYSSTATE_CREATING || state == XUI_OBJECT_SYSSTATE_APPLYING_DATA) {
        control->m_Visual = OrEmpty(value->strVal);
        return XUI_S_OK;
    }
    // Outside those two phases the change takes effect at once: the old visual is replaced and
    // XM_VISUAL_CHANGED is sent.
    return XuiControlSetVisual(control->m_hObj, value->strVal);
}

// Instance

XUIRESULT XuiControl::OnCreate()
{
    m_hObj->renderDelegate.Bind<XuiControl, &XuiControl::OnRender>(this);
    XuiSetDefaultProps(this, &_GetPropDef);
    return XUI_S_OK;
}

const std::string* XuiControl::NavigationSlot(uint32_t direction) const
{
    // The direction is the index, so the order here is a contract with the callers: 0 up, 1 down,
    // 2 left, 3 right, 4 tab forward, 5 tab backward. From 6 on the result is null, which
    // GetNavigation passes on and SetNavigation ignores.
    const std::string* slots[] = {&m_NavUp, &m_NavDown, &m_NavLeft, &m_NavRight, &m_NavTabForward, &m_NavTabBackward};
    return direction < 6 ? slots[direction] : nullptr;
}

const char* XuiControl::GetNavigation(uint32_t direction) const
{
    const std::string* slot = NavigationSlot(direction);
    return slot ? slot->c_str() : nullptr;
}

void XuiControl::SetNavigation(uint32_t direction, const char* id)
{
    // The slot is a member of this object, which is not const here; the cast only removes the
    // const that the shared lookup adds. A null id is stored as an empty one, which
    // XuiControlGetNavigation takes as no target.
    if (const std::string* slot = NavigationSlot(direction))
        *const_cast<std::string*>(slot) = OrEmpty(id);
}

// Text and images

template <class P, class F>
void XuiControl::ForEachPresenter(F each)
{
    // Visits just the direct children of the visual; presenters nested deeper are not reached, and
    // without a visual nothing is called. The next link is read after the callback returns, so the
    // callback must not unlink or destroy the child it is given.
    XuiElement* visual = XuiElementFromHandle(m_hVisual);
    for (XuiElement* child = visual ? visual->m_pFirstChild : nullptr; child; child = child->m_pNext) {
        if (_XUIOBJ* part = XuiDynamicCast(child->m_hObj, P::s_hClass))
            each(static_cast<P*>(part->pInstance));
    }
}

void XuiControl::SetText(const char* text)
{
    // Compared before the assignment overwrites the old text. Null empties the text but does not
    // count as a change, so it sends no property notification.
    bool changed = text && m_Text != text;
    m_Text = OrEmpty(text);
    // Runs even for unchanged text, because ReloadVisual passes the stored text back in to fill
    // the presenters of a new visual.
    ForEachPresenter<XuiTextPresenter>([&](XuiTextPresenter* presenter) { presenter->SetText(m_Text.c_str()); });
    if (changed) {
        if (XuiElement* element = XuiElementFromHandle(m_hObj))
            element->PropertyChangedNotify("Text");
    }
}

// With cacheOnly set the texture goes into the cache and no presenter is touched; otherwise it is
// handed to each image presenter of the visual. Without a visual neither happens, so the path has
// to be applied again once one is loaded.
void XuiControl::SetImage(const char* basePath, const char* file, int32_t cacheOnly)
{
    if (!file || !m_hVisual)
        return;
    XuiElement* element = XuiElementFromHandle(m_hObj);
    auto load = [&](const char* failText) -> XuiTexture* {
        // Set ahead of each load because the mask setting is global to the texture code and
        // another control may have left a different value.
        XuiTextureAlphaMaskEnable(element ? element->m_EnableEffects : 0);
        XuiTexture* texture = nullptr;
        if (XUI_FAILED(XuiLoadTexture(basePath, file, &texture, 0)) || !texture) {
            // An empty file name fails quietly, so controls that have no image do not fill the
            // log.
            if (*file) {
                TraceCategoryGuard guard(2);
                trace(kControlSource, __LINE__, false, false, false, failText, OrEmpty(basePath), file,
                      XuiElementGetAbsPath(m_hObj));
            }
            return nullptr;
        }
        return texture;
    };
    if (cacheOnly) {
        if (m_ImageCache.Find(file))
            return;
        if (XuiTexture* texture = load("XuiControl::SetImage failed file = %s%s, XuiElement path = %s"))
            m_ImageCache.Add(file, texture);
        return;
    }
    ForEachPresenter<XuiImagePresenter>([&](XuiImagePresenter* presenter) {
        // With several presenters the first one loads the texture and adds it to the cache; the
        // following ones find it there, so the file is loaded once.
        if (XuiTexture* cached = m_ImageCache.Find(file)) {
            m_pCurrentImage = cached;
        } else if (XuiTexture* texture = load("XuiImage::SetImage failed file = %s%s, XuiElement path = %s")) {
            m_pCurrentImage = texture;
            if (!m_ImageCache.Add(file, texture)) {
                // Not kept by the cache, so not kept at all.
                m_pCurrentImage = nullptr;
                XuiReleaseTexture(texture);
            }
        }
        // After a failed load the presenter keeps the image shown before.
        if (m_pCurrentImage)
            presenter->SetImage(m_pCurrentImage);
    });
}

void XuiControl::CacheAllImage()
{
    if (!m_hVisual || !XuiIsCachingImageEnable())
        return;
    // The presenters must not keep textures the cache releases; SetImage
    // hands them theirs again.
    ForEachPresenter<XuiImagePresenter>([](XuiImagePresenter* presenter) { presenter->SetImage(nullptr); });
    m_ImageCache.Clear();
    // This pointer refers to a texture of the cache just cleared. Left set, it would be handed to
    // a presenter by the next SetImage whose load fails.
    m_pCurrentImage = nullptr;
    const char* basePath = XuiBubbleBasePath(XuiGetOuter(m_hObj));
    XuiCacheTimelineImages(this, basePath);
    // Only puts the control's own image into the cache. Showing it is left to the caller, as
    // OnInitResources does right afterwards.
    SetImage(basePath, m_ImagePath.c_str(), 1);
}

XUIRESULT XuiControl::ReloadVisual(int32_t classFallback)
{
    // A reload replaces the visual: the old one is released here, so that
    // the loader's warning about an occupied slot is left to callers that
    // forgot to (a new visual name, or a second InitResources such as the
    // one a control created during its parent's InitResources receives).
    if (m_hVisual)
        DestroyVisualOf(this);
    // The loader writes the new handle straight into the slot. It can also succeed and leave the
    // slot null, in which case the stored visual name is dropped below.
    XUIRESULT hr = XuiLoadControlVisual(XuiGetOuter(m_hObj), &m_hVisual, classFallback);
    if (XUI_FAILED(hr))
        return hr;
    if (!m_hVisual) {
        m_Visual.clear();
        return XUI_S_OK;
    }
    _XUIOBJ* outer = XuiGetOuter(m_hObj);
    // The link back from the visual to its control; OnDestroy clears it before the control goes
    // away.
    if (XuiVisual* visual = XuiVisualFromHandle(m_hVisual))
        visual->m_hOwner = outer;
    const char* basePath = XuiBubbleBasePath(outer);
    // A fresh visual knows nothing of the control, so the stored image and text are pushed into
    // its presenters before the state range starts.
    SetImage(basePath, m_ImagePath.c_str(), 0);
    SetText(m_Text.c_str());
    XuiControlPlayStandardVisual(outer);
    return XUI_S_OK;
}

// Messages

XUIRESULT XuiControl::OnRender(XUIMessageRender* render, int32_t&)
{
    XuiElement* element = XuiElementFromHandle(m_hObj);
    if (!m_hVisual || !element || !element->m_Show || !element->m_bShowState)
        return XUI_S_OK;
    // Brings m_FullXForm up to date first, since the clip rectangle below is computed from it.
    element->UpdateXForm(nullptr, 0, nullptr);
    // Applies the control's opacity to everything its visual draws. Each path from here must reach
    // the pop at the end; a return in between would leave this alpha on the stack for whatever is
    // drawn next.
    GLPort::tglPushMulAlpha(element->m_Opacity);
    XUIMessageRender visualRender;
    XUIMessage message;
    XuiMessageRender(&message, &visualRender, render ? render->hDC : nullptr, 0, element->m_BlendMode);
    XUIRESULT hr;
    if (!element->m_ClipChildren) {
        hr = XuiInvokeRender(m_hVisual, &message);
    } else {
        XuiClipRect clip;
        hr = XUI_S_OK;
        // The clip is ended only when it was begun. If it cannot begin, the visual is not drawn
        // and the result stays XUI_S_OK.
        if (XuiBeginClipRect(render ? static_cast<_XUIDC*>(render->hDC) : nullptr, element->m_FullXForm,
                             element->m_Width, element->m_Height, RHI::MM_WorldView, &clip)) {
            hr = XuiInvokeRender(m_hVisual, &message);
            XuiEndClipRect(clip);
        }
    }
    GLPort::tglPopAlpha();
    return hr;
}

XUIRESULT XuiControl::OnHittest(XUIMessageHittest* hit, int32_t& handled)
{
    handled = 1;
    if (!hit)
        return XUI_S_OK;
    // Starts as a miss, so each early return below reports one.
    hit->bHit = 0;
    XuiElement* element = XuiElementFromHandle(m_hObj);
    if (!element)
        return XUI_S_OK;
    // A moved control answers where it is now, drawn or not.
    element->UpdateXForm(nullptr, 0, nullptr);
    if (!element->HitTest(XUIVector{hit->x, hit->y, 0.0f}))
        return XUI_S_OK;
    // With effects enabled the rectangle is only a first filter and the visual decides. For
    // example, a point inside the control's bounds for which the visual leaves bHit at 0 is a
    // miss, while without effects the same point is a hit.
    if (element->m_EnableEffects && m_hVisual) {
        XUIMessageHittest visualHit = {hit->x, hit->y, 0};
        XUIRESULT hr = XuiSendMessageData(m_hVisual, XM_HITTEST, &visualHit, sizeof(visualHit));
        hit->bHit = visualHit.bHit;
        return hr;
    }
    hit->bHit = 1;
    return XUI_S_OK;
}

XUIRESULT XuiControl::OnDestroy()
{
    if (m_hVisual) {
        if (XuiElement* visual = XuiElementFromHandle(m_hVisual)) {
            // The timeline is taken out of the animation list while the visual still exists, so
            // that no later animation step runs on a destroyed object.
            if (visual->m_pTimeline)
                XuiAnimRemoveTimeline(visual->m_pTimeline);
        }
        if (XuiVisual* visual = XuiVisualFromHandle(m_hVisual))
            visual->m_hOwner = nullptr;
    }
    XuiUnlinkFocusObj(m_hObj);
    m_ImageCache.Clear();
    m_pCurrentImage = nullptr;
    if (m_hVisual) {
        _XUIOBJ* visual = m_hVisual;
        // The slot is emptied before the destroy call, so code that runs during the destruction
        // and looks at this control finds no visual.
        m_hVisual = nullptr;
        XuiDestroyObject(visual);
    }
    return XUI_S_OK;
}

XUIRESULT XuiControl::OnWantFocus(int32_t* want, int32_t& handled)
{
    // A hidden control declines focus. The enabled state is not considered here, so a disabled but
    // shown control still answers 1.
    int32_t shown = AskFlag(m_hObj, XM_GET_SHOW_STATE);
    if (want)
        *want = shown;
    handled = 1;
    return XUI_S_OK;
}

XUIRESULT XuiControl::OnSetFocus(_XUIOBJ* other, int32_t&)
{
    return FocusChanged(m_hObj, other, 1);
}

XUIRESULT XuiControl::OnKillFocus(_XUIOBJ* other, int32_t&)
{
    return FocusChanged(m_hObj, other, 0);
}

uint32_t Xui::XuiQueryDiscardFlags(_XUIOBJ* hObj, const XUIMessageDiscardResources* requested)
{
    // The requested flags are sent as the starting value and the object may change them in place.
    // When it does not answer, the request stands as it was; a null request starts from 0.
    XUIMessageDiscardResources flags = {requested ? requested->dwFlags : 0};
    XuiSendMessageData(XuiGetOuter(hObj), XM_GET_DISCARD_FLAGS, &flags, sizeof(flags));
    return flags.dwFlags;
}

XUIRESULT XuiControl::OnDiscardResources(XUIMessageDiscardResources* discard, int32_t& handled)
{
    handled = 1;
    const uint32_t flags = XuiQueryDiscardFlags(m_hObj, discard);
    // Only the visual is dropped. The name in m_Visual, the text and the image path remain, which
    // lets OnInitResources build the same look again.
    if ((flags & XUI_DISCARD_VISUALS) && m_hVisual)
        return DestroyVisualOf(this);
    return XUI_S_OK;
}

XUIRESULT XuiControl::OnInitResources(XUIMessage*, int32_t& handled)
{
    // A control named XUI_NO_VISUAL loads nothing, but the steps after this block still run and
    // store or cache what they can.
    if (m_Visual != XUI_NO_VISUAL) {
        XUIClass info = {};
        XuiGetClass(XuiGetObjectClass(XuiGetOuter(m_hObj)), &info);
        // Built-in classes fall back to their class names; later ones do not.
        XUIRESULT hr = ReloadVisual(info.dwExtensionFlag ? 0 : 1);
        // A refused visual was reported once for all the controls it is
        // refused to, which in a wide tree of visuals are thousands.
        if (XUI_FAILED(hr) && hr != XUI_E_VISUAL_REFUSED) {
            TraceCategoryGuard guard(1);
            trace(kControlSource, __LINE__, false, false, false, "XuiControl::OnInitResources: load visual failed! [%s]",
                  m_Visual.c_str());
        }
    }
    handled = 1;
    // Must come before SetImage: when caching is enabled it takes the images off the presenters,
    // including the one ReloadVisual has just set, and the call below puts the control's image
    // back.
    CacheAllImage();
    const char* basePath = XuiBubbleBasePath(XuiGetOuter(m_hObj));
    SetImage(basePath, m_ImagePath.c_str(), 0);
    SetText(m_Text.c_str());
    return XUI_S_OK;
}

XUIRESULT XuiControl::OnGetEnableState(int32_t* enabled, int32_t& handled)
{
    if (enabled)
        *enabled = m_Enabled;
    handled = 1;
    return XUI_S_OK;
}

XUIRESULT XuiControl::OnSetEnableState(int32_t enabled, int32_t& handled)
{
    handled = 1;
    // Setting the current value again plays nothing, so a range already running in the visual is
    // not cut short.
    if (m_Enabled == enabled)
        return XUI_S_OK;
    m_Enabled = enabled;
    // The most derived class picks the state to show.
    SendPlayVisual(m_hObj, 0, 0);
    return XUI_S_OK;
}

XUIRESULT XuiControl::OnPlayVisual(XUIMessagePlayVisual* play, int32_t& handled)
{
    handled = 1;
    _XUIOBJ* outer = XuiGetOuter(m_hObj);
    // Focus changes play a range once, "Focus" or "KillFocus"; any other request returns to the
    // looping state that fits the enabled flag.
    if (play && play->bFocusChange)
        return XuiControlPlayStandardVisualOnFocusChanging(outer, play->bGainingFocus);
    return XuiControlPlayStandardVisual(outer);
}

XUIRESULT XuiControl::OnGetSourceDataText(XUIMessageSourceText* text, int32_t& handled)
{
    // Hands out a pointer into m_Text, not a copy. It is valid only until the text changes or the
    // control is destroyed.
    if (text)
        text->szText = m_Text.c_str();
    handled = 1;
    return XUI_S_OK;
}

XUIRESULT XuiControl::OnSetSourceDataText(XUIMessageSourceText* text, int32_t& handled)
{
    SetText(text ? text->szText : nullptr);
    handled = 1;
    return XUI_S_OK;
}

XUIRESULT XuiControl::OnGetSourceDataImage(XUIMessageSourceImage* image, int32_t& handled)
{
    if (image)
        image->szPath = m_ImagePath.c_str();
    handled = 1;
    return XUI_S_OK;
}

XUIRESULT XuiControl::OnSetSourceDataImage(XUIMessageSourceImage* image, int32_t& handled)
{
    // Unlike the ImagePath property setter, this neither looks up a base path nor skips an
    // unchanged path, so each call applies the image again.
    m_ImagePath = OrEmpty(image ? image->szPath : nullptr);
    SetImage("", m_ImagePath.c_str(), 0);
    handled = 1;
    return XUI_S_OK;
}

// Functions

XuiControl* Xui::XuiControlFromHandle(_XUIOBJ* hObj)
{
    // An object is a chain of parts, one for each class; the cast picks the XuiControl part, so
    // handles of derived controls work too. Callers take null as "not a control".
    _XUIOBJ* part = XuiDynamicCast(hObj, XuiControl::s_hClass);
    return part ? static_cast<XuiControl*>(part->pInstance) : nullptr;
}

XUIRESULT Xui::XuiControlSetVisual(_XUIOBJ* hObj, const char* name)
{
    XuiControl* control = XuiControlFromHandle(hObj);
    if (!control)
        return XUI_E_INVALID_OBJECT;
    // The same name returns early, which spares a reload and the XM_VISUAL_CHANGED message.
    if (control->m_Visual == OrEmpty(name))
        return XUI_S_OK;
    control->m_Visual = OrEmpty(name);
    // No fallback to the class name here. The result is not passed on: the name stays changed and
    // the message below is sent even when loading failed.
    control->ReloadVisual(0);
    _XUIOBJ* outer = XuiGetOuter(control->m_hObj);
    XuiControlPlayStandardVisual(outer);
    // Built after the reload, because ReloadVisual empties m_Visual when the loader yields no
    // visual; receivers then get the empty name.
    XUIVisualChanged changed = {control->m_Visual.c_str()};
    XuiSendMessageData(outer, XM_VISUAL_CHANGED, &changed, sizeof(changed));
    return XUI_S_OK;
}

XUIRESULT XuiControlGetVisual(_XUIOBJ* hObj, _XUIOBJ** hVisual)
{
    // Cleared first, so the caller reads null along with an error. A returned handle stays the
    // property of the control and goes stale when the visual is reloaded or discarded.
    if (hVisual)
        *hVisual = nullptr;
    XuiControl* control = XuiControlFromHandle(hObj);
    if (!control)
        return XUI_E_NOT_A_CONTROL;
    if (hVisual)
        *hVisual = control->m_hVisual;
    return XUI_S_OK;
}

XUIRESULT XuiControlPlayStandardVisual(_XUIOBJ* hObj)
{
    XuiControl* control = XuiControlFromHandle(hObj);
    if (!control)
        return XUI_E_INVALID_OBJECT;
    if (!control->m_hVisual)
        return XUI_E_FAIL;
    // The enabled state is asked of the outer object, so a derived class can have its say. The
    // chosen range loops until another one is played.
    const char* state = XuiControlIsEnabled(XuiGetOuter(hObj)) ? "Normal" : "NormalDisable";
    return XuiVisualPlayRangeEx(control->m_hVisual, state, nullptr, nullptr, 1);
}

XUIRESULT XuiControlPlayStandardVisualOnFocusChanging(_XUIOBJ* hObj, int32_t gaining)
{
    XuiControl* control = XuiControlFromHandle(hObj);
    if (!control)
        return XUI_E_INVALID_OBJECT;
    if (!control->m_hVisual)
        return XUI_E_FAIL;
    const char* state = gaining ? "Focus" : "KillFocus";
    // The state name serves as both range and start frame, and the end frame name is derived from
    // it. The last argument 0 makes it play once, so the visual rests at the end of the range.
    return XuiVisualPlayRangeEx(control->m_hVisual, state, state, XuiFindEndNameFrame(state), 0);
}

XUIRESULT XuiControlPlayVisualRangeEx(_XUIOBJ* hObj, const char* name, const char* startName, const char* endName,
                                      int32_t loop)
{
    XuiControl* control = XuiControlFromHandle(hObj);
    if (!control)
        return XUI_E_INVALID_OBJECT;
    if (!control->m_hVisual)
        return XUI_E_FAIL;
    return XuiVisualPlayRangeEx(control->m_hVisual, name, startName, endName, loop);
}

XUIRESULT XuiControlPlayVisualRange(_XUIOBJ* hObj, const char* name, const char* startName, const char* endName)
{
    return XuiControlPlayVisualRangeEx(hObj, name, startName, endName, 0);
}

XUIRESULT XuiControlPlayOptionalVisual(_XUIOBJ* hObj, const char* name, const char* endName, const char* otherName,
                                       const char* otherEndName)
{
    XuiControl* control = XuiControlFromHandle(hObj);
    if (!control)
        return XUI_E_INVALID_OBJECT;
    XUITimeline* timeline = nullptr;
    if (!control->m_hVisual || XUI_FAILED(XuiElementGetTimeline(control->m_hVisual, &timeline)) || !timeline)
        return XUI_E_FAIL;
    // The name counts as found by its first frame alone. If its end frame is missing, play runs to
    // the timeline's end and the other range is not tried.
    if (const XUINamedFrame* first = name ? XUITimeline_FindNamedFrame(timeline, name) : nullptr)
        return PlayOptionalRange(control->m_hVisual, timeline, first, endName);
    // Suppose name is missing and otherName exists. With endName given, play stops at
    // otherEndName; with endName null, otherEndName is ignored as well and play goes on to the
    // timeline's end.
    if (const XUINamedFrame* other = otherName ? XUITimeline_FindNamedFrame(timeline, otherName) : nullptr)
        return PlayOptionalRange(control->m_hVisual, timeline, other, endName ? otherEndName : nullptr);
    return XUI_E_FAIL;
}

XUIRESULT XuiControlDestroyVisual(_XUIOBJ* hObj)
{
    XuiControl* control = XuiControlFromHandle(hObj);
    if (!control)
        return XUI_E_NOT_A_CONTROL;
    // When the destroy call fails, the slot keeps its handle and the error goes back to the
    // caller.
    return DestroyVisualOf(control);
}

XUIRESULT XuiControlAttachVisual(_XUIOBJ* hObj)
{
    XuiControl* control = XuiControlFromHandle(hObj);
    if (!control)
        return XUI_E_NOT_A_CONTROL;
    // Allows the class name as a fallback, which XuiControlSetVisual does not. A visual already
    // present is destroyed first.
    return control->ReloadVisual(1);
}

_XUIOBJ* XuiControlGetNavigation(_XUIOBJ* hObj, uint32_t direction, int32_t needEnabled, int32_t needShown)
{
    XuiControl* control = XuiControlFromHandle(hObj);
    XuiElement* element = XuiElementFromHandle(hObj);
    const char* id = control ? control->GetNavigation(direction) : nullptr;
    // An empty navigation id ends the search here, so the sibling fallback below serves only
    // controls that name a target for this direction.
    if (!id || !*id || !element || !element->m_pParent)
        return nullptr;
    auto passes = [&](_XUIOBJ* outer) {
        return XuiControlFromHandle(outer) && (!needEnabled || XuiControlIsEnabled(outer)) &&
               (!needShown || XuiElementIsShown(outer));
    };
    for (XuiElement* child = element->m_pParent->m_pFirstChild; child; child = child->m_pNext) {
        _XUIOBJ* outer = XuiGetOuter(child->m_hObj);
        // An id match that fails the checks does not end the loop; a later child with the same id
        // can still be taken.
        if (child->m_Id == id && passes(outer))
            return outer;
    }
    // The named target is missing or refused: the nearest control that way.
    bool forward = direction == XUI_CONTROL_NAVIGATE_RIGHT || direction == XUI_CONTROL_NAVIGATE_DOWN;
    bool backward = direction == XUI_CONTROL_NAVIGATE_LEFT || direction == XUI_CONTROL_NAVIGATE_UP;
    if (!forward && !backward)
        return nullptr;
    // Nearest means order in the parent's child list, not screen position. With children A, B, C,
    // D and a missing target to the right of B, C is tried and then D; if C is disabled and
    // needEnabled is set, D is returned. The walk does not wrap around, and the tab directions
    // never get here.
    for (XuiElement* sibling = forward ? element->m_pNext : element->m_pPrev; sibling;
         sibling = forward ? sibling->m_pNext : sibling->m_pPrev) {
        _XUIOBJ* outer = XuiGetOuter(sibling->m_hObj);
        if (passes(outer))
            return outer;
    }
    return nullptr;
}

int XuiElementIsShown(_XUIOBJ* hObj)
{
    // An object that does not answer the message counts as hidden.
    return AskFlag(hObj, XM_GET_SHOW_STATE);
}
