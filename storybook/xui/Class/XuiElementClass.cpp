/*
 * Keeps the tree of elements, works out their matrices on demand and serves both to callers
 * through flat functions on handles. Each element holds raw pointers to its parent, siblings and
 * first and last child, while the parent also keeps an index from id to handle and a list of
 * elements that name it without being in its child list; linking and unlinking change all of these
 * together. Setting pivot, position, scale or rotation only marks change bits on the element, its
 * visual and its subtree, and UpdateXForm later turns the bits into matrices, so m_FullXForm is
 * current only after that call. Children are drawn from first to last and hit tested from last to
 * first, which makes the one drawn last the first to be hit.
 */
#include "xui/Class/XuiElementClass.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "GEBase/Math/FloatHack.h"
#include "GEBase/Math/tGeometry.h"
#include "GEBase/Math/tQuaternion.h"
#include "GEBase/trace.h"
#include "GERender/GLPort.h"
#include "GERender/RHI.h"
#include "xui/Class/XuiCanvasClass.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiGroupClass.h"
#include "xui/Class/XuiRadioGroupClass.h"
#include "xui/Class/XuiSceneClass.h"
#include "xui/Core/XuiAnim.h"
#include "xui/Core/XuiFocus.h"
#include "xui/Core/XuiNameTable.h"
#include "xui/Core/XuiRender.h"
#include "xui/Core/XuiTimeline.h"
#include "xui/Core/XuiTimer.h"

using Xui::XuiElement;

namespace {

// Tells an element that its parent's list does not hold, or an id that the index does not know,
// apart from a bad handle or pointer.
constexpr XUIRESULT kNotFound = static_cast<XUIRESULT>(0x80300017u);
// An element inside the view is tested again on every this many calls.
constexpr int32_t kVisibilityRetestPeriod = 49;

// Null passes through as null, so the end of a chain of tree links can be handed over without a
// test.
_XUIOBJ* OwnHandle(XuiElement* element)
{
    return element ? element->m_hObj : nullptr;
}

_XUIOBJ* OuterOf(XuiElement* element)
{
    return element ? XuiGetOuter(element->m_hObj) : nullptr;
}

tMath::tVector<float, 4> AsQuaternion(const XUIQuaternion& q)
{
    return tMath::tVector<float, 4>(q.x, q.y, q.z, q.w);
}

// Multiplies all four rows, the translation in row 3 included. RecomputeXForm relies on this: with
// -pivot already in row 3, a pivot of 10 and a scale of 2 leave -20 there. A scale close to 1 is
// skipped.
void ScaleColumn(XUIMatrix& m, int column, float scale)
{
    if (FloatHack::NearlyZero(scale - 1.0f))
        return;
    for (int r = 0; r < 4; ++r)
        m[r][column] *= scale;
}

// (x, y, z, 1) times the matrix.
XUIVector TransformPoint(const XUIVector& p, const XUIMatrix& m)
{
    // Points are row vectors here, so the translation sits in row 3. The fourth component is
    // dropped and nothing is divided by it.
    XUIVector out;
    out.x = p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0];
    out.y = p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1];
    out.z = p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2];
    return out;
}

// The show answer of one object; an unanswered query counts as hidden.
int32_t AskShowState(_XUIOBJ* hObj)
{
    // Starts at hidden, so a receiver that handles the message without writing an answer counts as
    // hidden too.
    int32_t show = 0;
    XUIMessage message;
    XuiMessage(&message, XM_GET_SHOW_STATE);
    message.cbData = sizeof(show);
    message.pvData = &show;
    XUIRESULT hr = XuiSendMessage(hObj, &message);
    return XUI_SUCCEEDED(hr) && message.bHandled ? show : 0;
}

// The path split at "/" and "\" after a "/" is appended: empty segments are
// kept, and a leading separator gives an empty first segment.
std::vector<std::string> SplitPath(const char* path)
{
    std::vector<std::string> segments;
    std::string current;
    for (const char* p = path;; ++p) {
        // The end of the text closes a segment just as a separator does, so the result holds at
        // least one segment, which WalkPath needs for its first comparison. "A/B" gives "A" and
        // "B", "A/" gives "A" and an empty one, and an empty path gives a single empty one.
        if (*p == '\0' || *p == '/' || *p == '\\') {
            segments.push_back(current);
            current.clear();
            if (*p == '\0')
                break;
        } else {
            current += *p;
        }
    }
    return segments;
}

// The walk of a multi-segment path from the first element of one level.
XuiElement* WalkPath(XuiElement* first, const std::vector<std::string>& segments)
{
    // Scans siblings until one has the wanted id, then goes down to its children with the next
    // segment. It does not go back: of two siblings called "A" only the first is entered, so "A/B"
    // fails when just the second one has a "B".
    XuiElement* current = first;
    size_t index = 0;
    while (current) {
        if (current->m_Id != segments[index]) {
            current = current->m_pNext;
            continue;
        }
        // The index is advanced before the comparison, so it equals the number of segments matched
        // so far; the last match returns before its children are looked at.
        if (++index == segments.size())
            return current;
        current = current->m_pFirstChild;
    }
    return nullptr;
}

// A null class accepts any element. When the class does not fit the answer is null, and no other
// candidate is tried.
_XUIOBJ* ClassFiltered(XuiElement* element, _XUICLASS* hClass)
{
    if (!element)
        return nullptr;
    if (hClass && !XuiIsInstanceOf(element->m_hObj, hClass))
        return nullptr;
    return element->m_hObj;
}

// Depth first, pre-order; stops for good at the first id match.
_XUIOBJ* FindAll(XuiElement* parent, const char* id, _XUICLASS* hClass, bool& decided)
{
    for (XuiElement* child = parent->m_pFirstChild; child; child = child->m_pNext) {
        _XUIOBJ* outer = OuterOf(child);
        if (id) {
            if (child->m_Id == id) {
                decided = true;
                return !hClass || XuiIsInstanceOf(outer, hClass) ? outer : nullptr;
            }
        } else if (XuiIsInstanceOf(outer, hClass)) {
            decided = true;
            return outer;
        }
        // A null result has two meanings: nothing in this subtree, or an id match of the wrong
        // class. The flag tells them apart, so the search goes on in the first case and ends in
        // the second.
        _XUIOBJ* found = FindAll(child, id, hClass, decided);
        if (decided)
            return found;
    }
    return nullptr;
}

// Turns the handle into its element once for the flat functions below. A handle without an element
// gives XUI_E_INVALID_OBJECT and f is not called, so f may use its argument without a test.
template <class F>
XUIRESULT WithElement(_XUIOBJ* hObj, F f)
{
    XuiElement* element = Xui::XuiElementFromHandle(hObj);
    if (!element)
        return XUI_E_INVALID_OBJECT;
    return f(element);
}

// A null value counts as a mismatch and is traced as type 0. Setters call this before they touch
// the element, so a refused value leaves it unchanged.
bool TypeIs(const XUIElementPropVal* value, uint32_t type, const char* name)
{
    if (value && value->type == type)
        return true;
    trace(__FILE__, __LINE__, false, false, false, "XuiElement.%s: a value of type %u for a property of type %u",
          name, value ? value->type : 0u, type);
    return false;
}

}  // namespace

// Properties

int Xui::XuiElementLocalModifier::GetXForm(XUIMatrix& out) const
{
    // Applies scale, then rotation, then translation. Up to the last step row 3 still holds the
    // zeros of the identity, which is why the translation can be assigned instead of added. Parts
    // whose flag is off keep their identity values.
    out = tMath::tMatrix4Const<float>::Identity;
    if (flags & kScale) {
        out[0][0] = sx;
        out[1][1] = sy;
        out[2][2] = sz;
    }
    if (flags & kRotation)
        tMath::tMatrixMultiply(out, out, tMath::tQuaternionRotationMatrix4(tMath::tVector<float, 4>(qx, qy, qz, qw)));
    if (flags & kTranslation) {
        out[3][0] = tx;
        out[3][1] = ty;
        out[3][2] = tz;
    }
    return 1;
}

XUIRESULT Xui::XuiElement_SetEnableEffects(uint32_t, void* instance, const XUIElementPropVal* value)
{
    static_cast<XuiElement*>(instance)->m_EnableEffects = value->boolVal;
    return XUI_S_OK;
}

// Marks no transform bits: width and height do not enter the matrices, they only count for bounds
// and hit tests, which read them directly.
XUIRESULT Xui::XuiElement_SetHeight(uint32_t, void* instance, const XUIElementPropVal* value)
{
    if (!TypeIs(value, XUI_EPT_FLOAT, "Height"))
        return XUI_E_PROPERTY_TYPE;
    static_cast<XuiElement*>(instance)->m_Height = value->floatVal;
    return XUI_S_OK;
}

XUIRESULT Xui::XuiElement_SetWidth(uint32_t, void* instance, const XUIElementPropVal* value)
{
    if (!TypeIs(value, XUI_EPT_FLOAT, "Width"))
        return XUI_E_PROPERTY_TYPE;
    static_cast<XuiElement*>(instance)->m_Width = value->floatVal;
    return XUI_S_OK;
}

