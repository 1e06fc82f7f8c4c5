// A draggable container: a control that marks where draggable items can be
// dropped. It accepts an item of a matching Tag released over it, writes
// itself into the DragEnter data, undocks the item it accepted before and
// remembers the new one by its id path under the scene.
#pragma once

#include <string>

#include "xui/Core/XuiObjectImplBase.h"
#include "xui/Core/XuiProperty.h"

namespace Xui {

// The container Tag that accepts items of every Tag.
constexpr const char* XUI_CONTAINER_TAG_ANY = "<any>";

class XuiDragableContainer : public XuiObjectImplBase<XuiDragableContainer> {
public:
    static constexpr const char* kClassName = "XuiDragableContainer";
    static constexpr const char* kBaseClassName = "XuiControl";

    static const XUIElementPropDef* _GetPropDef(uint32_t* count);

    XUIRESULT OnCreate();
    XUIRESULT OnRender(XUIMessageRender* render, int32_t& handled);
    XUIRESULT OnDragEnter(XUIMessage* message, int32_t& handled);

    std::string m_Tag;
    // Ids below the scene down to the item accepted last, joined by "/".
    std::string m_DockedItemPath;
    int32_t m_UsePointedIntersection = 0;

private:
    bool IsOver(_XUIOBJ* hItem, float x, float y);
};

XUIRESULT XuiDragableContainer_SetTag(uint32_t id, void* instance, const XUIElementPropVal* value);

}  // namespace Xui
