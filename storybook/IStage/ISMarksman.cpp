#include "IStage/ISMarksman.h"

namespace IStage {

void ISMarksman::SetCurrentState(State s, bool force)
{
    if (s == mState && !force)
        return;
    mState = s;
}

void ISMarksman::PushDownLite() {}

void ISMarksman::PushDown() {}

}  // namespace IStage
