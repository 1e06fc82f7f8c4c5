/*
 * Manages the UI's render context and turns its settings into GL and RHI state. Brush and blend
 * mode are recorded in the context, deferred commands are queued there and run later in push
 * order, and clipping narrows viewport and projection together. A successful XuiBeginClipRect has
 * to be followed by XuiEndClipRect with the same XuiClipRect, which holds the state to restore.
 */
#include "xui/Core/XuiRender.h"

#include <GLES/gl.h>

#include <algorithm>
#include <cmath>
#include <new>

#include "GEBase/Math/tGeometry.h"
#include "BaseFramework/AppGameManager.h"
#include "xui/Core/XuiAlloc.h"

XUIRESULT Xui::XuiRenderCreateDC(_XUIDC** dc)
{
    if (!dc)
        return XUI_E_POINTER;
    // A context already in *dc is kept, so the caller must set the pointer to null before the
    // first call.
    if (*dc)
        return XUI_S_OK;
    void* memory = XUI_ALLOC(sizeof(_XUIDC));
    if (!memory)
        return XUI_E_OUTOFMEMORY;
    *dc = new (memory) _XUIDC();
    return XUI_S_OK;
}

XUIRESULT Xui::XuiRenderDestroyDC(_XUIDC* dc)
{
    if (dc) {
        // The context was built by placement new, so its destructor is called by hand to free the
        // command list, and the memory then goes back through XuiFree. The brush is only pointed
        // to and is not released.
        dc->~_XUIDC();
        XuiFree(dc);
    }
    return XUI_S_OK;
}

XUIRESULT Xui::XuiSelectBrushEx(_XUIDC* dc, _XUIBRUSH* brush, uint32_t flags)
{
    if (!dc)
        return XUI_E_INVALID_OBJECT;
    // Only the pointer is stored, so the brush must outlive its selection; null deselects.
    dc->pBrush = brush;
    dc->dwBrushFlags = flags;
    return XUI_S_OK;
}

XUIRESULT Xui::XuiSetBlendMode(_XUIDC* dc, uint32_t mode)
{
    if (!dc)
        return XUI_E_INVALID_OBJECT;
    // Compared with the context's own record, not with GL, so a blend function set elsewhere goes
    // unnoticed.
    if (mode == dc->nBlendMode)
        return XUI_S_OK;
    dc->nBlendMode = mode;
    switch (mode) {
    case XUI_BLEND_MULTIPLY:
        // The result is destination times source color: 0.5 drawn over 0.8 gives 0.4.
        glBlendFunc(GL_ZERO, GL_SRC_COLOR);
        break;
    case XUI_BLEND_ADD:
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        break;
    default:
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        break;
    }
    glEnable(GL_BLEND);
    return XUI_S_OK;
}

void Xui::XuiEnableDeferredRender(_XUIDC* dc, int on)
{
    if (!dc)
        return;
    dc->bDeferred = on ? 1 : 0;
    // Switching off leaves the collected commands in place, so they can still be executed.
    if (on)
        dc->deferredCommands.clear();
}

int Xui::XuiIsDeferredRenderEnabled(_XUIDC* dc) { return dc ? dc->bDeferred : 0; }

void Xui::XuiPushDeferredRenderCommand(_XUIDC* dc, DeferredCallee const* command)
{
    if (!dc || !command)
        return;
    std::vector<DeferredCallee>& list = dc->deferredCommands;
    // With 65 commands waiting, the next push drops them all and becomes the only entry.
    if (list.size() >= kMaxDeferredCommands)
        list.clear();
    // Reserving the full limit at once avoids moving the large payloads as the list grows.
    if (list.capacity() < kMaxDeferredCommands)
        list.reserve(kMaxDeferredCommands);
    list.push_back(*command);
}

void Xui::XuiExecuteDeferredRenderCommand(_XUIDC* dc)
{
    if (!dc)
        return;
    // Commands may push more while they run; those run too. Each is called
    // on a copy, since a push may empty the list under it.
    for (size_t i = 0; i < dc->deferredCommands.size(); ++i) {
        DeferredCallee command = dc->deferredCommands[i];
        if (command.pfnCallee)
            command.pfnCallee(command.payload, command.dwWord);
    }
}

