// The stage's object look-ups and element functions.
#include "IStage/ISCore.h"

#include "GEBase/trace.h"
#include "IStage/ISListGroup.h"
#include "IStage/ISObjectCast.h"
#include "IStage/ISScene.h"
#include "IStage/ISStageContext.h"
#include "IStage/IStageModule.h"
#include "xui/Class/XuiElementClass.h"

#include <cstdio>
#include <strings.h>

namespace {

_XUIOBJ* ParentOrSpread(_XUIOBJ* parent) { return parent ? parent : ISCore_CurrentScene(IStage::NavID_Book); }

Xui::XuiElement* ElementOf(_XUIOBJ* obj)
{
    Xui::XuiElement* element = obj ? Xui::XuiElementFromHandle(obj) : nullptr;
    if (!element)
        TRACE_ALWAYS("Could not found XuiElement!");
    return element;
}

}  // namespace

_XUIOBJ* ISCore_FindObject(const char* id, _XUIOBJ* parent, _XUICLASS* cls)
{
    return Xui::XuiFindChildWithTypeCast(ParentOrSpread(parent), id, cls);
}

_XUIOBJ* ISCore_FindFirstOfObject(const char* id, _XUIOBJ* parent, _XUICLASS* cls)
{
    return Xui::XuiFindChildAllWithTypeCast(ParentOrSpread(parent), id, cls);
}

_XUIOBJ* ISCore_GetTopmostScene()
{
    _XUIOBJ* last = nullptr;
    if (_XUIOBJ* popup = ISCore_CurrentScene(IStage::NavID_PopUp))
        XuiElementGetLastChild(popup, &last);
    return last ? XuiGetOuter(last) : ISCore_CurrentScene(IStage::NavID_Book);
}

int ISCore_GetCurrentResourceId(char* buf, size_t size)
{
    if (!buf || size == 0)
        return -1;
    const char* book = ISCore_GetBookName();
    const int length =
        std::snprintf(buf, size, "%s_%d_%d", book ? book : "", ISCore_GetSpreadIndex(), ISCore_GetPageId());
    if (length < 0 || static_cast<size_t>(length) >= size) {
        buf[0] = '\0';
        return -1;
    }
    return length;
}

XUIVector ISElement_GetPosition(_XUIOBJ* obj)
{
    Xui::XuiElement* element = ElementOf(obj);
    return element ? element->m_Position : XUIVector{0.0f, 0.0f, 0.0f};
}

void ISElement_SetPosition(_XUIOBJ* obj, float x, float y, float z)
{
    if (!ElementOf(obj))
        return;
    const XUIVector position = {x, y, z};
    XuiElementSetPosition(obj, &position);
}

float ISElement_GetWidth(_XUIOBJ* obj)
{
    Xui::XuiElement* element = ElementOf(obj);
    return element ? element->m_Width : 0.0f;
}

float ISElement_GetHeight(_XUIOBJ* obj)
{
    Xui::XuiElement* element = ElementOf(obj);
    return element ? element->m_Height : 0.0f;
}

int ISElement_ExecuteCommand(_XUIOBJ* obj, const char* command)
{
    IStage::ISListGroup* list = IStage::ISObjectCast<IStage::ISListGroup>(obj);
    if (!list || !command)
        return 0;
    if (strcasecmp(command, "GoNext") == 0)
        return list->GoNext();
    if (strcasecmp(command, "GoBack") == 0)
        return list->GoBack();
    return 0;
}

int ISUI_SetCamera(_XUIOBJ* camera)
{
    _XUIOBJ* scene = camera ? Xui::XuiFindParent(camera, IStage::ISScene::s_hClass) : nullptr;
    IStage::ISSceneBase* base = IStage::ISObjectCast<IStage::ISSceneBase>(scene);
    if (!base)
        return 0;
    base->SetCamera(camera);
    return base->m_hCamera && base->m_hCamera == XuiGetOuter(camera) ? 1 : 0;
}
