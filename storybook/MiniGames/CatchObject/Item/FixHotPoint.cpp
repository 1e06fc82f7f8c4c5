/*
 * Measures a child's position at the start, at each update and at the end of a jump, and hands the
 * differences to the hot point step by step and to the item's object in one go. Without a child it
 * does nothing.
 */
#include "MiniGames/CatchObject/Item/FixHotPoint.h"

#include "xui/Class/XuiElementClass.h"

namespace {

tMath::tVector<float, 3> PositionOf(_XUIOBJ* obj)
{
    XUIVector p = {};
    XuiElementGetPosition(obj, &p);
    return tMath::tVector<float, 3>(p.x, p.y, p.z);
}

}  // namespace

void FixHotPoint::Initial(_XUIOBJ* child, _XUIOBJ* itemObject, tMath::tVector<float, 3>* hotPoint)
{
    mChild = child;
    mItemObject = itemObject;
    mHotPoint = hotPoint;
}

void FixHotPoint::Start()
{
    if (!mChild)
        return;
    mStart = mLast = PositionOf(mChild);
}

void FixHotPoint::Update()
{
    if (!mChild || !mHotPoint)
        return;
    const tMath::tVector<float, 3> now = PositionOf(mChild);
    // A child moving from x 10 to 14 and then 20 adds 4, then 6.
    mHotPoint->x += now.x - mLast.x;
    mHotPoint->y += now.y - mLast.y;
    mHotPoint->z += now.z - mLast.z;
    mLast = now;
}

void FixHotPoint::End()
{
    if (!mChild || !mItemObject)
        return;
    const tMath::tVector<float, 3> now = PositionOf(mChild);
    XUIVector p = {};
    XuiElementGetPosition(mItemObject, &p);
    p.x += now.x - mStart.x;
    p.y += now.y - mStart.y;
    p.z += now.z - mStart.z;
    XuiElementSetPosition(mItemObject, &p);
}
