#include "IStage/ISDragableControl.h"

#include <algorithm>

namespace IStage {

int ISDragableControl::MoveToWithSpeed(const tMath::tVector<float, 3>&, float)
{
    return -1;
}

void ISDragableControl::AddCollidableObject(const char* name)
{
    if (!name || std::find(m_CollidableObjects.begin(), m_CollidableObjects.end(), name) != m_CollidableObjects.end())
        return;
    m_CollidableObjects.push_back(name);
}

void ISDragableControl::RemoveCollidableObject(const char* name)
{
    if (!name)
        return;
    auto it = std::find(m_CollidableObjects.begin(), m_CollidableObjects.end(), name);
    if (it != m_CollidableObjects.end())
        m_CollidableObjects.erase(it);
}

void ISDragableControl::RemoveAllCollidableObject() { m_CollidableObjects.clear(); }

}  // namespace IStage
