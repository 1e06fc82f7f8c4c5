// The render context of the UI's drawing: handed down with every XM_RENDER,
// it carries the selected brush, the blend mode and the culling view.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "GEBase/Math/tMatrix.h"
#include "GERender/RHI.h"
#include "xui/Core/XuiTypes.h"

struct _XUIBRUSH;

namespace Xui {
// The visible box and the matrix that takes element boxes into its space.
struct XuiCullInfo {
    uint32_t bEnabled;  // 0: no culling
    float fMinX, fMinY, fMaxX, fMaxY;
    tMath::tMatrix<float, 4, 4> matrix;
};

// A render command collected while deferred rendering is on: the function is
// called with the payload, which the pusher fills, and the word.
struct DeferredCallee {
    void (*pfnCallee)(void* payload, uint32_t word);
    uint32_t dwWord;
    uint8_t payload[256];
};

// Blend modes of XuiSetBlendMode; every other value is alpha blending.
enum : uint32_t {
    XUI_BLEND_MULTIPLY = 2,
    XUI_BLEND_ADD = 5,
};

// The list is emptied by the push that finds this many.
constexpr size_t kMaxDeferredCommands = 65;
}  // namespace Xui

struct _XUIDC {
    _XUIBRUSH* pBrush;
    uint32_t dwBrushFlags;
    uint32_t nBlendMode;
    Xui::XuiCullInfo cullInfo;
    int32_t bDeferred;
    std::vector<Xui::DeferredCallee> deferredCommands;  // in push order
};

namespace Xui {
// A new zeroed context when *dc is null; 0.
XUIRESULT XuiRenderCreateDC(_XUIDC** dc);
XUIRESULT XuiRenderDestroyDC(_XUIDC* dc);
// The context's culling information, or null without a context.
inline XuiCullInfo* XuiGetCullInfo(_XUIDC* dc)
{
    return dc ? &dc->cullInfo : nullptr;
}
XUIRESULT XuiSelectBrushEx(_XUIDC* dc, _XUIBRUSH* brush, uint32_t flags);
// Sets the GL blend function of the mode unless it is the context's already.
XUIRESULT XuiSetBlendMode(_XUIDC* dc, uint32_t mode);
// Switching on empties the list.
void XuiEnableDeferredRender(_XUIDC* dc, int on);
int XuiIsDeferredRenderEnabled(_XUIDC* dc);
// Appends a copy of the command.
void XuiPushDeferredRenderCommand(_XUIDC* dc, DeferredCallee const* command);
// Calls every command in order, those pushed meanwhile too; the list is kept.
void XuiExecuteDeferredRenderCommand(_XUIDC* dc);
void XuiClearDeferredRenderCommand(_XUIDC* dc);

// Drawing cut at an element's rectangle on screen: the viewport shrinks to
// the rectangle's pixels and the projection maps the same pixels onto it, so
// what is drawn keeps its place and is cut at the rectangle's edges.
struct XuiClipRect {
    RHI::Viewport savedViewport;
    tMath::tMatrix<float, 4, 4> savedProjection;
    // Pixel edges of the rectangle: left, top, right, bottom (y downwards).
    float left, top, right, bottom;
};
// Carries the rectangle (0,0)-(width,height) through world, the matrix of
// viewMode and the projection into device coordinates, and sets viewport and
// projection to it. The target size is the render context's cull rectangle
// when it is enabled, else the screen. False when the rectangle covers no
// pixels: nothing is changed then and nothing should be drawn.
bool XuiBeginClipRect(_XUIDC* dc, const tMath::tMatrix<float, 4, 4>& world, float width, float height,
                      RHI::MatrixMode viewMode, XuiClipRect* clip);
// Restores the viewport and projection a successful XuiBeginClipRect saved.
void XuiEndClipRect(const XuiClipRect& clip);
}  // namespace Xui
