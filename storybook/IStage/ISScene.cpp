/*
 * Draws stage scenes through an optional camera, maps touches into their space and turns page
 * input into stage events. ISSceneBase asks its camera for matrices by message whenever it draws,
 * tests a hit or maps a point, so nothing is cached between calls. Picking walks the element tree
 * from the top, converting the touch at each stage scene on the way. ISScene sits on that base:
 * its init messages load skins, pictures and collision data, its press and drop handlers push
 * events to the stage queue, and its destruction gives back what was loaded.
 */
#include "IStage/ISScene.h"

#include <cmath>
#include <cstring>

#include "BaseFramework/AppGameManager.h"
#include "GERender/RHI.h"
#include "GEBase/Math/tMatrix.h"
#include "GEBase/Math/ttyper.h"
#include "GEBase/trace.h"
#include "IStage/ISActiveText.h"
#include "IStage/ISButton.h"
#include "IStage/ISCamera.h"
#include "IStage/ISCollisionData.h"
#include "IStage/ISCore.h"
#include "IStage/ISEvent.h"
#include "IStage/ISMiniGameScene.h"
#include "IStage/ISObjectCast.h"
#include "IStage/ISRootPopupScene.h"
#include "IStage/ISSndSequencer.h"
#include "IStage/ISSound.h"
#include "IStage/ISTouchAnimation.h"
#include "Tomora/QzEngine.h"
#include "IStage/ISCastTo.h"
#include "IStage/ISMessageIds.h"
#include "IStage/IStageModule.h"
#include "xui/Class/XuiCanvasClass.h"
#include "xui/Class/XuiButtonClass.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiDragableItemClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Class/XuiGroupClass.h"
#include "xui/Class/XuiRadioGroupClass.h"
#include "xui/Class/XuiSceneClass.h"
#include "xui/Class/XuiVisualClass.h"
#include "xui/Core/XuiModule.h"
#include "xui/Core/XuiTimeline.h"
#include "xui/Core/XuiFocus.h"
#include "xui/Core/XuiObject.h"
#include "xui/Core/XuiRender.h"
#include "xui/Core/XuiTexture.h"

namespace {

// The counter behind ISGenAnimInst.
int gNextAnimInst = 1;

}  // namespace

// Numbers start at 1 and rise by one per call for every scene together, which leaves -1 free to
// mean that no animation runs.
int IStage::ISGenAnimInst()
{
    return gNextAnimInst++;
}

namespace {

typedef tMath::tMatrix<float, 4, 4> Matrix4;

// The floats keep their order. The mappings below treat points as rows, so entries 12 and 13 are
// the x and y translation.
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
    // Entry 10 feeds only the depth column of the product. The element-to-screen mapping reads the
    // x and y columns and does not notice it, but the inverse in TransformMousePosition is built
    // from the whole matrix.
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
    // -1 means that no timeline runs; OnTimelineStart and OnTimelineEnd keep this value up to
    // date.
    m_nAnimInst = -1;
    m_hCamera = nullptr;
    XuiRenderDelegate* delegate = nullptr;
    if (XUI_SUCCEEDED(XuiGetRenderDelegate(m_hObj, &delegate)) && delegate)
        delegate->Bind<ISSceneBase, &ISSceneBase::OnRender>(this);
    return XUI_S_OK;
}

// Returns true only when a shown camera has answered. In the other cases the record is back at its
// defaults, so a caller must test the result before using the matrices.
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
    // Success without bHandled counts as no answer, and the reset below then drops whatever was
    // written to the record.
    if (XUI_SUCCEEDED(hr) && message.bHandled)
        return true;
    record = ISMGetCameraMatrices{};
    return false;
}

// Puts the cull rectangle and matrix on the drawing context, draws the base part and switches
// culling off again. The RHI matrices are the caller's business. Without cull information the
// scene is drawn unculled.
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
    // Only the context comes from the incoming message. The blend mode is that of the scene's own
    // element, or 0 when it has none.
    XuiMessageRender(&message, &data, dc, 0xFFFFFFFFu, element ? element->m_BlendMode : 0);
    // Drawing goes to hBase because this object's own delegate is OnRender, which would lead
    // straight back here.
    const XUIRESULT hr = XuiInvokeRender(m_hObj->hBase, &message);
    // Left enabled, this scene's rectangle would go on culling whatever is drawn next with the
    // same context.
    if (cull)
        cull->bEnabled = 0;
    return hr;
}

