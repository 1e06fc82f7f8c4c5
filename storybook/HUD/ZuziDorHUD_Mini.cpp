#include "HUD/ZuziDorHUD_Mini.h"

#include "HUD/IndicatorScene.h"
#include "IStage/ISObjectCast.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Core/XuiMessage.h"

IndicatorScene* ZuziDorHUD_Mini::GetIndicatorScene()
{
    _XUIOBJ* child = nullptr;
    if (XUI_FAILED(XuiElementGetChildById(m_hObj, "Indicator", &child)))
        return nullptr;
    return IStage::ISObjectCast<IndicatorScene>(child);
}

XUIRESULT ZuziDorHUD_Mini::OnHittest(XUIMessageHittest* hit, int32_t& handled)
{
    if (!hit)
        return XUI_S_OK;
    _XUIOBJ* child = nullptr;
    for (XuiElementGetFirstChild(m_hObj, &child); child; XuiElementGetNext(child, &child)) {
        XUIMessageHittest childHit = {hit->x, hit->y, 0};
        XuiSendMessageData(XuiGetOuter(child), XM_HITTEST, &childHit, sizeof(childHit));
        if (childHit.bHit)
            return XUI_S_OK;
    }
    hit->bHit = 0;
    handled = 1;
    return XUI_S_OK;
}

XUIRESULT ZuziDorHUD_Mini::UpdateUI()
{
    return XUI_S_OK;
}

int ZuziDorHUD_Mini::UpdateUIEx()
{
    return 0;
}
