#include "GE2D/BaseObject/IEntityManager.h"

#include "GE2D/BaseObject/EntityManager_Array2DTree.h"
#include "GEBase/RflxAccess.h"

#include <algorithm>
#include <climits>
#include <cmath>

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

bool appendAreaScreenKeys(double minX, double minY, double maxX, double maxY, int width, int height,
                          std::vector<int>& keys)
{
    width = std::max(width, 1);
    height = std::max(height, 1);
    const double spanX = maxX - minX, spanY = maxY - minY;
    if (!(spanX >= 0) || !(spanY >= 0))
        return false;
    // The last step's coordinate (the high side when the low one is
    // infinite); past int, every step is in the last cell.
    const double stepsX = std::floor(spanX / width), stepsY = std::floor(spanY / height);
    const double lastX = std::isfinite(stepsX) ? minX + stepsX * width : maxX;
    const double lastY = std::isfinite(stepsY) ? minY + stepsY * height : maxY;
    const long long firstColumn = screenCellIndex(minX, width), lastColumn = screenCellIndex(lastX, width);
    const long long firstRow = screenCellIndex(minY, height), lastRow = screenCellIndex(lastY, height);
    // Rows that may hold a column whose key the grid can file (a row either
    // side to spare: the divisions cut toward zero).
    const long long columns = kScreenCellColumns;
    const long long fromRow = std::max(firstRow, (kFirstFilableKey - lastColumn) / columns - 1);
    const long long toRow = std::min(lastRow, (kLastFilableKey - firstColumn) / columns + 1);
    std::vector<bool> listed(kLastFilableKey - kFirstFilableKey + 1, false);
    size_t unlisted = listed.size();
    for (long long row = fromRow; row <= toRow && unlisted > 0; ++row) {
        const long long from = std::max(firstColumn, kFirstFilableKey - row * columns);
        const long long to = std::min(lastColumn, kLastFilableKey - row * columns);
        for (long long column = from; column <= to; ++column) {
            const int key = screenCellKey(row, column);
            if (listed[size_t(key - kFirstFilableKey)])
                continue;
            listed[size_t(key - kFirstFilableKey)] = true;
            --unlisted;
            keys.push_back(key);
        }
    }
    return true;
}
