// The per-class glue of the UI classes: the class handle, the message
// procedure that switches on the message id to the class's handler named
// after the message, and the create and destroy functions of its instances.
// A class T derives from XuiObjectImplBase<T> and defines only the handlers
// it has; the defaults here return 0 without touching the handled flag, so
// delivery goes on to the base part.
#pragma once

#include <new>

#include "xui/Core/XuiAlloc.h"
#include "xui/Core/XuiMessage.h"
#include "xui/Core/XuiObject.h"

// Turns UI messages into calls on ordinary member functions, chosen at compile time and without
// virtual functions. Register describes the class with static functions as callbacks:
// CreateInstance builds a T for an object, _ObjectProc delivers its messages and DestroyInstance
// frees it. Delivery casts the untyped instance to T, picks the handler by message id and passes
// the data along with the message's handled flag. Notifications go through a second switch in
// OnNotify, by notification code. The class handle is shared by the instances of one T, while the
// object handle belongs to the single instance.
struct XUIElementPropDef;
// The stage's timeline notification record (defined with the stage's scenes).
struct ISTimelineStateChanged;

// T must supply kClassName and kBaseClassName and be default constructible; the rest has a default
// here. Handlers are looked up by name through a T pointer, so a handler in T hides the default of
// the same name. A handler with a misspelled name compiles but is not called, and the default runs
// in its place. One with unsuitable parameters fails to compile, because the hidden default is no
// longer considered.
template <class T>
class XuiObjectImplBase {
public:
    // Set by the registration of the class, cleared by its unregistration.
    static _XUICLASS* s_hClass;

    // The handle of this instance's own part.
    _XUIOBJ* m_hObj = nullptr;

    // The object handle argument is ignored: handlers reach their object through m_hObj, which
    // CreateTaggedInstance stored.
    static XUIRESULT _ObjectProc(_XUIOBJ* hObj, XUIMessage* message, void* instance);

    // Allocates and constructs the instance, stores the handle and runs
    // OnCreate; a failing OnCreate destroys it again.
    static XUIRESULT CreateInstance(_XUIOBJ* hObj, void** instance)
    {
        return CreateTaggedInstance(hObj, instance, __FILE__);
    }

    // CreateInstance with the allocator's report naming tag as the source.
    static XUIRESULT CreateTaggedInstance(_XUIOBJ* hObj, void** instance, const char* tag)
    {
        *instance = nullptr;
        // Allocation and construction are separate steps because the memory comes from the UI
        // allocator. It must therefore go back through XuiFree after an explicit destructor call,
        // not through delete.
        void* memory = XuiAllocTaggedFunc(sizeof(T), tag, "CreateInstance", __LINE__);
        if (!memory)
            return XUI_E_OUTOFMEMORY;
        // The handle is stored after the constructor has run, so T's constructor still sees a null
        // m_hObj. Work that needs the object belongs in OnCreate.
        T* object = new (memory) T();
        object->m_hObj = hObj;
        XUIRESULT hr = object->OnCreate();
        if (XUI_FAILED(hr)) {
            // The caller gets OnCreate's own failure code and *instance stays null. OnDestroy is
            // not called on this path, so OnCreate or the destructor must release what was
            // acquired before the failure.
            object->~T();
            XuiFree(memory);
            return hr;
        }
        *instance = object;
        return XUI_S_OK;
    }

    // Expects the pointer that CreateTaggedInstance produced. OnDestroy is not run from here; it
    // answers the XM_DESTROY message.
    static XUIRESULT DestroyInstance(void* instance)
    {
        // A null instance, as a failed creation leaves behind, counts as success.
        if (!instance)
            return XUI_S_OK;
        T* object = static_cast<T*>(instance);
        object->~T();
        XuiFree(object);
        return XUI_S_OK;
    }

