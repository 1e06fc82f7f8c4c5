// The element record: the XuiElement part at the root of every UI object's
// class chain, which makes the object a node of the UI tree and holds the
// sixteen element properties.
#pragma once

#include <string>

#include "xui/Core/XuiObjectImplBase.h"
#include "xui/Core/XuiProperty.h"

namespace Xui {

class XuiElement : public XuiObjectImplBase<XuiElement> {
public:
    static constexpr const char* kClassName = "XuiElement";
    static constexpr const char* kBaseClassName = nullptr;

    static const XUIElementPropDef* _GetPropDef(uint32_t* count);

    XUIRESULT OnCreate();
    // Destroys the children, each with XuiDestroyObject.
    XUIRESULT OnDestroy();
    XUIRESULT OnGetShowState(int32_t* show, int32_t& handled);
    XUIRESULT OnSetShowState(int32_t show, int32_t& handled);
    XUIRESULT OnInit(XUIMessageInit* init, int32_t& handled);
    XUIRESULT OnInitResources(XUIMessage* message, int32_t& handled);
    XUIRESULT OnGetDisableFocusRecursion(int32_t* disable, int32_t& handled);
    XUIRESULT OnSetDisableFocusRecursion(int32_t disable, int32_t& handled);

    // Links the child as the last child.
    XUIRESULT AddChildEnd(XuiElement* child, bool notify);
    // Takes the element out of its parent's child list; the element keeps its
    // parent reference.
    XUIRESULT Unlink(bool notify);
    bool IsChild(const XuiElement* element) const;

    XuiElement* m_pParent = nullptr;
    XuiElement* m_pFirstChild = nullptr;
    XuiElement* m_pLastChild = nullptr;
    XuiElement* m_pPrev = nullptr;
    XuiElement* m_pNext = nullptr;
    uintptr_t m_UserData = 0;
    uint32_t m_dwTransformBits = 31;  // 1 pivot, 2 scale, 4 rotation, 8 position, 16 ancestor
    int32_t m_bShowState = 1;         // the run-time show switch
    int32_t m_bInputEnabled = 1;

    std::string m_Id;
    float m_Opacity = 1.0f;
    XUIVector m_Pivot = {0.0f, 0.0f, 0.0f};
    XUIVector m_Position = {0.0f, 0.0f, 0.0f};
    XUIQuaternion m_Rotation = {0.0f, 0.0f, 0.0f, 1.0f};
    XUIVector m_Scale = {1.0f, 1.0f, 1.0f};
    float m_Width = 0.0f;
    float m_Height = 0.0f;
    uint32_t m_Anchor = 0;
    uint32_t m_BlendMode = 0;
    uint32_t m_ColorWriteFlags = 0;
    int32_t m_DisableTimelineRecursion = 0;
    int32_t m_DisableFocusRecursion = 0;
    int32_t m_ClipChildren = 0;
    int32_t m_Show = 1;
    int32_t m_EnableEffects = 0;
};

// The element record of any part of an object, or null.
XuiElement* XuiElementFromHandle(_XUIOBJ* hObj);

}  // namespace Xui

XUIRESULT XuiElementGetId(_XUIOBJ* hObj, const char** id);
XUIRESULT XuiElementAddChild(_XUIOBJ* hParent, _XUIOBJ* hChild);
XUIRESULT XuiElementUnlink(_XUIOBJ* hObj);
XUIRESULT XuiElementGetParent(_XUIOBJ* hObj, _XUIOBJ** hParent);
XUIRESULT XuiElementGetFirstChild(_XUIOBJ* hObj, _XUIOBJ** hChild);
XUIRESULT XuiElementGetNext(_XUIOBJ* hObj, _XUIOBJ** hNext);
