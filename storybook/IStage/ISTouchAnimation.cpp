#include "IStage/ISTouchAnimation.h"

#include "IStage/ISScene.h"

#include <cstring>

namespace IStage {

// Keeps the play's name and instance id; the visual's timeline is played by
// the touch animation's own behaviour.
int ISTouchAnimation::PlayAnimation(const char* name, const char*, int, int, int* outInstId)
{
    if (!name || std::strcmp(name, "Normal") == 0) {
        Idle();
        return 0;
    }
    m_LastAnimation = name;
    m_nAnimInst = ISGenAnimInst();
    m_bPlaying = 1;
    if (outInstId)
        *outInstId = m_nAnimInst;
    return 1;
}

void ISTouchAnimation::Idle()
{
    m_bPlaying = 0;
    m_LastAnimation = "Normal";
}

}  // namespace IStage
