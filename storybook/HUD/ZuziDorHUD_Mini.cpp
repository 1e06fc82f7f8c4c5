#include "HUD/ZuziDorHUD_Mini.h"

#include "HUD/IndicatorScene.h"
#include "IStage/ISObjectCast.h"
#include "xui/Class/XuiElementClass.h"

IndicatorScene* ZuziDorHUD_Mini::GetIndicatorScene()
{
    _XUIOBJ* child = nullptr;
    if (XUI_FAILED(XuiElementGetChildById(m_hObj, "Indicator", &child)))
        return nullptr;
    return IStage::ISObjectCast<IndicatorScene>(child);
}

XUIRESULT ZuziDorHUD_Mini::UpdateUI()
{
    return XUI_S_OK;
}

int ZuziDorHUD_Mini::UpdateUIEx()
{
    return 0;
}
