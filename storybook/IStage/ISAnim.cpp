#include "IStage/ISAnim.h"

#include "IStage/ISTouchAnimation.h"
#include "xui/Core/XuiObject.h"

int ISAnim_IsPlaying(_XUIOBJ* obj, int instId)
{
    _XUICLASS* hClass = IStage::ISTouchAnimation::s_hClass;
    _XUIOBJ* part = hClass && obj ? XuiDynamicCast(obj, hClass) : nullptr;
    if (!part)
        return 0;
    const IStage::ISTouchAnimation* animation = static_cast<IStage::ISTouchAnimation*>(part->pInstance);
    if (instId != -1 && instId != animation->m_nAnimInst)
        return 0;
    return animation->m_bPlaying;
}

// No effect can be made yet: the effects scene has none.
int ISAnim_PlaySFX(float, float, const char*, const char*, const char*, _XUIOBJ*, const char*)
{
    return -1;
}
