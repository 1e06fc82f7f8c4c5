#include "IStage/ISScene.h"

#include <cmath>

#include "BaseFramework/AppGameManager.h"
#include "GERender/RHI.h"
#include "GEBase/Math/tMatrix.h"
#include "GEBase/Math/ttyper.h"
#include "GEBase/trace.h"
#include "IStage/ISCamera.h"
#include "IStage/ISCastTo.h"
#include "IStage/ISMessageIds.h"
#include "IStage/IStageModule.h"
#include "xui/Class/XuiCanvasClass.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Class/XuiGroupClass.h"
#include "xui/Class/XuiRadioGroupClass.h"
#include "xui/Class/XuiSceneClass.h"
#include "xui/Core/XuiFocus.h"
#include "xui/Core/XuiObject.h"
#include "xui/Core/XuiRender.h"

namespace {

// The counter behind ISGenAnimInst.
int gNextAnimInst = 1;

}  // namespace

int IStage::ISGenAnimInst()
{
    return gNextAnimInst++;
}

namespace {

typedef tMath::tMatrix<float, 4, 4> Matrix4;

Matrix4 ToMatrix(const float* m)
{
    Matrix4 out;
    for (int i = 0; i < 16; ++i)
        out.data()[i] = m[i];
    return out;
}

// view · projection, with the projection's depth scale set to 2 as the
// pointer mapping and the element-to-screen mapping use it.
Matrix4 CameraViewProjection(const ISMGetCameraMatrices& camera)
{
    Matrix4 projection = ToMatrix(camera.projection);
    projection.data()[10] = 2.0f;
    Matrix4 product;
    tMath::tMatrixMultiply(product, ToMatrix(camera.view), projection);
    return product;
}

}  // namespace

using IStage::ISSceneBase;
using namespace Xui;

XUIRESULT ISSceneBase::OnCreate()
{
    m_nAnimInst = -1;
    m_hCamera = nullptr;
    XuiRenderDelegate* delegate = nullptr;
    if (XUI_SUCCEEDED(XuiGetRenderDelegate(m_hObj, &delegate)) && delegate)
        delegate->Bind<ISSceneBase, &ISSceneBase::OnRender>(this);
    return XUI_S_OK;
}

bool ISSceneBase::GetCameraMatrices(ISMGetCameraMatrices& record)
{
    record = ISMGetCameraMatrices{};
    if (!m_hCamera || !XuiElementIsShown(m_hCamera))
        return false;
    XUIMessage message;
    XuiMessage(&message, XM_IS_GET_CAMERA_MATRICES);
    message.cbData = sizeof(record);
    message.pvData = &record;
    const XUIRESULT hr = XuiSendMessage(m_hCamera, &message);
    if (XUI_SUCCEEDED(hr) && message.bHandled)
        return true;
    record = ISMGetCameraMatrices{};
    return false;
}

XUIRESULT ISSceneBase::RenderBase(XUIMessageRender* render, const float rect[4], const float* cullMatrix)
{
    XuiElement* element = XuiElementFromHandle(m_hObj);
    void* dc = render ? render->hDC : nullptr;
    XuiCullInfo* cull = XuiGetCullInfo(static_cast<_XUIDC*>(dc));
    if (cull) {
        cull->bEnabled = 1;
        cull->fMinX = rect[0];
        cull->fMinY = rect[1];
        cull->fMaxX = rect[2];
        cull->fMaxY = rect[3];
        cull->matrix = ToMatrix(cullMatrix);
    }
    XUIMessageRender data;
    XUIMessage message;
    XuiMessageRender(&message, &data, dc, 0xFFFFFFFFu, element ? element->m_BlendMode : 0);
    const XUIRESULT hr = XuiInvokeRender(m_hObj->hBase, &message);
    if (cull)
        cull->bEnabled = 0;
    return hr;
}

