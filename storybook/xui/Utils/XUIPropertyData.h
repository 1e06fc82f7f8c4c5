// A property record of the scene data: one element of a property array,
// holding either one owned property value or a nested array of records.
#pragma once

#include <cstdint>

struct XUIAllocatedArray;
struct XUIElementPropDef;

enum : uint16_t {
    XUI_PROPDATA_NESTED = 4,     // the payload is an XUIAllocatedArray of records
    XUI_PROPDATA_OWNS_VALUE = 8, // the payload is one owned XUIElementPropVal
    // With OWNS_VALUE: the value lives in the room of the record's own array
    // block; it is destructed with the record and freed with the array. Such
    // records stay in their array (never copied into another one). Only in
    // memory: a cache stores the flags without it.
    XUI_PROPDATA_VALUE_IN_ARRAY = 16,
    // With VALUE_IN_ARRAY: the value's text lives in the same block, after
    // the values, and goes with it (it has no block of its own to free). Only
    // in memory, like VALUE_IN_ARRAY. Code that changes such a value in place
    // calls XUIPropertyData_OwnText first.
    XUI_PROPDATA_TEXT_IN_ARRAY = 32,
};

struct XUIPropertyData {
    uint16_t wFlags;
    uint16_t wReserved;
    const XUIElementPropDef* pDef;  // its name is the sort and search key
    void* pValue;
    uint32_t dwReserved;
};

// Zeroes the record (an array element constructor).
void XUIPropertyData_Construct(void* record, int32_t size);
// Releases the payload as the flags say, then zeroes the record.
void XUIPropertyData_Reset(void* record);
void XUIPropertyData_Destruct(void* record);
// Frees an array of records and what they own, as XUIAllocatedArray_Free
// with XUIPropertyData_Destruct does, without tidying records that go anyway.
void XUIPropertyData_FreeArray(XUIAllocatedArray* array);
// Gives a value whose text lives in the array's block a copy of its own, so
// that the value can be changed or released like any other; false when no
// memory (the value keeps its text in the block).
bool XUIPropertyData_OwnText(XUIPropertyData* record);