XUIRESULT ISSceneBase::OnRender(XUIMessageRender* render, int32_t& handled)
{
    handled = 1;
    return RenderScene(render, nullptr, nullptr);
}

XUIRESULT ISSceneBase::RenderScene(XUIMessageRender* render, const std::function<void()>& afterBase)
{
    // The lambda captures nothing, so the unary plus can make it a plain function pointer, and the
    // function itself travels as the context. It is borrowed for this call only. An empty function
    // is passed as nullptr, since calling it would throw.
    auto call = [](void* context) { (*static_cast<const std::function<void()>*>(context))(); };
    return RenderScene(render, afterBase ? +call : nullptr, const_cast<std::function<void()>*>(&afterBase));
}

// Draws through the camera when it is shown and answers, and otherwise falls through to the
// default view. Either way afterBase runs once, after the scene's own content and therefore on top
// of it.
XUIRESULT ISSceneBase::RenderScene(XUIMessageRender* render, void (*afterBase)(void* context), void* context)
{
    ISMGetCameraMatrices camera;
    if (m_hCamera && XuiElementIsShown(m_hCamera)) {
        if (XuiElement* element = XuiElementFromHandle(m_hObj))
            element->UpdateXForm(nullptr, 0, nullptr);
        if (GetCameraMatrices(camera)) {
            // The RHI matrices are shared state, so they are saved here and put back before
            // returning. An early return added in between would leave later drawing under this
            // camera.
            float savedView[16], savedProjection[16];
            RHI::GetMatrix(RHI::MM_View, savedView);
            RHI::GetMatrix(RHI::MM_Projection, savedProjection);
            RHI::SetMatrix(RHI::MM_Projection, camera.projection);
            RHI::SetMatrix(RHI::MM_View, camera.view);
            const float rect[4] = {camera.minX, camera.minY, camera.maxX, camera.maxY};
            const XUIRESULT hr = RenderBase(render, rect, camera.view);
            // Runs before the matrices are restored, so that its drawing is seen through the same
            // camera as the scene.
            if (afterBase)
                afterBase(context);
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
    // The canvas size may be negative, and this keeps each minimum below its maximum: 1024 by -768
    // gives the rectangle 0, -768, 1024, 0. With no canvas the bounds stay 0 and the rectangle is
    // a single point.
    const float rect[4] = {std::fmin(0.0f, bounds.width), std::fmin(0.0f, bounds.height),
                           std::fmax(0.0f, bounds.width), std::fmax(0.0f, bounds.height)};
    // This path leaves the RHI matrices as they are; the default view serves only for culling.
    const XUIRESULT hr = RenderBase(render, rect, IStage::IStageModule::s_matDefaultView);
    if (afterBase)
        afterBase(context);
    return hr;
}

// Asks the base part first and, if that misses, the camera's rectangle, so a touch inside the
// camera's view counts even where the scene's own bounds end. The point must already be in scene
// space, as XuiPickObject_ISSceneWithCamera passes it.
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
        // The message is set up afresh because the first send may have changed it, for example by
        // marking it handled.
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
    // A start while an animation still runs keeps the present number. A new one is drawn only
    // after OnTimelineEnd has put back -1.
    if (m_nAnimInst == -1)
        m_nAnimInst = IStage::ISGenAnimInst();
    return XUI_S_OK;
}

XUIRESULT ISSceneBase::OnTransitionStart(XUIMessageTransition* transition, int32_t&)
{
    // Kinds 1 and 3 look the camera up again, by which time the scene's children can be searched.
    // Other kinds keep the camera already held.
    if (transition && (transition->nKind == 1 || transition->nKind == 3))
        PefetchCamera();
    return XUI_S_OK;
}

// Returns the camera held before the call, also when the new object is refused, so the result does
// not tell whether it was taken. Null clears the camera and brings back the default view.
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

// Takes the first camera among the direct children; deeper ones are not searched. When there is
// none, m_hCamera keeps its value, so a camera given through SetCamera survives.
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
    // Pixels become the range -1 to 1 with y turned upwards. On a screen 1024 wide, x = 0 gives
    // -1, 512 gives 0 and 1024 gives 1, while y = 0 at the top gives 1.
    const float nx = 2.0f * in.x / float(GScreenWidth) - 1.0f;
    const float ny = 1.0f - 2.0f * in.y / float(GScreenHeight);
    const Matrix4 inverse = tMath::tMatrixInvert(CameraViewProjection(camera));
    const float* i = inverse.data();
    // This is the row (nx, ny, 1, 1) times the inverse, which is why entries 8 and 12 are added
    // whole. There is no division by w, so the mapping presumes a projection without perspective.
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
        // position is both source and result, so a copy serves as input and the two references
        // stay apart.
        const tMath::tVector<float, 2> in = position;
        XuiTransformMousePosition_ISSceneBase(scene, in, position);
    }
    return XUI_S_OK;
}

