/*
 * Turns pointer positions and script percents into a stepped integer and shows it by moving the
 * body's timeline to a matching frame. Mouse, focus, init and percent calls end in ChangeValue,
 * which snaps and clamps the value, has ShowValue pick the frame, then notifies as the mode asks.
 * Two values are kept: m_Value is the committed one and m_nCurrent the shown one, and a mouse
 * release copies the shown value into the committed one. The visual must exist before a value can
 * be shown, so resource initialisation runs the control part first.
 */
#include "xui/Class/XuiSliderClass.h"

#include <cstdint>

#include "GEBase/trace.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Core/XuiFocus.h"
#include "xui/Core/XuiNameTable.h"
#include "xui/Core/XuiTimeline.h"

using namespace Xui;

namespace {

constexpr const char* kSliderSource = "Class/XuiSliderClass.cpp";
// Id looked up in the control's visual. Without such an element ChangeValue returns early and
// leaves the current value as it was.
constexpr const char* kBodyId = "SliderBody";

// Truncates toward zero after clamping to the int range: ranges come from
// scene data and percents from scripts, so the products can be anything.
int32_t ToInt(double value)
{
    // Only NaN differs from itself. It has to go first, since it would pass both range tests below
    // and converting it to int is undefined.
    if (!(value == value))
        return 0;
    if (value >= double(INT32_MAX))
        return INT32_MAX;
    if (value <= double(INT32_MIN))
        return INT32_MIN;
    return int32_t(value);
}

const XUINamedFrame* Frame(const XUITimeline* timeline, const char* name)
{
    return XUITimeline_FindNamedFrame(timeline, name);
}

}  // namespace

const XUIElementPropDef* Xui::XuiSlider::_GetPropDef(uint32_t* count)
{
    static XUIElementPropDef table[7];
    static bool filled = false;
    // The table is filled on the first call and shared by later ones. Sorting comes last because
    // it may move entries away from the indexes used here.
    if (!filled) {
        table[0] = XuiPropDef<XuiSlider>(XuiSharedPropName("AccelInc"), XUI_EPT_INTEGER, &XuiSlider::m_AccelInc,
            XuiDefault_IntegerZero(), "lineedit interger");
        table[1] = XuiPropDef<XuiSlider>(XuiSharedPropName("AccelTime"), XUI_EPT_INTEGER, &XuiSlider::m_AccelTime,
            XuiDefault_IntegerZero(), "lineedit interger");
        table[2] = XuiPropDef<XuiSlider>(XuiSharedPropName("RangeMax"), XUI_EPT_INTEGER, &XuiSlider::m_RangeMax,
            XuiDefault_IntegerZero(), "lineedit interger");
        table[3] = XuiPropDef<XuiSlider>(XuiSharedPropName("RangeMin"), XUI_EPT_INTEGER, &XuiSlider::m_RangeMin,
            XuiDefault_IntegerZero(), "lineedit interger");
        table[4] = XuiPropDef<XuiSlider>(XuiSharedPropName("Step"), XUI_EPT_INTEGER, &XuiSlider::m_Step,
            XuiDefault_IntegerOne(), "lineedit interger");
        table[5] = XuiPropDef<XuiSlider>(XuiSharedPropName("Value"), XUI_EPT_INTEGER, &XuiSlider::m_Value,
            XuiDefault_IntegerZero(), "lineedit interger");
        table[6] = XuiPropDef<XuiSlider>(
            XuiSharedPropName("Vertical"), XUI_EPT_BOOL, &XuiSlider::m_Vertical, XuiDefault_False(), "checkbox bool");
        XuiSortPropDefs(table, 7);
        filled = true;
    }
    *count = 7;
    return table;
}

XUIRESULT XuiSlider::OnCreate()
{
    // Draws nothing of its own: the control's drawing follows.
    m_hObj->renderDelegate.Bind<XuiSlider, &XuiSlider::OnRender>(this);
    m_bFocused = 0;
    m_bDragging = 0;
    XuiSetDefaultProps(this, &_GetPropDef);
    // The table's default for RangeMax is 0, which would leave an empty range, so a new slider
    // spans 0 to 100. This runs only at creation; a 0 stored later stays and FractionOf then
    // answers 0.
    if (m_RangeMax == 0)
        m_RangeMax = 100;
    return XUI_S_OK;
}

XUIRESULT XuiSlider::OnRender(XUIMessageRender*, int32_t&)
{
    return XUI_S_OK;
}

float XuiSlider::FractionOf(int32_t value) const
{
    // The fraction is of value itself, not of value - RangeMin.
    const float range = float(int64_t(m_RangeMax) - int64_t(m_RangeMin));
    return range == 0.0f ? 0.0f : float(value) / range;
}

