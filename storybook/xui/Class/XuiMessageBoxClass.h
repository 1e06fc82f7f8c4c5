// A message box: a popup scene built from a skin visual under an owner
// object. It fills its title, message text and button captions, comes in
// with its To transition, reports the pressed button to its owner and to
// callbacks, goes out with its BackFrom transition and destroys itself.
#pragma once

#include <cstdint>
#include <string>

#include "xui/Core/XuiObjectImplBase.h"

// Data of XM_MSG_RETURN: the number of the pressed button and the box it
// belongs to, so that an owner of several boxes knows which one returned.
struct XUIMessageMessageBoxReturn {
    int32_t nResult;
    _XUIOBJ* hBox;
};

// Called once the box has gone (unlinked, not yet destroyed): the pressed
// button's number (-1 for none), the copy of the caller's user data (none
// without one) and the box's callback word.
typedef void (*PFN_XUIMESSAGEBOX_RESULT)(_XUIOBJ* hBox, int32_t result, void* userData, uint32_t word);
// Called on every button press while the box is idle, with the button's
// number (-1 for a button without a valid one).
typedef void (*PFN_XUIMESSAGEBOX_PRESS)(_XUIOBJ* hBox, int32_t result, _XUIOBJ* hButton);
// Follows the box's timeline: 0 at its start, 1 at its end.
typedef void (*PFN_XUIMESSAGEBOX_TIMELINE)(_XUIOBJ* hBox, uint32_t state, int32_t ended);

namespace Xui {

// The Init data of a message box.
struct XuiMessageBoxParams {
    uint32_t cbSize;  // sizeof(XuiMessageBoxParams)
    const char* szVisual;
    const char* szPrefix;
    uint32_t dwWord0;  // passed through, for derived classes
    _XUIOBJ* hOwner;   // receives XM_MSG_RETURN; also the box's parent
    const char* szTitle;
    const char* szText;
    uint32_t nButtons;
    const char** pszButtons;  // nButtons captions
    uint32_t dwWord1;  // passed through
    uint32_t dwWord2;  // passed through
    uint32_t cbUserData;
    const void* pvUserData;
    PFN_XUIMESSAGEBOX_RESULT pfnResult;
    PFN_XUIMESSAGEBOX_PRESS pfnPress;
    PFN_XUIMESSAGEBOX_TIMELINE pfnTimeline;
};

// The box's states; 4 is treated like closing.
enum : uint32_t {
    XUI_MSGBOX_IDLE = 0,
    XUI_MSGBOX_OPENING = 1,
    XUI_MSGBOX_CLOSING = 2,
    XUI_MSGBOX_CLOSING_ALT = 4,
};

// The timer that destroys a box that has gone.
constexpr uint32_t kXuiMessageBoxDestroyTimer = 0xAABBCCDDu;

class XuiMessageBox : public XuiObjectImplBase<XuiMessageBox> {
public:
    static constexpr const char* kClassName = "XuiMessageBox";
    static constexpr const char* kBaseClassName = "XuiScene";

    ~XuiMessageBox();

    XUIRESULT OnDestroy();
    XUIRESULT OnNotifyPress(_XUIOBJ* source, int32_t& handled);
    XUIRESULT OnTimelineEnd(_XUIOBJ* hObj, int32_t& handled);
    XUIRESULT OnInit(XUIMessageInit* init, int32_t& handled);
    XUIRESULT OnTimelineStart(_XUIOBJ* hObj, int32_t& handled);
    XUIRESULT OnTimer(XUIMessageTimer* timer, int32_t& handled);
    XUIRESULT OnInitResources(XUIMessage* message, int32_t& handled);

    bool IsClosing() const { return m_nState == XUI_MSGBOX_CLOSING || m_nState == XUI_MSGBOX_CLOSING_ALT; }
    // Takes the box off the screen and reports the result: the focus of its
    // user goes, it is unlinked and the result callback runs. Once only.
    void Dismiss();

    _XUIOBJ* m_hOwner = nullptr;
    std::string m_Title;
    std::string m_Text;
    PFN_XUIMESSAGEBOX_RESULT m_pfnResult = nullptr;
    PFN_XUIMESSAGEBOX_TIMELINE m_pfnTimeline = nullptr;
    PFN_XUIMESSAGEBOX_PRESS m_pfnPress = nullptr;
    int32_t m_nResult = -1;
    uint32_t m_dwCallbackWord = 0;
    void* m_pUserData = nullptr;  // owned copy, freed at Destroy
    uint32_t m_nState = XUI_MSGBOX_IDLE;
    // Set once the box has gone, so that it goes (and reports) only once.
    bool m_bDismissed = false;

private:
    void FreeUserData();
};

XuiMessageBox* XuiMessageBoxFromHandle(_XUIOBJ* hObj);

// A popup made from the only child of a skin visual: the visual under its
// prefix (null: the first skin), the parent it goes under, the init data its
// objects are sent with Init, and for the reports the caller's name and the
// kind of visual ("More than one children in <kind> visual.").
struct XuiPopupFromVisual {
    const char* szVisual;
    const char* szPrefix;
    _XUIOBJ* hParent;
    void* pvInitData;
    const char* szCaller;
    const char* szKind;
    // Refuse a visual whose child is no message box.
    bool bMessageBoxOnly;
};

// Builds the visual's first child under the parent, hands it the prefix's
// base path (and the prefix), sends Init to it and its descendants and
// InitResources to it, plays its To transition and gives it the pointer
// user's focus. A message box whose transition plays is marked arriving,
// owned by the parent. The result is the play's, the popup in *popup;
// 0x80004005 for a missing visual, parent or child, and on a failed
// creation or insertion nothing is left.
XUIRESULT XuiShowPopupFromVisual(const XuiPopupFromVisual& from, _XUIOBJ** popup);

// Closes a box from code: its BackFrom transition plays, or without one it
// goes and is destroyed at once; no MessageBoxReturn, no press callback.
// 0x8030000a for an object that is not a box, 0x80004005 for a box that is
// closing or has gone.
XUIRESULT XuiMessageBox_Close(_XUIOBJ* hBox);

// Takes a box away from code at once, whatever it is doing: it leaves the
// screen and the input now, without its BackFrom transition, and is
// destroyed on the next timer pass. 0x8030000a for an object that is not a
// box, 0x80004005 for a box that has gone already.
XUIRESULT XuiMessageBox_Dismiss(_XUIOBJ* hBox);

}  // namespace Xui

// Creates the box from the child of the skin visual of that name under the
// owner, fills it and plays its To transition. The result is the play's
// (0x80004005 for a box without To frames, which stays shown); the box is in
// *box whenever it was made. 0x80004005 for a missing visual or owner or a
// visual without a child; on a failed creation or insertion nothing is left.
XUIRESULT XuiShowMessageBoxEx(const char* visual, uint32_t word0, _XUIOBJ* owner, const char* title, const char* text,
                              uint32_t buttonCount, const char** captions, uint32_t word1, uint32_t word2,
                              _XUIOBJ** box, PFN_XUIMESSAGEBOX_RESULT onResult, PFN_XUIMESSAGEBOX_PRESS onPress,
                              PFN_XUIMESSAGEBOX_TIMELINE onTimeline);
// The box of the visual "XuiMessageBox" without callbacks.
XUIRESULT XuiShowMessageBox(_XUIOBJ* owner, const char* title, const char* text, uint32_t buttonCount,
                            const char** captions);
