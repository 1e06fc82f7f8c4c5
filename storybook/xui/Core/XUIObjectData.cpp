#include "xui/Core/XUIObjectData.h"

#include <cstring>
#include <string>

#include "GEBase/SharedStr.h"
#include "xui/Core/XuiAlloc.h"
#include "xui/Core/XuiObject.h"
#include "xui/Core/XuiNameTable.h"
#include "xui/Core/XuiProperty.h"
#include "xui/Core/XuiTimeline.h"
#include "xui/Utils/XUIAllocatedArray.h"
#include "xui/Utils/XUIPropertyData.h"

namespace {

struct DataArrayHeader {
    uint32_t elementSize;
    uint32_t count;
};

const char* const kEmptyId = "";

void DestructChild(void* node)
{
    XUIObjectData_Destruct(static_cast<XUIObjectData*>(node));
}

bool IsIdProperty(const XUIPropertyData* record)
{
    const char* idName = Xui::XUI_ELEM_PROP_NAME_TABLE[1];
    return record->pDef
           && (record->pDef->szPropName == idName
               || (record->pDef->szPropName && strcmp(record->pDef->szPropName, idName) == 0));
}

// The "Id" property's value in array order, or null.
XUIElementPropVal* IdValue(XUIObjectData* node)
{
    XUIAllocatedArray* props = node->pProperties;
    if (!props)
        return nullptr;
    for (int32_t i = 0; i < props->nCount; ++i) {
        XUIPropertyData* record = static_cast<XUIPropertyData*>(props->At(i));
        if (IsIdProperty(record) && (record->wFlags & XUI_PROPDATA_OWNS_VALUE))
            return static_cast<XUIElementPropVal*>(record->pValue);
    }
    return nullptr;
}

// The node's id, cached when it is a string (and the empty id too when
// cacheEmpty is set).
const char* LookUpId(XUIObjectData* node, bool cacheEmpty)
{
    if (node->szId)
        return node->szId;
    XUIElementPropVal* value = IdValue(node);
    if (value && value->type == XUI_EPT_STRING) {
        node->szId = XuiInternDataString(value->strVal);
        return node->szId;
    }
    if (cacheEmpty)
        node->szId = kEmptyId;
    return kEmptyId;
}

}  // namespace

void* XuiDataArray_Alloc(uint32_t elementSize, uint32_t count)
{
    size_t bytes = sizeof(DataArrayHeader) + static_cast<size_t>(elementSize) * count;
    DataArrayHeader* header = static_cast<DataArrayHeader*>(XUI_ALLOC(bytes));
    if (!header)
        return nullptr;
    memset(header, 0, bytes);
    header->elementSize = elementSize;
    header->count = count;
    return header + 1;
}

void XuiDataArray_Free(void* array)
{
    if (array)
        XuiFree(static_cast<DataArrayHeader*>(array) - 1);
}

uint32_t XuiDataArray_Count(const void* array)
{
    return array ? (static_cast<const DataArrayHeader*>(array) - 1)->count : 0;
}

const char* XuiInternDataString(const char* text)
{
    if (!text || !*text)
        return kEmptyId;
    // The pool keeps the record after the handle goes, so the text stays.
    shared_string<char, 253, 61> pooled(text, true);
    return pooled.c_str();
}

void XUIObjectData_Construct(XUIObjectData* node)
{
    memset(node, 0, sizeof(*node));
    node->szClassName = kEmptyId;
}

void XUISubtimelineData_Construct(XUISubtimelineData* sub)
{
    memset(sub, 0, sizeof(*sub));
    sub->szTargetId = kEmptyId;
}

void XUISubtimelineData_Destruct(XUISubtimelineData* sub)
{
    if (!sub)
        return;
    if (sub->pTracks) {
        for (uint32_t i = 0; i < XuiDataArray_Count(sub->pTracks); ++i)
            XuiDataArray_Free(sub->pTracks[i].pDefs);
        XuiDataArray_Free(sub->pTracks);
    }
    XuiDataArray_Free(sub->pTrackWords);
    if (sub->pKeyFrameSources) {
        for (uint32_t k = 0; k < XuiDataArray_Count(sub->pKeyFrameSources); ++k) {
            XUIElementPropVal* values = sub->pKeyFrameSources[k].pValues;
            for (uint32_t v = 0; v < XuiDataArray_Count(values); ++v)
                XUIElementPropVal_Destruct(&values[v]);
            XuiDataArray_Free(values);
        }
        XuiDataArray_Free(sub->pKeyFrameSources);
    }
    XUIKeyFrame_DeleteArray(sub->pKeyFrames, sub->nKeyFrames, sub->nTracks);
    XUISubtimelineData_Construct(sub);
}

