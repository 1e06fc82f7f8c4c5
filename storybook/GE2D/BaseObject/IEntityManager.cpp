#include "GE2D/BaseObject/IEntityManager.h"

#include "GE2D/BaseObject/EntityManager_Array2DTree.h"
#include "GEBase/RflxAccess.h"

#include <algorithm>
#include <climits>

IEntityManager* IEntityManager::create(eEntityManageType type)
{
    return type == eEMT_Array2DTree ? new EntityManager_Array2DTree : nullptr;
}

int screenCellIndex(double coordinate, int size)
{
    return rflx::_internal::_saturate<int32_t>(coordinate) / std::max(size, 1);
}

int screenCellKey(long long row, long long column)
{
    // Both factors are within int, so the sum fits in 64 bits.
    return int(std::clamp(row * kScreenCellColumns + column, (long long)INT_MIN, (long long)INT_MAX));
}
