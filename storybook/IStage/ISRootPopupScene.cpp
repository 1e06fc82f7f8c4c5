#include "IStage/ISRootPopupScene.h"

#include "xui/Class/XuiElementClass.h"

namespace IStage {

XUIRESULT ISRootPopupScene::OnHittest(XUIMessageHittest* hit, int32_t& handled)
{
    // With popups the element's rule holds: a container is hit only where
    // one of its children is. Without any, the root is not hit at all.
    _XUIOBJ* child = nullptr;
    XuiElementGetFirstChild(m_hObj, &child);
    if (!child && hit) {
        hit->bHit = 0;
        handled = 1;
    }
    return XUI_S_OK;
}

}  // namespace IStage

void ISUI_RunFrameUICheck(int) {}

void ISUI_UserInteractUICheck() {}

void ISUI_DisableUserInteractUICheck(int) {}
