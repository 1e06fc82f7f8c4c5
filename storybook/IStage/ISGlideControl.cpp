#include "IStage/ISGlideControl.h"

#include <cmath>

#include "GEBase/trace.h"
#include "IStage/ISCastTo.h"
#include "IStage/ISCullControl.h"
#include "IStage/ISPhysicsControl.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Core/XuiMessage.h"
#include "xui/Core/XuiTimer.h"

using namespace Xui;

namespace IStage {

namespace {

const char kButtonVisual[] = "GrideButton";
const int32_t kSelectPeriodMs = 100;
const float kDamping = 3.0f;
// Below this horizontal speed (pixels per second) the strip is at rest.
const float kRestSpeed = 1.0f;
// A button hidden by up to this many pixels is pulled back into the view;
// one hidden further is pushed out of it. One within kSnapSlack of either
// end stays as it is.
const float kSnapInLimit = 10.0f;
const float kSnapSlack = 2.0f;

// The world matrix's translation of the element, brought up to date.
XUIVector WorldPosition(_XUIOBJ* hObj)
{
    XuiElement* element = XuiElementFromHandle(hObj);
    if (!element)
        return {0.0f, 0.0f, 0.0f};
    element->UpdateXForm(nullptr, 0, nullptr);
    return {element->m_FullXForm[3][0], element->m_FullXForm[3][1], element->m_FullXForm[3][2]};
}

// The world position of a button: the strip moves by its body between
// renders, which leaves its children's matrices behind until then.
XUIVector ButtonWorldPosition(_XUIOBJ* hObj)
{
    if (XuiElement* element = XuiElementFromHandle(hObj))
        element->SetTransfromInfoChangeBits(XUI_XFORM_ANCESTOR);
    return WorldPosition(hObj);
}

}  // namespace

// ---- A button ----------------------------------------------------------------

XUIRESULT ISGlideButton::OnCreate()
{
    m_hObj->renderDelegate.Bind<ISGlideButton, &ISGlideButton::OnRender>(this);
    return XUI_S_OK;
}

XUIRESULT ISGlideButton::OnRender(XUIMessageRender*, int32_t&)
{
    ISGlideControl* strip = ISCastTo<ISGlideControl>(ISGlideControl::s_hClass
                                                         ? XuiFindParent(m_hObj, ISGlideControl::s_hClass)
                                                         : nullptr);
    ISPhysicsControl* physics = strip ? strip->GetBaseObject() : nullptr;
    _XUIOBJ* viewport = ISCullControl::s_hClass ? XuiFindParent(m_hObj, ISCullControl::s_hClass) : nullptr;
    XuiElement* element = XuiElementFromHandle(m_hObj);
    if (!physics || !viewport || !element)
        return XUI_S_OK;
    if (std::fabs(physics->GetBox2dBodyLineVelocity().x) >= kRestSpeed || physics->m_pMouseJoint)
        return XUI_S_OK;
    const float b = ButtonWorldPosition(m_hObj).x - WorldPosition(viewport).x;
    const float w = element->m_Width;
    if (!(kSnapSlack - w < b && b < -kSnapSlack))
        return XUI_S_OK;
    const float d = b < -kSnapInLimit ? -w - b : -b;
    const XUIVector at = WorldPosition(strip->m_hObj);
    physics->SetBox2dBodyPosition(at.x + d, at.y, 0.0f);
    return XUI_S_OK;
}

XUIRESULT ISGlideButton::OnWantFocus(int32_t* want, int32_t& handled)
{
    handled = 1;
    if (want)
        *want = 0;
    return XUI_S_OK;
}

XUIRESULT ISGlideButton::OnMouseDown(XUIMessageMouse*, int32_t&)
{
    XUIMessageSourceText record = {nullptr};
    XuiSendMessageData(XuiGetOuter(m_hObj), XM_GET_SOURCE_DATA_TEXT, &record, sizeof(record));
    if (!mSigText.empty())
        mSigText.emit(record.szText ? record.szText : "");
    return XUI_S_OK;
}

XUIRESULT ISGlideButton::SetText(const std::string& text)
{
    XUIMessageSourceText record = {text.c_str()};
    return XuiSendMessageData(XuiGetOuter(m_hObj), XM_SET_SOURCE_DATA_TEXT, &record, sizeof(record));
}

// ---- The strip ---------------------------------------------------------------

XUIRESULT ISGlideControl::OnCreate()
{
    m_hObj->renderDelegate.Bind<ISGlideControl, &ISGlideControl::OnRender>(this);
    return XUI_S_OK;
}

XUIRESULT ISGlideControl::OnRender(XUIMessageRender* render, int32_t&)
{
    XuiElement* element = XuiElementFromHandle(m_hObj);
    if (!element)
        return XUI_S_OK;
    XUIMessageRender data;
    XUIMessage message;
    for (XuiElement* child = element->m_pFirstChild; child; child = child->m_pNext) {
        XuiMessageRender(&message, &data, render ? render->hDC : nullptr, 0, child->m_BlendMode);
        const XUIRESULT hr = XuiInvokeRender(XuiGetOuter(child->m_hObj), &message);
        if (XUI_FAILED(hr))
            return hr;
    }
    return XUI_S_OK;
}

XUIRESULT ISGlideControl::OnHittest(XUIMessageHittest* hit, int32_t& handled)
{
    if (hit && PickChild(tMath::tVector<float, 2>(hit->x, hit->y))) {
        hit->bHit = 1;
        handled = 1;
    }
    return XUI_S_OK;
}

XUIRESULT ISGlideControl::OnWantFocus(int32_t* want, int32_t& handled)
{
    handled = 1;
    if (want)
        *want = 1;
    return XUI_S_OK;
}

XUIRESULT ISGlideControl::OnTimer(XUIMessageTimer* timer, int32_t& handled)
{
    if (!timer || timer->nId != kSelectTimer)
        return XUI_S_OK;
    // The touch animation base takes every timer as its idle tick.
    handled = 1;
    if (!mButtons.empty()) {
        ISGlideButton* first = mButtons.front();
        int32_t ignored = 0;
        first->OnMouseDown(nullptr, ignored);
        XuiControlPlayVisualRange(XuiGetOuter(first->m_hObj), "Focus", nullptr, "EndFocus");
        XuiKillTimer(m_hObj, kSelectTimer);
    }
    if (ISPhysicsControl* physics = GetBaseObject())
        physics->SetLineDumping(kDamping);
    return XUI_S_OK;
}

XUIRESULT ISGlideControl::OnInitResources(XUIMessage*, int32_t&)
{
    XuiSetTimer(m_hObj, kSelectTimer, kSelectPeriodMs);
    return XUI_S_OK;
}

XUIRESULT ISGlideControl::OnMouseDown(XUIMessageMouse* mouse, int32_t&)
{
    _XUIOBJ* pressed = SendMouseMessage(mouse, XM_MOUSE_DOWN);
    if (!pressed)
        return XUI_S_OK;
    XuiElement* element = XuiElementFromHandle(m_hObj);
    for (XuiElement* child = element ? element->m_pFirstChild : nullptr; child; child = child->m_pNext)
        XuiControlPlayVisualRange(XuiGetOuter(child->m_hObj), "KillFocus", nullptr, "EndKillFocus");
    XuiControlPlayVisualRange(XuiGetOuter(pressed), "Focus", nullptr, "EndFocus");
    return XUI_S_OK;
}

XUIRESULT ISGlideControl::OnMouseUp(XUIMessageMouse* mouse, int32_t&)
{
    SendMouseMessage(mouse, XM_MOUSE_UP);
    return XUI_S_OK;
}

XUIRESULT ISGlideControl::OnMouseMove(XUIMessageMouse* mouse, int32_t&)
{
    SendMouseMessage(mouse, XM_MOUSE_MOVE);
    return XUI_S_OK;
}

b2PrismaticJoint* ISGlideControl::InitButtons(const std::vector<std::string>& texts)
{
    mButtons.clear();
    _XUIOBJ* self = XuiGetOuter(m_hObj);
    for (const std::string& text : texts) {
        _XUIOBJ* object = nullptr;
        if (XUI_FAILED(XuiCreateObject(ISGlideButton::kClassName, &object)) || !object)
            continue;
        if (XUI_FAILED(XuiElementAddChild(self, object))) {
            XuiDestroyObject(object);
            continue;
        }
        uint32_t initData = 0;
        XuiSendMessageData(object, XM_INIT, &initData, sizeof(initData));
        ISGlideButton* button = ISCastTo<ISGlideButton>(object);
        if (XuiControl* control = XuiControlFromHandle(object)) {
            control->m_Visual = kButtonVisual;
            control->m_Text = text;
        }
        if (!button)
            continue;
        button->SetText(text);
        XuiSendMessageData(object, XM_INIT_RESOURCES, nullptr, 0);
        XuiElementSetShow(object, 0);
        mButtons.push_back(button);
    }
    ReflushButtonPosition();

    _XUIOBJ* viewport = ISCullControl::s_hClass ? XuiFindParent(m_hObj, ISCullControl::s_hClass) : nullptr;
    ISPhysicsControl* physics = GetBaseObject();
    if (!viewport || !physics) {
        TRACE_ALWAYS("Glide control %s: no %s around it, or no body: the strip cannot slide", XuiObjectId(m_hObj),
                     ISCullControl::kClassName);
        return nullptr;
    }
    XUIVector position = {0.0f, 0.0f, 0.0f};
    XuiElementGetPosition(viewport, &position);
    XUIMessageGetBounds bounds = {0.0f, 0.0f};
    XuiSendMessageData(viewport, XM_GET_BOUNDS, &bounds, sizeof(bounds));

    PrismaticJointParam param = {};
    param.axis[0] = 1.0f;
    param.axis[1] = 0.0f;
    param.anchor[0] = position.x / 100.0f;
    param.anchor[1] = position.y / 100.0f;
    // A strip shorter than its viewport cannot slide at all: its lower
    // limit would lie above the upper one.
    param.lower = std::fmin(bounds.width - kButtonPitch * float(mButtons.size()), 0.0f);
    param.upper = 0.0f;
    param.enableLimit = 1;
    return physics->CreatePrismaticJoint(&param);
}

void ISGlideControl::ReflushButtonPosition()
{
    for (size_t i = 0; i < mButtons.size(); ++i) {
        _XUIOBJ* object = XuiGetOuter(mButtons[i]->m_hObj);
        const XUIVector position = {kButtonPitch * float(i), kButtonTop, 0.0f};
        XuiElementSetPosition(object, &position);
        XuiElementSetShow(object, 1);
        XuiElementSetBounds(object, kButtonWidth, kButtonHeight);
    }
}

void ISGlideControl::MoveButtonPosition(float dx)
{
    const XUIVector at = WorldPosition(m_hObj);
    const float x = at.x + dx;
    if (x > kMaxX || x < kMinX)
        return;
    if (ISPhysicsControl* physics = GetBaseObject())
        physics->SetBox2dBodyPosition(x, at.y, 0.0f);
}

_XUIOBJ* ISGlideControl::PickChild(const tMath::tVector<float, 2>& point)
{
    XUIMessageGetBounds bounds = {0.0f, 0.0f};
    XuiSendMessageData(XuiGetOuter(m_hObj), XM_GET_BOUNDS, &bounds, sizeof(bounds));
    const XUIVector origin = WorldPosition(m_hObj);
    if (point.x < origin.x || point.x > origin.x + bounds.width || point.y < origin.y ||
        point.y > origin.y + bounds.height)
        return nullptr;
    _XUIOBJ* child = nullptr;
    for (XuiElementGetFirstChild(XuiGetOuter(m_hObj), &child); child; XuiElementGetNext(child, &child)) {
        ButtonWorldPosition(child);
        XUIMessageHittest hit = {point.x, point.y, 0};
        if (XUI_SUCCEEDED(XuiSendMessageData(child, XM_HITTEST, &hit, sizeof(hit))) && hit.bHit)
            return child;
    }
    return nullptr;
}

_XUIOBJ* ISGlideControl::SendMouseMessage(XUIMessageMouse* mouse, unsigned long id)
{
    if (!mouse)
        return nullptr;
    _XUIOBJ* child = PickChild(tMath::tVector<float, 2>(mouse->x, mouse->y));
    if (!child)
        return nullptr;
    XUIMessageMouse copy = {};
    copy.dwButton = mouse->dwButton;
    copy.reserved0 = mouse->reserved0;
    copy.x = std::trunc(mouse->x);
    copy.y = std::trunc(mouse->y);
    XuiSendMessageData(XuiGetOuter(child), static_cast<uint32_t>(id), &copy, sizeof(copy));
    return child;
}

ISPhysicsControl* ISGlideControl::GetBaseObject()
{
    _XUIOBJ* base = nullptr;
    if (XUI_FAILED(XuiGetBaseObject(m_hObj, &base)) || !base)
        return nullptr;
    return ISCastTo<ISPhysicsControl>(base);
}

}  // namespace IStage
