// The update list of one frame: what the world steps, gathered from the
// camera's screen cell and the global objects and culled by the view box.
#pragma once
#include "GE2D/BaseObject/XViewList.h"

class XUpdateAbleController : public XViewList<IUpdateAble> {
public:
    XUpdateAbleController() : XViewList("XUpdateAbleController") {}

    void add(IUpdateAble* updateAble) { append(updateAble); }
    bool isNeedUpdate(IUpdateAble* updateAble) const;
    // Steps the entries in gathering order.
    void update(float dt);
};
