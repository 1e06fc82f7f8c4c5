// The control: the base of every element the user sees as one thing and acts
// on (buttons, check boxes, sliders, scenes, labels, draggable items). It
// holds a visual from the skins, draws and hit-tests through it and plays
// the visual's named-frame ranges that show its state.
#pragma once

#include <string>

#include "xui/Class/XuiResCache.h"
#include "xui/Core/XuiObjectImplBase.h"
#include "xui/Core/XuiProperty.h"
#include "xui/Core/XuiTexture.h"

// Directions of a control's navigation targets.
enum XUI_CONTROL_NAVIGATE : uint32_t {
    XUI_CONTROL_NAVIGATE_UP = 0,
    XUI_CONTROL_NAVIGATE_DOWN = 1,
    XUI_CONTROL_NAVIGATE_LEFT = 2,
    XUI_CONTROL_NAVIGATE_RIGHT = 3,
    XUI_CONTROL_NAVIGATE_TABFORWARD = 4,
    XUI_CONTROL_NAVIGATE_TABBACKWARD = 5,
};

// Data of XM_PLAY_VISUAL: a focus change plays the focus states, else the
// standard state plays.
struct XUIMessagePlayVisual {
    int32_t bFocusChange;
    int32_t bGainingFocus;
    uint32_t reserved0;
    uint32_t reserved1;
};

// Data of the source text and source image messages.
struct XUIMessageSourceText {
    const char* szText;
};

struct XUIMessageSourceImage {
    const char* szPath;
};

// Data of XM_VISUAL_CHANGED: the new Visual name.
struct XUIVisualChanged {
    const char* szVisual;
};

// Data of XM_DISCARD_RESOURCES and XM_GET_DISCARD_FLAGS.
struct XUIMessageDiscardResources {
    uint32_t dwFlags;
};

namespace Xui {
// What the object answers to GetDiscardFlags (47) asked with the requested
// flags: the resources a DiscardResources (40) of its own may drop.
uint32_t XuiQueryDiscardFlags(_XUIOBJ* hObj, const XUIMessageDiscardResources* requested);
}  // namespace Xui

// The discard flag that drops a control's visual.
constexpr uint32_t XUI_DISCARD_VISUALS = 0x10;

// The refusal of the control functions for an object that is no control.
constexpr XUIRESULT XUI_E_NOT_A_CONTROL = static_cast<XUIRESULT>(0x80300016u);

// A Visual name that asks for no visual.
constexpr const char* XUI_NO_VISUAL = "<no visual>";

namespace Xui {

class XuiControl : public XuiObjectImplBase<XuiControl> {
public:
    static constexpr const char* kClassName = "XuiControl";
    static constexpr const char* kBaseClassName = "XuiElement";

    static const XUIElementPropDef* _GetPropDef(uint32_t* count);

    XUIRESULT OnCreate();
    XUIRESULT OnRender(XUIMessageRender* render, int32_t& handled);
    XUIRESULT OnHittest(XUIMessageHittest* hit, int32_t& handled);
    XUIRESULT OnDestroy();
    // A control wants focus exactly when it is shown.
    XUIRESULT OnWantFocus(int32_t* want, int32_t& handled);
    XUIRESULT OnSetFocus(_XUIOBJ* other, int32_t& handled);
    XUIRESULT OnKillFocus(_XUIOBJ* other, int32_t& handled);
    XUIRESULT OnDiscardResources(XUIMessageDiscardResources* discard, int32_t& handled);
    XUIRESULT OnInitResources(XUIMessage* message, int32_t& handled);
    XUIRESULT OnGetEnableState(int32_t* enabled, int32_t& handled);
    XUIRESULT OnSetEnableState(int32_t enabled, int32_t& handled);
    XUIRESULT OnPlayVisual(XUIMessagePlayVisual* play, int32_t& handled);
    XUIRESULT OnGetSourceDataText(XUIMessageSourceText* text, int32_t& handled);
    XUIRESULT OnSetSourceDataText(XUIMessageSourceText* text, int32_t& handled);
    XUIRESULT OnGetSourceDataImage(XUIMessageSourceImage* image, int32_t& handled);
    XUIRESULT OnSetSourceDataImage(XUIMessageSourceImage* image, int32_t& handled);

