// A fixed ring of the last Size elements: pushing onto a full ring overwrites
// the oldest one; iteration runs from the oldest to the newest.
#pragma once
#include "GEBase/trace.h"

#include <cstddef>
#include <iterator>

template <class T, unsigned Size>
class RingBuffer {
public:
    class iterator {
    public:
        typedef std::forward_iterator_tag iterator_category;
        typedef T value_type;
        typedef std::ptrdiff_t difference_type;
        typedef T* pointer;
        typedef T& reference;

        iterator(RingBuffer* ring, unsigned step) : mRing(ring), mStep(step) {}
        T& operator*() const { return mRing->mItems[mRing->slotOf(mStep)]; }
        T* operator->() const { return &**this; }
        // Stepping past the end is refused.
        iterator& operator++()
        {
            if (mStep >= mRing->mCount)
                TRACE_ALWAYS("RingBuffer::iterator: out of range!");
            else
                ++mStep;
            return *this;
        }
        bool operator==(const iterator& other) const { return mRing == other.mRing && mStep == other.mStep; }
        bool operator!=(const iterator& other) const { return !(*this == other); }

    private:
        RingBuffer* mRing;
        unsigned mStep;
    };

    RingBuffer() : mItems(), mWrite(0), mCount(0) {}

    void push(const T& item)
    {
        mItems[mWrite] = item;
        mWrite = (mWrite + 1) % Size;
        if (mCount < Size)
            ++mCount;
    }

    // Removes the newest element; an empty ring is left as it is.
    void pop()
    {
        if (mCount == 0) {
            TRACE_ALWAYS("RingBuffer is empty!");
            return;
        }
        mWrite = mWrite == 0 ? Size - 1 : mWrite - 1;
        --mCount;
    }

    // Drops the newest elements, or appends zero elements, until n are held;
    // n above Size is refused.
    void resize(unsigned n)
    {
        if (n > Size) {
            TRACE_ALWAYS("RingBuffer: resize failed!");
            return;
        }
        while (mCount > n)
            pop();
        while (mCount < n)
            push(T());
    }

    unsigned size() const { return mCount; }
    bool full() const { return mCount == Size; }
    // The slot of the newest element.
    unsigned newestIndex() const { return mWrite == 0 ? Size - 1 : mWrite - 1; }

    iterator begin() { return iterator(this, 0); }
    iterator end() { return iterator(this, mCount); }

private:
    // The slot of the step-th element counted from the oldest. The oldest is
    // mCount slots behind the write position, also after pops moved it.
    unsigned slotOf(unsigned step) const { return (mWrite + Size - mCount + step) % Size; }

    T mItems[Size];
    unsigned mWrite;
    unsigned mCount;
};
