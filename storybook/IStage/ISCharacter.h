// "ISCharacter": a touch animation that takes the pointer's presses itself,
// so it reports every press to the page (also while an animation plays), and
// keeps its box on screen.
#pragma once
#include <cstdint>

#include "xui/Core/XuiObjectImplBase.h"

struct XUIMessagePress;

namespace IStage {

class ISCharacter : public XuiObjectImplBase<ISCharacter> {
public:
    static constexpr const char* kClassName = "ISCharacter";
    static constexpr const char* kBaseClassName = "ISTouchAnimation";

    // "Dragable".
    static const XUIElementPropDef* _GetPropDef(uint32_t* count);

    XUIRESULT OnCreate();
    XUIRESULT OnDestroy();
    // Drawn by the touch animation; the box follows the element's moves.
    XUIRESULT OnRender(XUIMessageRender* render, int32_t& handled);
    XUIRESULT OnMouseDown(XUIMessageMouse* mouse, int32_t& handled);
    XUIRESULT OnPress(XUIMessagePress* press, int32_t& handled);

    // Min x, min y, max x, max y of the element on screen.
    float m_BoundingBox[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // Where each render first moves the element while m_bMoveTo is set.
    float m_MoveTo[3] = {0.0f, 0.0f, 0.0f};
    int32_t m_bMoveTo = 0;
    int32_t m_bDragable = 1;
};

}  // namespace IStage
