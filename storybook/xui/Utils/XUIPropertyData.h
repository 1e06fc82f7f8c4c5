// A property record of the scene data: one element of a property array,
// holding either one owned property value or a nested array of records.
#pragma once

#include <cstdint>

struct XUIElementPropDef;

enum : uint16_t {
    XUI_PROPDATA_NESTED = 4,     // the payload is an XUIAllocatedArray of records
    XUI_PROPDATA_OWNS_VALUE = 8, // the payload is one owned XUIElementPropVal
    // With OWNS_VALUE: the value lives in the room of the record's own array
    // block; it is destructed with the record and freed with the array. Such
    // records stay in their array (never copied into another one). Only in
    // memory: a cache stores the flags without it.
    XUI_PROPDATA_VALUE_IN_ARRAY = 16,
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
