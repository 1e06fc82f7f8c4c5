/*
 * Manages trees of scene data nodes and builds live UI objects from them. A node's id comes from
 * its property records and is cached as interned text, which child searches then compare. Building
 * runs from the top down: the object is created, its properties and default size applied, its
 * children built and attached, and its timeline filled last, because subtimelines find their
 * targets among the attached children. Key-frame values may sit in a pool on the root node, so the
 * root is passed along while timelines are built.
 */
#include "xui/Core/XUIObjectData.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "GEBase/SharedStr.h"
#include "GEBase/trace.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Core/XuiAlloc.h"
#include "xui/Core/XuiObject.h"
#include "xui/Core/XuiNameTable.h"
#include "xui/Core/XuiProperty.h"
#include "xui/Core/XuiTimeline.h"
#include "xui/Utils/XUIAllocatedArray.h"
#include "xui/Utils/XUIPropertyData.h"

namespace {

// Sits directly in front of the first element, and callers only hold the address just past it. An
// array of 3 elements of 12 bytes takes 8 + 36 = 44 bytes.
struct DataArrayHeader {
    uint32_t elementSize;
    uint32_t count;
};

const char* const kEmptyId = "";

// Fits the node destructor to the callback type of XUIAllocatedArray_Free. It does not free the
// node itself, since children lie in place inside the array's memory.
void DestructChild(void* node)
{
    XUIObjectData_Destruct(static_cast<XUIObjectData*>(node));
}

bool IsIdProperty(const XUIPropertyData* record)
{
    const char* idName = Xui::XUI_ELEM_PROP_NAME_TABLE[1];
    // Definitions that use the table's own string match by pointer; the text comparison catches
    // those that carry the name in another string.
    return record->pDef
           && (record->pDef->szPropName == idName
               || (record->pDef->szPropName && strcmp(record->pDef->szPropName, idName) == 0));
}

// The first "Id" property record in array order that owns its value, or null.
XUIPropertyData* IdRecord(XUIObjectData* node)
{
    XUIAllocatedArray* props = node->pProperties;
    if (!props)
        return nullptr;
    for (int32_t i = 0; i < props->nCount; ++i) {
        XUIPropertyData* record = static_cast<XUIPropertyData*>(props->At(i));
        if (IsIdProperty(record) && (record->wFlags & XUI_PROPDATA_OWNS_VALUE))
            return record;
    }
    return nullptr;
}

// That record's value, or null.
XUIElementPropVal* IdValue(XUIObjectData* node)
{
    XUIPropertyData* record = IdRecord(node);
    return record ? static_cast<XUIElementPropVal*>(record->pValue) : nullptr;
}

// The node's id, cached when it is a string (and the empty id too when
// cacheEmpty is set).
const char* LookUpId(XUIObjectData* node, bool cacheEmpty)
{
    if (node->szId)
        return node->szId;
    XUIElementPropVal* value = IdValue(node);
    if (value && value->type == XUI_EPT_STRING) {
        // The interned text outlives the property record, so the cached pointer stays good after
        // the record's value is freed.
        node->szId = XuiInternDataString(value->strVal);
        return node->szId;
    }
    // With the empty id cached, later lookups skip the property scan. Without it the node stays
    // uncached and its records are searched again next time.
    if (cacheEmpty)
        node->szId = kEmptyId;
    return kEmptyId;
}

}  // namespace

void* XuiDataArray_Alloc(uint32_t elementSize, uint32_t count)
{
    // The cast comes before the multiplication so that the product is formed in size_t: with a
    // 64-bit size_t, 65536 times 65536 keeps its value instead of wrapping to 0.
    size_t bytes = sizeof(DataArrayHeader) + static_cast<size_t>(elementSize) * count;
    DataArrayHeader* header = static_cast<DataArrayHeader*>(XUI_ALLOC(bytes));
    if (!header)
        return nullptr;
    memset(header, 0, bytes);
    header->elementSize = elementSize;
    header->count = count;
    return header + 1;
}

