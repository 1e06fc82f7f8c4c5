// The render list of one frame: what the world draws, culled by the view box
// and drawn from the largest depth to the smallest, a z pass first.
#pragma once
#include "GE2D/BaseObject/XViewList.h"

class XRenderAbleController : public XViewList<IRenderAble> {
public:
    XRenderAbleController() : XViewList("XRenderAbleController") {}

    void add(IRenderAble* renderAble) { append(renderAble); }
    bool isNeedRender(IRenderAble* renderAble) const;
    void render();
};

// Between the z passes and the drawing of a render list the depth grid does
// not change: while depthGridSettled() is true it holds what it held when
// the count depthGridEpoch() began (never 0), so what was read from it under
// the same count still holds.
bool depthGridSettled();
unsigned depthGridEpoch();
// Sets every cell of the depth grid to the far depth, as each frame's drawing
// starts (nothing without a grid).
void resetDepthGrid();
