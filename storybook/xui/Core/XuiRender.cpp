#include "xui/Core/XuiRender.h"

#include <new>

#include "xui/Core/XuiAlloc.h"

XUIRESULT Xui::XuiRenderCreateDC(_XUIDC** dc)
{
    if (!dc)
        return XUI_E_POINTER;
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
        dc->~_XUIDC();
        XuiFree(dc);
    }
    return XUI_S_OK;
}

Xui::XuiCullInfo* Xui::XuiGetCullInfo(_XUIDC* dc)
{
    return dc ? &dc->cullInfo : nullptr;
}
