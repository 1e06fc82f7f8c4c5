// UI messages: one record with an id and a pointer to id-specific data,
// delivered to an object's parts (to one object, up its ancestors or down its
// descendants) and handled by each part's message procedure. Rendering takes
// a fast route through the parts' render delegates.
#pragma once

#include <cstdint>

#include "xui/Core/XuiTypes.h"

struct XUIMessage {
    uint32_t cbSize;   // size of this record
    uint32_t dwMessage;
    int32_t bHandled;  // a handler sets it to 1 to stop delivery
    uint32_t cbData;   // size of the data record (informational)
    void* pvData;
};

// Message ids.
enum : uint32_t {
    XM_RENDER = 0,
    XM_HITTEST = 3,
    XM_CHILD_ADDED = 4,
    XM_PARENT_CHANGED = 5,
    XM_GET_BOUNDS = 6,
    XM_DESTROY = 10,
    XM_WANT_FOCUS = 11,
    XM_SET_FOCUS = 12,
    XM_KILL_FOCUS = 13,
    XM_NOTIFY = 14,
    XM_TIMELINE_END = 15,
    XM_SIZE = 16,
    XM_GET_SHOW_STATE = 17,
    XM_SET_SHOW_STATE = 18,
    XM_INIT = 19,
    XM_TIMELINE_START = 20,
    XM_GET_BASE_PATH = 24,
    XM_SET_BASE_PATH = 25,
    XM_GET_BACK_SCENE = 27,
    XM_SET_BACK_SCENE = 28,
    XM_TRANSITION_START = 29,
    XM_TRANSITION_END = 30,
    XM_GET_VISUAL_PREFIX = 34,
    XM_SET_VISUAL_PREFIX = 35,
    XM_KEY_DOWN = 36,
    XM_KEY_UP = 37,
    XM_TIMER = 39,
    XM_DISCARD_RESOURCES = 40,
    XM_INIT_RESOURCES = 41,
    XM_INTERRUPT_TRANSITIONS = 42,
    XM_GET_DISCARD_FLAGS = 47,
    XM_MOUSE_DOWN = 48,
    XM_MOUSE_UP = 49,
    XM_MOUSE_MOVE = 51,
    XM_INPUT_TYPE_8 = 52,
    XM_ORIENTATION_CHANGED = 54,
    XM_SHAKE = 55,
    XM_SHAKE_STOP = 56,
    XM_DRAG_ENTER = 57,
    XM_DRAG_DROP = 58,
    XM_VISUAL_CHANGED = 59,
    XM_TIMELINE_PAUSE = 60,
    XM_TIMELINE_RESUME = 61,
    XM_GET_CHECK_STATE = 2000,
    XM_SET_CHECK_STATE = 2001,
    XM_GET_ENABLE_STATE = 2002,
    XM_SET_ENABLE_STATE = 2003,
    XM_GET_PRESS_TARGET = 2004,
    XM_PLAY_VISUAL = 2006,
    XM_GET_SOURCE_DATA_TEXT = 2015,
    XM_SET_SOURCE_DATA_TEXT = 2016,
    XM_GET_SOURCE_DATA_IMAGE = 2017,
    XM_SET_SOURCE_DATA_IMAGE = 2018,
    XM_PRESS = 2021,
    XM_REQUEST_NAVIGATION = 2022,
    XM_MSG_RETURN = 2028,
    XM_SOUND_PLAY = 2036,
    XM_SOUND_STOP = 2037,
    XM_SET_SOUND_VOLUME = 2042,
    XM_GET_DISABLE_FOCUS_RECURSION = 2054,
    XM_SET_DISABLE_FOCUS_RECURSION = 2055,
    XM_NAVIGATE_END = 3003,
    XM_PRESS_RELEASE = 0x8000001,
    // The program's own ids start here; the stage's from XM_STAGE_FIRST.
    XM_USER = 0x8000001,
    XM_STAGE_FIRST = 0x8000065,
};

// Notification codes of XM_NOTIFY.
enum : uint32_t {
    XN_PRESS = 1,
    XN_SET_FOCUS = 2,
    XN_KILL_FOCUS = 3,
    XN_PRESSING = 7,
    XN_VALUE_CHANGING = 10,
    XN_VALUE_CHANGED = 11,
    XN_PRESS_RELEASE = 18,
    // A stage element's timeline started or ended; data: ISTimelineStateChanged.
    XN_TIMELINE_STATE_CHANGED = 101,
};

