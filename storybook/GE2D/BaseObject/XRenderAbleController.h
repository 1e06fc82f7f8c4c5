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
