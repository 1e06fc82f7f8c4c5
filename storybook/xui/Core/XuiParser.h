// The scene file reader: a ".xui" file (XML) becomes a parse tree, and the
// parse tree is converted into runtime scene data, every key-frame value
// pooled once in the root.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "xui/Core/XUIObjectData.h"
#include "xui/Core/XuiPropVal.h"

namespace Xui {

class XUIPropValHashHelper;

// One property of a parse node: its definition and its value (owned).
struct XUIPropertie {
    const XUIElementPropDef* pDef;
    XUIElementPropVal value;
};

class XUIPropertiesData {
public:
    XUIPropertiesData() = default;
    ~XUIPropertiesData();
    XUIPropertiesData(const XUIPropertiesData&) = delete;
    XUIPropertiesData& operator=(const XUIPropertiesData&) = delete;

    // Appends a property with an empty value.
    XUIPropertie* Alloc(const XUIElementPropDef* def);
    // Drops the last property.
    void PopBack();

    std::vector<XUIPropertie*> mList;
};

struct XUINamedframeData {
    std::string name;
    int32_t time = 0;
    int32_t command = 0;
    std::string params;
};

struct XUISubtimelineProp {
    const XUIElementPropDef* pDef;
    int32_t position;  // the number of tracks once this one was added
};

struct XUIKeyframeData {
    XUIKeyframeData() = default;
    ~XUIKeyframeData();
    XUIKeyframeData(const XUIKeyframeData&) = delete;
    XUIKeyframeData& operator=(const XUIKeyframeData&) = delete;

    int32_t time = 0;
    uint8_t interpolation = 0;
    int8_t easeIn = 0;
    int8_t easeOut = 0;
    int8_t easeScale = 0;
    std::vector<XUIElementPropVal> values;  // one per "Prop", in order
};

struct XUIObjectData;

struct XUISubtimelineData {
    ~XUISubtimelineData();

    std::string id;
    XUIObjectData* target = nullptr;
    std::vector<XUIKeyframeData*> keyFrames;
    std::vector<XUISubtimelineProp> tracks;
};

// A parse node: one object of the scene file.
struct XUIObjectData {
    std::string className;
    XUIPropertiesData properties;
    std::vector<XUIObjectData*> children;
    std::vector<XUINamedframeData> namedFrames;
    std::vector<XUISubtimelineData*> subtimelines;
};

// A parsed scene file.
struct XUIData {
    XUIData() = default;
    ~XUIData();
    XUIData(const XUIData&) = delete;
    XUIData& operator=(const XUIData&) = delete;

    // A new node under the top of the stack (or the root), pushed.
    XUIObjectData* AllocPushObject(const char* className);
    static void FreeObjectTree_Recur(XUIObjectData* node);

    std::string path;
    XUIObjectData* root = nullptr;
    std::vector<XUIObjectData*> stack;
};

typedef XUIData _XUIFDATA;

// Null when the file cannot be loaded, its first element is not
// "XuiCanvas" or a timeline in it fails.
XUIData* XuiLoadFromTextFile(const char* path);
_XUIFDATA* XuiLoadFDataFromText(const char* path);
void XuiReleaseFDataFrom(_XUIFDATA* data);

}  // namespace Xui

// Parses and converts a scene file; 0 with *out a new runtime root, else a
// failure code with *out null.
XUIRESULT XuiLoadObjectDataFromText(const char* path, XUIObjectData** out);
// Converts one parse node into a constructed runtime node, with its children;
// 0, XUI_E_CLASS_NOT_FOUND for an unregistered class, or another failure.
XUIRESULT XuiObjectDataConvert(Xui::XUIObjectData* source, XUIObjectData* node, Xui::XUIPropValHashHelper* pool);
