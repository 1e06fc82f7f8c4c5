// The scene: the element class of a whole screen (a page, a HUD, a popup),
// which lives on one navigation layer under the canvas and moves on and off
// the screen through its transitions.
#pragma once

#include <string>

#include "xui/Core/XuiObjectImplBase.h"
#include "xui/Core/XuiProperty.h"

namespace Xui {

class XuiScene : public XuiObjectImplBase<XuiScene> {
public:
    static constexpr const char* kClassName = "XuiScene";
    static constexpr const char* kBaseClassName = "XuiControl";

    static const XUIElementPropDef* _GetPropDef(uint32_t* count);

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
};

// The scene instance of any object whose class chain holds XuiScene, or null.
XuiScene* XuiSceneFromHandle(_XUIOBJ* hObj);

}  // namespace Xui

// Loads the scene file (basePath joined with file) through the binary scene
// cache and builds its first scene with the init data; *scene stays null on
// failure.
XUIRESULT XuiSceneCreate(const char* basePath, const char* file, void* initData, _XUIOBJ** scene);
// Puts the scene under the canvas for the user slot and gives it initial
// focus.
XUIRESULT XuiSceneNavigateFirst(_XUIOBJ* hCanvas, _XUIOBJ* hScene, uint32_t user);