// Releases only the block. Elements that own memory must be destructed by the caller first, while
// the count in the header can still be read.
void XuiDataArray_Free(void* array)
{
    // The null test has to come before stepping back to the header, or XuiFree would get a
    // non-null address that was never allocated.
    if (array)
        XuiFree(static_cast<DataArrayHeader*>(array) - 1);
}

uint32_t XuiDataArray_Count(const void* array)
{
    // Null counts as empty, so the destructors can loop over an absent array without a test of
    // their own.
    return array ? (static_cast<const DataArrayHeader*>(array) - 1)->count : 0;
}

namespace {
// Shared by the pool type and the walk in XuiPoolStringMemoryUsed, which would miss buckets or run
// past them if the two numbers differed.
constexpr int kDataStringBuckets = 61;
typedef shared_string<char, 253, kDataStringBuckets> DataStringPool;
}  // namespace

const char* XuiInternDataString(const char* text)
{
    // Null and empty text never enter the pool; both give the one static empty string.
    if (!text || !*text)
        return kEmptyId;
    // The pool keeps the record after the handle goes, so the text stays.
    DataStringPool pooled(text, true);
    return pooled.c_str();
}

size_t XuiPoolStringMemoryUsed()
{
    size_t bytes = 0;
    for (unsigned i = 0; i < kDataStringBuckets; ++i) {
        // Texts of 2 and 4 characters add 3 + 5 = 8 bytes. The pool's own records and buckets are
        // not counted.
        for (const DataStringPool::_Data* data : DataStringPool::_getBucket(i))
            bytes += size_t(data->len) + 1;
    }
    return bytes;
}

// Overwrites every field without freeing anything, so it is for raw memory only. The new node has
// a reference count of 0 and no ownership flags.
void XUIObjectData_Construct(XUIObjectData* node)
{
    memset(node, 0, sizeof(*node));
    node->szClassName = kEmptyId;
}

void XUIObjectData_ConstructElement(void* node, int32_t)
{
    XUIObjectData_Construct(static_cast<XUIObjectData*>(node));
}

// Serves both for raw memory and as the reset at the end of XUISubtimelineData_Destruct.
void XUISubtimelineData_Construct(XUISubtimelineData* sub)
{
    memset(sub, 0, sizeof(*sub));
    sub->szTargetId = kEmptyId;
}

// Works from the inside out, because the inner arrays are reached through the outer ones:
// definitions before tracks, values before key-frame sources. The closing reset leaves null
// arrays, so a second call finds nothing left to free.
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
            // The bound is the count in the array's own header, not the nValues field; a null
            // array gives 0 and is skipped.
            for (uint32_t v = 0; v < XuiDataArray_Count(values); ++v)
                XUIElementPropVal_Destruct(&values[v]);
            XuiDataArray_Free(values);
        }
        XuiDataArray_Free(sub->pKeyFrameSources);
    }
    // Still needs both counts, which is one reason why the reset may only follow after it.
    XUIKeyFrame_DeleteArray(sub->pKeyFrames, sub->nKeyFrames, sub->nTracks);
    XUISubtimelineData_Construct(sub);
}

// Properties and children are freed only under their ownership flags, the data arrays whenever
// present. Afterwards the pointers and counts are cleared, so a second call is harmless, while the
// id, class name, parent and reference count stay.
void XUIObjectData_Destruct(XUIObjectData* node)
{
    if (!node || (node->dwFlags & XUI_OBJDATA_NOT_OWNED))
        return;
    if (node->dwFlags & XUI_OBJDATA_OWNS_PROPERTIES)
        XUIPropertyData_FreeArray(node->pProperties);
    // Recurses through DestructChild into the whole subtree; a child flagged as not owned keeps
    // its contents.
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
    // Clears bits 8 and 16 and leaves the others: flags of 25 become 1.
    node->dwFlags &= ~(XUI_OBJDATA_OWNS_CHILDREN | XUI_OBJDATA_OWNS_PROPERTIES);
}

