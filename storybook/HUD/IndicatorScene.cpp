#include "HUD/IndicatorScene.h"

#include "xui/Class/XuiElementClass.h"

void IndicatorScene::EnterNewPage()
{
    // Pages carry no hints yet, so a new page has none to show.
    XuiElementSetShow(XuiGetOuter(m_hObj), 0);
}

void IndicatorScene::NotifyIndicatorDone(Tomora::IndicatorType) {}