// The way opposite to the mouse mapping: element space to scene space by the full transform, then
// through the camera or default view to pixels. For a handle without an element it returns an
// error and leaves position unchanged.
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
    // Brings m_FullXForm up to date first; a stale one would give the place the element had before
    // its latest move.
    element->UpdateXForm(nullptr, 0, nullptr);
    const float* f = element->m_FullXForm.data();
    const float* m = c.data();
    const float qx = position.x * f[0] + position.y * f[4] + f[12];
    const float qy = position.x * f[1] + position.y * f[5] + f[13];
    const float rx = qx * m[0] + qy * m[4] + m[12];
    const float ry = qx * m[1] + qy * m[5] + m[13];
    // Back from the range -1 to 1 to pixels, y downwards. On a 1024 by 768 screen, rx = 0.5 gives
    // 1.5 * 1024 * 0.5 = 768 and ry = 0.5 gives 0.5 * 768 * 0.5 = 192.
    position.x = (rx + 1.0f) * float(GScreenWidth) * 0.5f;
    position.y = (1.0f - ry) * float(GScreenHeight) * 0.5f;
    return XUI_S_OK;
}

// Finds the topmost object under the touch by recursion: an object must be shown and hit before
// its children are tried, and it answers for itself only when none of them does. Null tells the
// caller to try what lies beneath.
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
    // The children get the converted point p, not the original one, so a camera scene nested in
    // another converts from its parent's space.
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
    // A childless object that is neither of the wanted class nor a container is dropped here,
    // before it can be asked about focus. Whatever is almost fully transparent is dropped too,
    // together with its children.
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
    // An empty layer scene (a layer's first scene before anything is shown
    // on it) holds nothing to touch: the touch goes on to the layers beneath.
    // A mini-game scene is empty too when its game draws itself (the world
    // games): it takes the touches for its game.
    const bool miniGame = IStage::ISMiniGameScene::s_hClass && XuiIsInstanceOf(outer, IStage::ISMiniGameScene::s_hClass);
    if (!element->m_pFirstChild && XuiIsInstanceOf(outer, XuiScene::s_hClass) && !miniGame)
        return nullptr;
    // A popup root holds its popups and nothing of its own: a touch that none
    // of them takes goes on to the layers beneath, such as the activity HUD
    // under the shake-and-drag popup, which covers the screen.
    if (IStage::ISRootPopupScene::s_hClass && XuiIsInstanceOf(outer, IStage::ISRootPopupScene::s_hClass))
        return nullptr;
    // Starts at 0, so an object that does not answer counts as unwilling. ISSFXControl, for one,
    // answers 0 and is never picked itself.
    int32_t wants = 0;
    XUIRESULT hr = XuiSendMessageData(outer, XM_WANT_FOCUS, &wants, sizeof(wants));
    return XUI_SUCCEEDED(hr) && wants ? outer : nullptr;
}

// ---- The page scene --------------------------------------------------------

using IStage::ISScene;