    // Registers T under T::kClassName on T::kBaseClassName with its table.
    static XUIRESULT Register()
    {
        XUIClass desc = {};
        desc.szClassName = T::kClassName;
        desc.szBaseClassName = T::kBaseClassName;
        // These three names resolve in this template and not in T, so a T that declares its own
        // CreateInstance is not picked up here. The members written with T:: are looked up in T
        // and can be replaced.
        desc.pfnObjectProc = &_ObjectProc;
        desc.pfnCreateInstance = &CreateInstance;
        desc.pfnDestroyInstance = &DestroyInstance;
        uint32_t count = 0;
        // The call writes count, so it has to come before count is copied into the description.
        desc.pPropDefs = T::_GetPropDef(&count);
        desc.dwPropDefCount = count;
        _XUICLASS* hClass = nullptr;
        XUIRESULT hr = XuiRegisterClass(&desc, &hClass);
        if (XUI_SUCCEEDED(hr))
            s_hClass = hClass;
        return hr;
    }

    // The handle is cleared first and stays null whatever the unregistration returns. Code that
    // reads s_hClass finds null from here on, until Register succeeds again.
    static XUIRESULT Unregister()
    {
        s_hClass = nullptr;
        return XuiUnregisterClass(T::kClassName);
    }

    // The default for a class without properties of its own. A class that replaces it must write
    // the count as well as return the table, as Register reads both.
    static const XUIElementPropDef* _GetPropDef(uint32_t* count)
    {
        *count = 0;
        return nullptr;
    }

    // Unlike the handlers below, this is not reached through _ObjectProc, and a failure code from
    // it cancels the creation.
    XUIRESULT OnCreate() { return XUI_S_OK; }

