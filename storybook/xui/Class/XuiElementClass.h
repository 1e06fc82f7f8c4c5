// The element record: the XuiElement part at the root of every UI object's
// class chain, which makes the object a node of the UI tree and holds the
// sixteen element properties, the transforms derived from them and the
// element's timeline.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "GEBase/Math/tMatrix.h"
#include "xui/Core/XuiObjectImplBase.h"
#include "xui/Core/XuiProperty.h"

struct XUITimeline;

// Data of XM_HITTEST: a screen point and the answer.
struct XUIMessageHittest {
    float x;
    float y;
    int32_t bHit;
};

// Data of XM_GET_BOUNDS.
struct XUIMessageGetBounds {
    float width;
    float height;
};

// Data of XM_KEY_DOWN and XM_KEY_UP (and the other device inputs): the key
// code, the key code again in one byte of a zeroed word, and two words of
// which the last names the user slot.
struct XUIMessageInput {
    uint32_t dwKeyCode;
    uint32_t dwKeyByte;
    uint32_t reserved;
    uint32_t dwUserIndex;
};

// Data of XM_PARENT_CHANGED: linked (1) or unlinked (0), and two handles.
struct XUIMessageParentChanged {
    uint32_t bLinked;
    _XUIOBJ* hParent;
    _XUIOBJ* hOther;
};

typedef tMath::tMatrix<float, 4, 4> XUIMatrix;

namespace Xui {

enum TransformBits : uint32_t {
    XUI_XFORM_PIVOT = 1,
    XUI_XFORM_SCALE = 2,
    XUI_XFORM_ROTATION = 4,
    XUI_XFORM_POSITION = 8,
    XUI_XFORM_ANCESTOR = 16,
    XUI_XFORM_ALL = 31,
};

// A transform that a class applies on top of the element's properties for
// one transform update; each part is used only with its flag set.
struct XuiElementLocalModifier {
    enum : uint8_t { kScale = 1, kRotation = 2, kTranslation = 4 };

    float tx, ty, tz;
    float qx, qy, qz, qw;
    float sx, sy, sz;
    uint8_t flags;

    // The modifier's own transform: scale, then rotation, then translation; 1.
    int GetXForm(XUIMatrix& out) const;
};

class XuiElement : public XuiObjectImplBase<XuiElement> {
public:
    static constexpr const char* kClassName = "XuiElement";
    static constexpr const char* kBaseClassName = nullptr;

    typedef void (*PFN_COMMIT)(_XUIOBJ* hOuter);
    typedef void (*PFN_PROPCHANGED)(const char* name, _XUIOBJ* hOuter);

    ~XuiElement();

    static const XUIElementPropDef* _GetPropDef(uint32_t* count);

    XUIRESULT OnCreate();
    XUIRESULT OnRender(XUIMessageRender* render, int32_t& handled);
    XUIRESULT OnHittest(XUIMessageHittest* hit, int32_t& handled);
    XUIRESULT OnGetBounds(XUIMessageGetBounds* bounds, int32_t& handled);
    XUIRESULT OnDestroy();
    XUIRESULT OnTimelineEnd(_XUIOBJ* hOwner, int32_t& handled);
    XUIRESULT OnGetShowState(int32_t* show, int32_t& handled);
    XUIRESULT OnSetShowState(int32_t show, int32_t& handled);
    XUIRESULT OnInit(XUIMessageInit* init, int32_t& handled);
    XUIRESULT OnInitResources(XUIMessage* message, int32_t& handled);
    XUIRESULT OnTimelinePause(XUIMessage* message, int32_t& handled);
    XUIRESULT OnTimelineResume(XUIMessage* message, int32_t& handled);
    XUIRESULT OnGetDisableFocusRecursion(int32_t* disable, int32_t& handled);
    XUIRESULT OnSetDisableFocusRecursion(int32_t disable, int32_t& handled);

    XUIRESULT AddChildTop(XuiElement* child, bool notify);
    XUIRESULT AddChildEnd(XuiElement* child, bool notify);
    // After previous when given, else before next.
    XUIRESULT InsertChild(XuiElement* child, XuiElement* previous, XuiElement* next, bool notify);
    // Takes the element out of its parent's child list; the element keeps its
    // parent reference, so its transform is still computed under it.
    XUIRESULT Unlink(bool notify);
    // Sets the parent reference; an element linked under another parent
    // leaves that parent's child list first.
    XUIRESULT AttachToParent(XuiElement* parent, uint32_t reserved);
    bool IsChild(const XuiElement* element) const;
    XuiElement* GetChildById(const char* id);
    _XUIOBJ* Find(const char* path, _XUICLASS* hClass);