// Maps a value to a frame between two named frames of the body's timeline. With "Normal" at 10,
// "EndNormal" at 20 and value 25 of a range of 100, the offset is 2.5, rounded to 3, so the body
// goes to frame 13.
XUIRESULT XuiSlider::ShowValue(int32_t value)
{
    XuiControl* control = XuiControlFromHandle(m_hObj);
    _XUIOBJ* body = XuiFindChildAll(control->m_hVisual, kBodyId, nullptr);
    XUITimeline* timeline = nullptr;
    // A body without a timeline has no position to show, which is not an error.
    if (XUI_FAILED(XuiElementGetTimeline(body, &timeline)) || !timeline)
        return XUI_S_OK;
    const XUINamedFrame* first = nullptr;
    const XUINamedFrame* last = nullptr;
    // The focus frames are optional: with neither present the normal pair is used. Only one of the
    // two counts as broken data and fails, either here or at the check below.
    if (m_bFocused) {
        first = Frame(timeline, "Focus");
        last = Frame(timeline, "EndFocus");
        if (!first && last)
            return XUI_E_FAIL;
    }
    if (!first) {
        first = Frame(timeline, "Normal");
        last = Frame(timeline, "EndNormal");
    }
    if (!first || !last)
        return XUI_E_FAIL;
    const double span = double(last->nFrame) - double(first->nFrame);
    const int32_t frame = ToInt(double(first->nFrame) + ToInt(0.5 + span * FractionOf(value)));
    return XUI_FAILED(XuiElementGotoTimeline(body, frame, 1)) ? XUI_E_FAIL : XUI_S_OK;
}

XUIRESULT XuiSlider::ChangeValue(float fraction, uint32_t mode)
{
    XuiControl* control = XuiControlFromHandle(m_hObj);
    if (!control || !control->m_hVisual || !XuiFindChildAll(control->m_hVisual, kBodyId, nullptr))
        return XUI_S_OK;

    int32_t step = m_Step;
    if (step < 1) {
        // Scene data can hold any Step; values are multiples of at least 1.
        if (!m_bStepReported) {
            trace(kSliderSource, __LINE__, false, false, false, "XuiSlider %s: Step %d taken as 1",
                  XuiElementGetAbsPath(m_hObj), step);
            m_bStepReported = 1;
        }
        step = 1;
    }
    // Widened before subtracting, since the distance between two 32-bit limits may not fit in 32
    // bits.
    const double range = double(int64_t(m_RangeMax) - int64_t(m_RangeMin));
    const int32_t raw = ToInt(range * fraction + 0.5);
    const int32_t n = ToInt(0.5 + double(raw) / step);
    const double v = double(m_RangeMin) + double(step) * n;
    int32_t value = m_RangeMin;
    if (v >= m_RangeMin)
        value = v > m_RangeMax ? m_RangeMax : int32_t(v);

    XUIRESULT hr = ShowValue(value);
    // A slider that is not shown still takes the new value, but sends no notification.
    if (XuiElementIsShown(m_hObj)) {
        _XUIOBJ* outer = XuiGetOuter(m_hObj);
        // While dragging, the comparison is with the last shown value, so moves within one step
        // stay quiet. On release it is with m_Value, the value before the drag, because m_nCurrent
        // has already followed the pointer.
        if (mode == kChanging && value != m_nCurrent) {
            // A handler may replace the new value: the body shows the
            // replacement, the slider keeps its own.
            int32_t change[2] = {m_nCurrent, value};
            hr = XuiBubbleNotify(outer, XN_VALUE_CHANGING, m_hObj, sizeof(change), change);
            // Mode kSet sends no notification, so the nested call cannot recurse further. What it
            // stores in m_nCurrent is overwritten at the end of this call.
            if (change[1] != value)
                hr = ChangeValue(FractionOf(change[1]), kSet);
        } else if (mode == kChanged && value != m_Value) {
            int32_t changed = value;
            hr = XuiBubbleNotify(outer, XN_VALUE_CHANGED, m_hObj, sizeof(changed), &changed);
        }
    }
    // Stored after the notification, so a handler that asks for the slider's value still gets the
    // old one.
    m_nCurrent = value;
    return hr;
}

XUIRESULT XuiSlider::CommonMouseEvent(const XUIMessageMouse* mouse, uint32_t mode)
{
    XuiElement* element = XuiElementFromHandle(m_hObj);
    if (!mouse || !element)
        return XUI_S_OK;
    // The transform is brought up to date first, because the pointer is converted into the
    // slider's local space next.
    element->UpdateXForm(nullptr, 0, nullptr);
    float x = 0.0f, y = 0.0f;
    XuiElement_GetLocalHotPoint(element, mouse->x, mouse->y, &x, &y);
    XUIMessageGetBounds bounds = {0.0f, 0.0f};
    // The bounds start at zero, so a message left unanswered gives size 0 and fraction 0. A
    // pointer outside the slider gives a fraction below 0 or above 1, which ChangeValue clamps: x
    // = 250 on a width of 200 is 1.25 and ends at RangeMax.
    XuiSendMessageData(m_hObj, XM_GET_BOUNDS, &bounds, sizeof(bounds));
    const float size = m_Vertical ? bounds.height : bounds.width;
    // A slider of no size has no fraction to point at.
    const float fraction = size != 0.0f ? (m_Vertical ? y : x) / size : 0.0f;
    return ChangeValue(fraction, mode);
}