void Xui::XuiClearDeferredRenderCommand(_XUIDC* dc)
{
    if (dc)
        dc->deferredCommands.clear();
}

bool Xui::XuiBeginClipRect(_XUIDC* dc, const tMath::tMatrix<float, 4, 4>& world, float width, float height,
                           RHI::MatrixMode viewMode, XuiClipRect* clip)
{
    if (!clip)
        return false;
    // Min and max keep the box ordered when width or height is negative.
    tMath::tAABB<float, 2> box(tMath::tVector<float, 2>(std::min(0.0f, width), std::min(0.0f, height)),
                               tMath::tVector<float, 2>(std::max(0.0f, width), std::max(0.0f, height)));
    tMath::tMatrix<float, 4, 4> view;
    RHI::GetMatrix(viewMode, view.data());
    RHI::GetMatrix(RHI::MM_Projection, clip->savedProjection.data());
    tMath::tAabb3TransformCoord(box, world);
    tMath::tAabb3TransformCoord(box, view);
    tMath::tAabb3TransformCoord(box, clip->savedProjection);

    float w = float(GScreenWidth), h = float(GScreenHeight);
    if (XuiCullInfo* cull = XuiGetCullInfo(dc)) {
        if (cull->bEnabled) {
            w = cull->fMaxX - cull->fMinX;
            h = cull->fMaxY - cull->fMinY;
        }
    }
    // Device x from -1 to 1 becomes 0 to w: with w = 800, -0.5 gives 200 and 0.5 gives 600. The y
    // formulas flip the axis, so the larger device y becomes the top edge.
    clip->left = (1.0f + box.min.x) * w / 2.0f;
    clip->right = (1.0f + box.max.x) * w / 2.0f;
    clip->bottom = (1.0f - box.min.y) * h / 2.0f;
    clip->top = (1.0f - box.max.y) * h / 2.0f;

    // On this exit savedViewport has not been filled, so XuiEndClipRect must not be called.
    if (clip->right == clip->left || clip->top == clip->bottom)
        return false;

    RHI::GetViewport(&clip->savedViewport);
    // The viewport counts y from the lower edge, hence h - bottom: with h = 600, top 150 and
    // bottom 300 it starts at 300 and is 150 high.
    const RHI::Viewport area = {int(clip->left), int(h - clip->bottom), int(std::fabs(clip->right - clip->left)),
                                int(std::fabs(clip->bottom - clip->top))};
    RHI::SetViewport(&area);
    // The rectangle's device box is stretched over the whole of the smaller
    // viewport, after the current projection: what is drawn keeps its place
    // on screen and its depth, whatever view the scene looks through (a
    // camera scene's view is centred on its camera, not on the screen's
    // pixels).
    const float sx = 2.0f / (box.max.x - box.min.x), sy = 2.0f / (box.max.y - box.min.y);
    tMath::tMatrix<float, 4, 4> stretch = {};
    stretch[0][0] = sx;
    stretch[1][1] = sy;
    stretch[2][2] = 1.0f;
    // Together with the scale this maps the box edges to -1 and 1: for device y from 0 to 0.5, the
    // scale is 4 and the shift -1.
    stretch[3][0] = -(box.max.x + box.min.x) / (box.max.x - box.min.x);
    stretch[3][1] = -(box.max.y + box.min.y) / (box.max.y - box.min.y);
    stretch[3][3] = 1.0f;
    tMath::tMatrix<float, 4, 4> projection;
    // The saved projection comes first and the stretch second; the shift sits in the last row to
    // match that order.
    tMath::tMatrixMultiply(projection, clip->savedProjection, stretch);
    RHI::SetMatrix(RHI::MM_Projection, projection.data());
    return true;
}

void Xui::XuiEndClipRect(const XuiClipRect& clip)
{
    // Both are set back to the saved values, so changes made to them since the begin are lost too.
    RHI::SetMatrix(RHI::MM_Projection, clip.savedProjection.data());
    RHI::SetViewport(&clip.savedViewport);
}
