/*
 * Ties an item to its UI object: Create stores the handle and starts timer 0, and OnDestroy stops
 * that timer before the item is deleted. The helpers in between reach the object, its visual and
 * its show flag for the derived items.
 */
#include "MiniGames/CatchObject/Item/CatchObjectItemBase.h"

#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Core/XuiTimer.h"

int CatchObjectItemBase::OnDestroy()
{
    if (mObj)
        XuiKillTimer(mObj, 0);
    return 0;
}

void CatchObjectItemBase::Create(_XUIOBJ* obj)
{
    // Set before OnCreate, so that an override can already use the object.
    mObj = obj;
    OnCreate();
    // Period 0: once every UI frame.
    XuiSetTimer(mObj, 0, 0);
}

void CatchObjectItemBase::MoveAway()
{
    mHotPoint.x = kParked;
    mHotPoint.y = kParked;
}

void CatchObjectItemBase::PlayRange(const char* from, const char* to, const char* current)
{
    XuiControlPlayVisualRange(mObj, from, current, to);
}

void CatchObjectItemBase::SetShown(int shown)
{
    if (Xui::XuiElement* element = Xui::XuiElementFromHandle(mObj))
        element->m_bShowState = shown;
}

bool CatchObjectItemBase::ScaledBounds(_XUIOBJ* obj, tMath::tVector<float, 3>& size)
{
    if (!obj)
        return false;
    XUIMessageGetBounds bounds = {0.0f, 0.0f};
    XuiSendMessageData(obj, XM_GET_BOUNDS, &bounds, sizeof(bounds));
    XUIVector scale = {1.0f, 1.0f, 1.0f};
    XuiElementGetScale(obj, &scale);
    // Bounds of 100 by 50 at scale 0.5 give 50 by 25.
    size = tMath::tVector<float, 3>(bounds.width * scale.x, bounds.height * scale.y, 0.0f);
    return true;
}

_XUIOBJ* CatchObjectItemBase::Visual() const
{
    _XUIOBJ* visual = nullptr;
    if (!mObj || XUI_FAILED(XuiControlGetVisual(mObj, &visual)))
        return nullptr;
    return visual;
}