XUIRESULT Xui::XuiElement_SetOpacity(uint32_t, void* instance, const XUIElementPropVal* value)
{
    if (!TypeIs(value, XUI_EPT_FLOAT, "Opacity"))
        return XUI_E_PROPERTY_TYPE;
    static_cast<XuiElement*>(instance)->m_Opacity = value->floatVal;
    return XUI_S_OK;
}

XUIRESULT Xui::XuiElement_SetShow(uint32_t, void* instance, const XUIElementPropVal* value)
{
    if (!TypeIs(value, XUI_EPT_BOOL, "Show"))
        return XUI_E_PROPERTY_TYPE;
    static_cast<XuiElement*>(instance)->m_Show = value->boolVal;
    return XUI_S_OK;
}

// Goes through StoreVector, as position and scale do, so that the subtree is marked; a plain write
// to the member would leave old matrices in use.
XUIRESULT Xui::XuiElement_SetPivot(uint32_t, void* instance, const XUIElementPropVal* value)
{
    if (!TypeIs(value, XUI_EPT_VECTOR, "Pivot"))
        return XUI_E_PROPERTY_TYPE;
    XuiElement* element = static_cast<XuiElement*>(instance);
    element->StoreVector(element->m_Pivot, value->vecVal, XUI_XFORM_PIVOT);
    return XUI_S_OK;
}

XUIRESULT Xui::XuiElement_SetPosition(uint32_t, void* instance, const XUIElementPropVal* value)
{
    if (!TypeIs(value, XUI_EPT_VECTOR, "Position"))
        return XUI_E_PROPERTY_TYPE;
    XuiElement* element = static_cast<XuiElement*>(instance);
    element->StoreVector(element->m_Position, value->vecVal, XUI_XFORM_POSITION);
    return XUI_S_OK;
}

XUIRESULT Xui::XuiElement_SetScale(uint32_t, void* instance, const XUIElementPropVal* value)
{
    if (!TypeIs(value, XUI_EPT_VECTOR, "Scale"))
        return XUI_E_PROPERTY_TYPE;
    XuiElement* element = static_cast<XuiElement*>(instance);
    element->StoreVector(element->m_Scale, value->vecVal, XUI_XFORM_SCALE);
    return XUI_S_OK;
}

XUIRESULT Xui::XuiElement_SetRotation(uint32_t, void* instance, const XUIElementPropVal* value)
{
    if (!TypeIs(value, XUI_EPT_QUATERNION, "Rotation"))
        return XUI_E_PROPERTY_TYPE;
    static_cast<XuiElement*>(instance)->StoreRotation(value->quatVal);
    return XUI_S_OK;
}

XUIRESULT Xui::XuiElement_GetPivot(uint32_t id, void* instance, XUIElementPropVal* value)
{
    return T_XuiObjectGetProp<XuiElement>(id, instance, value);
}

XUIRESULT Xui::XuiElement_GetPosition(uint32_t id, void* instance, XUIElementPropVal* value)
{
    return T_XuiObjectGetProp<XuiElement>(id, instance, value);
}

// Fills a static table on the first call and returns the same one afterwards, so callers may keep
// the pointer. The array size, the count given to the sort and the count handed out are all 16 and
// have to change together.
const XUIElementPropDef* XuiElement::_GetPropDef(uint32_t* count)
{
    static XUIElementPropDef table[16];
    static bool filled = false;
    if (!filled) {
        // Starts from the plain definition for the member and replaces the setter or getter only
        // where one is given. Members that take part in the transform need their own setter,
        // because writing them must also mark change bits.
        auto def = [](const char* name, uint32_t type, auto member, const XUIElementPropVal* value, const char* hint,
                      PFN_SETPROP setter = nullptr, PFN_GETPROP getter = nullptr) {
            XUIElementPropDef d = XuiPropDef<XuiElement>(XuiSharedPropName(name), type, member, value, hint);
            if (setter)
                d.pfnSetProp = setter;
            if (getter)
                d.pfnGetProp = getter;
            return d;
        };
        table[0] = def("Anchor", XUI_EPT_UNSIGNED, &XuiElement::m_Anchor, XuiDefault_UnsignedZero(),
                       "combobox unsigned anchor");
        table[1] = def("BlendMode", XUI_EPT_UNSIGNED, &XuiElement::m_BlendMode, XuiDefault_UnsignedZero(),
                       "combobox unsigned blendmode");
        table[2] = def("ClipChildren", XUI_EPT_BOOL, &XuiElement::m_ClipChildren, XuiDefault_False(), "checkbox bool");
        table[3] = def("ColorWriteFlags", XUI_EPT_UNSIGNED, &XuiElement::m_ColorWriteFlags, XuiDefault_UnsignedZero(),
                       "dialog unsigned colorflag");
        table[4] = def("DisableFocusRecursion", XUI_EPT_BOOL, &XuiElement::m_DisableFocusRecursion, XuiDefault_False(),
                       "checkbox bool");
        table[5] = def("DisableTimelineRecursion", XUI_EPT_BOOL, &XuiElement::m_DisableTimelineRecursion,
                       XuiDefault_False(), "checkbox bool");
        table[6] = def("EnableEffects", XUI_EPT_BOOL, &XuiElement::m_EnableEffects, XuiDefault_False(),
                       "checkbox bool", &XuiElement_SetEnableEffects);
        table[7] = def("Height", XUI_EPT_FLOAT, &XuiElement::m_Height, XuiDefault_FloatZero(), "lineedit float",
                       &XuiElement_SetHeight);
        table[8] = def("Id", XUI_EPT_STRING, &XuiElement::m_Id, XuiDefault_EmptyString(), "lineedit string");
        table[9] = def("Opacity", XUI_EPT_FLOAT, &XuiElement::m_Opacity, XuiDefault_FloatOne(), "lineedit float",
                       &XuiElement_SetOpacity);
        table[10] = def("Pivot", XUI_EPT_VECTOR, &XuiElement::m_Pivot, XuiDefault_Vector(), "lineedit vector",
                        &XuiElement_SetPivot, &XuiElement_GetPivot);
        table[11] = def("Position", XUI_EPT_VECTOR, &XuiElement::m_Position, XuiDefault_Vector(), "lineedit vector",
                        &XuiElement_SetPosition, &XuiElement_GetPosition);
        table[12] = def("Rotation", XUI_EPT_QUATERNION, &XuiElement::m_Rotation, XuiDefault_Quaternion(),
                        "spinbox rotation", &XuiElement_SetRotation);
        table[13] = def("Scale", XUI_EPT_VECTOR, &XuiElement::m_Scale, XuiDefault_ScaleVector(), "lineedit vector",
                        &XuiElement_SetScale);
        table[14] = def("Show", XUI_EPT_BOOL, &XuiElement::m_Show, XuiDefault_True(), "checkbox bool",
                        &XuiElement_SetShow);
        table[15] = def("Width", XUI_EPT_FLOAT, &XuiElement::m_Width, XuiDefault_FloatZero(), "lineedit float",
                        &XuiElement_SetWidth);
        // Entries may change places here, so the indexes used above mean nothing once the table is
        // filled.
        XuiSortPropDefs(table, 16);
        filled = true;
    }
    *count = 16;
    return table;
}

// The bit says which part of the transform changed, so it has to match the member passed in.
void XuiElement::StoreVector(XUIVector& member, const XUIVector& value, uint32_t bit)
{
    // An equal value returns early and spares the walk over the whole subtree that marking costs.
    // The comparison is by bytes, so 0.0 and -0.0 count as different and merely cause one more
    // update.
    if (memcmp(&member, &value, sizeof(XUIVector)) == 0)
        return;
    member = value;
    SetTransfromInfoChangeBits(bit);
}

// Does for the quaternion what StoreVector does for vectors: unchanged bytes mark nothing.
void XuiElement::StoreRotation(const XUIQuaternion& value)
{
    if (memcmp(&m_Rotation, &value, sizeof(XUIQuaternion)) == 0)
        return;
    m_Rotation = value;
    SetTransfromInfoChangeBits(XUI_XFORM_ROTATION);
}

// Creation and destruction

XUIRESULT XuiElement::OnCreate()
{
    m_hObj->renderDelegate.Bind<XuiElement, &XuiElement::OnRender>(this);
    // The matrices get a defined value before the first update, so a getter that runs earlier
    // reads the identity.
    m_LocalXForm = tMath::tMatrix4Const<float>::Identity;
    m_CachedXForm = tMath::tMatrix4Const<float>::Identity;
    m_FullXForm = tMath::tMatrix4Const<float>::Identity;
    // The empty-string default is released when the runtime stops and comes
    // back on its next use.
    XuiDefault_EmptyString();
    // Runs each default through its property's setter; the first setter to fail makes the creation
    // fail with its code.
    return Xui::XuiSetDefaultProps(this, &_GetPropDef);
}

