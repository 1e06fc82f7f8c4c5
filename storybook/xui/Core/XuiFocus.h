// Focus of the UI: one focused object per user slot (0 to 3) and one for any
// user (255). Key input goes to the focus object; focus moves with a
// kill-focus and set-focus message pair and is refused to disabled objects.
#pragma once

#include <cstdint>

#include "xui/Core/XuiMessage.h"
#include "xui/Core/XuiTypes.h"

// User index values.
enum : uint32_t {
    XUSER_MAX_COUNT = 4,
    XUSER_ANY = 255,
    XUSER_NONE = 254,
    // Asked of the first-scene loader only: the user that has focus.
    XUSER_FOCUSED = 253,
};

// Data of XM_SET_FOCUS and XM_KILL_FOCUS: the other object (the one taking
// focus for a set, the one taking it over or null for a kill), then the user
// index in one byte of a zeroed word.
struct XUIMessageFocus {
    _XUIOBJ* hOther;
    uint8_t nUser;
    uint8_t reserved[3];
};

inline void XuiMessageFocus_(XUIMessage* message, uint32_t id, XUIMessageFocus* data, _XUIOBJ* other,
                             uint32_t user)
{
    XuiMessage(message, id);
    message->cbData = sizeof(XUIMessageFocus);
    message->pvData = data;
    data->hOther = other;
    data->nUser = static_cast<uint8_t>(user);
    data->reserved[0] = data->reserved[1] = data->reserved[2] = 0;
}

inline void XuiMessageKillFocus(XUIMessage* message, XUIMessageFocus* data, _XUIOBJ* other, uint32_t user)
{
    XuiMessageFocus_(message, XM_KILL_FOCUS, data, other, user);
}

inline void XuiMessageSetFocus(XUIMessage* message, XUIMessageFocus* data, _XUIOBJ* other, uint32_t user)
{
    XuiMessageFocus_(message, XM_SET_FOCUS, data, other, user);
}

// The any-user focus object while the any-user switch is on, else null.
_XUIOBJ* XuiElementGetFocus();
// The focus object of the user slot; 255 gives the any-user focus object
// whatever the switch says.
_XUIOBJ* XuiElementGetUserFocus(uint32_t user);
// 255 for the any-user focus object, the first slot 0 to 3 holding the object,
// else 254 (also for a null handle).
uint32_t XuiElementGetFocusUser(_XUIOBJ* hObj);
int XuiElementHasFocus(_XUIOBJ* hObj);
// Gives focus for any user; null clears every slot. XUI_E_FAIL for a
// disabled object, with nothing changed.
XUIRESULT XuiElementSetFocus(_XUIOBJ* hObj);
// Gives focus for one user slot; 255 is XuiElementSetFocus.
XUIRESULT XuiElementSetUserFocus(_XUIOBJ* hObj, uint32_t user);
// Focuses the first object of the subtree, in pre-order, that wants focus;
// with playVisual a control's visual plays "InitFocus" ("InitFocusDisable"
// when the control is disabled). 0x80300011 when nothing wants focus.
XUIRESULT XuiElementInitUserFocus(_XUIOBJ* hObj, uint32_t user, int32_t playVisual);
XUIRESULT XuiElementInitFocus(_XUIOBJ* hObj, int32_t playVisual);
int XuiElementTreeHasFocus(_XUIOBJ* hObj);
// The object itself when it has the any-user focus, else its direct child on
// the path to the focus object, else null.
_XUIOBJ* XuiElementTreeGetFocus(_XUIOBJ* hObj);
XUIRESULT XuiElementWantFocus(_XUIOBJ* hObj, int32_t* want);
int XuiPlayingInitialFocus();
// The object's answer to XM_GET_ENABLE_STATE; 0 when nothing answers.
int XuiControlIsEnabled(_XUIOBJ* hObj);

namespace Xui {
// Clears every focus slot holding the object; true when one was cleared.
bool XuiUnlinkFocusObj(_XUIOBJ* hObj);
// The same for the pressed-object slots.
bool XuiUnlinkPressedObj(_XUIOBJ* hObj);
}  // namespace Xui
