#include "IStage/ISDragAndDrop.h"

namespace IStage {

void ISDragAndDrop::SetCurrentState(State s)
{
    if (s == mState)
        return;
    mState = s;
}

void ISDragAndDrop::PushDown() {}

}  // namespace IStage
