/*
 * Keeps fixed-size elements in single-block arrays and finds them by text key through a sorted
 * index of element numbers; sorting moves index entries, not elements. A search first makes sure
 * the index exists, then bisects it with a compare function that reads the same key as the sorter.
 * Changing the count copies the elements bytewise into a new block whose index starts out null, so
 * the next search sorts again. Callers must go on with the returned array, since a successful
 * change frees the one passed in.
 */
#include "xui/Utils/XUIAllocatedArray.h"

#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "GEBase/trace.h"
#include "xui/Core/XUIObjectData.h"
#include "xui/Core/XuiAlloc.h"
#include "xui/Core/XuiProperty.h"
#include "xui/Utils/XUIPropertyData.h"

namespace {

// Ranges of at most this many entries are finished by straight insertion.
constexpr int32_t kInsertionRange = XUIAllocatedArray::kInsertionRange;

const char* PropNameKey(XUIAllocatedArray* array, int32_t element)
{
    // A record may have no pDef; the substitute text keeps CompareKeys from reading through a null
    // pointer.
    const XUIPropertyData* record = static_cast<const XUIPropertyData*>(array->At(element));
    return record->pDef ? record->pDef->szPropName : "";
}

// A node's id as searches take it: interned and kept on the node.
const char* ObjDataIdKey(XUIAllocatedArray* array, int32_t element)
{
    const char* id = "";
    XUIObjectData_GetId(static_cast<XUIObjectData*>(array->At(element)), &id);
    return id;
}

// A node's id as sorting takes it: the same text, nothing interned.
const char* ObjDataIdText(XUIAllocatedArray* array, int32_t element)
{
    return XUIObjectData_IdText(static_cast<XUIObjectData*>(array->At(element)));
}

// strcmp's order. Keys are short names that mostly differ early: a loop here
// costs less than the library call.
int CompareKeys(const char* a, const char* b)
{
    if (a == b)
        return 0;
    // Bytes compare as unsigned, as in strcmp: 0xE9 comes after 'z' (0x7A), where a signed char
    // would put it before.
    const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
    while (*x && *x == *y) {
        ++x;
        ++y;
    }
    return static_cast<int>(*x) - static_cast<int>(*y);
}

// Median-of-three quicksort of index[low..high], finished by straight
// insertion; less(a, b) orders two element numbers.
template <typename Less>
void QuickSortBy(int32_t* index, int32_t low, int32_t high, const Less& less)
{
    // Only ranges of more than kInsertionRange entries are partitioned: 0 to 10 (11 entries) gives
    // 9 < 10 and goes in, 0 to 9 gives 9 < 9 and drops to the insertion below.
    while (low + kInsertionRange - 1 < high) {
        int32_t middle = (low + high) / 2;
        if (less(index[middle], index[low]))
            std::swap(index[middle], index[low]);
        if (less(index[high], index[low]))
            std::swap(index[high], index[low]);
        if (less(index[high], index[middle]))
            std::swap(index[high], index[middle]);
        // The median goes next to the end; low and high already bound the
        // partition scans.
        std::swap(index[middle], index[high - 1]);
        int32_t pivot = index[high - 1];
        int32_t i = low;
        int32_t j = high - 1;
        // The scans carry no bounds check: in the first pass i stops at high - 1 at the latest,
        // where the pivot lies, and j at low, whose entry is not above the pivot. This holds only
        // while less is a strict order. Both scans also stop on keys equal to the pivot, which
        // spreads runs of equal keys over the two sides.
        for (;;) {
            while (less(index[++i], pivot)) {
            }
            while (less(pivot, index[--j])) {
            }
            if (i >= j)
                break;
            std::swap(index[i], index[j]);
        }
        std::swap(index[i], index[high - 1]);
        // The left side is sorted by a nested call, the right one by the next pass of this loop;
        // the pivot at i is already in its final place.
        QuickSortBy(index, low, i - 1, less);
        low = i + 1;
    }
    for (int32_t i = low + 1; i <= high; ++i) {
        int32_t entry = index[i];
        int32_t j = i;
        while (j > low && less(entry, index[j - 1])) {
            index[j] = index[j - 1];
            --j;
        }
        index[j] = entry;
    }
}

// Sorts the index by the elements' keys, each key taken once (by element
// number) and not looked up again for every comparison; the order is the one
// QuickSort gives with the matching compare function.
template <const char* (*Key)(XUIAllocatedArray*, int32_t)>
void SortIndex(XUIAllocatedArray* array, PFN_XUIARRAY_SRTCMP compare)
{
    if (!array || !array->pIndex || array->nCount <= 1)
        return;
    int32_t* index = array->pIndex;
    if (array->nCount <= kInsertionRange) {
        // Straight insertion alone, as the quick sort finishes a short range,
        // each key moving with its index entry.
        const char* sorted[kInsertionRange];
        for (int32_t i = 0; i < array->nCount; ++i)
            sorted[i] = Key(array, index[i]);
        for (int32_t i = 1; i < array->nCount; ++i) {
            const int32_t entry = index[i];
            const char* entryKey = sorted[i];
            int32_t j = i;
            // Equal keys do not pass each other: keys b, a, b for elements 0, 1, 2 give the index
            // 1, 0, 2.
            for (; j > 0 && CompareKeys(entryKey, sorted[j - 1]) < 0; --j) {
                index[j] = index[j - 1];
                sorted[j] = sorted[j - 1];
            }
            index[j] = entry;
            sorted[j] = entryKey;
        }
        return;
    }
    constexpr int32_t kKeysOnStack = 32;
    const char* stackKeys[kKeysOnStack];
    std::unique_ptr<const char*[]> heapKeys;
    const char** keys = stackKeys;
    if (array->nCount > kKeysOnStack) {
        heapKeys.reset(new (std::nothrow) const char*[static_cast<size_t>(array->nCount)]);
        if (!heapKeys) {
            // Without memory for the keys the sort still completes, with compare fetching both
            // keys at each comparison.
            QuickSort(array, index, 0, array->nCount - 1, compare);
            return;
        }
        keys = heapKeys.get();
    }
    // Here keys is indexed by element number, not by index position as sorted is above, so it
    // stays put while QuickSortBy moves the index entries.
    for (int32_t i = 0; i < array->nCount; ++i)
        keys[i] = Key(array, i);
    QuickSortBy(index, 0, array->nCount - 1,
                [keys](int32_t a, int32_t b) { return CompareKeys(keys[a], keys[b]) < 0; });
}

void* Search(XUIAllocatedArray* array, const char* key, PFN_XUIARRAY_SORTER sorter, PFN_XUIARRAY_SCHCMP compare)
{
    if (!array || !key || array->nCount <= 0)
        return nullptr;
    // Sort() does nothing when an index is there already, so an array must be searched by the key
    // it was first sorted by; an index in another order can make the search miss entries.
    XUIAllocatedArray::Sort(array, sorter);
    if (!array->pIndex)
        return nullptr;
    int32_t low = 0;
    int32_t high = array->nCount;
    // The candidates run from low up to but not including high. With five entries and a match at
    // position 3, middle goes 2, 4, 3. Among equal keys the one met first by the halving is
    // returned, which need not be the first in order.
    while (low < high) {
        int32_t middle = (low + high) / 2;
        int32_t element = array->pIndex[middle];
        int order = compare(array, element, key);
        if (order == 0)
            return array->At(element);
        if (order < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return nullptr;
}

}  // namespace

namespace {

// Byte offsets in an array's block: the index after the elements, the room
// after the index, aligned for any type.
size_t IndexOffset(int32_t count, int32_t elementSize)
{
    return sizeof(XUIAllocatedArray) + static_cast<size_t>(count) * static_cast<size_t>(elementSize);
}

size_t RoomOffset(int32_t count, int32_t elementSize)
{
    constexpr size_t align = alignof(std::max_align_t);
    size_t end = IndexOffset(count, elementSize) + sizeof(int32_t) * static_cast<size_t>(count);
    // Rounds up to a multiple of align. With a 16-byte header and align 16, three elements of 8
    // bytes put the index at 40 and its end at 52, so the room starts at 64.
    return (end + align - 1) / align * align;
}

}  // namespace

void* XUIAllocatedArray::Room()
{
    return reinterpret_cast<char*>(this) + RoomOffset(nCount, nElementSize);
}

void XUIAllocatedArray::Sort(XUIAllocatedArray* array, PFN_XUIARRAY_SORTER sorter)
{
    if (!array || !sorter || array->pIndex)
        return;
    // The index has to be in place first: the sorters built on SortIndex return at once when
    // pIndex is null.
    Index(array);
    sorter(array);
}

int32_t* XUIAllocatedArray::Index(XUIAllocatedArray* array)
{
    if (!array)
        return nullptr;
    if (!array->pIndex) {
        int32_t count = array->nCount > 0 ? array->nCount : 0;
        // The space was reserved when the block was allocated, so this step cannot run out of
        // memory. An empty array gets a non-null pIndex too and so counts as indexed.
        array->pIndex =
            reinterpret_cast<int32_t*>(reinterpret_cast<char*>(array) + IndexOffset(count, array->nElementSize));
        for (int32_t i = 0; i < count; ++i)
            array->pIndex[i] = i;
    }
    return array->pIndex;
}

XUIAllocatedArray* XUIAllocatedArray_Allocate(int32_t count, int32_t elementSize, PFN_XUIARRAY_CTOR ctor,
                                              size_t roomBytes)
{
    if (count < 0 || elementSize < 0)
        return nullptr;
    size_t bytes = RoomOffset(count, elementSize) + roomBytes;
    XUIAllocatedArray* array = static_cast<XUIAllocatedArray*>(XUI_ALLOC(bytes));
    if (!array) {
        TRACE_ALWAYS("XUIAllocatedArray: no memory for %d elements of %d bytes", count, elementSize);
        return nullptr;
    }
    array->nCount = count;
    array->nElementSize = elementSize;
    array->pIndex = nullptr;
    if (ctor) {
        for (int32_t i = 0; i < count; ++i)
            ctor(array->At(i), elementSize);
    }
    return array;
}

void XUIAllocatedArray_Free(XUIAllocatedArray* array, PFN_XUIARRAY_DTOR dtor)
{
    if (!array)
        return;
    if (dtor) {
        for (int32_t i = 0; i < array->nCount; ++i)
            dtor(array->At(i));
    }
    XuiFree(array);
}

XUIAllocatedArray* XUIAllocatedArray_Insert(XUIAllocatedArray* array, int32_t position, const void* element,
                                            PFN_XUIARRAY_CTOR ctor, PFN_XUIARRAY_DTOR dtor)
{
    if (!array || !element)
        return nullptr;
    // The constructor runs over every slot of the new array, but the copies below then overwrite
    // all of them. No room is asked for, so what the old array held at Room() does not carry over.
    XUIAllocatedArray* grown = XUIAllocatedArray_Allocate(array->nCount + 1, array->nElementSize, ctor);
    if (!grown)
        return nullptr;
    int32_t at = position < 0 ? 0 : (position < array->nCount ? position : array->nCount);
    size_t size = static_cast<size_t>(array->nElementSize);
    // For A B C with at 1, this copies A, then the new element, then B C behind it. The old array
    // is freed last, so element may point into it.
    memcpy(grown->Data(), array->Data(), size * at);
    memcpy(grown->At(at), element, size);
    memcpy(grown->At(at + 1), array->At(at), size * (array->nCount - at));
    XUIAllocatedArray_Free(array, dtor);
    return grown;
}

XUIAllocatedArray* XUIAllocatedArray_PushFront(XUIAllocatedArray* array, const void* element, PFN_XUIARRAY_CTOR ctor,
                                               PFN_XUIARRAY_DTOR dtor)
{
    return XUIAllocatedArray_Insert(array, 0, element, ctor, dtor);
}

XUIAllocatedArray* XUIAllocatedArray_PushBack(XUIAllocatedArray* array, const void* element, PFN_XUIARRAY_CTOR ctor,
                                              PFN_XUIARRAY_DTOR dtor)
{
    return XUIAllocatedArray_Insert(array, array ? array->nCount : 0, element, ctor, dtor);
}

XUIAllocatedArray* XUIAllocatedArray_Remove(XUIAllocatedArray* array, int32_t element, PFN_XUIARRAY_CTOR ctor,
                                            PFN_XUIARRAY_DTOR dtor)
{
    if (!array || element < 0 || element >= array->nCount)
        return nullptr;
    // Removing the only element gives an array of count 0, not null, so a null result means
    // failure alone.
    XUIAllocatedArray* shrunk = XUIAllocatedArray_Allocate(array->nCount - 1, array->nElementSize, ctor);
    if (!shrunk)
        return nullptr;
    size_t size = static_cast<size_t>(array->nElementSize);
    memcpy(shrunk->Data(), array->Data(), size * element);
    memcpy(shrunk->At(element), array->At(element + 1), size * (array->nCount - element - 1));
    XUIAllocatedArray_Free(array, dtor);
    return shrunk;
}

XUIAllocatedArray* XUIAllocatedArray_PopFront(XUIAllocatedArray* array, PFN_XUIARRAY_CTOR ctor,
                                              PFN_XUIARRAY_DTOR dtor)
{
    return XUIAllocatedArray_Remove(array, 0, ctor, dtor);
}

XUIAllocatedArray* XUIAllocatedArray_PopBack(XUIAllocatedArray* array, PFN_XUIARRAY_CTOR ctor,
                                             PFN_XUIARRAY_DTOR dtor)
{
    // Both a null and an empty array (0 - 1) arrive as -1, which Remove turns down.
    return XUIAllocatedArray_Remove(array, array ? array->nCount - 1 : -1, ctor, dtor);
}

void XUIAllocatedArray_SortByPropName(XUIAllocatedArray* array)
{
    SortIndex<&PropNameKey>(array, &SrtComparePropName);
}

void XUIAllocatedArray_SortByObjDataId(XUIAllocatedArray* array)
{
    // Sorting by ObjDataIdText interns nothing, but when SortIndex falls back to
    // SrtCompareObjDataId the ids are interned after all.
    SortIndex<&ObjDataIdText>(array, &SrtCompareObjDataId);
}

XUIPropertyData* XUIAllocatedArray_SearchByPropName(const char* name, XUIAllocatedArray* array)
{
    return static_cast<XUIPropertyData*>(
        Search(array, name, &XUIAllocatedArray_SortByPropName, &SchComparePropName));
}

XUIObjectData* XUIAllocatedArray_SearchByObjDataId(const char* id, XUIAllocatedArray* array)
{
    return static_cast<XUIObjectData*>(Search(array, id, &XUIAllocatedArray_SortByObjDataId, &SchCompareObjDataId));
}

void QuickSort(XUIAllocatedArray* array, int32_t* index, int32_t low, int32_t high, PFN_XUIARRAY_SRTCMP compare)
{
    QuickSortBy(index, low, high, [array, compare](int32_t a, int32_t b) { return compare(array, a, b) < 0; });
}

int SrtComparePropName(XUIAllocatedArray* array, int32_t a, int32_t b)
{
    return CompareKeys(PropNameKey(array, a), PropNameKey(array, b));
}

int SrtCompareObjDataId(XUIAllocatedArray* array, int32_t a, int32_t b)
{
    return CompareKeys(ObjDataIdKey(array, a), ObjDataIdKey(array, b));
}

int SchComparePropName(XUIAllocatedArray* array, int32_t element, const char* key)
{
    // Negative when the element sorts before the key, which Search takes as the sign to move its
    // lower bound up.
    return CompareKeys(PropNameKey(array, element), key);
}

int SchCompareObjDataId(XUIAllocatedArray* array, int32_t element, const char* key)
{
    return CompareKeys(ObjDataIdKey(array, element), key);
}
