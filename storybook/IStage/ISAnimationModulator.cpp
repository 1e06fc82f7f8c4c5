/*
 * Copies the running motion of one element onto a sibling, frame by frame, without drawing
 * anything. OnCreate binds the render delegate, so a render message ends in Modulate, which
 * confirms the target, finds the timeline track that moves the carrier and writes the animated
 * parts into the target's local modifier. The target is kept as a handle together with its name:
 * SetTargetPath resolves it, OnInitResources resolves it again, and Target() checks it before use.
 * Hit tests and focus are refused, so the control stays out of input.
 */
#include "IStage/ISAnimationModulator.h"

#include <cmath>
#include <cstring>

#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Core/XuiFocus.h"
#include "xui/Core/XuiMessage.h"
#include "xui/Core/XuiPropVal.h"
#include "xui/Core/XuiProperty.h"
#include "xui/Core/XuiTimeline.h"

namespace IStage {

namespace {

// What the carrier's track animates.
struct Animated {
    bool position = false;
    bool scale = false;
    bool rotation = false;
};

// The track of the timeline that animates the carrier, or null.
const XUISubtimeline* CarrierTrack(const XUITimeline& timeline, _XUIOBJ* carrier)
{
    for (uint32_t i = 0; i < timeline.nSubtimelines; ++i) {
        const XUISubtimeline& sub = timeline.pSubtimelines[i];
        if (sub.hTarget && XuiGetOuter(sub.hTarget) == carrier)
            return &sub;
    }
    return nullptr;
}

// Collects flags by property name; tracks without a definition or name are passed over, and so are
// other names. Tracks for "Position" and "Opacity" thus yield position alone.
Animated AnimatedBy(const XUISubtimeline& sub)
{
    Animated animated;
    for (uint32_t i = 0; i < sub.nTracks; ++i) {
        const XUIElementPropDef* def = sub.pTracks ? sub.pTracks[i].pDef : nullptr;
        const char* name = def ? def->szPropName : nullptr;
        if (!name)
            continue;
        if (std::strcmp(name, "Position") == 0)
            animated.position = true;
        else if (std::strcmp(name, "Scale") == 0)
            animated.scale = true;
        else if (std::strcmp(name, "Rotation") == 0)
            animated.rotation = true;
    }
    return animated;
}

// The rotation's angle scaled by weight, about the same axis.
XUIQuaternion WeightedRotation(const XUIQuaternion& q, float weight)
{
    // The vector part of a unit quaternion is the axis times sin(angle/2), and w is cos(angle/2).
    // For 90 degrees about z, (0, 0, 0.707, 0.707), a weight of 0.5 gives a half angle of 22.5
    // degrees and the result (0, 0, 0.383, 0.924), which is 45 degrees about z.
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
    float ax = 1.0f, ay = 0.0f, az = 0.0f, angle = 0.0f;
    // With no vector part there is no axis to divide out; the angle stays 0 and the result is the
    // identity (0, 0, 0, 1).
    if (length > 0.0f) {
        ax = q.x / length;
        ay = q.y / length;
        az = q.z / length;
        // Rounding can push w just past 1, where acos would return NaN, hence the clamp.
        angle = 2.0f * std::acos(std::fmax(-1.0f, std::fmin(1.0f, q.w)));
    }
    const float half = 0.5f * angle * weight;
    const float s = std::sin(half);
    return XUIQuaternion{s * ax, s * ay, s * az, std::cos(half)};
}

}  // namespace

const XUIElementPropDef* ISAnimationModulator::_GetPropDef(uint32_t* count)
{
    static XUIElementPropDef table[1];
    static bool filled = false;
    if (!filled) {
        table[0] = XuiPropDef<ISAnimationModulator>("TargetName", XUI_EPT_STRING, &ISAnimationModulator::m_TargetName,
                                                    XuiDefault_EmptyString(), nullptr);
        // Replaces the setter so that a write to the property goes through SetTargetPath and looks
        // the target up instead of just storing the string.
        table[0].pfnSetProp = &ISAnimod_SetTargetPath;
        Xui::XuiSortPropDefs(table, 1);
        filled = true;
    }
    *count = 1;
    return table;
}

XUIRESULT ISAnimod_SetTargetPath(uint32_t, void* instance, const XUIElementPropVal* value)
{
    if (!instance || !value || value->type != XUI_EPT_STRING)
        return XUI_S_OK;
    static_cast<ISAnimationModulator*>(instance)->SetTargetPath(value->strVal, 0);
    return XUI_S_OK;
}

XUIRESULT ISAnimationModulator::OnCreate()
{
    m_hObj->renderDelegate.Bind<ISAnimationModulator, &ISAnimationModulator::OnRender>(this);
    m_hTarget = nullptr;
    return XUI_S_OK;
}

void ISAnimationModulator::SetTargetPath(const char* name, int force)
{
    if (!name || !*name) {
        m_TargetName.clear();
        m_hTarget = nullptr;
        return;
    }
    if (m_TargetName == name && !force)
        return;
    // Stored before the lookup: if there is no parent yet, the name waits here for OnInitResources
    // to resolve it.
    m_TargetName = name;
    _XUIOBJ* parent = nullptr;
    if (XUI_FAILED(XuiElementGetParent(XuiGetOuter(m_hObj), &parent)) || !parent)
        return;
    _XUIOBJ* found = Xui::XuiFindChild(parent, name, nullptr);
    m_hTarget = found ? XuiGetOuter(found) : nullptr;
}

_XUIOBJ* ISAnimationModulator::Target()
{
    if (!m_hTarget)
        return nullptr;
    // The handle is compared with the parent's live children only: a target
    // destroyed in the meantime is dropped without being touched.
    Xui::XuiElement* self = Xui::XuiElementFromHandle(m_hObj);
    Xui::XuiElement* parent = self ? self->m_pParent : nullptr;
    for (Xui::XuiElement* child = parent ? parent->m_pFirstChild : nullptr; child; child = child->m_pNext) {
        // Handle and id must both match, so a child that was renamed, or another one that now has
        // the same address under a different id, is not taken for the target.
        if (XuiGetOuter(child->m_hObj) == m_hTarget && child->m_Id == m_TargetName)
            return m_hTarget;
    }
    // From here on the target stays null until SetTargetPath looks it up again, which for an
    // unchanged name takes force.
    m_hTarget = nullptr;
    return nullptr;
}

void ISAnimationModulator::Modulate()
{
    _XUIOBJ* self = XuiGetOuter(m_hObj);
    _XUIOBJ* target = Target();
    Xui::XuiElement* element = Xui::XuiElementFromHandle(m_hObj);
    Xui::XuiControl* control = Xui::XuiControlFromHandle(self);
    if (!target || !element || !control || !XuiElementIsShown(self) || !XuiControlIsEnabled(self))
        return;
    Xui::XuiElement* visual = Xui::XuiElementFromHandle(control->m_hVisual);
    Xui::XuiElement* carrier = visual ? visual->m_pFirstChild : nullptr;
    XUITimeline* timeline = visual ? visual->m_pTimeline : nullptr;
    if (!carrier || !timeline || XUITimeline_IsStopped(timeline))
        return;
    const XUISubtimeline* track = CarrierTrack(*timeline, XuiGetOuter(carrier->m_hObj));
    if (!track)
        return;
    const Animated animated = AnimatedBy(*track);
    if (!animated.position && !animated.scale && !animated.rotation)
        return;
    Xui::XuiElement* goal = Xui::XuiElementFromHandle(target);
    Xui::XuiElementLocalModifier* modifier = goal ? goal->GetLocalModifier() : nullptr;
    if (!modifier)
        return;
    // The weighted values are assigned, not added, so steps do not pile up: a carrier at x = 40
    // with opacity 0.25 gives tx = 10 on every frame.
    const float w = element->m_Opacity;
    // Each part has its own flag and change bit; a part without a track keeps whatever the
    // modifier held.
    if (animated.position) {
        modifier->tx = w * carrier->m_Position.x;
        modifier->ty = w * carrier->m_Position.y;
        modifier->tz = w * carrier->m_Position.z;
        modifier->flags |= Xui::XuiElementLocalModifier::kTranslation;
        goal->SetTransfromInfoChangeBits(Xui::XUI_XFORM_POSITION);
    }
    if (animated.scale) {
        modifier->sx = w * carrier->m_Scale.x;
        modifier->sy = w * carrier->m_Scale.y;
        modifier->sz = w * carrier->m_Scale.z;
        modifier->flags |= Xui::XuiElementLocalModifier::kScale;
        goal->SetTransfromInfoChangeBits(Xui::XUI_XFORM_SCALE);
    }
    if (animated.rotation) {
        const XUIQuaternion q = WeightedRotation(carrier->m_Rotation, w);
        modifier->qx = q.x;
        modifier->qy = q.y;
        modifier->qz = q.z;
        modifier->qw = q.w;
        modifier->flags |= Xui::XuiElementLocalModifier::kRotation;
        goal->SetTransfromInfoChangeBits(Xui::XUI_XFORM_ROTATION);
    }
}

XUIRESULT ISAnimationModulator::OnRender(XUIMessageRender*, int32_t& handled)
{
    handled = 1;
    Modulate();
    return XUI_S_OK;
}

XUIRESULT ISAnimationModulator::OnHittest(XUIMessageHittest* hit, int32_t& handled)
{
    handled = 1;
    if (hit)
        hit->bHit = 0;
    return XUI_S_OK;
}

XUIRESULT ISAnimationModulator::OnWantFocus(int32_t* want, int32_t& handled)
{
    handled = 1;
    if (want)
        *want = 0;
    return XUI_S_OK;
}

XUIRESULT ISAnimationModulator::OnInitResources(XUIMessage*, int32_t&)
{
    // Force is needed because the name is unchanged; the sibling may not have existed when it was
    // first set.
    SetTargetPath(m_TargetName.c_str(), 1);
    return XUI_S_OK;
}

XUIRESULT ISAnimationModulator::OnPlayVisual(XUIMessagePlayVisual*, int32_t& handled)
{
    handled = 1;
    return XUI_S_OK;
}

}  // namespace IStage
