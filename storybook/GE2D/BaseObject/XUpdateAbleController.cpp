#include "GE2D/BaseObject/XUpdateAbleController.h"

#include "GEBase/trace.h"

#include <cassert>

void XUpdateAbleController::add(IUpdateAble* updateAble)
{
    assert(updateAble && "updateAble");
    if (!updateAble)
        return;
    // A screen cell crowded by level data loses its last entries for this
    // frame rather than ending the game.
    if (mCount >= kCapacity) {
        if (!mOverflowTraced)
            TRACE_ALWAYS("XUpdateAbleController: more than %d entries this frame, the rest are not stepped",
                         int(kCapacity));
        mOverflowTraced = true;
        return;
    }
    mEntries[mCount++] = updateAble;
}

bool XUpdateAbleController::isNeedUpdate(IUpdateAble* updateAble) const
{
    const UpdaterParams params = updateAble->getUpdaterParams();
    return params.enabled && boxesOverlap(params.minX, params.minY, params.maxX, params.maxY, mViewMinX, mViewMinY,
                                          mViewMaxX, mViewMaxY);
}

void XUpdateAbleController::update(float dt)
{
    for (int i = 0; i < mCount; ++i)
        mEntries[i]->update(dt);
}

void XUpdateAbleController::clear()
{
    mCount = 0;
    mOverflowTraced = false;
}

void XUpdateAbleController::setViewBox(float minX, float minY, float maxX, float maxY)
{
    mViewMinX = minX;
    mViewMinY = minY;
    mViewMaxX = maxX;
    mViewMaxY = maxY;
}
