/*
 * Checks the counted array and its users: insertion and removal, element callbacks, the sorted
 * index used for lookups by name, and the spare room kept in the array's own block. Operations
 * that change the length hand back a new array pointer, which the caller must use from then on.
 * Sorting leaves the elements in place and fills pIndex with their positions in name order. The
 * property tests add the ownership rules by which a record releases its value or nested array.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "xui/Core/XUIObjectData.h"
#include "xui/Core/XuiAlloc.h"
#include "xui/Core/XuiProperty.h"
#include "xui/Utils/XUIAllocatedArray.h"
#include "xui/Utils/XUIPropertyData.h"

namespace {

std::vector<int> Ints(XUIAllocatedArray* array)
{
    std::vector<int> out;
    for (int32_t i = 0; i < array->nCount; ++i)
        out.push_back(*static_cast<int*>(array->At(i)));
    return out;
}

// Allocated without a constructor, so the elements have no defined value until the loop writes
// them. The caller owns the result.
XUIAllocatedArray* IntArray(std::vector<int> values)
{
    XUIAllocatedArray* array = XUIAllocatedArray_Allocate(static_cast<int32_t>(values.size()), sizeof(int), nullptr);
    for (size_t i = 0; i < values.size(); ++i)
        *static_cast<int*>(array->At(static_cast<int32_t>(i))) = values[i];
    return array;
}

// Shared by the two callbacks below; a test that reads them must reset them first.
int g_constructed = 0;
int g_destructed = 0;
void CountCtor(void* element, int32_t size)
{
    memset(element, 0, static_cast<size_t>(size));
    ++g_constructed;
}
void CountDtor(void*) { ++g_destructed; }

TEST(XUIAllocatedArray, InsertPlacesTheElementAndPastTheCountAppends)
{
    struct Case {
        int32_t position;
        std::vector<int> expected;
    };
    // Positions outside the array are clamped: 7 is past the three elements and appends, while -2
    // inserts at the front.
    const Case cases[] = {
        {0, {9, 1, 2, 3}},
        {1, {1, 9, 2, 3}},
        {3, {1, 2, 3, 9}},
        {7, {1, 2, 3, 9}},
        {-2, {9, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        int element = 9;
        // The source array is handed over to the call and no pointer to it is kept, so only the
        // returned array is freed here.
        XUIAllocatedArray* array = XUIAllocatedArray_Insert(IntArray({1, 2, 3}), c.position, &element, nullptr, nullptr);
        ASSERT_NE(nullptr, array);
        EXPECT_EQ(c.expected, Ints(array)) << c.position;
        // Nothing has been sorted, so the result carries no index.
        EXPECT_EQ(nullptr, array->pIndex);
        XUIAllocatedArray_Free(array, nullptr);
    }
}

TEST(XUIAllocatedArray, CallbacksRunOnNewSlotsAndOldElements)
{
    g_constructed = g_destructed = 0;
    XUIAllocatedArray* array = XUIAllocatedArray_Allocate(2, sizeof(int), &CountCtor);
    EXPECT_EQ(2, g_constructed);
    int element = 5;
    array = XUIAllocatedArray_PushBack(array, &element, &CountCtor, &CountDtor);
    // Growing builds a new array of three slots and constructs them all, 2 + 3 = 5, then destroys
    // the two old elements. A constructor must therefore cope with slots whose contents are
    // replaced right after.
    EXPECT_EQ(5, g_constructed);
    EXPECT_EQ(2, g_destructed);
    EXPECT_EQ((std::vector<int>{0, 0, 5}), Ints(array));
    XUIAllocatedArray_Free(array, &CountDtor);
    // Freeing destroys the three current elements, 2 + 3 = 5, so constructions and destructions
    // balance.
    EXPECT_EQ(5, g_destructed);
}

TEST(XUIAllocatedArray, RemoveAndPop)
{
    XUIAllocatedArray* array = IntArray({1, 2, 3});
    // The result is not assigned to array: on a bad position it is null and the caller still owns
    // the old array, so overwriting the pointer would lose it.
    EXPECT_EQ(nullptr, XUIAllocatedArray_Remove(array, 3, nullptr, nullptr));
    EXPECT_EQ(nullptr, XUIAllocatedArray_Remove(array, -1, nullptr, nullptr));
    EXPECT_EQ((std::vector<int>{1, 2, 3}), Ints(array));  // untouched
    array = XUIAllocatedArray_Remove(array, 2, nullptr, nullptr);
    ASSERT_NE(nullptr, array);
    EXPECT_EQ((std::vector<int>{1, 2}), Ints(array));
    array = XUIAllocatedArray_PopFront(array, nullptr, nullptr);
    EXPECT_EQ((std::vector<int>{2}), Ints(array));
    array = XUIAllocatedArray_PopBack(array, nullptr, nullptr);
    ASSERT_NE(nullptr, array);
    EXPECT_EQ(0, array->nCount);
    // Popping the last element gave an empty array, not null. Popping that one fails with null and
    // leaves it to be freed below.
    EXPECT_EQ(nullptr, XUIAllocatedArray_PopBack(array, nullptr, nullptr));
    EXPECT_EQ(nullptr, XUIAllocatedArray_PopFront(array, nullptr, nullptr));
    XUIAllocatedArray_Free(array, nullptr);
}

// Builds arrays of property records whose definitions live in mDefs. The records point into that
// vector, so it must not be resized while an array made from it is in use; a second Make is fine
// only after the first array is no longer read.
class PropertyArray : public ::testing::Test {
protected:
    XUIAllocatedArray* Make(const std::vector<const char*>& names)
    {
        // Sized before the loop takes addresses, since growing it later could move the
        // definitions.
        mDefs.resize(names.size());
        XUIAllocatedArray* array = XUIAllocatedArray_Allocate(static_cast<int32_t>(names.size()),
                                                              sizeof(XUIPropertyData), &XUIPropertyData_Construct);
        for (size_t i = 0; i < names.size(); ++i) {
            // Clears what an earlier Make in the same test left in the definition.
            mDefs[i] = {};
            mDefs[i].szPropName = names[i];
            static_cast<XUIPropertyData*>(array->At(static_cast<int32_t>(i)))->pDef = &mDefs[i];
        }
        return array;
    }
    std::vector<XUIElementPropDef> mDefs;
};

TEST_F(PropertyArray, SearchFindsEveryNameAndNothingElse)
{
    // More than ten names so that the quick sort partitions.
    std::vector<const char*> names = {"Width",  "Id",     "Show",  "Opacity", "Anchor", "Height", "Pivot",
                                      "Scale",  "Visual", "Text",  "NavUp",   "NavDown", "Rotation", "Position",
                                      "Enabled", "ClassOverride", "BlendMode"};
    XUIAllocatedArray* array = Make(names);
    for (size_t i = 0; i < names.size(); ++i) {
        std::string copy(names[i]);  // by text, not by pointer
        XUIPropertyData* found = XUIAllocatedArray_SearchByPropName(copy.c_str(), array);
        ASSERT_NE(nullptr, found) << names[i];
        // Comparing the definition's address ties the result to record i, not just to some record
        // with the right text.
        EXPECT_EQ(&mDefs[i], found->pDef);
    }
    EXPECT_EQ(nullptr, XUIAllocatedArray_SearchByPropName("Missing", array));
    EXPECT_EQ(nullptr, XUIAllocatedArray_SearchByPropName("", array));
    // The searches above built the index without an explicit Sort call; neighbours in it must be
    // in order.
    for (int32_t i = 1; i < array->nCount; ++i)
        EXPECT_LE(SrtComparePropName(array, array->pIndex[i - 1], array->pIndex[i]), 0);
    XUIAllocatedArray_Free(array, &XUIPropertyData_Destruct);
}

TEST_F(PropertyArray, AnEmptyArrayFindsNothing)
{
    // A length of zero still gives a real array that must be freed, unlike the null array tried
    // below.
    XUIAllocatedArray* array = Make({});
    EXPECT_EQ(nullptr, XUIAllocatedArray_SearchByPropName("Id", array));
    XUIAllocatedArray_Free(array, nullptr);
    EXPECT_EQ(nullptr, XUIAllocatedArray_SearchByPropName("Id", nullptr));
}

TEST_F(PropertyArray, AnIndexIsBuiltOnceAndNotResorted)
{
    XUIAllocatedArray* array = Make({"b", "a", "c"});
    XUIAllocatedArray::Sort(array, &XUIAllocatedArray_SortByPropName);
    ASSERT_NE(nullptr, array->pIndex);
    // The index lists positions, not ranks: "a" at position 1 comes first, then "b" at 0, then "c"
    // at 2. The records themselves do not move.
    EXPECT_EQ((std::vector<int32_t>{1, 0, 2}), std::vector<int32_t>(array->pIndex, array->pIndex + 3));
    // Changed in place: the old order stays.
    mDefs[1].szPropName = "z";
    XUIAllocatedArray::Sort(array, &XUIAllocatedArray_SortByPropName);
    EXPECT_EQ((std::vector<int32_t>{1, 0, 2}), std::vector<int32_t>(array->pIndex, array->pIndex + 3));
    XUIAllocatedArray_Free(array, nullptr);
}

// Arrays take each key once and sort in the order of the quick sort with the
// comparison functions: equal names keep what order the quick sort gives
// them, for every length up to the longest array that sorts by straight
// insertion alone, past it, and past the keys a sort holds on its stack.
// The order is strcmp's, bytes taken unsigned.
TEST_F(PropertyArray, ArraysSortInTheOrderOfTheQuickSort)
{
    // Repeats are deliberate: they expose how ties are ordered, which a pool of distinct names
    // could not show.
    std::vector<const char*> pool = {"b", "a", "c", "a", "Id", "b", "Width", "Id", "a", "Show", "c", "z"};
    // The first name starts with a byte above the ASCII range. Compared as signed chars it would
    // sort before the letters instead of after "z".
    const char* const more[] = {"\xC3\xA9t\xC3\xA9", "e", "Opacity", "", "Position", "Pivot", "Text", "Visual", "Anchor",
                                "Height", "ClassOverride", "NavUp", "NavDown", "Id", "b"};
    // Grows from 12 names by 15 per pass, 12, 27, 42, so the lengths tested run from 0 to 42.
    while (pool.size() < 40)
        for (const char* name : more)
            pool.push_back(name);
    for (size_t n = 0; n <= pool.size(); ++n) {
        std::vector<const char*> names(pool.begin(), pool.begin() + static_cast<long>(n));
        XUIAllocatedArray* array = Make(names);
        XUIAllocatedArray::Sort(array, &XUIAllocatedArray_SortByPropName);
        // Even an empty array gets a non-null index once sorted.
        ASSERT_NE(nullptr, array->pIndex) << n;
        // The quick sort permutes positions, so it starts from the identity order 0, 1, 2 and so
        // on, which is already the answer for fewer than two names.
        std::vector<int32_t> expected(n);
        for (size_t i = 0; i < n; ++i)
            expected[i] = static_cast<int32_t>(i);
        if (n > 1)
            QuickSort(array, expected.data(), 0, static_cast<int32_t>(n) - 1, &SrtComparePropName);
        // Compares the whole permutation, so a sort that is correct but orders equal names
        // differently fails here.
        EXPECT_EQ(expected, std::vector<int32_t>(array->pIndex, array->pIndex + n)) << n;
        // Checks the order against strcmp directly, so an error shared by both sorts through
        // SrtComparePropName would still show.
        for (size_t i = 1; i < n; ++i)
            EXPECT_LE(strcmp(names[array->pIndex[i - 1]], names[array->pIndex[i]]), 0) << n << " " << i;
        // Freed before the next Make resizes the definitions its records point to.
        XUIAllocatedArray_Free(array, nullptr);
    }
}

// The index and the room asked for share the array's block: filling the
// room after sorting leaves the index and the elements as they were.
TEST_F(PropertyArray, TheRoomFollowsTheIndexInTheSameBlock)
{
    // The lengths vary how many bytes the index takes, for example 12 for three entries, so the
    // room's alignment is tried after different index ends.
    for (int32_t n : {0, 1, 3, 11}) {
        std::vector<const char*> names(static_cast<size_t>(n), "k");
        XUIAllocatedArray* array =
            XUIAllocatedArray_Allocate(n, sizeof(XUIPropertyData), &XUIPropertyData_Construct, 3 * sizeof(double));
        ASSERT_NE(nullptr, array);
        XUIAllocatedArray::Sort(array, &XUIAllocatedArray_SortByPropName);
        char* room = static_cast<char*>(array->Room());
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(room) % alignof(std::max_align_t)) << n;
        // The room must begin at or after the index's end, or writing to it would overwrite
        // positions.
        EXPECT_GE(room, reinterpret_cast<char*>(array->pIndex + n)) << n;
        const std::vector<int32_t> index(array->pIndex, array->pIndex + n);
        memset(room, 0xAB, 3 * sizeof(double));  // the address sanitizer checks the bounds
        EXPECT_EQ(index, std::vector<int32_t>(array->pIndex, array->pIndex + n)) << n;
        // The constructor left the values null; anything else means the fill ran into the records.
        for (int32_t i = 0; i < n; ++i) {
            EXPECT_EQ(nullptr, static_cast<XUIPropertyData*>(array->At(i))->pValue) << n;
        }
        XUIAllocatedArray_Free(array, &XUIPropertyData_Destruct);
    }
}

// A value kept in its array's room is released with its record (its string
// freed) and the room goes with the array: nothing is freed twice or leaks.
TEST(XUIPropertyData, AValueInTheArraysRoomIsReleasedNotFreed)
{
    XUIAllocatedArray* array =
        XUIAllocatedArray_Allocate(2, sizeof(XUIPropertyData), &XUIPropertyData_Construct, 2 * sizeof(XUIElementPropVal));
    ASSERT_NE(nullptr, array);
    XUIElementPropVal* values = static_cast<XUIElementPropVal*>(array->Room());
    for (int32_t i = 0; i < 2; ++i) {
        XUIElementPropVal_Construct(&values[i]);
        XUIElementPropVal_SetString(&values[i], i ? "second" : "first");
        XUIPropertyData* record = static_cast<XUIPropertyData*>(array->At(i));
        // Both flags are needed: the first makes the record release the value's contents, the
        // second keeps it from freeing the value's memory, which is part of the array's block and
        // not an allocation of its own.
        record->wFlags = XUI_PROPDATA_OWNS_VALUE | XUI_PROPDATA_VALUE_IN_ARRAY;
        record->pValue = &values[i];
    }
    // Releases only the first record's string. The second value must survive until the array is
    // freed with the destructor.
    XUIPropertyData_Reset(array->At(0));
    EXPECT_EQ(nullptr, static_cast<XUIPropertyData*>(array->At(0))->pValue);
    EXPECT_STREQ("second", values[1].strVal);
    XUIAllocatedArray_Free(array, &XUIPropertyData_Destruct);  // LeakSanitizer checks the strings
}

TEST(XUIPropertyData, ResetReleasesOwnedValuesAndNestedArrays)
{
    XUIPropertyData record;
    XUIPropertyData_Construct(&record, sizeof(record));
    // Unlike a value in the array's room, this one is its own allocation, so the owning flag alone
    // makes the record free it.
    XUIElementPropVal* value = static_cast<XUIElementPropVal*>(XUI_ALLOC(sizeof(XUIElementPropVal)));
    XUIElementPropVal_Construct(value);
    XUIElementPropVal_SetString(value, "owned");
    record.wFlags = XUI_PROPDATA_OWNS_VALUE;
    record.pValue = value;

    XUIPropertyData outer;
    XUIPropertyData_Construct(&outer, sizeof(outer));
    XUIAllocatedArray* nested = XUIAllocatedArray_Allocate(1, sizeof(XUIPropertyData), &XUIPropertyData_Construct);
    // The raw copy passes ownership of the value to the nested slot. The local record still holds
    // the same pointer and must not be reset or destructed, or the value would be freed twice.
    memcpy(nested->At(0), &record, sizeof(record));
    outer.wFlags = XUI_PROPDATA_NESTED;
    outer.pValue = nested;
    // The release runs down the chain: the outer record frees the nested array, whose record frees
    // its value and the string in it.
    XUIPropertyData_Destruct(&outer);  // LeakSanitizer checks the rest
    EXPECT_EQ(0, outer.wFlags);
    EXPECT_EQ(nullptr, outer.pValue);
}

TEST(XUIAllocatedArray, SearchByObjDataId)
{
    // The ids are distinct, so each search has exactly one right slot; the order is unsorted on
    // purpose.
    const char* ids[] = {"menu", "back", "", "title", "play", "a", "b", "c", "d", "e", "f", "g"};
    const int32_t count = static_cast<int32_t>(sizeof(ids) / sizeof(ids[0]));
    XUIAllocatedArray* array = XUIAllocatedArray_Allocate(count, sizeof(XUIObjectData), nullptr);
    for (int32_t i = 0; i < count; ++i) {
        XUIObjectData* node = static_cast<XUIObjectData*>(array->At(i));
        // The array was allocated without a constructor, so each node is constructed by hand
        // before its id is set.
        XUIObjectData_Construct(node);
        node->szId = ids[i];
    }
    for (int32_t i = 0; i < count; ++i)
        EXPECT_EQ(array->At(i), XUIAllocatedArray_SearchByObjDataId(std::string(ids[i]).c_str(), array)) << ids[i];
    EXPECT_EQ(nullptr, XUIAllocatedArray_SearchByObjDataId("zzz", array));
    XUIAllocatedArray_Free(array, nullptr);
}

}  // namespace
