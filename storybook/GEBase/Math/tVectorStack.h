// A fixed-capacity stack of vectors whose current entry its owner reads and
// writes directly (the renderer's colour stack).
#pragma once

#include "GEBase/trace.h"

namespace tMath {

template <typename TVector, int MaxStackDepth>
struct tVectorStack {
    TVector entries[MaxStackDepth];
    int topIndex;   // the current entry
    int nextIndex;  // where the next push writes
    int overflow = 0;  // pushes past the last entry that are still to be popped

    // Content decides how deep pushes nest (one per level of a scene's element
    // tree), so a push on a full stack is traced and keeps the top entry; its
    // pop is counted off, so the pushes and pops below stay paired.
    void pushLoad(const TVector& v)
    {
        if (!(nextIndex < MaxStackDepth)) {
            onOverflow();
            return;
        }
        topIndex = nextIndex;
        entries[topIndex] = v;
        nextIndex = topIndex + 1;
    }

    void push()
    {
        if (!(nextIndex < MaxStackDepth)) {
            onOverflow();
            return;
        }
        entries[nextIndex] = entries[topIndex];
        topIndex = nextIndex;
        nextIndex = topIndex + 1;
    }

    // A pop of the bottom entry has no push to pair with: traced and ignored.
    void pop()
    {
        if (overflow > 0) {
            --overflow;
            return;
        }
        if (!(topIndex > 0)) {
            TRACE_ALWAYS("vector stack: pop without a push (topIndex > 0)");
            return;
        }
        nextIndex = topIndex;
        topIndex = topIndex - 1;
    }

private:
    void onOverflow()
    {
        if (overflow++ == 0)
            TRACE_ALWAYS("vector stack: more than %d entries (nextIndex < MaxDepth); the top entry stays",
                         MaxStackDepth);
    }
};

}  // namespace tMath
