#include "IStage/ISDynamicVisualScene.h"

namespace IStage {

int ISDynamicVisualScene::CreateSFX(const char*, _XUIOBJ*, const char*)
{
    return -1;
}

_XUIOBJ* ISDynamicVisualScene::FindHandleFrom(int)
{
    return nullptr;
}

XUIRESULT ISDynamicVisualScene::DestroySFX(int)
{
    return XUI_E_FAIL;
}

}  // namespace IStage
