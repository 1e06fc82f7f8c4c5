// Allocated arrays of the scene data: one block holding a small header, the
// elements inline and room for an index of element numbers that is sorted
// once and then serves binary searches by property name or by object id. A
// caller may ask for more room at the block's end (a node's property values).
// Every operation that changes the element count returns a new array and
// frees the old one.
#pragma once

#include <cstddef>
#include <cstdint>

struct XUIPropertyData;
struct XUIObjectData;

// Element callbacks: the constructor gets the element and the element size.
typedef void (*PFN_XUIARRAY_CTOR)(void* element, int32_t size);
typedef void (*PFN_XUIARRAY_DTOR)(void* element);

struct XUIAllocatedArray;
typedef void (*PFN_XUIARRAY_SORTER)(XUIAllocatedArray* array);
// Order of two elements, by element number.
typedef int (*PFN_XUIARRAY_SRTCMP)(XUIAllocatedArray* array, int32_t a, int32_t b);
// Order of an element against a key text.
typedef int (*PFN_XUIARRAY_SCHCMP)(XUIAllocatedArray* array, int32_t element, const char* key);

struct XUIAllocatedArray {
    // Arrays of at most this many elements are sorted by straight insertion
    // alone, which keeps elements of equal keys in their array order.
    static constexpr int32_t kInsertionRange = 10;

    int32_t nCount;
    int32_t nElementSize;
    int32_t* pIndex;  // null until sorted; then the index's room in the array's block

    void* Data() { return this + 1; }
    void* At(int32_t element) { return static_cast<char*>(Data()) + static_cast<intptr_t>(element) * nElementSize; }
    // The room asked for at allocation, after the elements and the index.
    void* Room();

    // Builds the index (every entry its own position) and calls the sorter;
    // nothing when the sorter is null or the array already has an index.
    static void Sort(XUIAllocatedArray* array, PFN_XUIARRAY_SORTER sorter);
    // The index, built (every entry its own position) when the array has
    // none yet, for a caller that orders it itself as a sorter would.
    static int32_t* Index(XUIAllocatedArray* array);
};

// Null when memory cannot be had or the sizes are negative. roomBytes more
// bytes, suitably aligned, wait at Room() uninitialised.
XUIAllocatedArray* XUIAllocatedArray_Allocate(int32_t count, int32_t elementSize, PFN_XUIARRAY_CTOR ctor,
                                              size_t roomBytes = 0);
void XUIAllocatedArray_Free(XUIAllocatedArray* array, PFN_XUIARRAY_DTOR dtor);

// The operations below run the destructor over every element of the old
// array, copied ones included (the new array holds bytewise copies); callers
// whose elements own memory pass no destructor. On failure they return null
// and leave the old array untouched.
XUIAllocatedArray* XUIAllocatedArray_Insert(XUIAllocatedArray* array, int32_t position, const void* element,
                                            PFN_XUIARRAY_CTOR ctor, PFN_XUIARRAY_DTOR dtor);
XUIAllocatedArray* XUIAllocatedArray_PushFront(XUIAllocatedArray* array, const void* element, PFN_XUIARRAY_CTOR ctor,
                                               PFN_XUIARRAY_DTOR dtor);
XUIAllocatedArray* XUIAllocatedArray_PushBack(XUIAllocatedArray* array, const void* element, PFN_XUIARRAY_CTOR ctor,
                                              PFN_XUIARRAY_DTOR dtor);
XUIAllocatedArray* XUIAllocatedArray_Remove(XUIAllocatedArray* array, int32_t element, PFN_XUIARRAY_CTOR ctor,
                                            PFN_XUIARRAY_DTOR dtor);
XUIAllocatedArray* XUIAllocatedArray_PopFront(XUIAllocatedArray* array, PFN_XUIARRAY_CTOR ctor,
                                              PFN_XUIARRAY_DTOR dtor);
XUIAllocatedArray* XUIAllocatedArray_PopBack(XUIAllocatedArray* array, PFN_XUIARRAY_CTOR ctor,
                                             PFN_XUIARRAY_DTOR dtor);

// Sort the existing index of an array of property records / of scene data nodes.
void XUIAllocatedArray_SortByPropName(XUIAllocatedArray* array);
void XUIAllocatedArray_SortByObjDataId(XUIAllocatedArray* array);

// Binary searches over the index (built and sorted on first use); null when
// nothing matches.
XUIPropertyData* XUIAllocatedArray_SearchByPropName(const char* name, XUIAllocatedArray* array);
XUIObjectData* XUIAllocatedArray_SearchByObjDataId(const char* id, XUIAllocatedArray* array);

// Sorts the index entries low to high inclusive (median of three; ranges of
// at most 10 entries by straight insertion); not stable.
void QuickSort(XUIAllocatedArray* array, int32_t* index, int32_t low, int32_t high, PFN_XUIARRAY_SRTCMP compare);

int SrtComparePropName(XUIAllocatedArray* array, int32_t a, int32_t b);
int SrtCompareObjDataId(XUIAllocatedArray* array, int32_t a, int32_t b);
int SchComparePropName(XUIAllocatedArray* array, int32_t element, const char* key);
int SchCompareObjDataId(XUIAllocatedArray* array, int32_t element, const char* key);
