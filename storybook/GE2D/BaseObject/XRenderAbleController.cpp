#include "GE2D/BaseObject/XRenderAbleController.h"

#include "GERender/GLPort.h"

#include <GLES/gl.h>

#include <algorithm>

namespace {

struct DepthEntry {
    float depth;
    IRenderAble* renderAble;
};

// Depths come from level data: a NaN sorts as the farthest depth, so that the
// order stays strict and the sort never leaves the array.
float sortKey(float depth) { return depth != depth ? FLT_MAX : depth; }

// Kept from frame to frame: drawing allocates nothing.
DepthEntry sSorted[XRenderAbleController::kCapacity];

} // namespace

bool XRenderAbleController::isNeedRender(IRenderAble* renderAble) const
{
    const RenderParams params = renderAble->getRenderParams();
    return inView(params.enabled, params.minX, params.minY, params.maxX, params.maxY);
}

void XRenderAbleController::render()
{
    int count = 0;
    for (int i = 0; i < mCount; ++i) {
        const RenderParams params = mEntries[i]->getRenderParams();
        if (inView(params.enabled, params.minX, params.minY, params.maxX, params.maxY))
            sSorted[count++] = DepthEntry{params.depth, mEntries[i]};
    }
    std::sort(sSorted, sSorted + count,
              [](const DepthEntry& a, const DepthEntry& b) { return sortKey(a.depth) < sortKey(b.depth); });

    // Larger depths first, so that nearer entries are drawn on top.
    for (int i = count; i-- > 0;)
        sSorted[i].renderAble->renderZPass();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    GLPort::tglPushColor4(1.0f, 1.0f, 1.0f, 1.0f);
    for (int i = count; i-- > 0;)
        sSorted[i].renderAble->render();
    GLPort::tglPopColor4();
    glDisable(GL_BLEND);
}
