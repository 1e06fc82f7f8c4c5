// "ZuziDorHUD_Mini": the compact book HUD with its page arrows and the page
// hint button.
#pragma once
#include "xui/Core/XuiObjectImplBase.h"

class IndicatorScene;

class ZuziDorHUD_Mini : public XuiObjectImplBase<ZuziDorHUD_Mini> {
public:
    static constexpr const char* kClassName = "ZuziDorHUD_Mini";
    static constexpr const char* kBaseClassName = "XuiScene";

    // The book stays touchable beside the HUD's buttons: the HUD is hit only
    // where one of its children is.
    XUIRESULT OnHittest(XUIMessageHittest* hit, int32_t& handled);

    // The page-hint scene behind the "Indicator" child, or null.
    IndicatorScene* GetIndicatorScene();
    // Refreshes the arrows from the current scene state.
    XUIRESULT UpdateUI();
    // Refreshes the arrows once the page is settled (no transition, the
    // spread's timeline stopped, no popup page); 1 when it did.
    int UpdateUIEx();
};
