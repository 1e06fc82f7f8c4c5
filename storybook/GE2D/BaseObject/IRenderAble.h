// What the world draws and steps: the two interfaces and the parameters by
// which the render and update lists cull (by box) and sort (by depth).
#pragma once
#include "GEBase/tUtils.h"

#include <cfloat>

struct RenderParams {
    bool enabled = true;
    float depth = 0;
    float minX = -FLT_MAX;
    float minY = -FLT_MAX;
    float maxX = FLT_MAX;
    float maxY = FLT_MAX;
};

struct UpdaterParams {
    bool enabled = true;
    float minX = -FLT_MAX;
    float minY = -FLT_MAX;
    float maxX = FLT_MAX;
    float maxY = FLT_MAX;
};

class IRenderAble {
public:
    virtual void render() = 0;
    virtual void renderZPass() {}
    virtual RenderParams getRenderParams() { return RenderParams(); }
    // Adds the parts of this object that are drawn.
    virtual void getRenderAble(tSimpleArray<IRenderAble*, 200>&) {}

protected:
    ~IRenderAble() = default;
};

class IUpdateAble {
public:
    virtual void update(float) {}
    virtual UpdaterParams getUpdaterParams() { return UpdaterParams(); }
    // Adds the parts of this object that are stepped.
    virtual void getUpdateAble(tSimpleArray<IUpdateAble*, 200>&) {}

protected:
    ~IUpdateAble() = default;
};

// Boxes overlap unless one lies wholly to a side of the other; touching edges
// overlap.
inline bool boxesOverlap(float minX, float minY, float maxX, float maxY, float viewMinX, float viewMinY,
                         float viewMaxX, float viewMaxY)
{
    return !(maxY < viewMinY || minY > viewMaxY || maxX < viewMinX || minX > viewMaxX);
}
