// A draggable item: a control the child picks up and drags. While a drag
// lasts the item stays at its place and a duplicate of its visual follows
// the finger, drawn after the rest; on release the item asks the draggable
// containers of its scene (DragEnter) and announces the drop to its
// ancestors (DragDrop) when one accepts it. The item itself never moves.
#pragma once

#include <string>

#include "GEBase/Math/tMatrix.h"
#include "xui/Core/XuiObjectImplBase.h"
#include "xui/Core/XuiProperty.h"

// Data of XM_DRAG_ENTER: the release point, then what the accepting
// container writes.
struct XUIMessageDragEnter {
    float x;
    float y;
    int32_t bAccepted;
    _XUIOBJ* hItem;       // the dragged item's XuiDragableItem part
    _XUIOBJ* hContainer;  // the accepting container, none when sent
};

// Data of XM_DRAG_DROP.
struct XUIMessageDragDrop {
    float x;
    float y;
    _XUIOBJ* hItem;
    _XUIOBJ* hContainer;
};

namespace Xui {

class XuiElement;

class XuiDragableItem : public XuiObjectImplBase<XuiDragableItem> {
public:
    static constexpr const char* kClassName = "XuiDragableItem";
    static constexpr const char* kBaseClassName = "XuiControl";

    // The element transform swapped in while the duplicate is drawn.
    struct XFormContext {
        XUIVector pivot;
        XUIVector position;
        XUIVector scale;
        XUIQuaternion rotation;
        tMath::tMatrix<float, 4, 4> local;
        tMath::tMatrix<float, 4, 4> intermediate;
        tMath::tMatrix<float, 4, 4> full;
    };

    struct Point {
        float x;
        float y;
    };

    static const XUIElementPropDef* _GetPropDef(uint32_t* count);

    XUIRESULT OnCreate();
    XUIRESULT OnRender(XUIMessageRender* render, int32_t& handled);
    XUIRESULT OnDestroy();
    XUIRESULT OnInit(XUIMessageInit* init, int32_t& handled);
    XUIRESULT OnMouseDown(XUIMessageMouse* mouse, int32_t& handled);
    XUIRESULT OnMouseUp(XUIMessageMouse* mouse, int32_t& handled);
    XUIRESULT OnMouseMove(XUIMessageMouse* mouse, int32_t& handled);

    // Ends the item's docked state: Dragging off, transform to recompute.
    void UnDock();
    void DirtyVisual();
    static void GetXFormContext(XuiElement* element, XFormContext* context);
    static void SetXFormContext(XuiElement* element, const XFormContext* context);
    void UpdateDuplicateXForm(XuiElement* element);
    void RenderDuplicate(const XUIMessageRender* render);
    // The duplicate's world matrix as it is drawn; false without a duplicate.
    bool GetDuplicateXForm(tMath::tMatrix<float, 4, 4>* world);

    std::string m_Tag;
    int32_t m_Dragging = 0;
    Point m_LastPointer = {0.0f, 0.0f};
    Point m_InitialSize = {0.0f, 0.0f};
    int32_t m_RockEnabled = 0;
    float m_fRockAmplitudeLimit = 0.0f;
    float m_fRockStep = 0.0f;
    float m_fRockDamping = 0.0f;
    float m_fRockAmplitude = 0.0f;
    float m_fRockAngle = 0.0f;
    int32_t m_nRockDirection = 0;  // -1, 0 (not swinging) or 1
    float m_fHangAngle = 0.0f;
    XFormContext m_DragXForm = {};
    int32_t m_bDragXFormChanged = 0;
    Point m_GrabOffset = {0.0f, 0.0f};
    _XUIOBJ* m_hDuplicate = nullptr;

private:
    void DestroyDuplicate();
};

XUIRESULT XuiDragableItem_GetTag(uint32_t id, void* instance, XUIElementPropVal* value);
XUIRESULT XuiDragableItem_SetTag(uint32_t id, void* instance, const XUIElementPropVal* value);
// Copies a string value's text into a Tag; 0x80300008 for another type.
XUIRESULT XuiStoreTag(std::string* tag, const XUIElementPropVal* value);

// The callee of the deferred command that draws a duplicate after the rest:
// the payload holds the item and the render data.
void _DeferredRenderCall(void* payload, uint32_t size);

}  // namespace Xui
