#include "HUD/ZuziDorHUD_Mini.h"

IndicatorScene* ZuziDorHUD_Mini::GetIndicatorScene()
{
    return nullptr;
}

XUIRESULT ZuziDorHUD_Mini::UpdateUI()
{
    return XUI_S_OK;
}