    // Pointer arguments below are the message's data passed on unchecked, so a handler that
    // replaces a default must expect null when the message carries no data. To stop the delivery a
    // handler sets its int32_t reference, which is the bHandled field of the message itself.
    XUIRESULT OnRender(XUIMessageRender*, int32_t&) { return XUI_S_OK; }
    XUIRESULT OnHittest(XUIMessageHittest*, int32_t&) { return XUI_S_OK; }
    XUIRESULT OnGetBounds(XUIMessageGetBounds*, int32_t&) { return XUI_S_OK; }
    XUIRESULT OnDestroy() { return XUI_S_OK; }
    XUIRESULT OnWantFocus(int32_t*, int32_t&) { return XUI_S_OK; }
    XUIRESULT OnSetFocus(_XUIOBJ*, int32_t&) { return XUI_S_OK; }
    XUIRESULT OnKillFocus(_XUIOBJ*, int32_t&) { return XUI_S_OK; }
    XUIRESULT OnTimelineEnd(_XUIOBJ*, int32_t&) { return XUI_S_OK; }
    XUIRESULT OnSize(XUIMessageSizeChanging*, int32_t&) { return XUI_S_OK; }
    // The getter receives the address to write the answer to, while the matching setter receives
    // the value itself, already read from the message.
    XUIRESULT OnGetShowState(int32_t*, int32_t&) { return XUI_S_OK; }
    XUIRESULT OnSetShowState(int32_t, int32_t&) { return XUI_S_OK; }
    XUIRESULT OnInit(XUIMessageInit*, int32_t&) { return XUI_S_OK; }
    XUIRESULT OnTimelineStart(_XUIOBJ*, int32_t&) { return XUI_S_OK; }
    XUIRESULT OnGetBasePath(const char**, int32_t&) { return XUI_S_OK; }
    XUIRESULT OnSetBasePath(const char*, int32_t&) { return XUI_S_OK; }
    XUIRESULT OnGetBackScene(XUIMessageGetBackScene*, int32_t&) { return XUI_S_OK; }
    XUIRESULT OnSetBackScene(XUIMessageSetBackScene*, int32_t&) { return XUI_S_OK; }
    XUIRESULT OnTransitionStart(XUIMessageTransition*, int32_t&) { return XUI_S_OK; }
    XUIRESULT OnTransitionEnd(XUIMessageTransition*, int32_t&) { return XUI_S_OK; }
    XUIRESULT OnGetVisualPrefix(XUIMessageGetSetVisualPrefix*, int32_t&) { return XUI_S_OK; }
    XUIRESULT OnSetVisualPrefix(XUIMessageGetSetVisualPrefix*, int32_t&) { return XUI_S_OK; }
    XUIRESULT OnKeyDown(XUIMessageInput*, int32_t&) { return XUI_S_OK; }
    XUIRESULT OnKeyUp(XUIMessageInput*, int32_t&) { return XUI_S_OK; }
    XUIRESULT OnTimer(XUIMessageTimer*, int32_t&) { return XUI_S_OK; }
    XUIRESULT OnDiscardResources(XUIMessageDiscardResources*, int32_t&) { return XUI_S_OK; }
    // Handlers that take a plain XUIMessage receive the whole message and read pvData themselves.
    XUIRESULT OnInitResources(XUIMessage*, int32_t&) { return XUI_S_OK; }
    XUIRESULT OnGetDiscardFlags(XUIMessageDiscardResources*, int32_t&) { return XUI_S_OK; }
    XUIRESULT OnMouseDown(XUIMessageMouse*, int32_t&) { return XUI_S_OK; }
    XUIRESULT OnMouseUp(XUIMessageMouse*, int32_t&) { return XUI_S_OK; }
    XUIRESULT OnMouseMove(XUIMessageMouse*, int32_t&) { return XUI_S_OK; }
    XUIRESULT OnOrientationChanged(XUIMessageInput*, int32_t&) { return XUI_S_OK; }
    XUIRESULT OnShake(XUIMessageInput*, int32_t&) { return XUI_S_OK; }
    XUIRESULT OnShakeStop(XUIMessageInput*, int32_t&) { return XUI_S_OK; }
    XUIRESULT OnDragEnter(XUIMessage*, int32_t&) { return XUI_S_OK; }
    XUIRESULT OnDragDrop(XUIMessageDragDrop*, int32_t&) { return XUI_S_OK; }
    XUIRESULT OnVisualChanged(XUIVisualChanged*, int32_t&) { return XUI_S_OK; }
    XUIRESULT OnTimelinePause(XUIMessage*, int32_t&) { return XUI_S_OK; }
    XUIRESULT OnTimelineResume(XUIMessage*, int32_t&) { return XUI_S_OK; }
    XUIRESULT OnGetCheckState(int32_t*, int32_t&) { return XUI_S_OK; }
    XUIRESULT OnSetCheckState(int32_t, int32_t&) { return XUI_S_OK; }
    XUIRESULT OnGetEnableState(int32_t*, int32_t&) { return XUI_S_OK; }
    XUIRESULT OnSetEnableState(int32_t, int32_t&) { return XUI_S_OK; }
    XUIRESULT OnPlayVisual(XUIMessagePlayVisual*, int32_t&) { return XUI_S_OK; }
    XUIRESULT OnGetSourceDataText(XUIMessageSourceText*, int32_t&) { return XUI_S_OK; }
    XUIRESULT OnSetSourceDataText(XUIMessageSourceText*, int32_t&) { return XUI_S_OK; }
    XUIRESULT OnGetSourceDataImage(XUIMessageSourceImage*, int32_t&) { return XUI_S_OK; }
    XUIRESULT OnSetSourceDataImage(XUIMessageSourceImage*, int32_t&) { return XUI_S_OK; }
    XUIRESULT OnPress(XUIMessagePress*, int32_t&) { return XUI_S_OK; }
    XUIRESULT OnMsgReturn(XUIMessageMessageBoxReturn*, int32_t&) { return XUI_S_OK; }
    XUIRESULT OnSoundPlay(XUIMessage*, int32_t&) { return XUI_S_OK; }
    XUIRESULT OnSoundStop(XUIMessage*, int32_t&) { return XUI_S_OK; }
    XUIRESULT OnSetSoundVolume(XUIMessage*, int32_t&) { return XUI_S_OK; }
    XUIRESULT OnGetDisableFocusRecursion(int32_t*, int32_t&) { return XUI_S_OK; }
    XUIRESULT OnSetDisableFocusRecursion(int32_t, int32_t&) { return XUI_S_OK; }
    XUIRESULT OnNavigateEnd(_XUIOBJ*, int32_t&) { return XUI_S_OK; }
    XUIRESULT OnPressRelease(XUIMessagePressRelease*, int32_t&) { return XUI_S_OK; }

