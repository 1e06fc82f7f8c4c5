#include "IStage/ISDragableControl.h"

namespace IStage {

int ISDragableControl::MoveToWithSpeed(const tMath::tVector<float, 3>&, float)
{
    return -1;
}

void ISDragableControl::AddCollidableObject(const char*) {}

void ISDragableControl::RemoveCollidableObject(const char*) {}

void ISDragableControl::RemoveAllCollidableObject() {}

}  // namespace IStage
