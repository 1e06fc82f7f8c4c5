// What makes catch items: a new "ISCatchObjectItemFrame" in the scene's item
// layer, given its item by the concrete factory and initialised.
#pragma once
#include "xui/Core/XuiTypes.h"

class CatchObjectItemFrame;

class CatchObjectItemFactoryBase {
public:
    virtual void Initial(_XUIOBJ* parent);
    // Attaches the item of that kind to the new frame and configures it.
    virtual void CreateDifferentItem(CatchObjectItemFrame* frame, int kind) = 0;
    virtual ~CatchObjectItemFactoryBase() = default;
    // A new frame under the parent's "LettersWillAppearInThisLayer" (left
    // without a parent when there is none), its item made, Init and
    // InitResources sent; the frame's object, or null when it could not be made.
    virtual _XUIOBJ* Create(int kind);

    _XUIOBJ* mParent = nullptr;
};
