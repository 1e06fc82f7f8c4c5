#include "IStage/ISRootPopupScene.h"

void ISUI_RunFrameUICheck(int) {}

void ISUI_UserInteractUICheck() {}

void ISUI_DisableUserInteractUICheck(int) {}