XUIRESULT ISSceneBase::OnRender(XUIMessageRender* render, int32_t& handled)
{
    handled = 1;
    ISMGetCameraMatrices camera;
    if (m_hCamera && XuiElementIsShown(m_hCamera)) {
        if (XuiElement* element = XuiElementFromHandle(m_hObj))
            element->UpdateXForm(nullptr, 0, nullptr);
        if (GetCameraMatrices(camera)) {
            float savedView[16], savedProjection[16];
            RHI::GetMatrix(RHI::MM_View, savedView);
            RHI::GetMatrix(RHI::MM_Projection, savedProjection);
            RHI::SetMatrix(RHI::MM_Projection, camera.projection);
            RHI::SetMatrix(RHI::MM_View, camera.view);
            const float rect[4] = {camera.minX, camera.minY, camera.maxX, camera.maxY};
            const XUIRESULT hr = RenderBase(render, rect, camera.view);
            RHI::SetMatrix(RHI::MM_Projection, savedProjection);
            RHI::SetMatrix(RHI::MM_View, savedView);
            return hr;
        }
    }
    // Without a camera the scene is seen through the stage's default view,
    // culled to the canvas.
    XUIMessageGetBounds bounds = {0.0f, 0.0f};
    IStage::IStageModule* module = IStage::IStageModule::s_ModuleInst;
    if (module && module->GetCanvas())
        XuiSendMessageData(module->GetCanvas(), XM_GET_BOUNDS, &bounds, sizeof(bounds));
    const float rect[4] = {std::fmin(0.0f, bounds.width), std::fmin(0.0f, bounds.height),
                           std::fmax(0.0f, bounds.width), std::fmax(0.0f, bounds.height)};
    return RenderBase(render, rect, IStage::IStageModule::s_matDefaultView);
}

XUIRESULT ISSceneBase::OnHittest(XUIMessageHittest* hit, int32_t& handled)
{
    handled = 1;
    if (!hit)
        return XUI_E_POINTER;
    XUIMessageHittest test = {hit->x, hit->y, 0};
    XUIMessage message;
    XuiMessage(&message, XM_HITTEST);
    message.cbData = sizeof(test);
    message.pvData = &test;
    XUIRESULT hr = XuiSendMessage(m_hObj->hBase, &message);
    ISMGetCameraMatrices camera;
    if (!test.bHit && GetCameraMatrices(camera)) {
        // The camera's element part answers for its rectangle; the camera
        // class itself refuses every hit.
        XUIMessageHittest cameraTest = {hit->x, hit->y, 0};
        XuiMessage(&message, XM_HITTEST);
        message.cbData = sizeof(cameraTest);
        message.pvData = &cameraTest;
        hr = XuiSendMessage(XuiDynamicCast(m_hCamera, XuiElement::s_hClass), &message);
        test.bHit = cameraTest.bHit;
    }
    hit->bHit = test.bHit;
    return hr;
}

XUIRESULT ISSceneBase::OnTimelineEnd(_XUIOBJ*, int32_t&)
{
    m_nAnimInst = -1;
    return XUI_S_OK;
}

XUIRESULT ISSceneBase::OnTimelineStart(_XUIOBJ*, int32_t&)
{
    if (m_nAnimInst == -1)
        m_nAnimInst = IStage::ISGenAnimInst();
    return XUI_S_OK;
}

XUIRESULT ISSceneBase::OnTransitionStart(XUIMessageTransition* transition, int32_t&)
{
    if (transition && (transition->nKind == 1 || transition->nKind == 3))
        PefetchCamera();
    return XUI_S_OK;
}

_XUIOBJ* ISSceneBase::SetCamera(_XUIOBJ* camera)
{
    _XUIOBJ* previous = m_hCamera;
    if (camera && !XuiIsInstanceOf(camera, IStage::ISCamera::s_hClass)) {
        TraceCategoryGuard guard(kTraceCategoryAll);
        trace("IStage/ISScene.cpp", __LINE__, false, false, false,
              "SetCamera: %s is not an ISCamera; the scene keeps its camera\n", XuiObjectId(camera));
        return previous;
    }
    m_hCamera = camera ? XuiGetOuter(camera) : nullptr;
    return previous;
}

