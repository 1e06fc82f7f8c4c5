#include "GE2D/BaseObject/XRenderAbleController.h"

#include "GERender/GLPort.h"

#include <GLES/gl.h>

#include <algorithm>
#include <cstring>
#include <vector>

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

// The depth grid as the last z passes left it, and its count.
std::vector<float> sGridCopy;
int sCopyColumns = 0, sCopyRows = 0;
unsigned sGridEpoch = 1;
bool sGridSettled = false;

// Compares the grid with the copy (bit for bit) and takes a new copy, with
// a new count, when they differ; false when there is no grid.
bool settleDepthGrid()
{
    if (!GDepthBuf.cells || GDepthBuf.columns <= 0 || GDepthBuf.rows <= 0)
        return false;
    const size_t columns = size_t(GDepthBuf.columns), rows = size_t(GDepthBuf.rows);
    bool same = sCopyColumns == GDepthBuf.columns && sCopyRows == GDepthBuf.rows;
    if (!same)
        sGridCopy.resize(columns * rows);
    for (size_t r = 0; r < rows; ++r) {
        float* copy = &sGridCopy[r * columns];
        if (same && std::memcmp(copy, GDepthBuf.cells[r], columns * sizeof(float)) == 0)
            continue;
        same = false;
        std::memcpy(copy, GDepthBuf.cells[r], columns * sizeof(float));
    }
    sCopyColumns = GDepthBuf.columns;
    sCopyRows = GDepthBuf.rows;
    if (!same && ++sGridEpoch == 0)
        sGridEpoch = 1;
    return true;
}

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
    // A list drawn from within one of these draws runs its own z passes.
    const bool outerSettled = sGridSettled;
    sGridSettled = settleDepthGrid();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    GLPort::tglPushColor4(1.0f, 1.0f, 1.0f, 1.0f);
    for (int i = count; i-- > 0;)
        sSorted[i].renderAble->render();
    GLPort::tglPopColor4();
    glDisable(GL_BLEND);
    sGridSettled = outerSettled;
}

bool depthGridSettled() { return sGridSettled; }

unsigned depthGridEpoch() { return sGridEpoch; }

void resetDepthGrid()
{
    // What a cell holds before anything of the frame is drawn over it.
    const float kFarDepth = 1000.0f;
    if (!GDepthBuf.cells)
        return;
    for (int row = 0; row < GDepthBuf.rows; ++row)
        for (int column = 0; column < GDepthBuf.columns; ++column)
            GDepthBuf.cells[row][column] = kFarDepth;
}
