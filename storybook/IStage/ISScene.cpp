#include "IStage/ISScene.h"

#include <cmath>

#include "GEBase/Math/ttyper.h"
#include "GEBase/trace.h"
#include "xui/Class/XuiCanvasClass.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Class/XuiGroupClass.h"
#include "xui/Class/XuiRadioGroupClass.h"
#include "xui/Class/XuiSceneClass.h"
#include "xui/Core/XuiFocus.h"
#include "xui/Core/XuiObject.h"

namespace {

// The scene base's class name; the class registers with the stage's classes.
constexpr const char* kSceneBaseClassName = "ISBaseScene";

// The object's scene-base part, or null while that class is not registered.
_XUIOBJ* SceneBasePart(_XUIOBJ* hObj)
{
    _XUICLASS* sceneBase = XuiFindClass(kSceneBaseClassName);
    return sceneBase ? XuiDynamicCast(hObj, sceneBase) : nullptr;
}

// The counter behind ISGenAnimInst.
int gNextAnimInst = 1;

}  // namespace

int IStage::ISGenAnimInst()
{
    return gNextAnimInst++;
}

_XUIOBJ* IStage::ISSceneBase::SetCamera(_XUIOBJ* camera)
{
    _XUIOBJ* previous = m_hCamera;
    m_hCamera = camera;
    return previous;
}

XUIRESULT Xui::XuiTransformMousePosition_ISSceneBase(_XUIOBJ*, const tMath::tVector<float, 2>& in,
                                                     tMath::tVector<float, 2>& out)
{
    // Only a scene base with a shown camera maps positions; that class comes
    // with the stage's scene classes.
    out = in;
    return XUI_S_OK;
}

XUIRESULT Xui::XuiTransformMousePosition_ISSceneWithCamera(tMath::tVector<float, 2>& position, _XUIOBJ* hObj)
{
    _XUICLASS* sceneBase = XuiFindClass(kSceneBaseClassName);
    _XUIOBJ* scene = sceneBase ? XuiFindParent(hObj, sceneBase) : nullptr;
    if (scene)
        XuiTransformMousePosition_ISSceneBase(scene, position, position);
    return XUI_S_OK;
}

_XUIOBJ* Xui::XuiPickObject_ISSceneWithCamera(const tMath::tVector<float, 2>& position, _XUIOBJ* hObj,
                                              _XUICLASS* hWanted, tMath::tVector<float, 2>* local)
{
    _XUIOBJ* outer = XuiGetOuter(hObj);
    if (!outer || !XuiElementIsShown(outer))
        return nullptr;
    // Scenes on their way in or out and disabled scenes take no touches.
    if (XuiScene* scene = XuiSceneFromHandle(outer)) {
        if (scene->m_bInTransition || !XuiControlIsEnabled(outer))
            return nullptr;
    }
    tMath::tVector<float, 2> p = position;
    if (_XUIOBJ* sceneBase = SceneBasePart(outer))
        XuiTransformMousePosition_ISSceneBase(sceneBase, position, p);
    if (local)
        *local = p;

    XUIMessageHittest hit = {p.x, p.y, 0};
    XuiSendMessageData(outer, XM_HITTEST, &hit, sizeof(hit));
    XuiElement* element = XuiElementFromHandle(outer);
    if (!hit.bHit || !element)
        return nullptr;
    const bool eligible = XuiIsInstanceOf(outer, hWanted) || element->m_pFirstChild ||
                          XuiIsInstanceOf(outer, XuiCanvas::s_hClass) || XuiIsInstanceOf(outer, XuiGroup::s_hClass) ||
                          XuiIsInstanceOf(outer, XuiScene::s_hClass) ||
                          XuiIsInstanceOf(outer, XuiRadioGroup::s_hClass);
    if (!eligible || std::fabs(element->m_Opacity) < ttyper<float>::Epsilon)
        return nullptr;

    // Later children are drawn on top: the last one is tried first.
    for (XuiElement* child = element->m_pLastChild; child; child = child->m_pPrev) {
        if (_XUIOBJ* picked = XuiPickObject_ISSceneWithCamera(p, XuiGetOuter(child->m_hObj), hWanted, local)) {
            TraceCategoryGuard guard(kTraceCategoryAll);
            trace("IStage/ISScene.cpp", __LINE__, false, false, false, "Current hit: %s", XuiElementGetAbsPath(picked));
            return picked;
        }
    }
    int32_t wants = 0;
    XUIRESULT hr = XuiSendMessageData(outer, XM_WANT_FOCUS, &wants, sizeof(wants));
    return XUI_SUCCEEDED(hr) && wants ? outer : nullptr;
}