XUIRESULT XuiSlider::GetValue(int32_t* percent) const
{
    // Truncated, not rounded: 1 of a range of 3 reads as 33.
    if (percent)
        *percent = ToInt(double(FractionOf(m_nCurrent) * 100.0f));
    return XUI_S_OK;
}

XUIRESULT XuiSlider::FocusChanged(_XUIOBJ* other, int32_t focused, int32_t& handled)
{
    handled = 1;
    if (!XuiControlIsEnabled(m_hObj))
        return XUI_S_OK;
    // Set before the value is shown again, since ShowValue picks the focus or normal frames by it.
    // A hidden slider records the state too, though it neither redraws nor notifies.
    m_bFocused = focused;
    if (!XuiElementIsShown(m_hObj))
        return XUI_S_OK;
    // Goes back to the committed value, so a percent set by code without a commit is no longer
    // shown after a focus change.
    ChangeValue(FractionOf(m_Value), kSet);
    return XuiBubbleNotify(XuiGetOuter(m_hObj), focused ? XN_SET_FOCUS : XN_KILL_FOCUS, m_hObj, sizeof(other),
                           &other);
}

XUIRESULT XuiSlider::OnSetFocus(_XUIOBJ* other, int32_t& handled)
{
    return FocusChanged(other, 1, handled);
}

XUIRESULT XuiSlider::OnKillFocus(_XUIOBJ* other, int32_t& handled)
{
    return FocusChanged(other, 0, handled);
}

XUIRESULT XuiSlider::OnInitResources(XUIMessage*, int32_t& handled)
{
    // The control part creates the visual first.
    _XUIOBJ* base = nullptr;
    XuiGetBaseObject(m_hObj, &base);
    XUIMessage message;
    XuiMessage(&message, XM_INIT_RESOURCES);
    XuiSendMessage(base, &message);
    m_nCurrent = m_Value;
    // The base part has already been given the message above, so it is marked handled here.
    handled = 1;
    return ChangeValue(FractionOf(m_Value), kSet);
}

XUIRESULT XuiSlider::OnMouseDown(XUIMessageMouse* mouse, int32_t&)
{
    if (!XuiControlIsEnabled(m_hObj))
        return XUI_S_OK;
    // A drag starts from the committed value, dropping one that was only shown, so the first
    // change reported has m_Value as its old value.
    m_nCurrent = m_Value;
    m_bDragging = 1;
    return CommonMouseEvent(mouse, kChanging);
}

XUIRESULT XuiSlider::OnMouseUp(XUIMessageMouse* mouse, int32_t&)
{
    if (!XuiControlIsEnabled(m_hObj))
        return XUI_S_OK;
    m_bDragging = 0;
    XUIRESULT hr = CommonMouseEvent(mouse, kChanged);
    // The commit comes after the event, because ChangeValue compares with the old m_Value to
    // decide whether to report a change.
    m_Value = m_nCurrent;
    return hr;
}

XUIRESULT XuiSlider::OnMouseMove(XUIMessageMouse* mouse, int32_t&)
{
    if (!XuiControlIsEnabled(m_hObj))
        return XUI_S_OK;
    return CommonMouseEvent(mouse, kChanging);
}

XUIRESULT XuiSlider::OnPlayVisual(XUIMessagePlayVisual*, int32_t& handled)
{
    // The control's visual states are not played on a slider.
    handled = 1;
    return XUI_S_OK;
}

namespace {

// Finds the slider part in the object's class chain, so objects of derived classes are accepted
// too; null for others.
XuiSlider* SliderFromHandle(_XUIOBJ* hObj)
{
    _XUIOBJ* part = XuiDynamicCast(hObj, XuiSlider::s_hClass);
    return part ? static_cast<XuiSlider*>(part->pInstance) : nullptr;
}

}  // namespace

XUIRESULT XuiSliderGetValue(_XUIOBJ* hObj, int32_t* percent)
{
    XuiSlider* slider = SliderFromHandle(hObj);
    if (!slider)
        return XUI_E_INVALID_OBJECT;
    return slider->GetValue(percent);
}

XUIRESULT XuiSliderSetValue(_XUIOBJ* hObj, int32_t percent)
{
    XuiSlider* slider = SliderFromHandle(hObj);
    if (!slider)
        return XUI_E_INVALID_OBJECT;
    // Mode kSet keeps this silent: 25 becomes fraction 0.25 and no notification is sent. Percents
    // outside 0 to 100 end at the range's limits.
    return slider->ChangeValue(float(percent) / 100.0f, XuiSlider::kSet);
}