    // Renders the children in order under the element's opacity and blend
    // mode; stops at a failure, whose result it returns.
    XUIRESULT DrawChildren(XUIMessageRender* render);
    // Brings the transforms up to date; inline, since the drawing walk asks
    // every element on every frame and most have nothing to recompute.
    void UpdateXForm(const XUIMatrix* parent, uint32_t, int32_t* changed)
    {
        if ((m_dwTransformBits & XUI_XFORM_ALL) || (m_pLocalModifier && m_pLocalModifier->flags))
            RecomputeXForm(parent, changed);
    }
    // The recomputation behind UpdateXForm, for a change bit or a modifier.
    void RecomputeXForm(const XUIMatrix* parent, int32_t* changed);
    // Marks the bits here and the ancestor bit on the whole subtree.
    void SetTransfromInfoChangeBits(uint32_t bits);
    uint32_t GetTransfromInfoChangeBits() const { return m_dwTransformBits & XUI_XFORM_ALL; }
    void ClearTransfromInfoChangeBits() { m_dwTransformBits &= ~uint32_t(XUI_XFORM_ALL); }
    // The point through the inverse of the full transform.
    XUIVector TransToLocalCoord(const XUIVector& point) const;
    bool HitTest(const XUIVector& point) const;
    XuiElementLocalModifier* GetLocalModifier();
    static void EnableInput(XuiElement* element, int32_t enabled);
    void PropertiesCommitPerFrameNotify();
    void PropertyChangedNotify(const char* name);
    void CheckEnableAlphaMask() {}
    XUIRESULT TimelinePauseOrResume(bool pause, uint32_t message);

    // Compare, store and mark: the change bit only when the value differs.
    void StoreVector(XUIVector& member, const XUIVector& value, uint32_t bit);
    void StoreRotation(const XUIQuaternion& value);
    // Leaves the referrer list of the element the parent field points to.
    void DropParentRef();