// Data of XM_RENDER: render context, parent colour, blend mode, two zero words.
struct XUIMessageRender {
    void* hDC;
    uint32_t dwColorFactor;
    uint32_t nBlendMode;
    uint32_t reserved0;
    uint32_t reserved1;
};

// Data of XM_NOTIFY: notification code, source part, one word, code data.
struct XUINotify {
    uint32_t dwNotify;
    _XUIOBJ* hObjSource;
    uint32_t dwData;
    void* pvData;
};

// Data of XM_INIT: the init data handed to the new object.
struct XUIMessageInit {
    void* pvInitData;
};

// Data of XM_TIMER.
struct XUIMessageTimer {
    uint32_t nId;
};

// Data of XM_TRANSITION_START and XM_TRANSITION_END.
struct XUIMessageTransition {
    uint32_t nKind;       // 1 To, 2 From, 3 BackTo, 4 BackFrom
    uint32_t nNavLayer;
    _XUIOBJ* hScene;
    uint32_t bNoAnimation;
    uint32_t nEndAction;  // 0 stay, 1 keep, 2 destroy
    uint32_t bEnded;      // set when no transition animation could start
};

// Data of XM_SIZE: the old and the new size.
struct XUIMessageSizeChanging {
    float fOldWidth;
    float fOldHeight;
    float fNewWidth;
    float fNewHeight;
};

// Data of the pointer messages: the button code, the position and zero words.
struct XUIMessageMouse {
    uint32_t dwButton;
    uint32_t reserved0;
    uint32_t reserved1;
    float x;
    float y;
    uint32_t reserved2;
    uint32_t reserved3;
    uint32_t reserved4;
};

// Records whose layouts belong to the senders and handlers of their messages.
struct XUIMessageHittest;
struct XUIMessageGetBounds;
struct XUIMessageGetBackScene;
struct XUIMessageSetBackScene;
struct XUIMessageGetSetVisualPrefix;
struct XUIMessageInput;
struct XUIMessageDiscardResources;
struct XUIMessageDragDrop;
struct XUIVisualChanged;
struct XUIMessagePlayVisual;
struct XUIMessageSourceText;
struct XUIMessageSourceImage;
struct XUIMessagePress;
struct XUIMessageMessageBoxReturn;
struct XUIMessagePressRelease;
struct XUINotifyFocus;
struct XUINotifyPressing;

// A part's render delegate: the object to call and its render method, which
// takes (render data, handled flag). Empty when no method is bound.
struct XuiRenderDelegate {
    typedef XUIRESULT (*Thunk)(void* object, XUIMessageRender* data, int32_t& handled);
    void* object;
    Thunk invoke;

    bool IsEmpty() const { return invoke == nullptr; }
    void Clear()
    {
        object = nullptr;
        invoke = nullptr;
    }
    template <class T, XUIRESULT (T::*Method)(XUIMessageRender*, int32_t&)>
    void Bind(T* target)
    {
        object = target;
        invoke = [](void* o, XUIMessageRender* data, int32_t& handled) -> XUIRESULT {
            return (static_cast<T*>(o)->*Method)(data, handled);
        };
    }
};

typedef XUIRESULT (*PFN_XUIMESSAGEFILTER)(_XUIOBJ* hObj, XUIMessage* message);

// Delivers to one object, starting at the given part and going toward the root.
XUIRESULT XuiSendMessage(_XUIOBJ* hObj, XUIMessage* message);
// Delivers to the object, then to each ancestor until handled.
XUIRESULT XuiBubbleMessage(_XUIOBJ* hObj, XUIMessage* message);
// Delivers to the object and every descendant, depth first; failures are
// logged and do not stop the traversal.
XUIRESULT XuiBroadcastMessage(_XUIOBJ* hObj, XUIMessage* message);
// Calls the render delegates from the given part toward the root.
XUIRESULT XuiInvokeRender(_XUIOBJ* hObj, XUIMessage* message);
XUIRESULT XuiGetRenderDelegate(_XUIOBJ* hObj, XuiRenderDelegate** delegate);
XUIRESULT XuiSetRenderDelegate(_XUIOBJ* hObj, const XuiRenderDelegate* delegate);
// Installs the filter (or none) and returns the previous one.
PFN_XUIMESSAGEFILTER XuiSetMessageFilter(PFN_XUIMESSAGEFILTER filter);

