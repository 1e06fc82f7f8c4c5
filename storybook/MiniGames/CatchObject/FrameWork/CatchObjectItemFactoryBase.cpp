/*
 * Builds an item frame and returns it ready for use. Create makes the object, checks its class,
 * links it into the scene's layer, lets the derived factory fill it through CreateDifferentItem,
 * and then sends the two init messages. Initial has to store the parent beforehand, because the
 * layer is searched for below it.
 */
#include "MiniGames/CatchObject/FrameWork/CatchObjectItemFactoryBase.h"

#include "GEBase/trace.h"
#include "IStage/ISObjectCast.h"
#include "MiniGames/CatchObject/Item/CatchObjectItemFrame.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Core/XuiObject.h"

void CatchObjectItemFactoryBase::Initial(_XUIOBJ* parent) { mParent = parent; }

_XUIOBJ* CatchObjectItemFactoryBase::Create(int kind)
{
    _XUIOBJ* obj = nullptr;
    if (XUI_FAILED(XuiCreateObject(CatchObjectItemFrame::kClassName, &obj)) || !obj) {
        trace(__FILE__, __LINE__, false, false, false, "CatchObject: cannot create a %s",
              CatchObjectItemFrame::kClassName);
        return nullptr;
    }
    obj = XuiGetOuter(obj);
    CatchObjectItemFrame* frame = IStage::ISObjectCast<CatchObjectItemFrame>(obj);
    // The object already exists here, so a failed cast has to destroy it or it would leak.
    if (!frame) {
        XuiDestroyObject(obj);
        return nullptr;
    }
    _XUIOBJ* layer = mParent ? Xui::XuiFindChildAll(mParent, "LettersWillAppearInThisLayer", nullptr) : nullptr;
    if (layer)
        XuiElementAddChild(XuiGetOuter(layer), obj);
    else
        trace(__FILE__, __LINE__, false, false, false,
              "CatchObject: no \"LettersWillAppearInThisLayer\" in the scene; the new item has no parent");
    // The item goes in before the messages below, so their handlers run with it already attached.
    CreateDifferentItem(frame, kind);
    XUIMessageInit init = {nullptr};
    XuiSendMessageData(obj, XM_INIT, &init, sizeof(init));
    XUIMessage resources;
    XuiMessage(&resources, XM_INIT_RESOURCES);
    XuiSendMessage(obj, &resources);
    return obj;
}
