// A fixed-capacity array for bounded per-frame lists: all TLength items are
// constructed with the array and destroyed with it; next counts the used ones.
#pragma once
#include "GEBase/trace.h"

template <class T, int TLength>
struct tSimpleArray {
    int next = 0;
    T items[TLength];

    // Appending to a full array is a programming error no caller can go on
    // from.
    void push_back(const T& value)
    {
        FATAL_CHECK((static_cast<unsigned>(next) < static_cast<unsigned>(TLength)) && "tSimpleArray Out of Range");
        items[next] = value;
        ++next;
    }

    int size() const { return next; }
    bool empty() const { return next == 0; }
    void clear() { next = 0; }
    static int capacity() { return TLength; }
    T& operator[](int i) { return items[i]; }
    const T& operator[](int i) const { return items[i]; }
    T* begin() { return items; }
    T* end() { return items + next; }
    const T* begin() const { return items; }
    const T* end() const { return items + next; }
};
