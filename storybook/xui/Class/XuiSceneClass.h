// The scene: the element class of a whole screen (a page, a HUD, a popup),
// which lives on one navigation layer under the canvas and moves on and off
// the screen through its transitions.
#pragma once

#include <cstdint>
#include <string>

#include "xui/Class/XuiVisualClass.h"
#include "xui/Core/XuiObjectImplBase.h"
#include "xui/Core/XuiProperty.h"

struct XUIElementPropVal;

// Data of XM_GET_BACK_SCENE.
struct XUIMessageGetBackScene {
    _XUIOBJ* hBackScene;
};

// Data of XM_SET_BACK_SCENE: the new back scene in, the old one out.
struct XUIMessageSetBackScene {
    _XUIOBJ* hNewScene;
    _XUIOBJ* hPrevious;
};

// Data of XM_REQUEST_NAVIGATION: the direction (XUI_CONTROL_NAVIGATE) and
// the control the focus moves to, none while it is asked for.
struct XUIMessageRequestNavigation {
    uint32_t dwDirection;
    _XUIOBJ* hTarget;
    uint32_t reserved0;
    uint32_t reserved1;
};

// The record of a scene to navigate to. The texts are not copied: they must
// outlive the navigation. The stage's own record starts with these fields.
struct XuiSceneInitData {
    const char* szBasePath;
    const char* szSceneFile;
    const char* szSkin;
    const char* szDefaultSkin;
    _XUIOBJ* hScene;  // a scene made beforehand, or the one the canvas made
};

// Transition kinds and end actions (XUIMessageTransition).
enum : uint32_t {
    XUI_TRANSITION_TO = 1,
    XUI_TRANSITION_FROM = 2,
    XUI_TRANSITION_BACKTO = 3,
    XUI_TRANSITION_BACKFROM = 4,
};

enum : uint32_t {
    XUI_TRANSITION_ACTION_STAY = 0,
    XUI_TRANSITION_ACTION_KEEP = 1,
    XUI_TRANSITION_ACTION_DESTROY = 2,
};

namespace Xui {

class XuiScene : public XuiObjectImplBase<XuiScene> {
public:
    static constexpr const char* kClassName = "XuiScene";
    static constexpr const char* kBaseClassName = "XuiControl";

    ~XuiScene();

    static const XUIElementPropDef* _GetPropDef(uint32_t* count);

    XUIRESULT OnCreate();
    XUIRESULT OnDestroy();
    XUIRESULT OnWantFocus(int32_t* want, int32_t& handled);
    XUIRESULT OnSetFocus(_XUIOBJ* other, int32_t& handled);
    XUIRESULT OnKillFocus(_XUIOBJ* other, int32_t& handled);
    XUIRESULT OnTimelineStart(_XUIOBJ* owner, int32_t& handled);
    XUIRESULT OnGetBasePath(const char** path, int32_t& handled);
    XUIRESULT OnSetBasePath(const char* path, int32_t& handled);
    XUIRESULT OnGetBackScene(XUIMessageGetBackScene* data, int32_t& handled);
    XUIRESULT OnSetBackScene(XUIMessageSetBackScene* data, int32_t& handled);
    XUIRESULT OnTransitionStart(XUIMessageTransition* data, int32_t& handled);
    XUIRESULT OnTransitionEnd(XUIMessageTransition* data, int32_t& handled);
    XUIRESULT OnGetVisualPrefix(XUIMessageGetSetVisualPrefix* data, int32_t& handled);
    XUIRESULT OnSetVisualPrefix(XUIMessageGetSetVisualPrefix* data, int32_t& handled);
    XUIRESULT OnKeyDown(XUIMessageInput* input, int32_t& handled);
    XUIRESULT OnKeyUp(XUIMessageInput* input, int32_t& handled);
    XUIRESULT OnDragEnter(XUIMessage* message, int32_t& handled);
    XUIRESULT OnDragDrop(XUIMessageDragDrop* data, int32_t& handled);

    // The first direct child of the class whose id is id, or null.
    _XUIOBJ* Find(const char* id, _XUICLASS* hClass);
    _XUIOBJ* FindFirstOf(_XUICLASS* hClass);
    // Gives the user's focus to the child control named by DefaultFocus.
    XUIRESULT SetDefaultFocus(uint32_t user);
    // The outer handle of the first direct child of the class hit at the point.
    _XUIOBJ* Pick(const XUIVector& point, _XUICLASS* hClass);
    // Moves the user's focus from a control to its target in a direction.
    XUIRESULT RequestNavigation(_XUIOBJ* from, uint32_t direction, uint32_t user);
    // Takes the table and its count over; the caller's are left empty.
    void ManagePropValTable(XUIElementPropVal*& table, uint32_t& count);