// Builds the path from the ids upwards and stops before the enclosing stage or mini-game scene,
// whose id is left out. "T_Start" in a group "G" gives "G/T_Start"; null or the scene itself gives
// an empty string.
std::string IStage::ISGetAbsIdPath(_XUIOBJ* element)
{
    std::string path;
    for (_XUIOBJ* current = element ? XuiGetOuter(element) : nullptr; current;) {
        if (XuiIsInstanceOf(current, ISSceneBase::s_hClass) ||
            (IStage::ISMiniGameScene::s_hClass && XuiIsInstanceOf(current, IStage::ISMiniGameScene::s_hClass)))
            break;
        const char* id = XuiObjectId(current);
        // The slash is added only once the path holds something: a nameless element in "G" gives
        // "G", without a slash at the end.
        path = path.empty() ? std::string(id ? id : "") : std::string(id ? id : "") + "/" + path;
        _XUIOBJ* parent = nullptr;
        if (XUI_FAILED(XuiElementGetParent(current, &parent)) || !parent)
            break;
        current = XuiGetOuter(parent);
    }
    return path;
}

namespace {

void PushSceneEvent(int type, _XUIOBJ* sender, _XUIOBJ* receiver)
{
    ISEvent event;
    event.mType = type;
    event.mSender = sender;
    event.mReceiver = receiver;
    ISEQueue_Push(&event);
}

// Loads one skin file under the prefix; a failure is traced. The load's
// result.
XUIRESULT LoadSkin(const std::string& file, const std::string& prefix)
{
    const XUIRESULT hr = XuiLoadVisualFromText(file.c_str(), prefix.c_str());
    if (XUI_FAILED(hr)) {
        TraceCategoryGuard guard(kTraceCategoryAll);
        trace("IStage/ISScene.cpp", __LINE__, false, false, false, "XuiLoadVisualFromText failed : %s\n",
              file.c_str());
    }
    return hr;
}

}  // namespace

// Loads the scene's own skin under a fresh prefix and the default skin under the same prefix plus
// "skin2"; ISFreeSceneSkins and ISScene::OnInit rely on that pairing. A skin that is not named
// leaves its string untouched. The result is that of the last load tried, or success when there
// was none.
XUIRESULT IStage::ISLoadSceneSkins(_XUIOBJ* scene, const XuiSceneInitData& init, std::string& skin,
                                   std::string& defaultSkin)
{
    const std::string prefix = XuiGenAutoVisualPrefix();
    if (init.szSkin)
        skin = init.szSkin;
    if (init.szDefaultSkin)
        defaultSkin = init.szDefaultSkin;
    XUIRESULT hr = XUI_S_OK;
    if (init.szSkin) {
        hr = LoadSkin(skin, prefix);
        // szPrefix points into a local string that ends with this call, so the receiver has to
        // keep a copy of its own.
        XUIMessageGetSetVisualPrefix set = {prefix.c_str()};
        XuiSendMessageData(XuiGetOuter(scene), XM_SET_VISUAL_PREFIX, &set, sizeof(set));
    }
    if (init.szDefaultSkin)
        hr = LoadSkin(defaultSkin, prefix + "skin2");
    return hr;
}

// The question bubbles up from the scene, so a parent may answer for a scene that has no prefix.
// The pointer belongs to whoever answered; it is null when nobody did.
const char* IStage::ISSceneVisualPrefix(_XUIOBJ* scene)
{
    XUIMessageGetSetVisualPrefix answer = {nullptr};
    XUIMessage message;
    XuiMessage(&message, XM_GET_VISUAL_PREFIX);
    message.cbData = sizeof(answer);
    message.pvData = &answer;
    XuiBubbleMessage(XuiGetOuter(scene), &message);
    return answer.szPrefix;
}

void IStage::ISFreeSceneSkins(_XUIOBJ* scene)
{
    const char* answer = ISSceneVisualPrefix(scene);
    if (!answer)
        return;
    // Copied first, because the answer belongs to another object and is needed for both calls
    // below.
    const std::string prefix = answer;
    XuiFreeVisuals(prefix.c_str());
    XuiFreeVisuals((prefix + "skin2").c_str());
}

XUIRESULT ISScene::OnCreate()
{
    m_hObj->renderDelegate.Bind<ISScene, &ISScene::OnRender>(this);
    return XUI_S_OK;
}

// Marks the message handled even while loading, so a hidden page counts as drawn. Otherwise the
// base part draws, and with it the camera handling of ISSceneBase.
XUIRESULT ISScene::OnRender(XUIMessageRender* render, int32_t& handled)
{
    handled = 1;
    // The page being loaded stays hidden until its loading has finished.
    if (Tomora::QzEngine::instance().getCurrentStateId() == Tomora::ESS_Loading)
        return XUI_S_OK;
    XuiElement* element = XuiElementFromHandle(m_hObj);
    XUIMessageRender data;
    XUIMessage message;
    XuiMessageRender(&message, &data, render ? render->hDC : nullptr, 0xFFFFFFFFu,
                     element ? element->m_BlendMode : 0);
    return XuiInvokeRender(m_hObj->hBase, &message);
}