XuiElement::~XuiElement()
{
    // No element may keep a pointer to a freed one: an element destroyed
    // while still linked leaves its parent's list first, and children and
    // unlinked elements that still name it as their parent forget it.
    if (m_pParent && m_pParent->IsChild(this))
        Unlink(false);
    // Has to follow Unlink, which adds the element to the parent's m_Referrers; this takes it out
    // again, so that the parent does not later write to a freed element.
    DropParentRef();
    // Children whose destruction failed outlive the element; they are left
    // detached, with no parent and no siblings to mend or follow later.
    for (XuiElement* child = m_pFirstChild; child;) {
        XuiElement* next = child->m_pNext;
        if (child->m_pParent == this)
            child->m_pParent = nullptr;
        child->m_pPrev = nullptr;
        child->m_pNext = nullptr;
        child = next;
    }
    m_pFirstChild = nullptr;
    m_pLastChild = nullptr;
    // These name this element as their parent but are not in its child list, so the loop above
    // does not reach them.
    for (XuiElement* referrer : m_Referrers)
        referrer->m_pParent = nullptr;
    // OnDestroy sets the pointer to null after freeing the timeline, so it is not freed a second
    // time here.
    if (m_pTimeline) {
        XUITimeline_Destruct(m_pTimeline);
        XuiFree(m_pTimeline);
    }
    // The modifier belongs to the element and lives as long as it does; a pointer obtained from
    // GetLocalModifier must not be kept beyond that.
    XuiFree(m_pLocalModifier);
}

