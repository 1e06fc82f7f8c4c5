#include "xui/Core/XuiRender.h"

#include <GLES/gl.h>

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

XUIRESULT Xui::XuiSelectBrushEx(_XUIDC* dc, _XUIBRUSH* brush, uint32_t flags)
{
    if (!dc)
        return XUI_E_INVALID_OBJECT;
    dc->pBrush = brush;
    dc->dwBrushFlags = flags;
    return XUI_S_OK;
}

XUIRESULT Xui::XuiSetBlendMode(_XUIDC* dc, uint32_t mode)
{
    if (!dc)
        return XUI_E_INVALID_OBJECT;
    if (mode == dc->nBlendMode)
        return XUI_S_OK;
    dc->nBlendMode = mode;
    switch (mode) {
    case XUI_BLEND_MULTIPLY:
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
    if (on)
        dc->deferredCommands.clear();
}

int Xui::XuiIsDeferredRenderEnabled(_XUIDC* dc) { return dc ? dc->bDeferred : 0; }

void Xui::XuiPushDeferredRenderCommand(_XUIDC* dc, DeferredCallee const* command)
{
    if (!dc || !command)
        return;
    std::vector<DeferredCallee>& list = dc->deferredCommands;
    if (list.size() >= kMaxDeferredCommands)
        list.clear();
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