    // Stores the text (null for none) and hands it to the visual's text presenters.
    void SetText(const char* text);
    // Loads file under basePath (the cache first) and hands it to the
    // visual's image presenters; cacheOnly only fills the cache.
    void SetImage(const char* basePath, const char* file, int32_t cacheOnly);
    // Loads every image the parent's animation puts into this control.
    void CacheAllImage();
    // Creates the visual named by Visual (with classFallback, by class name too).
    XUIRESULT ReloadVisual(int32_t classFallback);
    // The navigation id of a direction 0 to 5; null outside that range.
    const char* GetNavigation(uint32_t direction) const;
    void SetNavigation(uint32_t direction, const char* id);

    std::string m_ClassOverride;
    std::string m_Visual;
    std::string m_NavUp;
    std::string m_NavDown;
    std::string m_NavLeft;
    std::string m_NavRight;
    std::string m_NavTabForward;
    std::string m_NavTabBackward;
    int32_t m_Enabled = 1;
    int32_t m_UnfocusedInput = 0;
    std::string m_Text;
    std::string m_ImagePath;
    _XUIOBJ* m_hVisual = nullptr;           // the control's visual, or none
    XuiTexture* m_pCurrentImage = nullptr;  // owned by the cache
    XuiResCache<XuiTexture> m_ImageCache;

private:
    const std::string* NavigationSlot(uint32_t direction) const;
    // Calls each with every direct child of the visual that is a P.
    template <class P, class F>
    void ForEachPresenter(F each);
};

// The control instance of any object whose class chain holds XuiControl, or null.
XuiControl* XuiControlFromHandle(_XUIOBJ* hObj);

XUIRESULT XuiControl_GetText(uint32_t id, void* instance, XUIElementPropVal* value);
XUIRESULT XuiControl_SetText(uint32_t id, void* instance, const XUIElementPropVal* value);
XUIRESULT XuiControl_SetImagePath(uint32_t id, void* instance, const XUIElementPropVal* value);
// While objects are created only stores the name; else replaces the visual.
XUIRESULT XuiControl_SetVisual(uint32_t id, void* instance, const XUIElementPropVal* value);

// Replaces the control's visual by the one of that name and plays its
// standard state; 0 for an unchanged name.
XUIRESULT XuiControlSetVisual(_XUIOBJ* hObj, const char* name);

}  // namespace Xui

XUIRESULT XuiControlGetVisual(_XUIOBJ* hObj, _XUIOBJ** hVisual);
// Plays "Normal" (enabled) or "NormalDisable" to its end frame, looping.
XUIRESULT XuiControlPlayStandardVisual(_XUIOBJ* hObj);
// Plays "Focus" (gaining) or "KillFocus" once.
XUIRESULT XuiControlPlayStandardVisualOnFocusChanging(_XUIOBJ* hObj, int32_t gaining);
XUIRESULT XuiControlPlayVisualRange(_XUIOBJ* hObj, const char* name, const char* startName, const char* endName);
XUIRESULT XuiControlPlayVisualRangeEx(_XUIOBJ* hObj, const char* name, const char* startName, const char* endName,
                                      int32_t loop);
// Plays name (exact) to endName, else otherName to otherEndName, once.
XUIRESULT XuiControlPlayOptionalVisual(_XUIOBJ* hObj, const char* name, const char* endName, const char* otherName,
                                       const char* otherEndName);
XUIRESULT XuiControlDestroyVisual(_XUIOBJ* hObj);
// Creates the control's visual with the class-name fallback.
XUIRESULT XuiControlAttachVisual(_XUIOBJ* hObj);
// The sibling control to move to in a direction (XUI_CONTROL_NAVIGATE), with
// the enabled and shown checks when asked; null when none.
_XUIOBJ* XuiControlGetNavigation(_XUIOBJ* hObj, uint32_t direction, int32_t needEnabled, int32_t needShown);
// The object's answer to XM_GET_SHOW_STATE; 0 when nothing answers.
// (XuiControlIsEnabled, its enable-state twin, is in xui/Core/XuiFocus.h.)
int XuiElementIsShown(_XUIOBJ* hObj);