int32_t XUIObjectData_AddRef(XUIObjectData* node)
{
    return node ? ++node->nRef : 0;
}

// Meant for nodes allocated on their own, since the node's address goes to XuiFree; a child inside
// an array is no such block. After two AddRef calls the first release returns 1, and the second
// returns 0 and frees the node. A node flagged as not owned keeps its contents but is itself still
// freed.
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

// When nothing is cached, the returned text belongs to the property value and lives only as long
// as that does.
const char* XUIObjectData_IdText(XUIObjectData* node)
{
    if (!node)
        return kEmptyId;
    if (node->szId)
        return node->szId;
    const XUIElementPropVal* value = IdValue(node);
    return value && value->type == XUI_EPT_STRING && value->strVal ? value->strVal : kEmptyId;
}

// Scans direct children only, and the first match wins when ids repeat. Each child visited gets
// its id cached, even an empty one, so later searches are cheaper. Searching for an empty id finds
// the first child without one.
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

const XUIElementPropVal* XUIObjectData_OwnValue(const XUIObjectData* node, const char* name)
{
    XUIAllocatedArray* props = node && name ? node->pProperties : nullptr;
    if (!props)
        return nullptr;
    const XUIPropertyData* record = nullptr;
    // Uses the name index when the array has one, else compares names in array order and stops at
    // the first hit.
    if (props->pIndex) {
        record = XUIAllocatedArray_SearchByPropName(name, props);
    } else {
        for (int32_t i = 0; i < props->nCount && !record; ++i) {
            const XUIPropertyData* r = static_cast<const XUIPropertyData*>(props->At(i));
            if (r->pDef && r->pDef->szPropName && strcmp(r->pDef->szPropName, name) == 0)
                record = r;
        }
    }
    // The record found by name decides alone: if it does not own a value, no later record of the
    // same name is tried.
    if (!record || !(record->wFlags & XUI_PROPDATA_OWNS_VALUE) || !record->pValue)
        return nullptr;
    return static_cast<const XUIElementPropVal*>(record->pValue);
}

bool XUIObjectData_SetId(XUIObjectData* node, const char* id)
{
    if (!node || !id)
        return false;
    if (XUIObjectData_FindChildById(node, id))
        return false;
    XUIPropertyData* record = IdRecord(node);
    XUIElementPropVal* value = record ? static_cast<XUIElementPropVal*>(record->pValue) : nullptr;
    if (!value || value->type != XUI_EPT_STRING)
        return true;
    // A text read into the properties' block is not freed on its own.
    if (!XUIPropertyData_OwnText(record))
        return false;
    return XUI_SUCCEEDED(XUIElementPropVal_SetString(value, id));
}

// Goes from the class towards its bases, so a definition in a derived class hides one of the same
// name further up. A null class gives null.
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

// Sets *source on every path, so it must not be null. The order matters: a class's own definition
// takes precedence over the standard one of the same name.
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

