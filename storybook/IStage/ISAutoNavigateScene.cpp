#include "IStage/ISAutoNavigateScene.h"

#include "xui/Class/XuiSceneClass.h"

namespace IStage {

ISAutoNavigateScene* ISAutoNavigateScene::FromHandle(_XUIOBJ* hObj)
{
    _XUIOBJ* part = s_hClass && hObj ? XuiDynamicCast(hObj, s_hClass) : nullptr;
    return part ? static_cast<ISAutoNavigateScene*>(part->pInstance) : nullptr;
}

void ISAutoNavigateScene::SetNextSceneData(const XuiSceneInitData& next)
{
    m_bPending = 1;
    if (next.szBasePath)
        m_NextBasePath = next.szBasePath;
    if (next.szSceneFile)
        m_NextSceneFile = next.szSceneFile;
    if (next.szSkin)
        m_NextSkin = next.szSkin;
    if (next.szDefaultSkin)
        m_NextDefaultSkin = next.szDefaultSkin;
    m_hNextScene = next.hScene;
}

XUIRESULT ISAutoNavigateScene::OnDestroy()
{
    // The next scene is linked nowhere until the page moves on to it.
    if (m_hNextScene)
        XuiDestroyObject(m_hNextScene);
    m_hNextScene = nullptr;
    m_bPending = 0;
    return XUI_S_OK;
}

}  // namespace IStage
