#include "xui/Utils/XUIPropertyData.h"

#include <cstring>

#include "xui/Core/XuiAlloc.h"
#include "xui/Core/XuiPropVal.h"
#include "xui/Utils/XUIAllocatedArray.h"

void XUIPropertyData_Construct(void* record, int32_t)
{
    memset(record, 0, sizeof(XUIPropertyData));
}

void XUIPropertyData_Reset(void* record)
{
    XUIPropertyData* data = static_cast<XUIPropertyData*>(record);
    if (data->wFlags & XUI_PROPDATA_OWNS_VALUE) {
        XUIElementPropVal* value = static_cast<XUIElementPropVal*>(data->pValue);
        if (value) {
            XUIElementPropVal_Destruct(value);
            if (!(data->wFlags & XUI_PROPDATA_VALUE_IN_ARRAY))
                XuiFree(value);
        }
    } else if (data->wFlags & XUI_PROPDATA_NESTED) {
        XUIAllocatedArray_Free(static_cast<XUIAllocatedArray*>(data->pValue), &XUIPropertyData_Destruct);
    }
    memset(data, 0, sizeof(XUIPropertyData));
}

void XUIPropertyData_Destruct(void* record)
{
    XUIPropertyData_Reset(record);
}
