#include "GE2D/BaseObject/IEntityManager.h"

#include "GE2D/BaseObject/EntityManager_Array2DTree.h"

IEntityManager* IEntityManager::create(eEntityManageType type)
{
    return type == eEMT_Array2DTree ? new EntityManager_Array2DTree : nullptr;
}
