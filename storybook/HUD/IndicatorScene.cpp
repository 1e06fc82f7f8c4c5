#include "HUD/IndicatorScene.h"

void IndicatorScene::EnterNewPage() {}

void IndicatorScene::NotifyIndicatorDone(Tomora::IndicatorType) {}