namespace {

const char* const kRuntimeWarning = "[Xui Runtime] Warning:";
const char* const kRuntimeError = "[Xui Runtime] Error:";
// An element class without a registered size gets this one.
constexpr float kDefaultWidth = 60.0f;
constexpr float kDefaultHeight = 30.0f;

std::map<_XUICLASS*, Xui::XuiElementDefaultSize> GElementDefaultSizeTable;

// Leads to the node that holds the value pool; a node without a parent is its own root, and null
// gives null.
XUIObjectData* RootOf(XUIObjectData* node)
{
    while (node && node->pParent)
        node = node->pParent;
    return node;
}

// The "ClassOverride" text of a node, or "".
const char* ClassOverrideOf(XUIObjectData* node)
{
    const XUIElementPropVal* value = XUIObjectData_OwnValue(node, Xui::XUI_ELEM_PROP_NAME_TABLE[10]);
    return value && value->type == XUI_EPT_STRING && value->strVal ? value->strVal : "";
}

// The part of the object whose class defines the property, and its definition.
_XUIOBJ* FindDefiningPart(_XUIOBJ* hObj, const char* name, const XUIElementPropDef** def)
{
    *def = nullptr;
    // Starts at the object XuiGetOuter returns and moves on to base objects, so the first part
    // that knows the name hides its bases.
    for (_XUIOBJ* part = XuiGetOuter(hObj); part;) {
        if (XUI_SUCCEEDED(XuiObjectGetPropertyDef(part, name, def)) && *def)
            return part;
        // Reset in each round, so the walk ends if the call finds no base and leaves the pointer
        // alone.
        _XUIOBJ* base = nullptr;
        XuiGetBaseObject(part, &base);
        part = base;
    }
    return nullptr;
}

XUIMessageGetBounds AskBounds(_XUIOBJ* hObj)
{
    // Zeroed before sending, so an object that does not answer the message counts as 0 by 0.
    XUIMessageGetBounds bounds = {0.0f, 0.0f};
    XuiSendMessageData(hObj, XM_GET_BOUNDS, &bounds, sizeof(bounds));
    return bounds;
}

}  // namespace

bool Xui::XuiGetElementDefaultBounds(_XUICLASS* hClass, XuiElementDefaultSize* size)
{
    // Filled in before the lookup, so the size is usable even when the result is false;
    // XuiCreateObjectFromData ignores the result and counts on this.
    size->width = kDefaultWidth;
    size->height = kDefaultHeight;
    if (!hClass)
        return true;
    auto it = GElementDefaultSizeTable.find(hClass);
    if (it == GElementDefaultSizeTable.end())
        return false;
    *size = it->second;
    return true;
}

bool Xui::XuiRegisterElementDefaultBounds(_XUICLASS* hClass, const XuiElementDefaultSize& size)
{
    // An existing entry is left as it is: the first registration of a class wins.
    return GElementDefaultSizeTable.emplace(hClass, size).second;
}

