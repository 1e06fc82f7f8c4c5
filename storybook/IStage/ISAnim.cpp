#include "IStage/ISAnim.h"

#include "IStage/ISObjectCast.h"
#include "IStage/ISTouchAnimation.h"

int ISAnim_IsPlaying(_XUIOBJ* obj, int instId)
{
    const IStage::ISTouchAnimation* animation = IStage::ISObjectCast<IStage::ISTouchAnimation>(obj);
    if (!animation)
        return 0;
    if (instId != -1 && instId != animation->m_nAnimInst)
        return 0;
    return animation->m_bPlaying;
}

// No effect can be made yet: the effects scene has none.
int ISAnim_PlaySFX(float, float, const char*, const char*, const char*, _XUIOBJ*, const char*)
{
    return -1;
}