    XuiElement* m_pParent = nullptr;
    XuiElement* m_pFirstChild = nullptr;
    XuiElement* m_pLastChild = nullptr;
    XuiElement* m_pPrev = nullptr;
    XuiElement* m_pNext = nullptr;
    XUIMatrix m_LocalXForm;
    XUIMatrix m_CachedXForm;  // local before the pivot-and-position translation
    XUIMatrix m_FullXForm;
    uintptr_t m_UserData = 0;
    XUITimeline* m_pTimeline = nullptr;  // owned
    std::multimap<std::string, _XUIOBJ*> m_ChildIndex;  // id at link time to own handle
    uint32_t m_dwTransformBits = XUI_XFORM_ALL;
    int32_t m_bShowState = 1;  // the run-time show switch
    int32_t m_bInputEnabled = 1;
    int32_t m_nVisibilityRetest = 0;
    PFN_COMMIT m_pfnCommitPerFrame = nullptr;
    PFN_PROPCHANGED m_pfnPropertyChanged = nullptr;
    XuiElementLocalModifier* m_pLocalModifier = nullptr;  // owned
    // Elements outside the child list whose parent field points here
    // (unlinked or only attached); they forget this element when it goes.
    std::vector<XuiElement*> m_Referrers;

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
inline XuiElement* XuiElementFromHandle(_XUIOBJ* hObj)
{
    return hObj ? hObj->pElement : nullptr;
}

// Gives every property of a class table its default through the setter;
// stops at the first failure and returns it.
XUIRESULT XuiSetDefaultProps(void* instance, PFN_GETPROPDEF getPropDef);

XUIRESULT XuiElement_SetEnableEffects(uint32_t id, void* instance, const XUIElementPropVal* value);
XUIRESULT XuiElement_SetHeight(uint32_t id, void* instance, const XUIElementPropVal* value);
XUIRESULT XuiElement_SetOpacity(uint32_t id, void* instance, const XUIElementPropVal* value);
XUIRESULT XuiElement_SetPivot(uint32_t id, void* instance, const XUIElementPropVal* value);
XUIRESULT XuiElement_SetPosition(uint32_t id, void* instance, const XUIElementPropVal* value);
XUIRESULT XuiElement_SetRotation(uint32_t id, void* instance, const XUIElementPropVal* value);
XUIRESULT XuiElement_SetScale(uint32_t id, void* instance, const XUIElementPropVal* value);
XUIRESULT XuiElement_SetShow(uint32_t id, void* instance, const XUIElementPropVal* value);
XUIRESULT XuiElement_SetWidth(uint32_t id, void* instance, const XUIElementPropVal* value);
XUIRESULT XuiElement_GetPivot(uint32_t id, void* instance, XUIElementPropVal* value);
XUIRESULT XuiElement_GetPosition(uint32_t id, void* instance, XUIElementPropVal* value);

XUIRESULT XuiElementAddChildNotify(_XUIOBJ* hParent, _XUIOBJ* hChild, int32_t notify);
XUIRESULT XuiElementAttachToParent(_XUIOBJ* hChild, _XUIOBJ* hParent);
// 1 when the two siblings changed places.
int XuiSwapOrder(_XUIOBJ* a, _XUIOBJ* b);
// 1 when the object and all its ancestors are shown.
int XuiElementIsVisible(_XUIOBJ* hObj);
// The drawing classes' culling test against the render context's view.
int XuiIsElementVisible(XUIMessageRender* render, _XUIOBJ* hObj);
// Readies an element's own drawing: its transform brought up to date and,
// unless the render context culls it (0), the world matrix set to the
// element's and its opacity multiplied into the alpha (1: the caller pops
// the alpha with GLPort::tglPopAlpha after drawing).
int XuiBeginElementDraw(XUIMessageRender* render, _XUIOBJ* hObj);
// The same for an element already looked up.
int XuiBeginElementDraw(XUIMessageRender* render, XuiElement* element);
// The point of a hit test in the element's coordinates, the element's
// transform brought up to date first: a moved element answers where it is
// now, drawn or not.
XUIVector XuiHitTestLocalPoint(XuiElement* element, const XUIMessageHittest& hit);
// The deepest object of the class (or a canvas) under the point, or null.
_XUIOBJ* XuiPickObject(float x, float y, _XUIOBJ* hObj, _XUICLASS* hClass);
XUIRESULT XuiElement_GetLocalHotPoint(XuiElement* element, float x, float y, float* outX, float* outY);
// The point (x, y, z, 1) times the matrix (row vectors).
XUIVector XuiTransformCoord(const XUIVector& point, const XUIMatrix& matrix);
// Sends keys to the children that hear them without focus.
XUIRESULT XuiHandOutInputKeyMessage(_XUIOBJ* hObj, XUIMessageInput* key, int32_t down);

_XUIOBJ* XuiFindChild(_XUIOBJ* hObj, const char* path, _XUICLASS* hClass);
_XUIOBJ* XuiFindChildWithTypeCast(_XUIOBJ* hObj, const char* path, _XUICLASS* hClass);
_XUIOBJ* XuiFindChildAll(_XUIOBJ* hObj, const char* id, _XUICLASS* hClass);
_XUIOBJ* XuiFindChildAllWithTypeCast(_XUIOBJ* hObj, const char* id, _XUICLASS* hClass);
// Calls f with the element handle of every child of root in order and, when
// recursive, of every descendant, each before its own children; root itself
// is not visited. f must not link or unlink elements. Returns f.
template <class F>
F XuiElement_ForEach(_XUIOBJ* root, F f, bool recursive);
_XUIOBJ* XuiFindSiblingByID(_XUIOBJ* hObj, const char* path, _XUICLASS* hClass);
_XUIOBJ* XuiFindParent(_XUIOBJ* hObj, _XUICLASS* hClass);
_XUIOBJ* XuiFindParent(_XUIOBJ* hObj, const char* id, _XUICLASS* hClass);
// The ids from the root down, joined by "/"; valid until the next call.
const char* XuiElementGetAbsPath(_XUIOBJ* hObj);
// The base path that GetBasePath bubbled up from the object answers; null
// when nobody answers or the bubble fails (its result in *result when asked).
const char* XuiBubbleBasePath(_XUIOBJ* hObj, XUIRESULT* result = nullptr);

}  // namespace Xui

XUIRESULT XuiElementGetParent(_XUIOBJ* hObj, _XUIOBJ** hParent);
XUIRESULT XuiElementGetFirstChild(_XUIOBJ* hObj, _XUIOBJ** hChild);
XUIRESULT XuiElementGetLastChild(_XUIOBJ* hObj, _XUIOBJ** hChild);
XUIRESULT XuiElementGetNext(_XUIOBJ* hObj, _XUIOBJ** hNext);
XUIRESULT XuiElementGetPrev(_XUIOBJ* hObj, _XUIOBJ** hPrev);
XUIRESULT XuiElementAddChild(_XUIOBJ* hParent, _XUIOBJ* hChild);
XUIRESULT XuiElementInsertChild(_XUIOBJ* hParent, _XUIOBJ* hChild, _XUIOBJ* hPrev, _XUIOBJ* hNext);
XUIRESULT XuiElementUnlink(_XUIOBJ* hObj);
XUIRESULT XuiElementGetChildById(_XUIOBJ* hObj, const char* id, _XUIOBJ** hChild);
XUIRESULT XuiElementGetXForm(_XUIOBJ* hObj, XUIMatrix* matrix);
XUIRESULT XuiElementGetFullXForm(_XUIOBJ* hObj, XUIMatrix* matrix);
XUIRESULT XuiElementGetDerivedPosition(_XUIOBJ* hObj, XUIVector* position);
XUIRESULT XuiElementSetPosition(_XUIOBJ* hObj, const XUIVector* position);
XUIRESULT XuiElementSetScale(_XUIOBJ* hObj, const XUIVector* scale);
XUIRESULT XuiElementSetPivot(_XUIOBJ* hObj, const XUIVector* pivot);
XUIRESULT XuiElementSetRotation(_XUIOBJ* hObj, const XUIQuaternion* rotation);
XUIRESULT XuiElementGetPosition(_XUIOBJ* hObj, XUIVector* position);
XUIRESULT XuiElementGetScale(_XUIOBJ* hObj, XUIVector* scale);
XUIRESULT XuiElementGetPivot(_XUIOBJ* hObj, XUIVector* pivot);
XUIRESULT XuiElementGetRotation(_XUIOBJ* hObj, XUIQuaternion* rotation);
XUIRESULT XuiElementGetOpacity(_XUIOBJ* hObj, float* opacity);
XUIRESULT XuiElementSetOpacity(_XUIOBJ* hObj, float opacity);
XUIRESULT XuiElementSetBounds(_XUIOBJ* hObj, float width, float height);
XUIRESULT XuiElementGetId(_XUIOBJ* hObj, const char** id);
XUIRESULT XuiElementSetUserData(_XUIOBJ* hObj, uintptr_t data);
XUIRESULT XuiElementGetUserData(_XUIOBJ* hObj, uintptr_t* data);
XUIRESULT XuiElementGetAnchor(_XUIOBJ* hObj, uint32_t* anchor);
XUIRESULT XuiElementSetBlendMode(_XUIOBJ* hObj, uint32_t mode);
XUIRESULT XuiElementGetBlendMode(_XUIOBJ* hObj, uint32_t* mode);
XUIRESULT XuiElementSetColorWriteFlags(_XUIOBJ* hObj, uint32_t flags);
XUIRESULT XuiElementGetColorWriteFlags(_XUIOBJ* hObj, uint32_t* flags);
XUIRESULT XuiElementEnableInput(_XUIOBJ* hObj, int32_t enabled);
int32_t XuiElementInputEnabled(_XUIOBJ* hObj);
// XM_RENDER to each child in drawing order; stops at a failure.
XUIRESULT XuiElementRenderChildren(_XUIOBJ* hObj, XUIMessageRender* render);
XUIRESULT XuiElementBeginRender(_XUIOBJ* hObj, XUIMessageRender* render);
XUIRESULT XuiElementEndRender(_XUIOBJ* hObj, XUIMessageRender* render);
void XuiLockTree(int32_t lock);
int XuiIsTreeLocked();
// Not supported: XUI_E_FAIL.
XUIRESULT XuiElementDiscardResources(_XUIOBJ* hObj, uint32_t flags);
XUIRESULT XuiElementTreeDelayedInitialization(_XUIOBJ* hObj);

// Header helpers compiled into each user's file.
inline XUIRESULT XuiElementSetShow(_XUIOBJ* hObj, int32_t show)
{
    return XuiSendMessageData(hObj, XM_SET_SHOW_STATE, &show, sizeof(show));
}

inline XUIRESULT XuiControlSetEnable(_XUIOBJ* hObj, int32_t enable)
{
    return XuiSendMessageData(hObj, XM_SET_ENABLE_STATE, &enable, sizeof(enable));
}

namespace Xui {

namespace detail {

template <class F>
void ForEachBelow(_XUIOBJ* parent, F& f, bool recursive)
{
    _XUIOBJ* child = nullptr;
    XuiElementGetFirstChild(parent, &child);
    while (child) {
        f(child);
        if (recursive)
            ForEachBelow(child, f, recursive);
        _XUIOBJ* next = nullptr;
        XuiElementGetNext(child, &next);
        child = next;
    }
}

}  // namespace detail

template <class F>
F XuiElement_ForEach(_XUIOBJ* root, F f, bool recursive)
{
    if (root)
        detail::ForEachBelow(root, f, recursive);
    return f;
}

}  // namespace Xui