// The scene owns these records. Clearing the list makes a second call harmless, which matters
// because both InitCollisionData and OnDestroy come here.
void ISScene::ReleaseCollisionData()
{
    for (IStage::CollisionData* data : m_CollisionData)
        IStage::ISCollisionData::DestroyInstanceData(data);
    m_CollisionData.clear();
}

XUIRESULT ISScene::OnDestroy()
{
    // No event of the closing page may reach the next one.
    ISEQueue_Clear();
    ReleaseCollisionData();
    ReleasePopupImages();
    // Only a scene that named a skin of its own may free one. The prefix query bubbles, so for any
    // other scene a parent could answer and lose its visuals.
    if (!m_Skin.empty())
        IStage::ISFreeSceneSkins(m_hObj);
    return XUI_S_OK;
}

// Sorts the press by the class of its source, and the first match decides the event. Buttons and
// the page itself push nothing; the page's own presses arrive here from OnPress with the page as
// source.
XUIRESULT ISScene::OnNotifyPress(_XUIOBJ* source, int32_t& handled)
{
    handled = 1;
    if (source && ISObjectCast<IStage::ISTouchAnimation>(source)) {
        const char* id = XuiObjectId(source);
        if (ISCore_IsMiniGameRunning() && id && std::strcmp(id, "T_Start") == 0)
            ISSnd_PlaySequenceUI("UI_HUD_PageTurn", 0, 0);
        PushSceneEvent(Event_AnimTouch, source, nullptr);
    } else if (source && ISObjectCast<IStage::ISActiveText>(source)) {
        PushSceneEvent(Event_TextTouch, source, nullptr);
    } else if (source && ISObjectCast<IStage::ISButton>(source)) {
        // Buttons act on their own.
    } else if (source && XuiGetOuter(source) != XuiGetOuter(m_hObj)) {
        // Unlike the cases above, a press on some other object is left unhandled, so the
        // notification can travel on after its event is queued.
        handled = 0;
        TraceCategoryGuard guard(kTraceCategoryAll);
        trace("IStage/ISScene.cpp", __LINE__, false, false, false, "current pressed: %s", XuiObjectId(source));
        PushSceneEvent(Event_NotifyPress, source, nullptr);
    }
    ISUI_DisableUserInteractUICheck(1);
    return XUI_S_OK;
}

XUIRESULT ISScene::OnNotifyPressRelease(_XUIOBJ*, int32_t& handled)
{
    handled = 1;
    // The sender is the page, not the object that was released, so a reader of the event cannot
    // learn the object from it.
    PushSceneEvent(Event_NotifyPressRelease, XuiGetOuter(m_hObj), nullptr);
    return XUI_S_OK;
}

XUIRESULT ISScene::OnTimelineEnd(_XUIOBJ* hObj, int32_t& handled)
{
    handled = 1;
    // Passed on by hand because handled is already set: ISSceneBase::OnTimelineEnd must still run
    // to put m_nAnimInst back to -1.
    return XuiSendMessageData(m_hObj->hBase, XM_TIMELINE_END, &hObj, sizeof(hObj));
}

// Gives back one reference for each picture held. OnInit calls this before loading again, so
// repeated init messages do not pile up textures.
void ISScene::ReleasePopupImages()
{
    for (Xui::XuiTexture* texture : m_PopupImages)
        XuiReleaseTexture(texture);
    m_PopupImages.clear();
}

XUIRESULT ISScene::OnInit(XUIMessageInit* init, int32_t& handled)
{
    handled = 1;
    const XuiSceneInitData* data = init ? static_cast<const XuiSceneInitData*>(init->pvInitData) : nullptr;
    if (!data)
        return XUI_S_OK;
    const XUIRESULT hr = IStage::ISLoadSceneSkins(m_hObj, *data, m_Skin, m_DefaultSkin);
    // A message box the page shows (a notice its script opens) decodes no
    // picture on that frame: its skins' boxes' pictures load with the page,
    // on the loading page's frame that makes it when there is one.
    ReleasePopupImages();
    if (const char* prefix = IStage::ISSceneVisualPrefix(m_hObj)) {
        // Copied because the answer belongs to another object, while the string is needed for both
        // lookups.
        const std::string own = prefix;
        for (const std::string& skin : {own, own + "skin2"}) {
            std::vector<Xui::XuiTexture*> images = XuiLoadSkinPopupImages(skin.c_str());
            m_PopupImages.insert(m_PopupImages.end(), images.begin(), images.end());
        }
    }
    return hr;
}

