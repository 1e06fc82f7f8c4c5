#include "IStage/ISTouchAnimation.h"

namespace IStage {

int ISTouchAnimation::PlayAnimation(const char*, const char*, int, int, int*)
{
    return 0;
}

void ISTouchAnimation::Idle() {}

}  // namespace IStage
