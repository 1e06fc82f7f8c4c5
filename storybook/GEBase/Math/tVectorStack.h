// A fixed-capacity stack of vectors whose current entry its owner reads and
// writes directly (the renderer's colour stack).
#pragma once

#include <cassert>

namespace tMath {

template <typename TVector, int MaxStackDepth>
struct tVectorStack {
    TVector entries[MaxStackDepth];
    int topIndex;   // the current entry
    int nextIndex;  // where the next push writes

    // A push on a full stack or a pop of the bottom entry is a programming
    // error: it asserts, and is ignored where assertions are compiled out.
    void pushLoad(const TVector& v)
    {
        if (!(nextIndex < MaxStackDepth)) {
            assert(!"nextIndex < MaxDepth");
            return;
        }
        topIndex = nextIndex;
        entries[topIndex] = v;
        nextIndex = topIndex + 1;
    }

    void push()
    {
        if (!(nextIndex < MaxStackDepth)) {
            assert(!"nextIndex < MaxDepth");
            return;
        }
        entries[nextIndex] = entries[topIndex];
        topIndex = nextIndex;
        nextIndex = topIndex + 1;
    }

    void pop()
    {
        if (!(topIndex > 0)) {
            assert(!"topIndex > 0");
            return;
        }
        nextIndex = topIndex;
        topIndex = topIndex - 1;
    }
};

}  // namespace tMath
