/*
 * Tells whether an object's box meets the view box, and steps every listed entry without repeating
 * that test.
 */
#include "GE2D/BaseObject/XUpdateAbleController.h"

bool XUpdateAbleController::isNeedUpdate(IUpdateAble* updateAble) const
{
    const UpdaterParams params = updateAble->getUpdaterParams();
    return inView(params.enabled, params.minX, params.minY, params.maxX, params.maxY);
}

void XUpdateAbleController::update(float dt)
{
    for (int i = 0; i < mCount; ++i)
        mEntries[i]->update(dt);
}