// Expects a constructed subtimeline. On failure it returns with the subtimeline partly filled, and
// cleaning up is left to whoever destructs the timeline.
XUIRESULT XuiCreateSubtimelineFromData(_XUIOBJ* target, XUISubtimelineData* data, XUISubtimeline* sub,
                                       int32_t shared, XUIObjectData* root)
{
    sub->hTarget = target;
    sub->nTracks = data->nTracks;
    if (data->nTracks) {
        sub->pTracks = static_cast<XUITimelinePropBinding*>(XUI_ALLOC(sizeof(XUITimelinePropBinding) * data->nTracks));
        if (!sub->pTracks) {
            // Keeps the count in step with the missing array, so that cleanup does not walk it.
            sub->nTracks = 0;
            return XUI_E_OUTOFMEMORY;
        }
    }
    for (uint32_t t = 0; t < data->nTracks; ++t) {
        const XUIElementPropDef* def = nullptr;
        // The data names the property through its own definition copy, so the real definition is
        // looked up on the live object. A track whose property is not found keeps its slot with
        // null pointers, because values are matched to tracks by position.
        _XUIOBJ* part = FindDefiningPart(target, data->pTracks[t].pDefs[0].szPropName, &def);
        sub->pTracks[t].pPropObj = part ? Xui::XuiPropObjFromHandle(part) : nullptr;
        sub->pTracks[t].pDef = def;
        sub->pTracks[t].dwIndex = 0;
    }
    sub->nKeyFrames = data->nKeyFrames;
    sub->bShared = shared;
    // Shared key frames may hold pool indices, which need the root to be resolved; copied ones
    // hold their values themselves.
    sub->pRootData = shared ? root : nullptr;
    if (shared) {
        sub->pKeyFrames = data->pKeyFrames;
    } else if (data->nKeyFrames) {
        // An unshared timeline outlives its scene data (the scene creator
        // releases the data right after building), so it takes its own
        // values instead of indices into the data's pool.
        XUIElementPropVal* values = nullptr;
        sub->pKeyFrames = XUIKeyFrame_AllocArray(data->nKeyFrames, data->nTracks, &values);
        if (!sub->pKeyFrames) {
            sub->nKeyFrames = 0;
            return XUI_E_OUTOFMEMORY;
        }
        for (uint32_t k = 0; k < data->nKeyFrames; ++k) {
            const XUIKeyFrame& from = data->pKeyFrames[k];
            XUIKeyFrame& key = sub->pKeyFrames[k];
            key.nFrame = from.nFrame;
            key.nInterpolation = from.nInterpolation;
            key.fEase1X = from.fEase1X;
            key.fEase1Y = from.fEase1Y;
            key.fEase2X = from.fEase2X;
            key.fEase2Y = from.fEase2Y;
            for (uint32_t t = 0; t < data->nTracks; ++t) {
                // Direct values come first, then the root's pool. With 10 pooled values, index 9
                // is taken, while index 10 leaves the value null and the slot as it was allocated.
                const XUIElementPropVal* value = nullptr;
                if (from.pValues)
                    value = &from.pValues[t];
                else if (from.pPoolIndices && root && from.pPoolIndices[t] < static_cast<uint32_t>(root->nPoolValues))
                    value = &root->pPool[from.pPoolIndices[t]];
                if (value && XUI_FAILED(XUIElementPropVal_Copy(&key.pValues[t], value)))
                    return XUI_E_OUTOFMEMORY;
            }
        }
    }
    XUISubtimeline_GetAnimLength(sub);
    return XUI_S_OK;
}

XUIRESULT XuiCreateTimelineFromData(_XUIOBJ* element, XUIObjectData* data, XUITimeline* timeline, int32_t shared,
                                    XUIObjectData* root)
{
    timeline->hOwner = element;
    timeline->bShared = shared;
    timeline->pSourceData = shared ? data : nullptr;
    // Without an array the count is taken as 0, whatever nNamedFrames says.
    uint32_t frames = data->pNamedFrames ? static_cast<uint32_t>(data->nNamedFrames) : 0;
    timeline->nNamedFrames = frames;
    if (shared || !frames) {
        timeline->pNamedFrames = frames ? data->pNamedFrames : nullptr;
    } else {
        timeline->pNamedFrames = static_cast<XUINamedFrame*>(XUI_ALLOC(sizeof(XUINamedFrame) * frames));
        if (!timeline->pNamedFrames) {
            timeline->nNamedFrames = 0;
            return XUI_E_OUTOFMEMORY;
        }
        memcpy(timeline->pNamedFrames, data->pNamedFrames, sizeof(XUINamedFrame) * frames);
    }

    // Only subtimelines whose target is a child of a registered class are kept.
    std::vector<XUISubtimelineData*> kept;
    for (int32_t i = 0; i < data->nSubtimelines; ++i) {
        XUISubtimelineData* sub = &data->pSubtimelines[i];
        // Filtering comes first so that the array is allocated for exactly the kept ones: of three
        // subtimelines with the middle one dropped, the others take slots 0 and 1.
        XUIObjectData* child = XUIObjectData_FindChildById(data, sub->szTargetId);
        if (child && XuiFindClass(child->szClassName))
            kept.push_back(sub);
    }
    if (!kept.empty()) {
        timeline->pSubtimelines = static_cast<XUISubtimeline*>(XUI_ALLOC(sizeof(XUISubtimeline) * kept.size()));
        if (!timeline->pSubtimelines)
            return XUI_E_OUTOFMEMORY;
        timeline->nSubtimelines = static_cast<uint32_t>(kept.size());
        // All entries are constructed before any is filled, so an error halfway leaves no raw
        // entry for the timeline's destructor to meet.
        for (size_t i = 0; i < kept.size(); ++i)
            XUISubtimeline_Construct(&timeline->pSubtimelines[i]);
        for (size_t i = 0; i < kept.size(); ++i) {
            // If the child's object could not be built, the subtimeline stays constructed but
            // empty in its slot and the rest still go on.
            _XUIOBJ* target = nullptr;
            if (XUI_FAILED(XuiElementGetChildById(element, kept[i]->szTargetId, &target)) || !target)
                continue;
            XUIRESULT hr = XuiCreateSubtimelineFromData(target, kept[i], &timeline->pSubtimelines[i], shared, root);
            if (XUI_FAILED(hr))
                return hr;
        }
    }
    XUITimeline_UpdateAnimLength(timeline);
    return XUI_S_OK;
}