    uint32_t m_nValueCount = 0;
    XUIElementPropVal* m_pValueTable = nullptr;  // owned: the scene data's value pool
    std::string m_DefaultFocus;
    std::string m_TransBackFrom;
    std::string m_TransBackTo;
    std::string m_TransFrom;
    std::string m_TransTo;
    int32_t m_IgnorePresses = 0;
    int32_t m_InterruptTransitions = 0;
    std::string m_BasePath;
    std::string m_VisualPrefix;
    _XUIOBJ* m_hBackScene = nullptr;
    // Non-zero from the start to the end of a transition.
    uint32_t m_bInTransition = 0;
    // The words of the current or last transition (as XUIMessageTransition).
    uint32_t m_nTransitionKind = 0;
    uint32_t m_nEndAction = 0;
    uint32_t m_nSrcTransIndex = 0;
    uint32_t m_nDestTransIndex = 0;
    // The user whose keys and focus the scene serves: 0 to 3, 255 any user.
    uint32_t m_nFocusUser = 255;
    uint32_t m_nNavLayer = 0;

private:
    XUIRESULT PlayTransitionOfKind(uint32_t kind);
    void ReleaseValueTable();
    // Drag messages: marked handled and handed to every descendant once.
    XUIRESULT BroadcastToChildren(uint32_t id, void* data, int32_t& handled);
};

// The scene instance of any object whose class chain holds XuiScene, or null.
XuiScene* XuiSceneFromHandle(_XUIOBJ* hObj);

// The visual prefix messages of the classes that keep a prefix: the answer
// points at the kept text; a store of none empties it.
XUIRESULT XuiAnswerVisualPrefix(const std::string& prefix, XUIMessageGetSetVisualPrefix* data, int32_t& handled);
XUIRESULT XuiStoreVisualPrefix(std::string& prefix, XUIMessageGetSetVisualPrefix* data, int32_t& handled);

// The scene's answer to XM_GET_BACK_SCENE; null when none.
_XUIOBJ* XuiSceneAskBackScene(_XUIOBJ* hScene);

// 1 when the scene may start a transition (it is not in one).
int XuiCheckTransitionLegal(_XUIOBJ* hScene);
// Stops the timelines of the object, of its visual and of everything below
// them; recursive goes through every descendant, whatever they allow.
XUIRESULT XuiElementStopTimeline_(_XUIOBJ* hObj, int32_t recursive);

}  // namespace Xui

// Loads the scene file named by basePath and file, builds its scene and
// initialises it with the init data; *scene stays null on failure and
// nothing is left behind.
XUIRESULT XuiSceneCreate(const char* basePath, const char* file, void* initData, _XUIOBJ** scene);
// Init to the object's outer handle, then to each child's subtree.
XUIRESULT XuiSendInitMessage(_XUIOBJ* hObj, void* initData);
// Brings the first scene of a layer in under the canvas for the user.
XUIRESULT XuiSceneNavigateFirst(_XUIOBJ* hCanvas, _XUIOBJ* hScene, uint32_t user);
// The navigations between two scenes of one layer; flag and user are unused.
XUIRESULT XuiSceneNavigateForward(_XUIOBJ* hCurrent, int32_t flag, _XUIOBJ* hNext, uint32_t user);
XUIRESULT XuiSceneNavigateBack(_XUIOBJ* hCurrent, _XUIOBJ* hBack, uint32_t user);
XUIRESULT XuiSceneNavigateNewPage(_XUIOBJ* hCurrent, _XUIOBJ* hNext, uint32_t user);
// Navigates nothing.
XUIRESULT XuiSceneNavigateBackToFirst(_XUIOBJ* hScene);
XUIRESULT XuiScenePlayToTransition(_XUIOBJ* hScene);
XUIRESULT XuiScenePlayFromTransition(_XUIOBJ* hScene);
XUIRESULT XuiScenePlayBackToTransition(_XUIOBJ* hScene);
XUIRESULT XuiScenePlayBackFromTransition(_XUIOBJ* hScene);
int XuiSceneIsInTransition(_XUIOBJ* hScene);
// Stores value in slot 0 or 1 and returns it.
XUIRESULT XuiSceneSetTransIndex(_XUIOBJ* hScene, uint32_t index, uint32_t value);
XUIRESULT XuiSceneInterruptTransitions(_XUIOBJ* hScene);
XUIRESULT XuiSetInterruptTransitionsDefault(intptr_t value);
intptr_t XuiGetInterruptTransitionsDefault();
