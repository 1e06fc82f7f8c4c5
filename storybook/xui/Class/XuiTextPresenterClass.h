// The text part of a control's visual: draws the text its control hands it,
// directly or into the batch of a stage text control, and is hit on the
// laid-out text's box.
#pragma once

#include <cstddef>
#include <string>

#include "xui/Class/XuiTextClass.h"

struct XUIMessageHittest;

namespace Xui {

class XuiTextPresenter : public XuiObjectImplBase<XuiTextPresenter>, public XuiTextLook {
public:
    static constexpr const char* kClassName = "XuiTextPresenter";
    static constexpr const char* kBaseClassName = "XuiElement";

    static const XUIElementPropDef* _GetPropDef(uint32_t* count);

    XUIRESULT OnCreate();
    XUIRESULT OnRender(XUIMessageRender* render, int32_t& handled);
    XUIRESULT OnHittest(XUIMessageHittest* hit, int32_t& handled);
    XUIRESULT OnDestroy();
    XUIRESULT OnInit(XUIMessageInit* init, int32_t& handled);
    XUIRESULT OnInitResources(XUIMessage* message, int32_t& handled);

    // The text to draw (null: none), handed over by the control that owns
    // the visual; a copy is kept, so the control may change its string.
    void SetText(const char* text);
    // Lays the text out again in the element's rectangle.
    void RefreshAABB();

    std::string m_Text;
    bool m_HasText = false;

private:
    XUIRESULT DrawBatched();
};

// The colour-index rows of batched drawing, 2 x length entries: in the first
// row every character but ",", "." and "?" takes 1 (the shadow colour) when
// the style has a drop shadow, and 0 (the text colour) otherwise; the second
// row is all 0.
void XuiTextFillColorIndices(const char* text, size_t length, uint32_t style, uint16_t* rows);

}  // namespace Xui