XUIRESULT ISScene::OnTransitionStart(XUIMessageTransition* transition, int32_t&)
{
    // Kinds 2 and 4 silence the stage. handled is left alone, so the message can still reach
    // ISSceneBase::OnTransitionStart, which looks up the camera for kinds 1 and 3.
    if (transition && (transition->nKind == 2 || transition->nKind == 4))
        ISSnd_TerminateAll();
    ISUI_UserInteractUICheck();
    return XUI_S_OK;
}

// Hands the key to the input system first in every case. The start-button shortcut below then
// needs key code 1, a running mini-game and no visible popup page.
XUIRESULT ISScene::OnKeyDown(XUIMessageInput* key, int32_t& handled)
{
    handled = 1;
    XuiHandOutInputKeyMessage(m_hObj, key, 1);
    if (!key || key->dwKeyCode != 1 || !ISCore_IsMiniGameRunning() || ISCore_IsPopupPageVisible())
        return XUI_S_OK;
    // The start key of the mini-game intro and outro scenes presses their
    // start button.
    _XUIOBJ* start = ISCore_FindFirstOfObject("T_Start", XuiGetOuter(m_hObj), IStage::ISTouchAnimation::s_hClass);
    if (!start) {
        TraceCategoryGuard guard(kTraceCategoryAll);
        trace("IStage/ISScene.cpp", __LINE__, false, false, false,
              "Start Button \"T_Start\" not found in intro or outro scene!");
        return XUI_S_OK;
    }
    // A disabled or hidden start button ignores the key, just as it could not be touched.
    if (XuiControlIsEnabled(start) && XuiElementIsVisible(start)) {
        ISSnd_PlaySequenceUI("UI_HUD_Icon_TurnPageArrowRight_TurnPageArrowRight", 0, 0);
        // The user index is cut to its low byte, so 0x102 becomes 2; OnPress narrows the user in
        // the same way.
        XUIMessagePress press = {0, key->dwUserIndex & 0xFFu, 0};
        XuiSendMessageData(start, XM_PRESS, &press, sizeof(press));
    }
    return XUI_S_OK;
}

// Gathers the collision records of all elements below the scene. An explicit stack replaces
// recursion, so the depth of the tree does not use up the call stack.
void ISScene::InitCollisionData()
{
    ReleaseCollisionData();
    // Depth first, each element before its children.
    std::vector<XuiElement*> pending;
    if (XuiElement* root = XuiElementFromHandle(m_hObj)) {
        for (XuiElement* child = root->m_pLastChild; child; child = child->m_pPrev)
            pending.push_back(child);
    }
    while (!pending.empty()) {
        XuiElement* element = pending.back();
        pending.pop_back();
        if (IStage::ISCollisionData* collision = ISObjectCast<IStage::ISCollisionData>(element->m_hObj)) {
            if (IStage::CollisionData* data = collision->CreateInstanceData())
                m_CollisionData.push_back(data);
        }
        // Children go on the stack last to first, so the first one comes off next. With children A
        // and B, and A1 inside A, the order of the records is A, A1, B.
        for (XuiElement* child = element->m_pLastChild; child; child = child->m_pPrev)
            pending.push_back(child);
    }
    // May move the array. Pointers handed out for XM_IS_GET_COLLISION_DATA therefore hold only
    // until the data is next built or released.
    m_CollisionData.shrink_to_fit();
}

XUIRESULT ISScene::OnInitResources(XUIMessage* message, int32_t& handled)
{
    handled = 1;
    XUIRESULT hr = XUI_S_OK;
    if (message) {
        // The base gets a copy with bHandled cleared, as if newly sent, and the caller's message
        // stays unchanged. Collision data is built after the base has done its part, and also when
        // that failed.
        XUIMessage forward = *message;
        forward.bHandled = 0;
        hr = XuiSendMessage(m_hObj->hBase, &forward);
    }
    InitCollisionData();
    return hr;
}

