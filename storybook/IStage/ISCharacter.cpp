/*
 * Puts press handling and a screen box on top of a touch animation. Each render may first move the
 * element, then lets the base class draw it, and refreshes the box if the transform had changed. A
 * mouse-down on an enabled character becomes a press message, which OnPress turns into a
 * notification that bubbles up from the outer object.
 */
#include "IStage/ISCharacter.h"

#include <algorithm>

#include "xui/Class/XuiButtonClass.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Core/XuiFocus.h"
#include "xui/Core/XuiModule.h"
#include "xui/Core/XuiProperty.h"
#include "xui/Core/XuiTimer.h"

using namespace Xui;

namespace IStage {

namespace {
constexpr uint32_t kCharacterTimer = 171;
}  // namespace

const XUIElementPropDef* ISCharacter::_GetPropDef(uint32_t* count)
{
    static XUIElementPropDef table[1];
    static bool filled = false;
    if (!filled) {
        table[0] = XuiPropDef<ISCharacter>("Dragable", XUI_EPT_BOOL, &ISCharacter::m_bDragable, XuiDefault_True(),
                                           nullptr);
        filled = true;
    }
    *count = 1;
    return table;
}

XUIRESULT ISCharacter::OnCreate()
{
    m_hObj->renderDelegate.Bind<ISCharacter, &ISCharacter::OnRender>(this);
    m_bDragable = 1;
    return XUI_S_OK;
}

XUIRESULT ISCharacter::OnDestroy()
{
    XuiKillTimer(m_hObj, kCharacterTimer);
    return XUI_S_OK;
}

XUIRESULT ISCharacter::OnRender(XUIMessageRender* render, int32_t& handled)
{
    XuiElement* element = XuiElementFromHandle(m_hObj);
    if (!element)
        return XUI_S_OK;
    // The move comes before the change bits are read, so a new position also refreshes the box in
    // this same render.
    if (m_bMoveTo) {
        const XUIVector position = {m_MoveTo[0], m_MoveTo[1], m_MoveTo[2]};
        XuiElementSetPosition(XuiGetOuter(m_hObj), &position);
    }
    // Read before the draw brings the transform up to date and clears them.
    const uint32_t changed = element->GetTransfromInfoChangeBits();
    // The base gets the same render record in a fresh message, and its handled flag is copied back
    // for the caller.
    XUIMessage message;
    XuiMessage(&message, XM_RENDER);
    message.cbData = sizeof(XUIMessageRender);
    message.pvData = render;
    const XUIRESULT hr = XuiInvokeRender(m_hObj->hBase, &message);
    handled = message.bHandled;
    if (changed) {
        element->UpdateXForm(nullptr, 0, nullptr);
        const float corners[4][2] = {
            {0.0f, 0.0f}, {element->m_Width, 0.0f}, {0.0f, element->m_Height}, {element->m_Width, element->m_Height}};
        // All four corners are needed because a rotated or mirrored element swaps which corner is
        // smallest. The first corner seeds the box. An unrotated 100 x 50 element at (10, 20)
        // gives 10, 20, 110, 70.
        for (int i = 0; i < 4; ++i) {
            const XUIVector p = XuiTransformCoord(XUIVector{corners[i][0], corners[i][1], 0.0f}, element->m_FullXForm);
            m_BoundingBox[0] = i == 0 ? p.x : std::min(m_BoundingBox[0], p.x);
            m_BoundingBox[1] = i == 0 ? p.y : std::min(m_BoundingBox[1], p.y);
            m_BoundingBox[2] = i == 0 ? p.x : std::max(m_BoundingBox[2], p.x);
            m_BoundingBox[3] = i == 0 ? p.y : std::max(m_BoundingBox[3], p.y);
        }
    }
    return hr;
}

XUIRESULT ISCharacter::OnMouseDown(XUIMessageMouse*, int32_t& handled)
{
    // Set before the enabled test, so a disabled character still swallows the touch.
    handled = 1;
    if (!XuiControlIsEnabled(XuiGetOuter(m_hObj)))
        return XUI_S_OK;
    return XuiSendPress(m_hObj, XM_PRESS);
}

XUIRESULT ISCharacter::OnPress(XUIMessagePress* press, int32_t& handled)
{
    handled = 1;
    // A press without a record counts as user 0. The byte lives on the stack, so a receiver may
    // read it only during the notification.
    uint8_t user = press ? static_cast<uint8_t>(press->dwUser) : 0;
    return XuiBubbleNotify(XuiGetOuter(m_hObj), XN_PRESS, XuiGetOuter(m_hObj), 1, &user);
}

}  // namespace IStage