void XUIObjectData_Destruct(XUIObjectData* node)
{
    if (!node || (node->dwFlags & XUI_OBJDATA_NOT_OWNED))
        return;
    if (node->dwFlags & XUI_OBJDATA_OWNS_PROPERTIES)
        XUIAllocatedArray_Free(node->pProperties, &XUIPropertyData_Destruct);
    if (node->dwFlags & XUI_OBJDATA_OWNS_CHILDREN)
        XUIAllocatedArray_Free(node->pChildren, &DestructChild);
    XuiDataArray_Free(node->pNamedFrameSources);
    XuiDataArray_Free(node->pNamedFrames);
    if (node->pSubtimelines) {
        for (uint32_t i = 0; i < XuiDataArray_Count(node->pSubtimelines); ++i)
            XUISubtimelineData_Destruct(&node->pSubtimelines[i]);
        XuiDataArray_Free(node->pSubtimelines);
    }
    if (node->pPool) {
        for (uint32_t i = 0; i < XuiDataArray_Count(node->pPool); ++i)
            XUIElementPropVal_Destruct(&node->pPool[i]);
        XuiDataArray_Free(node->pPool);
    }
    node->pProperties = nullptr;
    node->pChildren = nullptr;
    node->pNamedFrameSources = nullptr;
    node->pNamedFrames = nullptr;
    node->nNamedFrames = 0;
    node->pSubtimelines = nullptr;
    node->nSubtimelines = 0;
    node->pPool = nullptr;
    node->nPoolValues = 0;
    node->dwFlags &= ~(XUI_OBJDATA_OWNS_CHILDREN | XUI_OBJDATA_OWNS_PROPERTIES);
}

int32_t XUIObjectData_AddRef(XUIObjectData* node)
{
    return node ? ++node->nRef : 0;
}

int32_t XUIObjectData_Release(XUIObjectData* node)
{
    if (!node || node->nRef == 0)
        return 0;
    int32_t count = --node->nRef;
    if (count == 0) {
        XUIObjectData_Destruct(node);
        XuiFree(node);
    }
    return count;
}

XUIRESULT XUIObjectData_GetId(XUIObjectData* node, const char** id)
{
    if (!node || !id)
        return XUI_E_POINTER;
    *id = LookUpId(node, false);
    return XUI_S_OK;
}

XUIObjectData* XUIObjectData_FindChildById(XUIObjectData* node, const char* id)
{
    if (!node || !node->pChildren || !id)
        return nullptr;
    for (int32_t i = 0; i < node->pChildren->nCount; ++i) {
        XUIObjectData* child = static_cast<XUIObjectData*>(node->pChildren->At(i));
        if (strcmp(LookUpId(child, true), id) == 0)
            return child;
    }
    return nullptr;
}

bool XUIObjectData_SetId(XUIObjectData* node, const char* id)
{
    if (!node || !id)
        return false;
    if (XUIObjectData_FindChildById(node, id))
        return false;
    XUIElementPropVal* value = IdValue(node);
    if (!value || value->type != XUI_EPT_STRING)
        return true;
    return XUI_SUCCEEDED(XUIElementPropVal_SetString(value, id));
}

const XUIElementPropDef* XuiFindClassPropDef(_XUICLASS* hClass, const char* name)
{
    if (!name)
        return nullptr;
    for (; hClass; hClass = hClass->pBaseClass) {
        if (const XUIElementPropDef* def = hClass->FindByName(name))
            return def;
    }
    return nullptr;
}

const XUIElementPropDef* XuiFindTrackPropDef(_XUICLASS* target, const char* name, XuiTrackDefSource* source)
{
    if (const XUIElementPropDef* def = XuiFindClassPropDef(target, name)) {
        *source = XUI_TRACKDEF_CLASS;
        return def;
    }
    if (const XUIElementPropDef* def = Xui::XuiFindPropDefName(name)) {
        *source = XUI_TRACKDEF_STANDARD;
        return def;
    }
    *source = XUI_TRACKDEF_FALLBACK;
    return &Xui::XUI_ELEM_PROP_DEF_TABLE[0];
}