// An error in creating the object itself returns before *out is written. Failures after that still
// hand the object out, so a caller sets its pointer to null first and checks it even on an error,
// as the child loop below does.
XUIRESULT XuiCreateObjectFromData(XUIObjectData* data, _XUIOBJ** out, int32_t sendInit, int32_t playTimeline,
                                  int32_t shared)
{
    if (!data || !out)
        return XUI_E_POINTER;
    const char* id = LookUpId(data, false);
    const char* className = data->szClassName ? data->szClassName : "";
    const char* override = ClassOverrideOf(data);
    const char* chosen = className;
    // The override counts only if both classes are registered and it derives from the node's
    // class; otherwise the node's class is used and a warning logged.
    if (*override && strcmp(override, className) != 0) {
        _XUICLASS* nodeClass = XuiFindClass(className);
        _XUICLASS* overrideClass = XuiFindClass(override);
        if (nodeClass && overrideClass && XuiClassDerivesFrom(overrideClass, nodeClass))
            chosen = override;
        else
            TRACE_ALWAYS("%s The class \"%s\" override \"%s\" is wrong! : id = %s", kRuntimeWarning, className,
                         override, id);
    }

    _XUIOBJ* hObj = nullptr;
    XUIRESULT hr = XuiCreateObject(chosen, &hObj);
    // Runs twice at most. A missing override falls back to the node's class; if that is missing
    // too, the pointers are equal and the function gives up.
    while (hr == XUI_E_CLASS_NOT_FOUND) {
        TRACE_ALWAYS("%s The class \"%s\" was not registered.", kRuntimeWarning, chosen);
        if (chosen == className)
            return XUI_E_CLASS_NOT_FOUND;
        chosen = className;
        hr = XuiCreateObject(chosen, &hObj);
    }
    if (XUI_FAILED(hr)) {
        TRACE_ALWAYS("%s XuiCreateObject Failed: %s", kRuntimeError, chosen);
        return hr;
    }

    // Lives until the function returns, so it also spans the children, the timeline and the init
    // broadcast.
    Xui::XuiObjectSystemStateScope state(Xui::XUI_OBJECT_SYSSTATE_APPLYING_DATA);
    const char* widthName = Xui::XUI_ELEM_PROP_NAME_TABLE[2];
    const char* heightName = Xui::XUI_ELEM_PROP_NAME_TABLE[3];
    bool haveWidth = false, haveHeight = false;
    for (int32_t i = 0; data->pProperties && i < data->pProperties->nCount; ++i) {
        const XUIPropertyData* record = static_cast<const XUIPropertyData*>(data->pProperties->At(i));
        const XUIElementPropDef* def = nullptr;
        // Looked up on the live object, whose class may be the override. A record that no part
        // defines is logged and skipped without failing the build.
        _XUIOBJ* part = record->pDef ? FindDefiningPart(hObj, record->pDef->szPropName, &def) : nullptr;
        if (!part) {
            TRACE_ALWAYS("%s XuiCreateObject load props failed!", kRuntimeError);
            continue;
        }
        haveWidth = haveWidth || strcmp(def->szPropName, widthName) == 0;
        haveHeight = haveHeight || strcmp(def->szPropName, heightName) == 0;
        // The setter gets the instance of the part that defines the property, not that of hObj,
        // because the property id belongs to that part's class.
        if ((record->wFlags & XUI_PROPDATA_OWNS_VALUE) && record->pValue && def->pfnSetProp)
            def->pfnSetProp(def->dwId, part->pInstance, static_cast<const XUIElementPropVal*>(record->pValue));
    }
    if (!haveWidth || !haveHeight) {
        Xui::XuiElementDefaultSize size;
        // Goes by the node's own class name, even when an override was created.
        Xui::XuiGetElementDefaultBounds(XuiFindClass(className), &size);
        if (!haveWidth) {
            // Only the missing dimension is replaced. An object of 100 by 0 whose data gives just
            // the width becomes 100 by 30 when its class has no registered size.
            XUIMessageGetBounds bounds = AskBounds(hObj);
            XuiElementSetBounds(hObj, size.width, bounds.height);
        }
        if (!haveHeight) {
            // Asked again because the call above may just have changed the width.
            XUIMessageGetBounds bounds = AskBounds(hObj);
            XuiElementSetBounds(hObj, bounds.width, size.height);
        }
    }

    for (int32_t i = 0; data->pChildren && i < data->pChildren->nCount; ++i) {
        _XUIOBJ* hChild = nullptr;
        XUIObjectData* child = static_cast<XUIObjectData*>(data->pChildren->At(i));
        // The init broadcast below reaches the whole tree; children built
        // with it too would hear it once more per ancestor.
        if (XUI_FAILED(XuiCreateObjectFromData(child, &hChild, 0, playTimeline, shared)) || !hChild) {
            // A child is handed out even when a later step failed; one that
            // is skipped has no parent to destroy it.
            if (hChild)
                XuiDestroyObject(hChild);
            continue;
        }
        hr = Xui::XuiElementAddChildNotify(hObj, hChild, 0);
        if (XUI_SUCCEEDED(hr)) {
            XUIMessageParentChanged changed = {1, nullptr, hObj};
            XuiSendMessageData(hChild, XM_PARENT_CHANGED, &changed, sizeof(changed));
        } else {
            XuiDestroyObject(hChild);
        }
    }

    // Has to follow the child loop, since subtimeline targets are looked up by id among the
    // element's children.
    if (data->nSubtimelines > 0 || data->nNamedFrames > 0) {
        XUIObjectData* root = RootOf(data);
        XUITimeline* timeline = static_cast<XUITimeline*>(XUI_ALLOC(sizeof(XUITimeline)));
        if (timeline) {
            XUITimeline_Construct(timeline);
            // Only a shared timeline may keep pointing into the data.
            timeline->pValuePool = shared ? root->pPool : nullptr;
            hr = XuiCreateTimelineFromData(hObj, data, timeline, shared, root);
            // On success the element takes over the timeline; on failure it is destroyed here and
            // the object remains without one.
            if (XUI_SUCCEEDED(hr)) {
                XuiElementSetTimeline(hObj, timeline);
            } else {
                XUITimeline_Destruct(timeline);
                XuiFree(timeline);
            }
        } else {
            hr = XUI_E_OUTOFMEMORY;
        }
    }

    // Sent after children and timeline are in place, so handlers meet the finished tree.
    if (sendInit) {
        XUIMessageInit init;
        XUIMessage message;
        XuiMessageInit(&message, &init, nullptr);
        XuiBroadcastMessage(hObj, &message);
    }
    *out = hObj;
    // The flag was also passed to the children, so their play calls have already run by now,
    // before the init broadcast.
    if (playTimeline)
        XuiElementPlayTimeline(hObj, 0, 0, -1, 1, 1);
    return hr;
}
