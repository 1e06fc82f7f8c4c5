// Runtime scene data: one node per object of a scene, skin or visual, read
// back from its binary cache, from which objects are built. Nodes are
// reference counted by their holders; all memory comes from the UI allocator.
#pragma once

#include <cstddef>
#include <cstdint>

#include "xui/Core/XuiPropVal.h"
#include "xui/Core/XuiTypes.h"

struct XUIAllocatedArray;
struct XUIElementPropDef;
struct XUINamedFrame;
struct XUIKeyFrame;

// A named frame as the scene file gives it (kept only right after conversion).
struct XUINamedframeData {
    const char* szName;    // interned
    int32_t nTime;
    int32_t nCommand;
    const char* szParams;  // interned
};

// The property a track animates: a path of one private definition copy.
struct XUITimelinePropPath {
    uint32_t reserved;
    uint32_t nDepth;
    XUIElementPropDef* pDefs;  // a data array of nDepth definitions
};

// A key frame as the scene file gives it (kept only right after conversion).
struct XUIKeyframeData {
    int32_t nTime;
    uint8_t bFlags;  // interpolation in bits 1 to 2
    int8_t nEaseIn;
    int8_t nEaseOut;
    int8_t nEaseScale;
    uint32_t nValues;
    XUIElementPropVal* pValues;  // a data array, in track order
};

struct XUISubtimelineData {
    uint32_t reserved;
    const char* szTargetId;  // interned
    uint32_t nTracks;
    XUITimelinePropPath* pTracks;  // a data array
    uint32_t* pTrackWords;         // a data array, zero-filled
    uint32_t nKeyFrames;
    XUIKeyframeData* pKeyFrameSources;  // a data array, or null
    XUIKeyFrame* pKeyFrames;            // from XUIKeyFrame_AllocArray
};

enum : uint32_t {
    XUI_OBJDATA_NOT_OWNED = 2,          // contents owned elsewhere: never destructed
    XUI_OBJDATA_OWNS_CHILDREN = 8,
    XUI_OBJDATA_OWNS_PROPERTIES = 16,
};

struct XUIObjectData {
    const char* szId;         // cached id, null until looked up
    const char* szClassName;  // the empty string until set
    XUIAllocatedArray* pProperties;  // of XUIPropertyData, index by property name
    XUIAllocatedArray* pChildren;    // of XUIObjectData in place, index by id
    XUINamedframeData* pNamedFrameSources;  // a data array, or null
    int32_t nNamedFrames;
    XUINamedFrame* pNamedFrames;  // a data array, or null
    int32_t nRef;
    int32_t nSubtimelines;
    XUISubtimelineData* pSubtimelines;  // a data array, or null
    uint32_t dwFlags;
    XUIObjectData* pParent;
    int32_t nPoolValues;         // root only
    XUIElementPropVal* pPool;    // root only: a data array of the pooled key-frame values
};

// Arrays of the scene data carry a two-word header (element size, element
// count) in front of their first element. Zero-filled; null on failure.
void* XuiDataArray_Alloc(uint32_t elementSize, uint32_t count);
void XuiDataArray_Free(void* array);
uint32_t XuiDataArray_Count(const void* array);

// Scene-data strings (class names, ids, named-frame names) are interned and
// live as long as the string pool.
const char* XuiInternDataString(const char* text);
// Bytes the pooled scene-data strings take: each text's length plus its NUL.
size_t XuiPoolStringMemoryUsed();

void XUIObjectData_Construct(XUIObjectData* node);
// The element constructor of an XUIAllocatedArray of nodes.
void XUIObjectData_ConstructElement(void* node, int32_t size);
// Frees what the node owns; nothing for null or a node flagged not owned.
// The node itself is freed by its owner.
void XUIObjectData_Destruct(XUIObjectData* node);
int32_t XUIObjectData_AddRef(XUIObjectData* node);
// At 0 the node is destructed and freed; 0 when the count already was 0.
int32_t XUIObjectData_Release(XUIObjectData* node);
// The node's id ("" when it has none); 0, or XUI_E_POINTER for null arguments.
XUIRESULT XUIObjectData_GetId(XUIObjectData* node, const char** id);
// The same id's text without interning or keeping it ("" for none): for
// ordering nodes, where the text is enough.
const char* XUIObjectData_IdText(XUIObjectData* node);
// False when a child already has the id or the id property cannot be set.
bool XUIObjectData_SetId(XUIObjectData* node, const char* id);
XUIObjectData* XUIObjectData_FindChildById(XUIObjectData* node, const char* id);
// The value the node holds itself for the property of that name (not one
// it inherits or takes by default), or null.
const XUIElementPropVal* XUIObjectData_OwnValue(const XUIObjectData* node, const char* name);

void XUISubtimelineData_Construct(XUISubtimelineData* sub);
void XUISubtimelineData_Destruct(XUISubtimelineData* sub);

// The definition of that name in the class or its bases, or null.
const XUIElementPropDef* XuiFindClassPropDef(_XUICLASS* hClass, const char* name);
// Where a track's definition was found.
enum XuiTrackDefSource { XUI_TRACKDEF_CLASS, XUI_TRACKDEF_STANDARD, XUI_TRACKDEF_FALLBACK };
// The definition a track animates: from the target's class chain, else the
// standard element table by name, else that table's first entry.
const XUIElementPropDef* XuiFindTrackPropDef(_XUICLASS* target, const char* name, XuiTrackDefSource* source);

// Building objects from scene data.

struct XUITimeline;
struct XUISubtimeline;

namespace Xui {
struct XuiElementDefaultSize {
    float width;
    float height;
};
// Sets the size to 60 by 30, then to the class's registered size; true when
// the class is null or has a registered size.
bool XuiGetElementDefaultBounds(_XUICLASS* hClass, XuiElementDefaultSize* size);
// False when the class already has a size.
bool XuiRegisterElementDefaultBounds(_XUICLASS* hClass, const XuiElementDefaultSize& size);
}  // namespace Xui

// Builds the object tree of a data node; *out receives the root object once
// created. Shared: the timelines use the data's named-frame and key-frame
// arrays, so the data must outlive the objects.
XUIRESULT XuiCreateObjectFromData(XUIObjectData* data, _XUIOBJ** out, int32_t sendInit, int32_t playTimeline,
                                  int32_t shared);
// Fills a constructed timeline of an element from its data node.
XUIRESULT XuiCreateTimelineFromData(_XUIOBJ* element, XUIObjectData* data, XUITimeline* timeline, int32_t shared,
                                    XUIObjectData* root);
// Fills one subtimeline for its target element.
XUIRESULT XuiCreateSubtimelineFromData(_XUIOBJ* target, XUISubtimelineData* data, XUISubtimeline* sub,
                                       int32_t shared, XUIObjectData* root);
