#include "xui/Utils/XUIPropertyData.h"

#include <cstring>

#include "xui/Core/XuiAlloc.h"
#include "xui/Core/XuiPropVal.h"
#include "xui/Utils/XUIAllocatedArray.h"

namespace {

// Releases what the record owns. With tidy, a value left in the array's block
// is zeroed as a destructed value is; without it (the block is freed next)
// only what has blocks of its own is released.
void ReleasePayload(XUIPropertyData* data, bool tidy)
{
    if (data->wFlags & XUI_PROPDATA_OWNS_VALUE) {
        XUIElementPropVal* value = static_cast<XUIElementPropVal*>(data->pValue);
        if (!value)
            return;
        if (!(data->wFlags & XUI_PROPDATA_VALUE_IN_ARRAY)) {
            XUIElementPropVal_Destruct(value);
            XuiFree(value);
        } else if ((data->wFlags & XUI_PROPDATA_TEXT_IN_ARRAY) && value->type == XUI_EPT_STRING) {
            // The text is part of the block.
            if (tidy)
                XUIElementPropVal_Construct(value);
        } else if (tidy) {
            XUIElementPropVal_Destruct(value);
        } else {
            XUIElementPropVal_Reset(value);
        }
    } else if (data->wFlags & XUI_PROPDATA_NESTED) {
        XUIPropertyData_FreeArray(static_cast<XUIAllocatedArray*>(data->pValue));
    }
}

}  // namespace

void XUIPropertyData_Construct(void* record, int32_t)
{
    memset(record, 0, sizeof(XUIPropertyData));
}

void XUIPropertyData_Reset(void* record)
{
    XUIPropertyData* data = static_cast<XUIPropertyData*>(record);
    ReleasePayload(data, true);
    memset(data, 0, sizeof(XUIPropertyData));
}

void XUIPropertyData_Destruct(void* record)
{
    XUIPropertyData_Reset(record);
}

void XUIPropertyData_FreeArray(XUIAllocatedArray* array)
{
    if (!array)
        return;
    constexpr uint16_t kInArray = XUI_PROPDATA_OWNS_VALUE | XUI_PROPDATA_VALUE_IN_ARRAY;
    for (int32_t i = 0; i < array->nCount; ++i) {
        XUIPropertyData* record = static_cast<XUIPropertyData*>(array->At(i));
        if ((record->wFlags & kInArray) == kInArray && record->pValue) {
            // Most values in the block own nothing: only a text or custom
            // value with blocks of its own is released.
            XUIElementPropVal* value = static_cast<XUIElementPropVal*>(record->pValue);
            if (value->type == XUI_EPT_STRING ? !(record->wFlags & XUI_PROPDATA_TEXT_IN_ARRAY)
                                              : value->type == XUI_EPT_CUSTOM)
                XUIElementPropVal_Reset(value);
            continue;
        }
        ReleasePayload(record, false);
    }
    XuiFree(array);
}

bool XUIPropertyData_OwnText(XUIPropertyData* record)
{
    if (!record || (record->wFlags & (XUI_PROPDATA_OWNS_VALUE | XUI_PROPDATA_TEXT_IN_ARRAY))
                       != (XUI_PROPDATA_OWNS_VALUE | XUI_PROPDATA_TEXT_IN_ARRAY))
        return true;
    XUIElementPropVal* value = static_cast<XUIElementPropVal*>(record->pValue);
    if (value && value->type == XUI_EPT_STRING) {
        const char* text = value->strVal ? value->strVal : "";
        size_t size = strlen(text) + 1;
        char* copy = static_cast<char*>(XUI_ALLOC(size));
        if (!copy)
            return false;
        memcpy(copy, text, size);
        value->strVal = copy;
    }
    record->wFlags &= static_cast<uint16_t>(~XUI_PROPDATA_TEXT_IN_ARRAY);
    return true;
}
