// A slider: an integer value within a range, moved in steps by dragging and
// shown by the position of the timeline of the "SliderBody" element of its
// visual. Code reads and sets it in percent of the range.
#pragma once

#include "xui/Core/XuiObjectImplBase.h"
#include "xui/Core/XuiProperty.h"

struct XUIMessagePlayVisual;

namespace Xui {

class XuiSlider : public XuiObjectImplBase<XuiSlider> {
public:
    static constexpr const char* kClassName = "XuiSlider";
    static constexpr const char* kBaseClassName = "XuiControl";

    // How a value change is reported.
    enum ValueChangingMode : uint32_t { kSet = 0, kChanging = 1, kChanged = 2 };

    static const XUIElementPropDef* _GetPropDef(uint32_t* count);

    XUIRESULT OnCreate();
    XUIRESULT OnRender(XUIMessageRender* render, int32_t& handled);
    XUIRESULT OnSetFocus(_XUIOBJ* other, int32_t& handled);
    XUIRESULT OnKillFocus(_XUIOBJ* other, int32_t& handled);
    XUIRESULT OnInitResources(XUIMessage* message, int32_t& handled);
    XUIRESULT OnMouseDown(XUIMessageMouse* mouse, int32_t& handled);
    XUIRESULT OnMouseUp(XUIMessageMouse* mouse, int32_t& handled);
    XUIRESULT OnMouseMove(XUIMessageMouse* mouse, int32_t& handled);
    XUIRESULT OnPlayVisual(XUIMessagePlayVisual* play, int32_t& handled);

    // Moves the value to the fraction of the range, in steps and clamped,
    // shows it on the body and reports it as the mode asks.
    XUIRESULT ChangeValue(float fraction, uint32_t mode);
    // The pointer position as a fraction of the width (height when
    // vertical), then ChangeValue.
    XUIRESULT CommonMouseEvent(const XUIMessageMouse* mouse, uint32_t mode);
    // The shown value in percent of the range.
    XUIRESULT GetValue(int32_t* percent) const;
    // value / (RangeMax - RangeMin); 0 for an empty range.
    float FractionOf(int32_t value) const;

    int32_t m_RangeMin = 0;
    int32_t m_RangeMax = 0;
    int32_t m_Value = 0;
    int32_t m_Step = 1;
    int32_t m_Vertical = 0;
    int32_t m_AccelInc = 0;
    int32_t m_AccelTime = 0;
    int32_t m_nCurrent = 0;  // the value shown now; differs from Value while dragging
    int32_t m_bDragging = 0;
    int32_t m_bFocused = 0;
    int32_t m_bStepReported = 0;  // a Step below 1 was traced once

private:
    XUIRESULT ShowValue(int32_t value);
    XUIRESULT FocusChanged(_XUIOBJ* other, int32_t focused, int32_t& handled);
};

}  // namespace Xui

// The shown value of a slider in percent of its range; 0x8030000a for an
// object that is no slider.
XUIRESULT XuiSliderGetValue(_XUIOBJ* hObj, int32_t* percent);
// Shows that percent of the range; Value keeps the committed value.
XUIRESULT XuiSliderSetValue(_XUIOBJ* hObj, int32_t percent);
