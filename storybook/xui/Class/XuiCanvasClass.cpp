#include "xui/Class/XuiCanvasClass.h"

namespace {

XUIRESULT StopHere(int32_t& handled)
{
    handled = 1;
    return XUI_S_OK;
}

}  // namespace

XUIRESULT Xui::XuiCanvas::OnKeyDown(XUIMessageInput*, int32_t& handled)
{
    return StopHere(handled);
}

XUIRESULT Xui::XuiCanvas::OnKeyUp(XUIMessageInput*, int32_t& handled)
{
    return StopHere(handled);
}

XUIRESULT Xui::XuiCanvas::OnMouseDown(XUIMessageMouse*, int32_t& handled)
{
    return StopHere(handled);
}

XUIRESULT Xui::XuiCanvas::OnMouseUp(XUIMessageMouse*, int32_t& handled)
{
    return StopHere(handled);
}

XUIRESULT Xui::XuiCanvas::OnMouseMove(XUIMessageMouse*, int32_t& handled)
{
    return StopHere(handled);
}
