// The update list of one frame: what the world steps, gathered from the
// camera's screen cell and the global objects and culled by the view box.
#pragma once
#include "GE2D/BaseObject/IRenderAble.h"

class XUpdateAbleController {
public:
    enum { kCapacity = 200 };

    // Stepping starts at the first gathered entry; beyond 200 entries the
    // rest are left out with one trace until the next clear.
    void add(IUpdateAble* updateAble);
    bool isNeedUpdate(IUpdateAble* updateAble) const;
    void update(float dt);
    // Empties the list for the next frame's visit.
    void clear();
    void setViewBox(float minX, float minY, float maxX, float maxY);

    int getCount() const { return mCount; }
    IUpdateAble* getEntry(int index) const { return index >= 0 && index < mCount ? mEntries[index] : nullptr; }

private:
    int mCount = 0;
    IUpdateAble* mEntries[kCapacity] = {};
    float mViewMinX = -FLT_MAX;
    float mViewMinY = -FLT_MAX;
    float mViewMaxX = FLT_MAX;
    float mViewMaxY = FLT_MAX;
    bool mOverflowTraced = false;
};