// Rewrites the point in place, so whoever reads this message afterwards finds scene coordinates.
// It must run once per message, as a second run would convert them again.
void ISScene::TransformMouse(XUIMessageMouse* mouse)
{
    if (!mouse)
        return;
    const tMath::tVector<float, 2> in(mouse->x, mouse->y);
    tMath::tVector<float, 2> out = in;
    XuiTransformMousePosition_ISSceneBase(m_hObj, in, out);
    mouse->x = out.x;
    mouse->y = out.y;
}

XUIRESULT ISScene::OnMouseDown(XUIMessageMouse* mouse, int32_t&)
{
    TransformMouse(mouse);
    _XUIOBJ* outer = XuiGetOuter(m_hObj);
    // A disabled page sends no press. Otherwise the press comes back through OnPress and ends in
    // OnNotifyPress with the page as its source.
    if (XuiControlIsEnabled(outer))
        XuiSendPress(outer, XM_PRESS);
    return XUI_S_OK;
}

XUIRESULT ISScene::OnMouseUp(XUIMessageMouse* mouse, int32_t&)
{
    TransformMouse(mouse);
    return XUI_S_OK;
}

XUIRESULT ISScene::OnMouseMove(XUIMessageMouse* mouse, int32_t&)
{
    TransformMouse(mouse);
    return XUI_S_OK;
}

XUIRESULT ISScene::OnDragDrop(XUIMessageDragDrop* drop, int32_t& handled)
{
    handled = 1;
    // The dragged item is the event's sender and the container it was dropped on the receiver.
    if (drop)
        PushSceneEvent(Event_DragDrop, drop->hItem, drop->hContainer);
    return XUI_S_OK;
}

XUIRESULT ISScene::OnPress(XUIMessagePress* press, int32_t& handled)
{
    handled = 1;
    // Through the outermost part, so the most derived scene class sees it.
    _XUIOBJ* outer = XuiGetOuter(m_hObj);
    // A press without data counts as user 0. The notification carries a pointer to this one-byte
    // local, which is valid only while the message is being sent.
    uint8_t user = press ? static_cast<uint8_t>(press->dwUser) : 0;
    XUINotify notify = {XN_PRESS, outer, 1, &user};
    XuiSendMessageData(outer, XM_NOTIFY, &notify, sizeof(notify));
    return XUI_S_OK;
}

XUIRESULT ISScene::OnOtherMessage(XUIMessage* message)
{
    switch (message->dwMessage) {
    case XM_IS_SCENE_GOTO: {
        const char* name = static_cast<const char*>(message->pvData);
        XUITimeline* timeline = nullptr;
        // A missing name or timeline returns success but leaves bHandled unset, as does a name
        // that no frame bears, so the sender can tell that nothing was played.
        if (!name || XUI_FAILED(XuiElementGetTimeline(m_hObj, &timeline)) || !timeline)
            return XUI_S_OK;
        if (const XUINamedFrame* frame = XUITimeline_FindNamedFrame(timeline, name)) {
            XUITimeline_Play(timeline, frame->nFrame, frame->nFrame, -1, 0, 1);
            message->bHandled = 1;
        }
        return XUI_S_OK;
    }
    case XM_IS_SOUND_STATE_CHANGED:
    case XM_IS_MEDIA_TEXT_STATE_CHANGED:
        // Sound and story-text notifications stop at the page.
        message->bHandled = 1;
        return XUI_S_OK;
    case XM_IS_GET_COLLISION_DATA: {
        message->bHandled = 1;
        ISMGetCollisionData* record = static_cast<ISMGetCollisionData*>(message->pvData);
        if (!record)
            return XUI_E_POINTER;
        // The receiver borrows the scene's own array and must not free it. An empty list gives
        // null with a count of 0.
        record->ppData = m_CollisionData.empty() ? nullptr : m_CollisionData.data();
        record->nCount = static_cast<uint32_t>(m_CollisionData.size());
        return XUI_S_OK;
    }
    default:
        // bHandled stays as it was, so a message the page does not know can go on to others.
        return XUI_S_OK;
    }
}