    // XM_NOTIFY: switches on the notification code. A class that handles
    // codes of its own replaces this and passes the others on.
    XUIRESULT OnNotify(XUINotify* notify, int32_t& handled)
    {
        // The cast makes the calls below find T's own handlers. This also holds when T replaces
        // OnNotify and passes a code on to this version.
        T* self = static_cast<T*>(this);
        if (!notify)
            return XUI_S_OK;
        // The code decides what pvData points to, so each cast is right only for its own case. The
        // press and press release cases pass the source object alone.
        switch (notify->dwNotify) {
        case XN_PRESS:
            return self->OnNotifyPress(notify->hObjSource, handled);
        case XN_SET_FOCUS:
            return self->OnNotifySetFocus(notify->hObjSource, static_cast<XUINotifyFocus*>(notify->pvData), handled);
        case XN_KILL_FOCUS:
            return self->OnNotifyKillFocus(notify->hObjSource, static_cast<XUINotifyFocus*>(notify->pvData), handled);
        case XN_PRESSING:
            return self->OnNotifyPressing(notify->hObjSource, static_cast<XUINotifyPressing*>(notify->pvData),
                                          handled);
        case XN_PRESS_RELEASE:
            return self->OnNotifyPressRelease(notify->hObjSource, handled);
        // The record type is only declared in this header, which is enough because the pointer is
        // cast from void* and passed on without being read.
        case XN_TIMELINE_STATE_CHANGED:
            return self->OnNotifyTimelineStateChanged(notify->hObjSource,
                                                      static_cast<ISTimelineStateChanged*>(notify->pvData), handled);
        default:
            return XUI_S_OK;
        }
    }
    XUIRESULT OnNotifyPress(_XUIOBJ*, int32_t&) { return XUI_S_OK; }
    XUIRESULT OnNotifySetFocus(_XUIOBJ*, XUINotifyFocus*, int32_t&) { return XUI_S_OK; }
    XUIRESULT OnNotifyKillFocus(_XUIOBJ*, XUINotifyFocus*, int32_t&) { return XUI_S_OK; }
    XUIRESULT OnNotifyPressing(_XUIOBJ*, XUINotifyPressing*, int32_t&) { return XUI_S_OK; }
    XUIRESULT OnNotifyPressRelease(_XUIOBJ*, int32_t&) { return XUI_S_OK; }
    XUIRESULT OnNotifyTimelineStateChanged(_XUIOBJ*, ISTimelineStateChanged*, int32_t&) { return XUI_S_OK; }

    // Ids outside the table above (the program's and the stage's own).
    XUIRESULT OnOtherMessage(XUIMessage*) { return XUI_S_OK; }
};

// Each T gets its own handle. A static member of a class template may be defined in a header
// without breaking the one-definition rule.
template <class T>
_XUICLASS* XuiObjectImplBase<T>::s_hClass = nullptr;

namespace Xui {
// The value a message's data points to, or a zero value without data.
template <class V>
V XuiMessageDataValue(const XUIMessage* message)
{
    // Without data an int32_t reads as 0 and a pointer as null, so XM_SET_SHOW_STATE with no data
    // reaches OnSetShowState as 0.
    return message->pvData ? *static_cast<const V*>(message->pvData) : V();
}
}  // namespace Xui