namespace Xui {
// The broadcast's recursive step, without the filter.
XUIRESULT XuiBroadcastMessage_(_XUIOBJ* hObj, XUIMessage* message);
// Delivery through one object's parts from the given part toward the root:
// stops at a negative result or a set handled flag; the last result.
XUIRESULT XuiDeliverToParts(_XUIOBJ* hObj, XUIMessage* message);
// The installed filter, or null.
PFN_XUIMESSAGEFILTER XuiGetMessageFilter();
}  // namespace Xui

inline void XuiMessage(XUIMessage* message, uint32_t id)
{
    message->cbSize = sizeof(XUIMessage);
    message->dwMessage = id;
    message->bHandled = 0;
    message->cbData = 0;
    message->pvData = nullptr;
}

// Sends a message that carries a data record.
inline XUIRESULT XuiSendMessageData(_XUIOBJ* hObj, uint32_t id, void* data, uint32_t size)
{
    XUIMessage message;
    XuiMessage(&message, id);
    message.cbData = size;
    message.pvData = data;
    return XuiSendMessage(hObj, &message);
}

// Hands a copy of the message, not yet handled, to the parts below the part
// (toward the root class): how a class runs its base's handling first.
XUIRESULT XuiSendMessageToBase(_XUIOBJ* part, const XUIMessage* message);

// Bubbles XM_NOTIFY from the object: the code, its source part and the code's data.
inline XUIRESULT XuiBubbleNotify(_XUIOBJ* hFrom, uint32_t code, _XUIOBJ* hSource, uint32_t size, void* data)
{
    XUINotify notify = {code, hSource, size, data};
    XUIMessage message;
    XuiMessage(&message, XM_NOTIFY);
    message.cbData = sizeof(notify);
    message.pvData = &notify;
    return XuiBubbleMessage(hFrom, &message);
}

inline void XuiMessageRender(XUIMessage* message, XUIMessageRender* data, void* hDC, uint32_t color,
                             uint32_t blendMode)
{
    XuiMessage(message, XM_RENDER);
    message->cbData = sizeof(XUIMessageRender);
    message->pvData = data;
    data->hDC = hDC;
    data->dwColorFactor = color;
    data->nBlendMode = blendMode;
    data->reserved0 = 0;
    data->reserved1 = 0;
}

inline void XuiMessageInit(XUIMessage* message, XUIMessageInit* data, void* initData)
{
    XuiMessage(message, XM_INIT);
    message->cbData = sizeof(XUIMessageInit);
    message->pvData = data;
    data->pvInitData = initData;
}

// XM_CHILD_ADDED carries the child's handle.
inline void XuiMessageChildAdded(XUIMessage* message, _XUIOBJ** child)
{
    XuiMessage(message, XM_CHILD_ADDED);
    message->cbData = sizeof(*child);
    message->pvData = child;
}

inline void XuiMessageTransition_(XUIMessage* message, uint32_t id, XUIMessageTransition* data, uint32_t kind,
                                  uint32_t endAction, uint32_t layer, _XUIOBJ* scene)
{
    XuiMessage(message, id);
    message->cbData = sizeof(XUIMessageTransition);
    message->pvData = data;
    data->nKind = kind;
    data->nNavLayer = layer;
    data->hScene = scene;
    data->bNoAnimation = 0;
    data->nEndAction = endAction;
    data->bEnded = 0;
}

inline void XuiMessageTransitionStart(XUIMessage* message, XUIMessageTransition* data, uint32_t kind,
                                      uint32_t endAction, uint32_t layer, _XUIOBJ* scene)
{
    XuiMessageTransition_(message, XM_TRANSITION_START, data, kind, endAction, layer, scene);
}

inline void XuiMessageTransitionEnd(XUIMessage* message, XUIMessageTransition* data, uint32_t kind,
                                    uint32_t endAction, uint32_t layer, _XUIOBJ* scene)
{
    XuiMessageTransition_(message, XM_TRANSITION_END, data, kind, endAction, layer, scene);
}
