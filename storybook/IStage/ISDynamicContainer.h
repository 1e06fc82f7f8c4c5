// "ISDynamicContainer": a control that creates and destroys child controls at
// run time and draws only those, routing the pointer to the topmost child
// under it. The drag-and-drop sentence, the word container and the
// end-of-book answer build their letters through it.
#pragma once

#include <string>
#include <vector>

#include "GEBase/Math/tVector.h"
#include "xui/Core/XuiObjectImplBase.h"

struct XUIMessageHittest;

namespace IStage {

class ISDynamicContainer : public XuiObjectImplBase<ISDynamicContainer> {
public:
    static constexpr const char* kClassName = "ISDynamicContainer";
    static constexpr const char* kBaseClassName = "XuiControl";

    XUIRESULT OnCreate();

    // Creates a hidden child of the class as the container's last child and
    // sends it Init with data; the child's handle goes to child (null on any
    // failure). The Init result, or the failure of creation or Init, after
    // which nothing is left behind.
    XUIRESULT Add(const char* className, _XUIOBJ** child, void* data);
    // Unlinks and destroys a child made by Add; the destruction result, 0
    // for a handle the container did not make (nothing changes then).
    XUIRESULT Remove(_XUIOBJ* child, int notify);
    // Unlinks and destroys every child made by Add; the last destruction's
    // result, 0 without children.
    XUIRESULT RemoveAll();
    // The last child (in child order, scene-file children too) that reports a
    // hit at the point; null when none does.
    _XUIOBJ* PickChild(const tMath::tVector<float, 2>& point);
    // Takes the focus look from every child, gives it to the child under the
    // pointer and sends that child the pointer message id; 0 without one.
    XUIRESULT ForwardMouseMessage(XUIMessageMouse* msg, unsigned long id);

    // A shown "ISNoFocusControl" child made by Add that shows the visual,
    // sized as the visual; child receives it (null when it cannot be made).
    // The word containers and the drag-and-drop sentence build letters so.
    XUIRESULT AddControlWithVisual(const std::string& visual, _XUIOBJ** child);

    XUIRESULT OnRender(XUIMessageRender* render, int32_t& handled);
    XUIRESULT OnHittest(XUIMessageHittest* hit, int32_t& handled);
    XUIRESULT OnWantFocus(int32_t* want, int32_t& handled);
    XUIRESULT OnInitResources(XUIMessage* message, int32_t& handled);
    XUIRESULT OnMouseDown(XUIMessageMouse* mouse, int32_t& handled);
    XUIRESULT OnMouseUp(XUIMessageMouse* mouse, int32_t& handled);
    XUIRESULT OnMouseMove(XUIMessageMouse* mouse, int32_t& handled);

    // The children made by Add, in creation order. The UI framework owns the
    // objects; every entry is a child of this control.
    std::vector<_XUIOBJ*> m_Children;

private:
    // Unlinks and destroys one child; a failed destruction is traced.
    static XUIRESULT DestroyChild(_XUIOBJ* child, bool notify);
};

// Readies drawing children over an element: false when the element is not
// shown, is transparent or lies outside the render target; else its
// transform is brought up to date, its opacity multiplied into the alpha,
// and the caller pops the alpha (GLPort::tglPopAlpha) after drawing.
bool ISBeginChildrenDraw(XUIMessageRender* render, _XUIOBJ* hObj);

// AddControlWithVisual on the dynamic-container part of the object; child
// null when the object has none.
XUIRESULT ISAddControlWithVisual(_XUIOBJ* hObj, const std::string& visual, _XUIOBJ** child);

// The rectangle the container's children cover in its own space, {left, top,
// right, bottom}: from {9999999, 9999999, -1, -1} the smallest child x and y
// and the largest child x + width and y + height.
tMath::tVector<float, 4> ISChildExtent(_XUIOBJ* container);

}  // namespace IStage
