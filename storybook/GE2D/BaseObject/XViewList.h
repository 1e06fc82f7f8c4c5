// The common part of the update and render lists: up to 200 entries gathered
// in one frame and the view box they are culled by. A screen cell crowded by
// level data loses its last entries for the frame, with one trace, rather
// than ending the game.
#pragma once
#include "GE2D/BaseObject/IRenderAble.h"
#include "GEBase/trace.h"


template <class Entry>
class XViewList {
public:
    enum { kCapacity = 200 };

    int getCount() const { return mCount; }
    Entry* getEntry(int index) const { return index >= 0 && index < mCount ? mEntries[index] : nullptr; }
    // Empties the list for the next frame's visit.
    void clear()
    {
        mCount = 0;
        mOverflowTraced = false;
    }
    void setViewBox(float minX, float minY, float maxX, float maxY)
    {
        mViewMinX = minX;
        mViewMinY = minY;
        mViewMaxX = maxX;
        mViewMaxY = maxY;
    }

protected:
    explicit XViewList(const char* name) : mName(name) {}

    void append(Entry* entry)
    {
        // A subclass may hand over a null entry: it is never listed.
        if (!entry)
            return;
        if (mCount >= kCapacity) {
            if (!mOverflowTraced)
                TRACE_ALWAYS("%s: more than %d entries this frame, the rest are left out", mName, int(kCapacity));
            mOverflowTraced = true;
            return;
        }
        mEntries[mCount++] = entry;
    }
    bool inView(bool enabled, float minX, float minY, float maxX, float maxY) const
    {
        return enabled && boxesOverlap(minX, minY, maxX, maxY, mViewMinX, mViewMinY, mViewMaxX, mViewMaxY);
    }

    int mCount = 0;
    Entry* mEntries[kCapacity] = {};

private:
    const char* mName;
    float mViewMinX = -FLT_MAX;
    float mViewMinY = -FLT_MAX;
    float mViewMaxX = FLT_MAX;
    float mViewMaxY = FLT_MAX;
    bool mOverflowTraced = false;
};
