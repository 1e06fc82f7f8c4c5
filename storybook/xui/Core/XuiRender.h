// The render context of the UI's drawing: handed down with every XM_RENDER,
// it carries the selected brush, the blend mode and the culling view.
#pragma once

#include <cstdint>

#include "GEBase/Math/tMatrix.h"
#include "xui/Core/XuiTypes.h"

struct _XUIBRUSH;

namespace Xui {
// The visible box and the matrix that takes element boxes into its space.
struct XuiCullInfo {
    uint32_t bEnabled;  // 0: no culling
    float fMinX, fMinY, fMaxX, fMaxY;
    tMath::tMatrix<float, 4, 4> matrix;
};
}  // namespace Xui

struct _XUIDC {
    _XUIBRUSH* pBrush;
    uint32_t dwBrushFlags;
    uint32_t nBlendMode;
    Xui::XuiCullInfo cullInfo;
    int32_t bDeferred;
};

namespace Xui {
// A new zeroed context when *dc is null; 0.
XUIRESULT XuiRenderCreateDC(_XUIDC** dc);
XUIRESULT XuiRenderDestroyDC(_XUIDC* dc);
// The context's culling information, or null without a context.
XuiCullInfo* XuiGetCullInfo(_XUIDC* dc);
}  // namespace Xui