template <class T>
XUIRESULT XuiObjectImplBase<T>::_ObjectProc(_XUIOBJ*, XUIMessage* m, void* instance)
{
    // The void pointer has to be the T pointer that CreateTaggedInstance stored. A cast back from
    // void* makes no adjustment, so a pointer to some other base of T could give a wrong address.
    T* self = static_cast<T*>(instance);
    if (!self || !m)
        return XUI_E_INVALID_OBJECT;
    int32_t& h = m->bHandled;
    void* d = m->pvData;
    switch (m->dwMessage) {
    case XM_RENDER: return self->OnRender(static_cast<XUIMessageRender*>(d), h);
    case XM_HITTEST: return self->OnHittest(static_cast<XUIMessageHittest*>(d), h);
    case XM_GET_BOUNDS: return self->OnGetBounds(static_cast<XUIMessageGetBounds*>(d), h);
    case XM_DESTROY: return self->OnDestroy();
    case XM_WANT_FOCUS: return self->OnWantFocus(static_cast<int32_t*>(d), h);
    // For the focus messages the data is the address of an object handle, so it is dereferenced
    // and not cast to a handle.
    case XM_SET_FOCUS: return self->OnSetFocus(Xui::XuiMessageDataValue<_XUIOBJ*>(m), h);
    case XM_KILL_FOCUS: return self->OnKillFocus(Xui::XuiMessageDataValue<_XUIOBJ*>(m), h);
    case XM_NOTIFY: return self->OnNotify(static_cast<XUINotify*>(d), h);
    case XM_TIMELINE_END: return self->OnTimelineEnd(Xui::XuiMessageDataValue<_XUIOBJ*>(m), h);
    case XM_SIZE: return self->OnSize(static_cast<XUIMessageSizeChanging*>(d), h);
    case XM_GET_SHOW_STATE: return self->OnGetShowState(static_cast<int32_t*>(d), h);
    case XM_SET_SHOW_STATE: return self->OnSetShowState(Xui::XuiMessageDataValue<int32_t>(m), h);
    case XM_INIT: return self->OnInit(static_cast<XUIMessageInit*>(d), h);
    case XM_TIMELINE_START: return self->OnTimelineStart(Xui::XuiMessageDataValue<_XUIOBJ*>(m), h);
    case XM_GET_BASE_PATH: return self->OnGetBasePath(static_cast<const char**>(d), h);
    case XM_SET_BASE_PATH: return self->OnSetBasePath(Xui::XuiMessageDataValue<const char*>(m), h);
    case XM_GET_BACK_SCENE: return self->OnGetBackScene(static_cast<XUIMessageGetBackScene*>(d), h);
    case XM_SET_BACK_SCENE: return self->OnSetBackScene(static_cast<XUIMessageSetBackScene*>(d), h);
    case XM_TRANSITION_START: return self->OnTransitionStart(static_cast<XUIMessageTransition*>(d), h);
    case XM_TRANSITION_END: return self->OnTransitionEnd(static_cast<XUIMessageTransition*>(d), h);
    case XM_GET_VISUAL_PREFIX: return self->OnGetVisualPrefix(static_cast<XUIMessageGetSetVisualPrefix*>(d), h);
    case XM_SET_VISUAL_PREFIX: return self->OnSetVisualPrefix(static_cast<XUIMessageGetSetVisualPrefix*>(d), h);
    case XM_KEY_DOWN: return self->OnKeyDown(static_cast<XUIMessageInput*>(d), h);
    case XM_KEY_UP: return self->OnKeyUp(static_cast<XUIMessageInput*>(d), h);
    case XM_TIMER: return self->OnTimer(static_cast<XUIMessageTimer*>(d), h);
    case XM_DISCARD_RESOURCES: return self->OnDiscardResources(static_cast<XUIMessageDiscardResources*>(d), h);
    case XM_INIT_RESOURCES: return self->OnInitResources(m, h);
    case XM_GET_DISCARD_FLAGS: return self->OnGetDiscardFlags(static_cast<XUIMessageDiscardResources*>(d), h);
    case XM_MOUSE_DOWN: return self->OnMouseDown(static_cast<XUIMessageMouse*>(d), h);
    case XM_MOUSE_UP: return self->OnMouseUp(static_cast<XUIMessageMouse*>(d), h);
    case XM_MOUSE_MOVE: return self->OnMouseMove(static_cast<XUIMessageMouse*>(d), h);
    case XM_ORIENTATION_CHANGED: return self->OnOrientationChanged(static_cast<XUIMessageInput*>(d), h);
    case XM_SHAKE: return self->OnShake(static_cast<XUIMessageInput*>(d), h);
    case XM_SHAKE_STOP: return self->OnShakeStop(static_cast<XUIMessageInput*>(d), h);
    case XM_DRAG_ENTER: return self->OnDragEnter(m, h);
    case XM_DRAG_DROP: return self->OnDragDrop(static_cast<XUIMessageDragDrop*>(d), h);
    case XM_VISUAL_CHANGED: return self->OnVisualChanged(static_cast<XUIVisualChanged*>(d), h);
    case XM_TIMELINE_PAUSE: return self->OnTimelinePause(m, h);
    case XM_TIMELINE_RESUME: return self->OnTimelineResume(m, h);
    case XM_GET_CHECK_STATE: return self->OnGetCheckState(static_cast<int32_t*>(d), h);
    case XM_SET_CHECK_STATE: return self->OnSetCheckState(Xui::XuiMessageDataValue<int32_t>(m), h);
    case XM_GET_ENABLE_STATE: return self->OnGetEnableState(static_cast<int32_t*>(d), h);
    case XM_SET_ENABLE_STATE: return self->OnSetEnableState(Xui::XuiMessageDataValue<int32_t>(m), h);
    case XM_PLAY_VISUAL: return self->OnPlayVisual(static_cast<XUIMessagePlayVisual*>(d), h);
    case XM_GET_SOURCE_DATA_TEXT: return self->OnGetSourceDataText(static_cast<XUIMessageSourceText*>(d), h);
    case XM_SET_SOURCE_DATA_TEXT: return self->OnSetSourceDataText(static_cast<XUIMessageSourceText*>(d), h);
    case XM_GET_SOURCE_DATA_IMAGE: return self->OnGetSourceDataImage(static_cast<XUIMessageSourceImage*>(d), h);
    case XM_SET_SOURCE_DATA_IMAGE: return self->OnSetSourceDataImage(static_cast<XUIMessageSourceImage*>(d), h);
    case XM_PRESS: return self->OnPress(static_cast<XUIMessagePress*>(d), h);
    case XM_MSG_RETURN: return self->OnMsgReturn(static_cast<XUIMessageMessageBoxReturn*>(d), h);
    case XM_SOUND_PLAY: return self->OnSoundPlay(m, h);
    case XM_SOUND_STOP: return self->OnSoundStop(m, h);
    case XM_SET_SOUND_VOLUME: return self->OnSetSoundVolume(m, h);
    case XM_GET_DISABLE_FOCUS_RECURSION: return self->OnGetDisableFocusRecursion(static_cast<int32_t*>(d), h);
    case XM_SET_DISABLE_FOCUS_RECURSION:
        return self->OnSetDisableFocusRecursion(Xui::XuiMessageDataValue<int32_t>(m), h);
    case XM_NAVIGATE_END: return self->OnNavigateEnd(Xui::XuiMessageDataValue<_XUIOBJ*>(m), h);
    case XM_PRESS_RELEASE: return self->OnPressRelease(static_cast<XUIMessagePressRelease*>(d), h);
    // Gets the message itself and no separate flag; a class that handles its own ids sets bHandled
    // on the message.
    default: return self->OnOtherMessage(m);
    }
}
