// UI property values: one tagged value carries every object property, every
// key-frame value and every property read from a scene file. The caller owns
// the record; strings and custom blocks are owned by the value and released
// by every setter before it overwrites them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "xui/Core/XuiTypes.h"

struct IXUIPropObj;

enum XUI_ELEMENT_PROPERTY_TYPE : uint32_t {
    XUI_EPT_EMPTY = 0,
    XUI_EPT_BOOL = 1,
    XUI_EPT_INTEGER = 2,
    XUI_EPT_UNSIGNED = 3,
    XUI_EPT_FLOAT = 4,
    XUI_EPT_STRING = 5,
    XUI_EPT_COLOR = 6,
    XUI_EPT_VECTOR = 7,
    XUI_EPT_QUATERNION = 8,
    XUI_EPT_OBJECT = 9,
    XUI_EPT_CUSTOM = 10,
};

// A custom value: a data block whose first unsigned 32-bit word is the number
// n of data bytes that follow, and an auxiliary buffer; both owned.
struct XUICustomPropData {
    void* data;
    void* aux;
};

struct XUIElementPropVal {
    uint32_t type;
    union {
        int32_t boolVal;  // any non-zero value is true
        int32_t intVal;
        uint32_t uintVal;
        float floatVal;
        char* strVal;
        XUIColor colorVal;
        XUIVector vecVal;
        XUIQuaternion quatVal;
        IXUIPropObj* objVal;
        XUICustomPropData customVal;
        uint32_t words[4];
    };
};

XUIElementPropVal* XUIElementPropVal_Construct(XUIElementPropVal* value);
// Raw stores: set the tag and payload without releasing anything.
void XUIElementPropVal_ConstructFromInt(XUIElementPropVal* value, int32_t number);
void XUIElementPropVal_ConstructFromUint(XUIElementPropVal* value, uint32_t number);
void XUIElementPropVal_ConstructFromFloat(XUIElementPropVal* value, float number);
void XUIElementPropVal_ConstructFromVector(XUIElementPropVal* value, float x, float y, float z);
void XUIElementPropVal_ConstructFromQuaternion(XUIElementPropVal* value, float x, float y, float z, float w);

// Release, then tag 0; the other payload words keep their bits.
void XUIElementPropVal_Reset(XUIElementPropVal* value);
// Release, then tag and payload all zero.
void XUIElementPropVal_Clear(XUIElementPropVal* value);
void XUIElementPropVal_Destruct(XUIElementPropVal* value);

void XUIElementPropVal_SetBool(XUIElementPropVal* value, int32_t flag);
void XUIElementPropVal_SetInt(XUIElementPropVal* value, int32_t number);
void XUIElementPropVal_SetUint(XUIElementPropVal* value, uint32_t number);
void XUIElementPropVal_SetFloat(XUIElementPropVal* value, float number);
XUIRESULT XUIElementPropVal_SetString(XUIElementPropVal* value, const char* text);
// The first length bytes of text, which need no terminating NUL.
XUIRESULT XUIElementPropVal_SetStringN(XUIElementPropVal* value, const char* text, size_t length);
void XUIElementPropVal_SetColorFromARGB(XUIElementPropVal* value, uint8_t alpha, uint8_t red, uint8_t green,
                                        uint8_t blue);
void XUIElementPropVal_SetColorFromUint(XUIElementPropVal* value, uint32_t argb);
void XUIElementPropVal_SetVector(XUIElementPropVal* value, const XUIVector& vector);
void XUIElementPropVal_SetXUIVector(XUIElementPropVal* value, const XUIVector* vector);
void XUIElementPropVal_SetQuaternion(XUIElementPropVal* value, const XUIQuaternion& quaternion);
void XUIElementPropVal_SetXUIQuaternion(XUIElementPropVal* value, const XUIQuaternion* quaternion);
// The property object is not owned.
void XUIElementPropVal_SetIXUIPropObj(XUIElementPropVal* value, IXUIPropObj* object);
// Takes ownership of both blocks (allocated with the UI allocator).
void XUIElementPropVal_SetCustom(XUIElementPropVal* value, void* data, void* aux);

// The destination is uninitialised: zeroed first, then copied.
XUIRESULT XUIElementPropVal_CopyConstruct(XUIElementPropVal* dest, const XUIElementPropVal* src);
XUIRESULT XUIElementPropVal_Copy(XUIElementPropVal* dest, const XUIElementPropVal* src);
// 1 when equal; floats compare bitwise.
int XUIElementPropVal_IsEqual(const XUIElementPropVal* a, const XUIElementPropVal* b);

// Length of the text form; XUI_E_FAIL for objects and custom values.
XUIRESULT XUIElementPropVal_GetStringLen(const XUIElementPropVal* value, uint32_t* length);
// The text form in a new block that the caller frees with XuiFree.
XUIRESULT XUIElementPropVal_ToString(const XUIElementPropVal* value, char** text);
// Parses the text as the requested type (not by its look).
XUIRESULT XUIElementPropVal_FromString(XUIElementPropVal* value, uint32_t type, const char* text);
// Text forms are always in the C numeric locale, whatever the process set:
// this scope switches the thread to it and back.
class XuiCNumericLocale {
public:
    XuiCNumericLocale();
    ~XuiCNumericLocale();
    XuiCNumericLocale(const XuiCNumericLocale&) = delete;
    XuiCNumericLocale& operator=(const XuiCNumericLocale&) = delete;

private:
    struct __locale_struct* mPrevious;
};

// There is no binary form.
XUIRESULT XUIElementPropVal_ToBinary(const XUIElementPropVal* value, void* buffer, uint32_t* size);