// Removes the element from its parent's m_Referrers but leaves m_pParent set. Callers assign the
// new parent afterwards, since the old one is needed to find the list. For an element that is in
// the child list there is normally nothing to remove.
void XuiElement::DropParentRef()
{
    if (!m_pParent)
        return;
    std::vector<XuiElement*>& list = m_pParent->m_Referrers;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

XUIRESULT XuiElement::OnDestroy()
{
    Xui::XuiKillAllTimer(m_hObj);
    Xui::XuiUnlinkFocusObj(m_hObj);
    if (m_pTimeline) {
        // The animation has to let go of the timeline before its memory is freed.
        XuiAnimRemoveTimeline(m_pTimeline);
        XUITimeline_Destruct(m_pTimeline);
        XuiFree(m_pTimeline);
        m_pTimeline = nullptr;
    }
    for (XuiElement* child = m_pFirstChild; child;) {
        // Read before the call, because a destroyed child takes itself out of the list and its
        // links are gone with it.
        XuiElement* next = child->m_pNext;
        XUIRESULT hr = XuiDestroyObject(child->m_hObj);
        // One child that fails does not stop the others, and the result stays XUI_S_OK. The child
        // remains linked until the destructor detaches it.
        if (XUI_FAILED(hr)) {
            TraceCategoryGuard guard(kTraceCategoryAll);
            trace("Class/XuiElementClass", __LINE__, false, false, false, "%s %s XM_DESTROY message not handled!",
                  "[Xui Runtime] Error:", child->m_Id.c_str());
        }
        child = next;
    }
    return XUI_S_OK;
}

// Message handlers

XUIRESULT XuiElement::OnRender(XUIMessageRender* render, int32_t& handled)
{
    // Set before the show test, so a hidden element still counts as having answered.
    handled = 1;
    if (!m_Show || !m_bShowState)
        return XUI_S_OK;
    // With a null parent matrix the update fetches the parent's matrix itself, bringing the
    // ancestors up to date first.
    UpdateXForm(nullptr, 0, nullptr);
    XUIRESULT hr = DrawChildren(render);
    return XUI_FAILED(hr) ? hr : XUI_S_OK;
}

XUIRESULT XuiElement::DrawChildren(XUIMessageRender* render)
{
    GLPort::tglPushMulAlpha(m_Opacity);
    XUIMessageRender childRender;
    XUIMessage message;
    // One message serves all children. It carries this element's blend mode, and a null device
    // context when no render data came in.
    XuiMessageRender(&message, &childRender, render ? render->hDC : nullptr, 0, m_BlendMode);
    XUIRESULT hr = XUI_S_OK;
    for (XuiElement* child = m_pFirstChild; child; child = child->m_pNext) {
        // The message is reused, so the mark left by the previous child has to be cleared.
        message.bHandled = 0;
        hr = XuiInvokeRender(OuterOf(child), &message);
        if (XUI_FAILED(hr))
            break;
    }
    // A failing child only leaves the loop, so this pop still runs and matches the push at the
    // top.
    GLPort::tglPopAlpha();
    return hr;
}

XUIRESULT XuiElement::OnHittest(XUIMessageHittest* hit, int32_t& handled)
{
    handled = 1;
    // A hidden element leaves bHit as the sender set it, so senders start it at 0.
    if (!hit || !AskShowState(XuiGetOuter(m_hObj)))
        return XUI_S_OK;
    // The point is tested against this element's own rectangle first, so a child that sticks out
    // of it is not hit through this handler outside that rectangle. HitTest uses the full matrix
    // as last computed.
    if (!HitTest(XUIVector{hit->x, hit->y, 0.0f})) {
        hit->bHit = 0;
        return XUI_S_OK;
    }
    if (!m_pFirstChild) {
        hit->bHit = 1;
        return XUI_S_OK;
    }
    // A container is hit only where one of its children is.
    hit->bHit = 0;
    for (XuiElement* child = m_pLastChild; child; child = child->m_pPrev) {
        // Each child gets its own data, so one that fails halfway cannot alter the answer. The
        // coordinates go down unchanged, because each element inverts its own full matrix.
        XUIMessageHittest childHit = {hit->x, hit->y, 0};
        XUIRESULT hr = XuiSendMessageData(OuterOf(child), XM_HITTEST, &childHit, sizeof(childHit));
        if (XUI_SUCCEEDED(hr) && childHit.bHit) {
            hit->bHit = childHit.bHit;
            break;
        }
    }
    return XUI_S_OK;
}

XUIRESULT XuiElement::OnGetBounds(XUIMessageGetBounds* bounds, int32_t& handled)
{
    if (bounds) {
        bounds->width = m_Width;
        bounds->height = m_Height;
    }
    handled = 1;
    return XUI_S_OK;
}

XUIRESULT XuiElement::OnTimelineEnd(_XUIOBJ*, int32_t& handled)
{
    handled = 1;
    // Moves the element's own timeline to the frame that its nTime converts to, before the
    // children's timelines are stopped.
    if (m_pTimeline)
        XuiElementGotoTimeline(m_hObj, XuiTimeToFrame(m_pTimeline->nTime), 1);
    if (!m_DisableTimelineRecursion) {
        for (XuiElement* child = m_pFirstChild; child; child = child->m_pNext)
            XuiElementStopTimeline(child->m_hObj, 1);
    }
    // Only an element with a timeline of its own reports the end of a transition, and only while
    // its scene is in one. The message starts at the element's outer object and bubbles from
    // there.
    if (m_pTimeline) {
        Xui::XuiScene* scene = Xui::XuiSceneFromHandle(m_hObj);
        if (scene && scene->m_bInTransition) {
            _XUIOBJ* outer = XuiGetOuter(m_hObj);
            XUIMessageTransition data;
            XUIMessage message;
            XuiMessageTransitionEnd(&message, &data, scene->m_nTransitionKind, scene->m_nEndAction,
                                    scene->m_nNavLayer, outer);
            XuiBubbleMessage(outer, &message);
        }
    }
    return XUI_S_OK;
}

XUIRESULT XuiElement::OnGetShowState(int32_t* show, int32_t& handled)
{
    // Two flags have to agree: m_Show, which the Show property writes, and m_bShowState, which the
    // message below writes.
    if (show)
        *show = (m_Show && m_bShowState) ? 1 : 0;
    handled = 1;
    return XUI_S_OK;
}

XUIRESULT XuiElement::OnSetShowState(int32_t show, int32_t& handled)
{
    // Showing sets both flags, hiding clears only m_bShowState. An element with m_Show 1 that is
    // sent 0 keeps m_Show 1 and is hidden; one with m_Show 0 that is sent 1 ends with both set and
    // is visible. Writing the Show property alone does not bring back an element hidden by this
    // message.
    if (show)
        m_Show = show;
    m_bShowState = show;
    handled = 1;
    return XUI_S_OK;
}

XUIRESULT XuiElement::OnInit(XUIMessageInit*, int32_t& handled)
{
    handled = 1;
    return XUI_S_OK;
}

XUIRESULT XuiElement::OnInitResources(XUIMessage*, int32_t& handled)
{
    handled = 1;
    return XUI_S_OK;
}

XUIRESULT XuiElement::OnTimelinePause(XUIMessage* message, int32_t&)
{
    return TimelinePauseOrResume(true, message ? message->dwMessage : XM_TIMELINE_PAUSE);
}

XUIRESULT XuiElement::OnTimelineResume(XUIMessage* message, int32_t&)
{
    return TimelinePauseOrResume(false, message ? message->dwMessage : XM_TIMELINE_RESUME);
}

XUIRESULT XuiElement::TimelinePauseOrResume(bool pause, uint32_t id)
{
    if (m_pTimeline) {
        // Both states are shifted and restored by the same rule, so they cannot get out of step.
        int32_t* states[] = {&m_pTimeline->ctl.nRunState, &m_pTimeline->nSettleState};
        // A timeline played or stopped while paused holds no paused mark:
        // resuming leaves its state as it is (shifting it would turn a stop
        // into a run that no clock ticks).
        for (int32_t* state : states) {
            // The old state moves to the upper 16 bits and the paused mark takes the lower ones: a
            // state of 1 becomes 65536 plus the mark, and the shift on resuming gives 1 again. The
            // state therefore has to fit in 16 bits. The multiplication is unsigned, so a negative
            // state does not overflow a signed integer.
            if (pause)
                *state = int32_t(uint32_t(*state) * 65536u + XUI_TIMELINE_PAUSED);
            else if (*state & XUI_TIMELINE_PAUSED)
                *state >>= 16;
        }
    }
    // No class but this one answers the message: the visual and the
    // children are paused or resumed here, without a message each (a book
    // page holds hundreds of elements, all of them reached on the frame the
    // book HUD opens or closes).
    Xui::XuiControl* control = Xui::XuiControlFromHandle(m_hObj);
    // The visual is reached through the control's handle, since the loop below follows the child
    // list only.
    if (XuiElement* visual = control ? XuiElementFromHandle(control->m_hVisual) : nullptr)
        visual->TimelinePauseOrResume(pause, id);
    for (XuiElement* child = m_pFirstChild; child; child = child->m_pNext)
        child->TimelinePauseOrResume(pause, id);
    return XUI_S_OK;
}

XUIRESULT XuiElement::OnGetDisableFocusRecursion(int32_t* disable, int32_t& handled)
{
    if (disable)
        *disable = m_DisableFocusRecursion;
    handled = 1;
    return XUI_S_OK;
}

XUIRESULT XuiElement::OnSetDisableFocusRecursion(int32_t disable, int32_t& handled)
{
    m_DisableFocusRecursion = disable;
    handled = 1;
    return XUI_S_OK;
}

// The tree

bool XuiElement::IsChild(const XuiElement* element) const
{
    // Looks at direct children only, and by pointer. The list decides, not m_pParent, because an
    // unlinked or merely attached element still names a parent that does not list it.
    for (const XuiElement* child = m_pFirstChild; child; child = child->m_pNext) {
        if (child == element)
            return true;
    }
    return false;
}

// Reads the index instead of the list, so it knows children under the id they had when linked.
// When several share an id, any one of them may come back, not necessarily the first in the list.
// A null id is looked up as an empty one.
XuiElement* XuiElement::GetChildById(const char* id)
{
    auto it = m_ChildIndex.find(id ? id : "");
    return it == m_ChildIndex.end() ? nullptr : XuiElementFromHandle(it->second);
}

namespace {

// Steps shared by the three ways of linking: the checks, then the child
// leaves its current parent.
XUIRESULT PrepareLink(XuiElement* parent, XuiElement* child, bool notify)
{
    if (!child)
        return XUI_E_POINTER;
    // A child already in this list is refused, so linking again cannot be used to move it;
    // XuiSwapOrder changes places within a list.
    if (parent->IsChild(child))
        return XUI_E_FAIL;
    // Linking an element under itself or under its own subtree would make
    // the tree a cycle.
    for (XuiElement* up = parent; up; up = up->m_pParent) {
        // The climb starts at the parent itself, which also covers an element linked under itself.
        // Up to here nothing has changed, so a refused call leaves both trees as they were.
        if (up == child) {
            trace(__FILE__, __LINE__, false, false, false, "XuiElement: \"%s\" cannot be linked under its own subtree",
                  child->m_Id.c_str());
            return XUI_E_FAIL;
        }
    }
    // The order matters: Unlink enters the child in the old parent's m_Referrers, and
    // DropParentRef removes it while m_pParent still names that parent. The result of Unlink is
    // not needed, as an element that was only attached has no list to leave.
    child->Unlink(notify);
    child->DropParentRef();
    child->m_pParent = parent;
    return XUI_S_OK;
}

XUIRESULT FinishLink(XuiElement* parent, XuiElement* child, bool notify)
{
    // The new parent's matrix enters the child's full matrix, so the whole subtree has to be
    // recomputed.
    child->SetTransfromInfoChangeBits(Xui::XUI_XFORM_ANCESTOR);
    // The entry keeps the id of this moment and does not follow later changes, which is why Unlink
    // can also search by handle.
    parent->m_ChildIndex.emplace(child->m_Id, child->m_hObj);
    if (!notify)
        return XUI_S_OK;
    _XUIOBJ* outer = OuterOf(parent);
    XUIMessageParentChanged changed = {1, outer, outer};
    XuiSendMessageData(outer, XM_PARENT_CHANGED, &changed, sizeof(changed));
    _XUIOBJ* childOuter = OuterOf(child);
    XUIMessage message;
    XuiMessageChildAdded(&message, &childOuter);
    // This result is only about the notification; the child is already linked when it comes back.
    // AddChildEnd passes it on, the other two ways of linking drop it.
    return XuiSendMessage(outer, &message);
}

}  // namespace

XUIRESULT XuiElement::AddChildTop(XuiElement* child, bool notify)
{
    XUIRESULT hr = PrepareLink(this, child, notify);
    if (XUI_FAILED(hr))
        return hr;
    // The sibling links are set after PrepareLink, because unlinking from the old parent clears
    // them. At the head of the list the child is drawn first, below its siblings.
    child->m_pPrev = nullptr;
    child->m_pNext = m_pFirstChild;
    if (m_pFirstChild)
        m_pFirstChild->m_pPrev = child;
    else
        m_pLastChild = child;
    m_pFirstChild = child;
    FinishLink(this, child, notify);
    return XUI_S_OK;
}

// The new child is drawn last, above its siblings. With notify set, a failure can come from the
// receiver of the child-added message, and the child stays linked even then.
XUIRESULT XuiElement::AddChildEnd(XuiElement* child, bool notify)
{
    XUIRESULT hr = PrepareLink(this, child, notify);
    if (XUI_FAILED(hr))
        return hr;
    child->m_pPrev = m_pLastChild;
    child->m_pNext = nullptr;
    if (m_pLastChild)
        m_pLastChild->m_pNext = child;
    else
        m_pFirstChild = child;
    m_pLastChild = child;
    return FinishLink(this, child, notify);
}

// Places the child after previous, or before next when previous is null. The ends of the list and
// the case without neighbours go to the two other functions, so the code below need not handle a
// missing neighbour. Both neighbours have to be children of this element.
XUIRESULT XuiElement::InsertChild(XuiElement* child, XuiElement* previous, XuiElement* next, bool notify)
{
    if ((!previous && !next) || (previous && previous == m_pLastChild))
        return AddChildEnd(child, notify);
    if (next && next == m_pFirstChild)
        return AddChildTop(child, notify);
    XUIRESULT hr = PrepareLink(this, child, notify);
    if (XUI_FAILED(hr))
        return hr;
    // Here next is not the first child, so it has a sibling before it. With A, B, C and next at C,
    // previous becomes B and the list ends as A, B, the child, C.
    if (!previous)
        previous = next->m_pPrev;
    child->m_pPrev = previous;
    child->m_pNext = previous->m_pNext;
    previous->m_pNext->m_pPrev = child;
    previous->m_pNext = child;
    FinishLink(this, child, notify);
    return XUI_S_OK;
}

XUIRESULT XuiElement::Unlink(bool notify)
{
    XuiElement* parent = m_pParent;
    // An element without a parent, or whose parent has no children, is already unlinked; that
    // counts as success.
    if (!parent || !parent->m_pFirstChild)
        return XUI_S_OK;
    // The parent has children but this is not one of them: the element was attached or unlinked
    // earlier, and its links must not be used to mend that list.
    if (!parent->IsChild(this))
        return kNotFound;
    if (m_pPrev)
        m_pPrev->m_pNext = m_pNext;
    else
        parent->m_pFirstChild = m_pNext;
    if (m_pNext)
        m_pNext->m_pPrev = m_pPrev;
    else
        parent->m_pLastChild = m_pPrev;
    // Out of the list the element has no siblings: its former neighbours may
    // be destroyed while it lives on (an unlinked scene), and a handle kept
    // by a script must never lead to them.
    m_pPrev = nullptr;
    m_pNext = nullptr;
    // m_pParent stays set after unlinking, so the parent has to remember the element and clear
    // that pointer when it is destroyed itself.
    parent->m_Referrers.push_back(this);

    // The entry was made under the id the child had when it was linked; after
    // a change of id it is found by its handle, so that no entry outlives
    // the child.
    auto range = parent->m_ChildIndex.equal_range(m_Id);
    auto entry = parent->m_ChildIndex.end();
    for (auto it = range.first; it != range.second; ++it) {
        // Siblings may share an id, so only the handle tells which entry is this element's.
        if (it->second == m_hObj) {
            entry = it;
            break;
        }
    }
    if (entry == parent->m_ChildIndex.end()) {
        for (auto it = parent->m_ChildIndex.begin(); it != parent->m_ChildIndex.end(); ++it) {
            if (it->second == m_hObj) {
                entry = it;
                break;
            }
        }
    }
    if (entry != parent->m_ChildIndex.end())
        parent->m_ChildIndex.erase(entry);

    if (!notify)
        return XUI_S_OK;
    // Sent to the element that left, when the list and the index are already mended, so its
    // handler sees the tree without it. The first field is 0 here and 1 when linking.
    XUIMessageParentChanged changed = {0, OuterOf(parent), nullptr};
    return XuiSendMessageData(XuiGetOuter(m_hObj), XM_PARENT_CHANGED, &changed, sizeof(changed));
}

XUIRESULT XuiElement::AttachToParent(XuiElement* parent, uint32_t)
{
    // A list the element stays in under another parent reference would not
    // be mended when the element goes.
    if (m_pParent && m_pParent != parent && m_pParent->IsChild(this))
        Unlink(false);
    // Takes the element off the old parent's m_Referrers while m_pParent still points there.
    // Attaching to null ends here, with no parent left.
    DropParentRef();
    m_pParent = parent;
    // An attached element follows its parent upwards, for transforms and searches, but the
    // parent's child loops do not reach it. It is noted as a referrer only when the child list
    // does not already hold it, since the destructor deals with listed children separately.
    if (parent && !parent->IsChild(this))
        parent->m_Referrers.push_back(this);
    return XUI_S_OK;
}

_XUIOBJ* XuiElement::Find(const char* path, _XUICLASS* hClass)
{
    std::vector<std::string> segments = SplitPath(path ? path : "");
    // A path of one segment goes to the index of direct children and hClass is not consulted;
    // longer paths walk the lists and test the class of the element they end at.
    if (segments.size() == 1)
        return OwnHandle(GetChildById(segments[0].c_str()));
    return ClassFiltered(WalkPath(m_pFirstChild, segments), hClass);
}

// Transforms

void XuiElement::SetTransfromInfoChangeBits(uint32_t bits)
{
    // Bits add up until the next update, so several changes in one frame cost one recomputation
    // per element.
    m_dwTransformBits |= bits;
    Xui::XuiControl* control = Xui::XuiControlFromHandle(m_hObj);
    if (control && control->m_hVisual) {
        if (XuiElement* visual = XuiElementFromHandle(control->m_hVisual))
            visual->SetTransfromInfoChangeBits(bits | XUI_XFORM_ANCESTOR);
    }
    // The matrices of descendants contain this one's, so they also get the ancestor bit. A new
    // position here reaches a child as position plus ancestor, and the ancestor bit makes it
    // rebuild.
    for (XuiElement* child = m_pFirstChild; child; child = child->m_pNext)
        child->SetTransfromInfoChangeBits(bits | XUI_XFORM_ANCESTOR);
}

// Builds the local matrix as minus pivot, then scale, then rotation, then plus pivot and position,
// and multiplies it by the parent's. The pivot thus stays fixed: with pivot x 10, scale 2 and
// position 100, x 10 becomes (10 - 10) * 2 + 110 = 110, which is position plus pivot, and x 0
// becomes 90. Without bits or modifier flags the old matrices stay valid.
void XuiElement::RecomputeXForm(const XUIMatrix* parentMatrix, int32_t* changed)
{
    const uint32_t bits = GetTransfromInfoChangeBits();
    XuiElementLocalModifier* mod = m_pLocalModifier;
    const uint8_t modFlags = mod ? mod->flags : 0;
    if (!bits && !modFlags)
        return;
    // Only ever set to 1, not cleared when nothing changed, so the caller has to set it to 0
    // beforehand.
    if (changed)
        *changed = 1;

    const uint8_t modShape = XuiElementLocalModifier::kScale | XuiElementLocalModifier::kRotation;
    if ((bits & (XUI_XFORM_PIVOT | XUI_XFORM_SCALE | XUI_XFORM_ROTATION | XUI_XFORM_ANCESTOR)) || (modFlags & modShape)) {
        XUIMatrix m = tMath::tMatrix4Const<float>::Identity;
        m[3][0] = -m_Pivot.x;
        m[3][1] = -m_Pivot.y;
        m[3][2] = -m_Pivot.z;
        // The z scale of the property is not applied; the modifier's is.
        ScaleColumn(m, 0, m_Scale.x);
        ScaleColumn(m, 1, m_Scale.y);
        if (modFlags & XuiElementLocalModifier::kScale) {
            ScaleColumn(m, 0, mod->sx);
            ScaleColumn(m, 1, mod->sy);
            ScaleColumn(m, 2, mod->sz);
        }
        if (tMath::tQuaternionIsIdentity(AsQuaternion(m_Rotation)))
            m_LocalXForm = m;
        else
            tMath::tMatrixMultiply(m_LocalXForm, m, tMath::tQuaternionRotationMatrix4(AsQuaternion(m_Rotation)));
        if (modFlags & XuiElementLocalModifier::kRotation) {
            tMath::tVector<float, 4> q(mod->qx, mod->qy, mod->qz, mod->qw);
            if (!tMath::tQuaternionIsIdentity(q))
                tMath::tMatrixMultiply(m_LocalXForm, m_LocalXForm, tMath::tQuaternionRotationMatrix4(q));
        }
        // Kept before pivot and position are added back, so a move alone can start from here
        // without repeating scale and rotation.
        m_CachedXForm = m_LocalXForm;
    } else if (bits & XUI_XFORM_POSITION) {
        // Only the position changed. Starting from the kept matrix drops the old position, which
        // would otherwise still be in row 3 when the new one is added.
        m_LocalXForm = m_CachedXForm;
    }
    // Only x and y of pivot and position come back: z stays at -pivot z.
    if (bits) {
        m_LocalXForm[3][0] += m_Pivot.x + m_Position.x;
        m_LocalXForm[3][1] += m_Pivot.y + m_Position.y;
    }
    if (modFlags) {
        m_LocalXForm[3][0] += mod->tx;
        m_LocalXForm[3][1] += mod->ty;
    }
    // Clears this element's bits only. Descendants keep theirs and recompute when their own update
    // comes.
    ClearTransfromInfoChangeBits();

    // A matrix passed in is taken as the parent's current one and the ancestors are not visited;
    // without it the next branch does the climbing.
    if (parentMatrix) {
        tMath::tMatrixMultiply(m_FullXForm, m_LocalXForm, *parentMatrix);
    } else if (m_pParent) {
        // Each ancestor updates its own parent first, so an update may start anywhere in the tree
        // and still use current matrices up to the root.
        m_pParent->UpdateXForm(nullptr, 0, nullptr);
        m_FullXForm = tMath::FMatrixMultiply_4x4_43(m_LocalXForm, m_pParent->m_FullXForm);
    } else {
        m_FullXForm = m_LocalXForm;
    }
    // A modifier acts for one update only.
    if (mod)
        mod->flags = 0;
}

// Maps a point from the space of the full matrix back to the element: one that lies at x 100,
// unscaled and unrotated, turns 130 into 30. Pending changes are not applied here, so the caller
// updates first when they matter. The inverse is computed anew on each call.
XUIVector XuiElement::TransToLocalCoord(const XUIVector& point) const
{
    return TransformPoint(point, tMath::tMatrixInvert(m_FullXForm));
}

// The edges belong to the element: with a width of 50 both 0 and 50 are hits. Testing in local
// space makes rotated and scaled elements work with the same plain rectangle.
bool XuiElement::HitTest(const XUIVector& point) const
{
    XUIVector local = TransToLocalCoord(point);
    return !(local.x < 0.0f || local.x > m_Width || local.y < 0.0f || local.y > m_Height);
}

// Allocated on first use and zeroed, so no flag is set and the modifier has no effect until the
// caller fills it in. Null when memory runs out. RecomputeXForm clears the flags after using them,
// so the caller sets them anew for each update it should affect.
Xui::XuiElementLocalModifier* XuiElement::GetLocalModifier()
{
    if (!m_pLocalModifier) {
        void* memory = XuiAllocTaggedFunc(sizeof(XuiElementLocalModifier), "Class/XuiElementClass", "GetLocalModifier",
                                          __LINE__);
        if (!memory)
            return nullptr;
        memset(memory, 0, sizeof(XuiElementLocalModifier));
        m_pLocalModifier = static_cast<XuiElementLocalModifier*>(memory);
    }
    return m_pLocalModifier;
}

// Overwrites the flag in the whole child tree, so differences set earlier on single descendants
// are lost. Null is ignored.
void XuiElement::EnableInput(XuiElement* element, int32_t enabled)
{
    if (!element)
        return;
    element->m_bInputEnabled = enabled;
    for (XuiElement* child = element->m_pFirstChild; child; child = child->m_pNext)
        EnableInput(child, enabled);
}

void XuiElement::PropertiesCommitPerFrameNotify()
{
    if (m_pfnCommitPerFrame)
        m_pfnCommitPerFrame(XuiGetOuter(m_hObj));
}

void XuiElement::PropertyChangedNotify(const char* name)
{
    if (m_pfnPropertyChanged)
        m_pfnPropertyChanged(name, XuiGetOuter(m_hObj));
}

// Flat functions of the namespace

XUIRESULT Xui::XuiSetDefaultProps(void* instance, PFN_GETPROPDEF getPropDef)
{
    // The first setter that fails ends the loop: properties before it in the table have their
    // defaults, those after it keep what they had.
    uint32_t count = 0;
    const XUIElementPropDef* table = getPropDef(&count);
    for (uint32_t i = 0; i < count; ++i) {
        XUIRESULT hr = table[i].pfnSetProp(table[i].dwId, instance, table[i].pDefaultVal);
        if (XUI_FAILED(hr))
            return hr;
    }
    return XUI_S_OK;
}

XUIRESULT Xui::XuiElementAddChildNotify(_XUIOBJ* hParent, _XUIOBJ* hChild, int32_t notify)
{
    XuiElement* parent = XuiElementFromHandle(hParent);
    XuiElement* child = XuiElementFromHandle(hChild);
    if (!parent || !child)
        return XUI_E_INVALID_OBJECT;
    return parent->AddChildEnd(child, notify != 0);
}

XUIRESULT Xui::XuiElementAttachToParent(_XUIOBJ* hChild, _XUIOBJ* hParent)
{
    // A parent handle without an element is passed on as null, which detaches the child instead of
    // failing.
    return WithElement(hChild, [&](XuiElement* e) { return e->AttachToParent(XuiElementFromHandle(hParent), 0); });
}

int Xui::XuiSwapOrder(_XUIOBJ* a, _XUIOBJ* b)
{
    XuiElement* ea = XuiElementFromHandle(a);
    XuiElement* eb = XuiElementFromHandle(b);
    // Only two different elements that name the same parent can change places; otherwise the
    // answer is 0 and nothing moves.
    if (!ea || !eb || ea == eb || ea->m_pParent != eb->m_pParent)
        return 0;
    XuiElement* parent = ea->m_pParent;
    // Elements that are not (or no longer) in the list keep their places.
    if (!parent || !parent->IsChild(ea) || !parent->IsChild(eb))
        return 0;
    // Writes the new order down and relinks the whole list from it, so neighbours need no special
    // case: swapping B and C in A, B, C, D gives A, C, B, D.
    std::vector<XuiElement*> order;
    for (XuiElement* child = parent->m_pFirstChild; child; child = child->m_pNext)
        order.push_back(child == ea ? eb : child == eb ? ea : child);
    XuiElement* previous = nullptr;
    for (XuiElement* child : order) {
        child->m_pPrev = previous;
        if (previous)
            previous->m_pNext = child;
        previous = child;
    }
    // Both elements were found in the list, so it is not empty and previous is the last of the new
    // order.
    previous->m_pNext = nullptr;
    parent->m_pFirstChild = order.front();
    parent->m_pLastChild = order.back();
    return 1;
}

int Xui::XuiElementIsVisible(_XUIOBJ* hObj)
{
    // No handle counts as visible, and so does a handle without an element, because the loop below
    // then does not run.
    if (!hObj)
        return 1;
    int shown = 1;
    // Asks the element and each ancestor by message and stops at the first that is hidden. Opacity
    // and the view are not looked at, unlike in XuiIsElementVisible.
    for (XuiElement* e = XuiElementFromHandle(hObj); e && shown; e = e->m_pParent)
        shown = AskShowState(XuiGetOuter(e->m_hObj)) ? 1 : 0;
    return shown;
}

namespace {

// The culling test of XuiIsElementVisible on the element itself.
int ElementVisible(XUIMessageRender* render, XuiElement* e)
{
    // Only the element's own flags are tested, not those of its ancestors; OnRender already draws
    // no children for a hidden parent.
    if (!e->m_Show || !e->m_bShowState || FloatHack::NearlyZero(e->m_Opacity))
        return 0;
    Xui::XuiCullInfo* cull = render ? Xui::XuiGetCullInfo(static_cast<_XUIDC*>(render->hDC)) : nullptr;
    if (!cull || !cull->bEnabled)
        return 1;
    // A counter of 0 means not yet tested or last seen outside, and such an element is tested on
    // every call. A positive counter means last seen inside.
    if (e->m_nVisibilityRetest != 0) {
        // After a test that finds it inside, the counter is 1 and the next 48 calls, counting 2 to
        // 49, answer 1 untested; the call that reaches 50 tests again. An element that leaves the
        // view may thus be drawn a little longer, but one that enters is noticed at once.
        if (++e->m_nVisibilityRetest <= kVisibilityRetestPeriod)
            return 1;
        e->m_nVisibilityRetest = 1;
    }
    XUIMessageGetBounds bounds = {0.0f, 0.0f};
    XUIMessage message;
    XuiMessage(&message, XM_GET_BOUNDS);
    message.cbData = sizeof(bounds);
    message.pvData = &bounds;
    XUIRESULT hr = XuiSendMessage(XuiGetOuter(e->m_hObj), &message);
    // Without an answer the box shrinks to the element's origin, so the element is judged by that
    // single point.
    if (XUI_FAILED(hr) || !message.bHandled)
        bounds = {0.0f, 0.0f};
    tMath::tAABB<float, 2> box(tMath::tVector<float, 2>(0.0f, 0.0f), tMath::tVector<float, 2>(bounds.width, bounds.height));
    box = tMath::tAABB<float, 2>(box);  // min and max per axis
    // Two steps, from local space through the element's full matrix and then through the view's
    // matrix, where the limits below apply. The full matrix must be current, so
    // XuiBeginElementDraw updates it beforehand.
    tMath::tAabb3TransformCoord(box, e->m_FullXForm);
    tMath::tAabb3TransformCoord(box, cull->matrix);
    // The comparisons are strict, so a box that only touches the edge of the view still counts as
    // visible.
    if (box.max.y < cull->fMinY || box.min.y > cull->fMaxY || box.max.x < cull->fMinX || box.min.x > cull->fMaxX) {
        e->m_nVisibilityRetest = 0;
        return 0;
    }
    if (e->m_nVisibilityRetest == 0)
        e->m_nVisibilityRetest = 1;
    return 1;
}

}  // namespace

int Xui::XuiIsElementVisible(XUIMessageRender* render, _XUIOBJ* hObj)
{
    XuiElement* e = XuiElementFromHandle(hObj);
    return e ? ElementVisible(render, e) : 0;
}

int Xui::XuiBeginElementDraw(XUIMessageRender* render, _XUIOBJ* hObj)
{
    XuiElement* e = XuiElementFromHandle(hObj);
    return e ? XuiBeginElementDraw(render, e) : 0;
}

// When this returns 1 the opacity has been pushed and the caller has to pop it after drawing; when
// it returns 0 nothing was pushed and a pop would remove someone else's. The update comes first
// because both the visibility test and the world matrix depend on it.
int Xui::XuiBeginElementDraw(XUIMessageRender* render, XuiElement* e)
{
    e->UpdateXForm(nullptr, 0, nullptr);
    if (!ElementVisible(render, e))
        return 0;
    RHI::SetMatrix(RHI::MM_World, e->m_FullXForm.data());
    GLPort::tglPushMulAlpha(e->m_Opacity);
    return 1;
}

// Updates before converting, so changes still pending on the element or its ancestors are taken
// into account.
XUIVector Xui::XuiHitTestLocalPoint(XuiElement* element, const XUIMessageHittest& hit)
{
    element->UpdateXForm(nullptr, 0, nullptr);
    return element->TransToLocalCoord(XUIVector{hit.x, hit.y, 0.0f});
}

// Returns the deepest object under the point along a path of suitable objects. A miss, an
// unsuitable class or an opacity near zero ends the branch at once, so nothing below such an
// object is picked.
_XUIOBJ* Xui::XuiPickObject(float x, float y, _XUIOBJ* hObj, _XUICLASS* hClass)
{
    _XUIOBJ* outer = XuiGetOuter(hObj);
    XuiElement* e = XuiElementFromHandle(outer);
    if (!e)
        return nullptr;
    XUIMessageHittest hit = {x, y, 0};
    XUIRESULT hr = XuiSendMessageData(outer, XM_HITTEST, &hit, sizeof(hit));
    if (XUI_FAILED(hr) || !hit.bHit)
        return nullptr;
    // A canvas passes whatever class is asked for, so the search can go through it to its
    // children. When none of them is picked, the canvas itself is the answer.
    if (!XuiIsInstanceOf(outer, hClass) && !XuiIsInstanceOf(outer, XuiCanvas::s_hClass))
        return nullptr;
    if (FloatHack::NearlyZero(e->m_Opacity))
        return nullptr;
    // Goes backwards so that, where children overlap, the one drawn last wins. If none takes the
    // point, the object itself is returned.
    for (XuiElement* child = e->m_pLastChild; child; child = child->m_pPrev) {
        if (_XUIOBJ* picked = XuiPickObject(x, y, OuterOf(child), hClass))
            return picked;
    }
    return outer;
}

XUIVector Xui::XuiTransformCoord(const XUIVector& point, const XUIMatrix& matrix)
{
    return TransformPoint(point, matrix);
}

XUIRESULT Xui::XuiElement_GetLocalHotPoint(XuiElement* element, float x, float y, float* outX, float* outY)
{
    // Uses the matrix as last computed, and either output may be null.
    if (!element)
        return XUI_E_INVALID_OBJECT;
    XUIVector local = element->TransToLocalCoord(XUIVector{x, y, 0.0f});
    if (outX)
        *outX = local.x;
    if (outY)
        *outY = local.y;
    return XUI_S_OK;
}

XUIRESULT Xui::XuiHandOutInputKeyMessage(_XUIOBJ* hObj, XUIMessageInput* key, int32_t down)
{
    XuiElement* e = XuiElementFromHandle(hObj);
    if (!e || !key)
        return XUI_E_INVALID_OBJECT;
    // Each user has a focus of their own, so the user index of the key decides which child is left
    // out. With no focused object no child is skipped.
    _XUIOBJ* focus = XuiGetOuter(XuiElementGetUserFocus(key->dwUserIndex));
    for (XuiElement* child = e->m_pLastChild; child; child = child->m_pPrev) {
        _XUIOBJ* outer = OuterOf(child);
        if (focus && outer == focus)
            continue;
        bool hears = XuiIsInstanceOf(outer, XuiGroup::s_hClass) || XuiIsInstanceOf(outer, XuiScene::s_hClass) ||
                     XuiIsInstanceOf(outer, XuiRadioGroup::s_hClass);
        if (!hears) {
            XuiControl* control = XuiControlFromHandle(outer);
            hears = control && control->m_UnfocusedInput;
        }
        if (hears) {
            // Every receiver gets a fresh copy, so what one handler writes does not reach the
            // next. Their results are not looked at and the loop goes on to all children.
            XUIMessageInput copy = *key;
            XuiSendMessageData(outer, down ? XM_KEY_DOWN : XM_KEY_UP, &copy, sizeof(copy));
        }
    }
    return XUI_S_OK;
}

// Look-up

_XUIOBJ* Xui::XuiFindChild(_XUIOBJ* hObj, const char* path, _XUICLASS* hClass)
{
    XuiElement* e = XuiElementFromHandle(hObj);
    if (!e)
        return nullptr;
    if (path)
        return e->Find(path, hClass);
    // Without a path the first direct child of the class is taken; deeper levels are not searched.
    for (XuiElement* child = e->m_pFirstChild; child; child = child->m_pNext) {
        if (XuiIsInstanceOf(child->m_hObj, hClass))
            return child->m_hObj;
    }
    return nullptr;
}

// Returns the handle of the part that belongs to hClass, where XuiFindChild gives the handle of
// the element itself. With a null class the two agree.
_XUIOBJ* Xui::XuiFindChildWithTypeCast(_XUIOBJ* hObj, const char* path, _XUICLASS* hClass)
{
    _XUIOBJ* found = XuiFindChild(hObj, path, hClass);
    return found && hClass ? XuiDynamicCast(found, hClass) : found;
}

// Searches the whole subtree and returns outer handles, where XuiFindChild follows a path and
// returns the elements' own. At least an id or a class has to be given, as otherwise anything
// would match.
_XUIOBJ* Xui::XuiFindChildAll(_XUIOBJ* hObj, const char* id, _XUICLASS* hClass)
{
    XuiElement* e = XuiElementFromHandle(hObj);
    if (!e || (!id && !hClass))
        return nullptr;
    bool decided = false;
    return FindAll(e, id, hClass, decided);
}

_XUIOBJ* Xui::XuiFindChildAllWithTypeCast(_XUIOBJ* hObj, const char* id, _XUICLASS* hClass)
{
    _XUIOBJ* found = XuiFindChildAll(hObj, id, hClass);
    return found && hClass ? XuiDynamicCast(found, hClass) : found;
}

// The walk starts at the parent's first child, so the object asked about can itself be the answer.
// Because m_pParent survives unlinking, an unlinked element still searches among its former
// siblings.
_XUIOBJ* Xui::XuiFindSiblingByID(_XUIOBJ* hObj, const char* path, _XUICLASS* hClass)
{
    XuiElement* e = XuiElementFromHandle(hObj);
    if (!e || !e->m_pParent)
        return nullptr;
    return ClassFiltered(WalkPath(e->m_pParent->m_pFirstChild, SplitPath(path ? path : "")), hClass);
}

// Starts above the object, so the object itself is not considered, and returns the part cast to
// the class; the variant below returns the ancestor's own handle.
_XUIOBJ* Xui::XuiFindParent(_XUIOBJ* hObj, _XUICLASS* hClass)
{
    XuiElement* e = XuiElementFromHandle(hObj);
    for (XuiElement* up = e ? e->m_pParent : nullptr; up; up = up->m_pParent) {
        if (XuiIsInstanceOf(up->m_hObj, hClass))
            return XuiDynamicCast(up->m_hObj, hClass);
    }
    return nullptr;
}

_XUIOBJ* Xui::XuiFindParent(_XUIOBJ* hObj, const char* id, _XUICLASS* hClass)
{
    XuiElement* e = XuiElementFromHandle(hObj);
    if (!e || (!id && !hClass))
        return nullptr;
    for (XuiElement* up = e->m_pParent; up; up = up->m_pParent) {
        // Both conditions have to hold for the same ancestor, and a null one is ignored.
        if ((!id || up->m_Id == id) && (!hClass || XuiIsInstanceOf(up->m_hObj, hClass)))
            return up->m_hObj;
    }
    return nullptr;
}

const char* Xui::XuiElementGetAbsPath(_XUIOBJ* hObj)
{
    // One buffer serves all calls: the next call, for whatever object, overwrites the text a
    // caller still points to, so it has to be copied if kept.
    static std::string path;
    path.clear();
    XuiElement* e = XuiElementFromHandle(hObj);
    if (!e)
        return path.c_str();
    // Built from the end, each ancestor being put in front: "Button" becomes "Panel/Button" and
    // then "Root/Panel/Button". An object without an element gives an empty text.
    path = e->m_Id;
    for (XuiElement* up = e->m_pParent; up; up = up->m_pParent)
        path = up->m_Id + "/" + path;
    return path.c_str();
}

const char* Xui::XuiBubbleBasePath(_XUIOBJ* hObj, XUIRESULT* result)
{
    // Stays null unless a handler writes it, so a message that succeeds without an answer also
    // gives null. The result code goes out separately, and only when asked for.
    const char* path = nullptr;
    XUIMessage message;
    XuiMessage(&message, XM_GET_BASE_PATH);
    message.cbData = sizeof(path);
    message.pvData = &path;
    XUIRESULT hr = XuiBubbleMessage(hObj, &message);
    if (result)
        *result = hr;
    return XUI_SUCCEEDED(hr) ? path : nullptr;
}

// Flat functions on handles

namespace {
// Copies the member as it is stored, without an update first, so a matrix read this way is the one
// last computed. A bad handle is reported before a null output.
template <class V>
XUIRESULT CopyOut(_XUIOBJ* hObj, V XuiElement::*member, V* out)
{
    return WithElement(hObj, [&](XuiElement* e) { return out ? (*out = e->*member, XUI_S_OK) : XUI_E_POINTER; });
}

// A plain write that marks no change bits. It suits only members outside the transform; pivot,
// position, scale and rotation have to go through StoreVector or StoreRotation.
template <class V>
XUIRESULT StoreIn(_XUIOBJ* hObj, V XuiElement::*member, V value)
{
    return WithElement(hObj, [&](XuiElement* e) { return (e->*member = value, XUI_S_OK); });
}

// The own handle of the element a tree link points to.
XUIRESULT LinkOut(_XUIOBJ* hObj, XuiElement* XuiElement::*link, _XUIOBJ** out)
{
    // A missing neighbour is a success with a null handle, so callers detect the end of the list
    // by the handle and not by the result.
    return WithElement(hObj, [&](XuiElement* e) {
        return out ? (*out = OwnHandle(e->*link), XUI_S_OK) : XUI_E_POINTER;
    });
}
}  // namespace

XUIRESULT XuiElementGetParent(_XUIOBJ* hObj, _XUIOBJ** hParent)
{
    // An unlinked element still reports its former parent, since Unlink keeps m_pParent; a result
    // here does not prove that the parent lists it.
    return LinkOut(hObj, &XuiElement::m_pParent, hParent);
}

XUIRESULT XuiElementGetFirstChild(_XUIOBJ* hObj, _XUIOBJ** hChild)
{
    return LinkOut(hObj, &XuiElement::m_pFirstChild, hChild);
}

XUIRESULT XuiElementGetLastChild(_XUIOBJ* hObj, _XUIOBJ** hChild)
{
    return LinkOut(hObj, &XuiElement::m_pLastChild, hChild);
}

XUIRESULT XuiElementGetNext(_XUIOBJ* hObj, _XUIOBJ** hNext)
{
    return LinkOut(hObj, &XuiElement::m_pNext, hNext);
}

XUIRESULT XuiElementGetPrev(_XUIOBJ* hObj, _XUIOBJ** hPrev)
{
    return LinkOut(hObj, &XuiElement::m_pPrev, hPrev);
}

XUIRESULT XuiElementAddChild(_XUIOBJ* hParent, _XUIOBJ* hChild)
{
    return Xui::XuiElementAddChildNotify(hParent, hChild, 1);
}

XUIRESULT XuiElementInsertChild(_XUIOBJ* hParent, _XUIOBJ* hChild, _XUIOBJ* hPrev, _XUIOBJ* hNext)
{
    XuiElement* parent = Xui::XuiElementFromHandle(hParent);
    XuiElement* child = Xui::XuiElementFromHandle(hChild);
    if (!parent || !child)
        return XUI_E_INVALID_OBJECT;
    XuiElement* previous = Xui::XuiElementFromHandle(hPrev);
    XuiElement* next = Xui::XuiElementFromHandle(hNext);
    // A neighbour from another parent would tie two lists together, so it is dropped. When neither
    // is left, the child goes to the end.
    if (previous && !parent->IsChild(previous))
        previous = nullptr;
    if (next && !parent->IsChild(next))
        next = nullptr;
    return parent->InsertChild(child, previous, next, true);
}

XUIRESULT XuiElementUnlink(_XUIOBJ* hObj)
{
    return WithElement(hObj, [](XuiElement* e) { return e->Unlink(true); });
}

XUIRESULT XuiElementGetChildById(_XUIOBJ* hObj, const char* id, _XUIOBJ** hChild)
{
    return WithElement(hObj, [&](XuiElement* e) {
        XuiElement* child = e->GetChildById(id);
        // Written in both cases, so the output is null when the id is unknown and holds no old
        // value.
        if (hChild)
            *hChild = OuterOf(child);
        return child ? XUI_S_OK : kNotFound;
    });
}

XUIRESULT XuiElementGetXForm(_XUIOBJ* hObj, XUIMatrix* matrix)
{
    return CopyOut(hObj, &XuiElement::m_LocalXForm, matrix);
}

XUIRESULT XuiElementGetFullXForm(_XUIOBJ* hObj, XUIMatrix* matrix)
{
    return CopyOut(hObj, &XuiElement::m_FullXForm, matrix);
}

XUIRESULT XuiElementGetDerivedPosition(_XUIOBJ* hObj, XUIVector* position)
{
    return WithElement(hObj, [&](XuiElement* e) {
        if (!position)
            return XUI_E_POINTER;
        // Brings the matrices up to date first, unlike the two matrix getters above. Row 3 is then
        // the place where the element's local origin ends up.
        e->UpdateXForm(nullptr, 0, nullptr);
        *position = XUIVector{e->m_FullXForm[3][0], e->m_FullXForm[3][1], e->m_FullXForm[3][2]};
        return XUI_S_OK;
    });
}

XUIRESULT XuiElementSetPosition(_XUIOBJ* hObj, const XUIVector* position)
{
    return WithElement(hObj, [&](XuiElement* e) {
        // An unchanged position marks nothing, so callers may set it on every frame without
        // forcing the subtree to recompute.
        return position ? (e->StoreVector(e->m_Position, *position, Xui::XUI_XFORM_POSITION), XUI_S_OK) : XUI_E_POINTER;
    });
}

XUIRESULT XuiElementSetScale(_XUIOBJ* hObj, const XUIVector* scale)
{
    return WithElement(hObj, [&](XuiElement* e) {
        return scale ? (e->StoreVector(e->m_Scale, *scale, Xui::XUI_XFORM_SCALE), XUI_S_OK) : XUI_E_POINTER;
    });
}

XUIRESULT XuiElementSetPivot(_XUIOBJ* hObj, const XUIVector* pivot)
{
    return WithElement(hObj, [&](XuiElement* e) {
        return pivot ? (e->StoreVector(e->m_Pivot, *pivot, Xui::XUI_XFORM_PIVOT), XUI_S_OK) : XUI_E_POINTER;
    });
}

XUIRESULT XuiElementSetRotation(_XUIOBJ* hObj, const XUIQuaternion* rotation)
{
    return WithElement(hObj, [&](XuiElement* e) {
        return rotation ? (e->StoreRotation(*rotation), XUI_S_OK) : XUI_E_POINTER;
    });
}

XUIRESULT XuiElementGetPosition(_XUIOBJ* hObj, XUIVector* v) { return CopyOut(hObj, &XuiElement::m_Position, v); }
XUIRESULT XuiElementGetScale(_XUIOBJ* hObj, XUIVector* v) { return CopyOut(hObj, &XuiElement::m_Scale, v); }
XUIRESULT XuiElementGetPivot(_XUIOBJ* hObj, XUIVector* v) { return CopyOut(hObj, &XuiElement::m_Pivot, v); }
XUIRESULT XuiElementGetRotation(_XUIOBJ* hObj, XUIQuaternion* q) { return CopyOut(hObj, &XuiElement::m_Rotation, q); }
XUIRESULT XuiElementGetOpacity(_XUIOBJ* hObj, float* o) { return CopyOut(hObj, &XuiElement::m_Opacity, o); }
XUIRESULT XuiElementSetOpacity(_XUIOBJ* hObj, float o) { return StoreIn(hObj, &XuiElement::m_Opacity, o); }
XUIRESULT XuiElementSetUserData(_XUIOBJ* hObj, uintptr_t d) { return StoreIn(hObj, &XuiElement::m_UserData, d); }
XUIRESULT XuiElementGetUserData(_XUIOBJ* hObj, uintptr_t* d) { return CopyOut(hObj, &XuiElement::m_UserData, d); }
XUIRESULT XuiElementGetAnchor(_XUIOBJ* hObj, uint32_t* a) { return CopyOut(hObj, &XuiElement::m_Anchor, a); }
XUIRESULT XuiElementSetBlendMode(_XUIOBJ* hObj, uint32_t m) { return StoreIn(hObj, &XuiElement::m_BlendMode, m); }
XUIRESULT XuiElementGetBlendMode(_XUIOBJ* hObj, uint32_t* m) { return CopyOut(hObj, &XuiElement::m_BlendMode, m); }
XUIRESULT XuiElementSetColorWriteFlags(_XUIOBJ* hObj, uint32_t f)
{
    return StoreIn(hObj, &XuiElement::m_ColorWriteFlags, f);
}
XUIRESULT XuiElementGetColorWriteFlags(_XUIOBJ* hObj, uint32_t* f)
{
    return CopyOut(hObj, &XuiElement::m_ColorWriteFlags, f);
}

XUIRESULT XuiElementSetBounds(_XUIOBJ* hObj, float width, float height)
{
    // Size is not part of any matrix, so both members are written directly and no change bits are
    // needed.
    return WithElement(hObj, [&](XuiElement* e) {
        e->m_Width = width;
        e->m_Height = height;
        return XUI_S_OK;
    });
}

XUIRESULT XuiElementGetId(_XUIOBJ* hObj, const char** id)
{
    // Hands out the element's own text and not a copy: it is valid only until the id changes or
    // the element is destroyed.
    return WithElement(hObj, [&](XuiElement* e) { return id ? (*id = e->m_Id.c_str(), XUI_S_OK) : XUI_E_POINTER; });
}

XUIRESULT XuiElementEnableInput(_XUIOBJ* hObj, int32_t enabled)
{
    return WithElement(hObj, [&](XuiElement* e) {
        XuiElement::EnableInput(e, enabled);
        return XUI_S_OK;
    });
}

int32_t XuiElementInputEnabled(_XUIOBJ* hObj)
{
    XuiElement* e = Xui::XuiElementFromHandle(hObj);
    // An object without an element counts as not taking input.
    return e ? e->m_bInputEnabled : 0;
}

XUIRESULT XuiElementRenderChildren(_XUIOBJ* hObj, XUIMessageRender* render)
{
    return WithElement(hObj, [&](XuiElement* e) {
        // Passes the caller's render data to each child as it is, with neither the opacity push
        // nor the fresh message of DrawChildren. The first child to fail ends the loop, and its
        // code is returned.
        for (XuiElement* child = e->m_pFirstChild; child; child = child->m_pNext) {
            XUIRESULT hr = XuiSendMessageData(child->m_hObj, XM_RENDER, render, sizeof(XUIMessageRender));
            if (XUI_FAILED(hr))
                return hr;
        }
        return XUI_S_OK;
    });
}

XUIRESULT XuiElementBeginRender(_XUIOBJ*, XUIMessageRender*)
{
    return XUI_S_OK;
}

XUIRESULT XuiElementEndRender(_XUIOBJ*, XUIMessageRender*)
{
    return XUI_S_OK;
}

// Keeps no state: XuiIsTreeLocked answers 1 whatever is passed here.
void XuiLockTree(int32_t)
{
}

int XuiIsTreeLocked()
{
    return 1;
}

XUIRESULT XuiElementDiscardResources(_XUIOBJ*, uint32_t)
{
    return XUI_E_FAIL;
}

XUIRESULT XuiElementTreeDelayedInitialization(_XUIOBJ*)
{
    return XUI_E_FAIL;
}