void ISSceneBase::PefetchCamera()
{
    XuiElement* element = XuiElementFromHandle(m_hObj);
    if (!element || !IStage::ISCamera::s_hClass)
        return;
    for (XuiElement* child = element->m_pFirstChild; child; child = child->m_pNext) {
        _XUIOBJ* outer = XuiGetOuter(child->m_hObj);
        if (XuiIsInstanceOf(outer, IStage::ISCamera::s_hClass)) {
            m_hCamera = outer;
            return;
        }
    }
}

XUIRESULT ISSceneBase::TransformMousePosition(const tMath::tVector<float, 2>& in, tMath::tVector<float, 2>& out)
{
    ISMGetCameraMatrices camera;
    if (!GetCameraMatrices(camera)) {
        out = in;
        return XUI_S_OK;
    }
    const float nx = 2.0f * in.x / float(GScreenWidth) - 1.0f;
    const float ny = 1.0f - 2.0f * in.y / float(GScreenHeight);
    const Matrix4 inverse = tMath::tMatrixInvert(CameraViewProjection(camera));
    const float* i = inverse.data();
    const float x = nx * i[0] + ny * i[4] + i[8] + i[12];
    const float y = nx * i[1] + ny * i[5] + i[9] + i[13];
    out.x = x;
    out.y = y;
    return XUI_S_OK;
}

XUIRESULT Xui::XuiTransformMousePosition_ISSceneBase(_XUIOBJ* hObj, const tMath::tVector<float, 2>& in,
                                                     tMath::tVector<float, 2>& out)
{
    if (ISSceneBase* scene = IStage::ISCastTo<ISSceneBase>(hObj))
        return scene->TransformMousePosition(in, out);
    out = in;
    return XUI_S_OK;
}

XUIRESULT Xui::XuiTransformMousePosition_ISSceneWithCamera(tMath::tVector<float, 2>& position, _XUIOBJ* hObj)
{
    _XUIOBJ* scene = ISSceneBase::s_hClass ? XuiFindParent(hObj, ISSceneBase::s_hClass) : nullptr;
    if (scene) {
        const tMath::tVector<float, 2> in = position;
        XuiTransformMousePosition_ISSceneBase(scene, in, position);
    }
    return XUI_S_OK;
}

XUIRESULT Xui::XuiTransformPosition_ElementToScreen(tMath::tVector<float, 2>& position, _XUIOBJ* hElement)
{
    Matrix4 c;
    // The page scenes' class handle: "ISScene" derives from the scene base.
    _XUICLASS* pageScene = IStage::ISScene::s_hClass;
    _XUIOBJ* scene = pageScene ? XuiFindParent(hElement, pageScene) : nullptr;
    ISSceneBase* sceneBase = IStage::ISCastTo<ISSceneBase>(scene);
    ISMGetCameraMatrices camera;
    if (sceneBase && sceneBase->GetCameraMatrices(camera)) {
        c = CameraViewProjection(camera);
    } else {
        tMath::tMatrixMultiply(c, ToMatrix(IStage::IStageModule::s_matDefaultView),
                               ToMatrix(IStage::IStageModule::s_matDefaultProj));
    }
    XuiElement* element = XuiElementFromHandle(hElement);
    if (!element)
        return XUI_E_INVALID_OBJECT;
    element->UpdateXForm(nullptr, 0, nullptr);
    const float* f = element->m_FullXForm.data();
    const float* m = c.data();
    const float qx = position.x * f[0] + position.y * f[4] + f[12];
    const float qy = position.x * f[1] + position.y * f[5] + f[13];
    const float rx = qx * m[0] + qy * m[4] + m[12];
    const float ry = qx * m[1] + qy * m[5] + m[13];
    position.x = (rx + 1.0f) * float(GScreenWidth) * 0.5f;
    position.y = (1.0f - ry) * float(GScreenHeight) * 0.5f;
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
    if (ISSceneBase* sceneBase = IStage::ISCastTo<ISSceneBase>(outer))
        sceneBase->TransformMousePosition(position, p);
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
