// The render list of one frame: what the world draws, culled by the view box
// and drawn from the largest depth to the smallest, a z pass first.
#pragma once
#include "GE2D/BaseObject/IRenderAble.h"

class XRenderAbleController {
public:
    enum { kCapacity = 200 };

    // Beyond 200 entries the rest are left out with one trace until the next
    // clear.
    void add(IRenderAble* renderAble);
    bool isNeedRender(IRenderAble* renderAble) const;
    void render();
    // Empties the list for the next frame's visit.
    void clear();
    void setViewBox(float minX, float minY, float maxX, float maxY);

    int getCount() const { return mCount; }
    IRenderAble* getEntry(int index) const { return index >= 0 && index < mCount ? mEntries[index] : nullptr; }

private:
    int mCount = 0;
    IRenderAble* mEntries[kCapacity] = {};
    float mViewMinX = -FLT_MAX;
    float mViewMinY = -FLT_MAX;
    float mViewMaxX = FLT_MAX;
    float mViewMaxY = FLT_MAX;
    bool mOverflowTraced = false;
};
