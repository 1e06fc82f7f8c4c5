/*
 * Runs the stage's UI on top of the general UI module: it registers the stage classes, sets up the
 * projection, feeds input and frames to the canvas and forwards layer navigation to it. Init must
 * succeed first, because the canvas and the module pointer used by the static scene filter are
 * relied on afterwards. The default projection and view are static, written by the constructor,
 * Init and Resize and handed to the renderer at each Render. A layer gets its first scene through
 * ISLoadFirstScene, and the other navigation calls go to the canvas's own record of that layer.
 */
#include "IStage/IStageModule.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "BaseFramework/AppGameManager.h"
#include "GEBase/Math/tMatrix.h"
#include "GEBase/Rflx.h"
#include "GEBase/trace.h"
#include "GERender/RHI.h"
#include "GeneralLibrary/InputSystem/InputMessage.h"
#include "IStage/ISAutoNavigateScene.h"
#include "IStage/ISSceneInitData.h"
#include "IStage/ISStageClassRow.h"
#include "xui/Class/XuiCanvasClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Class/XuiSceneClass.h"
#include "xui/Core/XuiAlloc.h"
#include "xui/Core/XuiObject.h"
#include "xui/Core/XuiTimeline.h"

namespace {

RFLX_ENUM_REGISTRAR(SceneNavID, "SceneNavID", {"NavID_Book", IStage::NavID_Book}, {"NavID_Menu", IStage::NavID_Menu},
                    {"NavID_PopUp_Aux", IStage::NavID_PopUp_Aux}, {"NavID_Menu_Aux", IStage::NavID_Menu_Aux},
                    {"NavID_PopUp", IStage::NavID_PopUp}, {"NavID_BookSFX", IStage::NavID_BookSFX},
                    {"NavID_MiniGame", IStage::NavID_MiniGame}, {"NavID_MiniGame_HUD", IStage::NavID_MiniGame_HUD},
                    {"NavID_PopUpEx", IStage::NavID_PopUpEx}, {"NavID_TransAction", IStage::NavID_TransAction});
// Builds the reflection record during static initialisation, so the enum is registered without
// waiting for a first call to SceneNavIDEnumInfo.
const rflx::EnumInfo* const gSceneNavIDInfo = ENUM_SceneNavID::_InitEnumInfo();

// The user slot of the stage's first scenes: any user.
constexpr uint32_t kAnyUser = 255;

// The projection of the screen rectangle (left, right, top, bottom) with y
// growing downwards, column-major.
void SetOrthoProjection(float* m, float left, float right, float top, float bottom)
{
    const float nearZ = IStage::IStageModule::s_fProjNearZ;
    const float farZ = IStage::IStageModule::s_fProjFarZ;
    for (int i = 0; i < 16; ++i)
        m[i] = 0.0f;
    // For a 480 x 272 area at the origin, x scales by 2/480 with offset -1 and y by -2/272 with
    // offset 1. Point (0, 0) thus lands at (-1, 1), the top left, and (480, 272) at (1, -1). The
    // negative y scale is what turns y downwards.
    m[0] = 2.0f / (right - left);
    m[5] = 2.0f / (top - bottom);
    // With near -1000 and far 1000 this is 0.001 and the z offset is 0, so depths from -1000 to
    // 1000 fill the range -1 to 1.
    m[10] = -2.0f / (nearZ - farZ);
    m[12] = -(right + left) / (right - left);
    m[13] = -(top + bottom) / (top - bottom);
    m[14] = (nearZ + farZ) / (nearZ - farZ);
    m[15] = 1.0f;
}

void SetIdentity(float* m)
{
    std::copy_n(tMath::tMatrix4Const<float>::Identity.data(), 16, m);
}

// The canvas's size; the screen's when it does not answer.
XUIMessageGetBounds CanvasBounds(_XUIOBJ* hCanvas)
{
    XUIMessageGetBounds bounds = {float(GScreenWidth), float(GScreenHeight)};
    if (hCanvas)
        XuiSendMessageData(hCanvas, XM_GET_BOUNDS, &bounds, sizeof(bounds));
    return bounds;
}

}  // namespace

namespace IStage {

const rflx::EnumInfo* SceneNavIDEnumInfo() { return ENUM_SceneNavID::_InitEnumInfo(); }

IStageModule* IStageModule::s_ModuleInst = nullptr;
float IStageModule::s_matDefaultProj[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
float IStageModule::s_matDefaultView[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
const float IStageModule::s_fProjNearZ = -1000.0f;
const float IStageModule::s_fProjFarZ = 1000.0f;

int _propDefSrtCmpFunc(const void* a, const void* b)
{
    const char* left = static_cast<const XUIElementPropDef*>(a)->szPropName;
    const char* right = static_cast<const XUIElementPropDef*>(b)->szPropName;
    if (left == right)
        return 0;
    // Byte order, so capitals sort before small letters; a null name counts as empty and comes
    // first.
    return strcmp(left ? left : "", right ? right : "");
}

IStageModule::IStageModule()
{
    // The matrices are static and outlive a module, so a new one starts from identity instead of
    // its predecessor's projection.
    SetIdentity(s_matDefaultProj);
    SetIdentity(s_matDefaultView);
}

IStageModule::~IStageModule()
{
    // The scene filter reaches the module through this pointer.
    if (s_ModuleInst == this)
        s_ModuleInst = nullptr;
}

void* IStageModule::operator new(size_t size) noexcept
{
    // Because the operator is noexcept, a null result makes the new expression yield null without
    // running the constructor.
    return XuiAllocTaggedFunc(size, "IStage/IStageModule", "IStageContext", __LINE__);
}

void IStageModule::operator delete(void* block)
{
    XuiFree(block);
}

XUIRESULT IStageModule::Init(XUIInitParams* params)
{
    XUIRESULT hr = XuiModule::Init(params);
    if (XUI_FAILED(hr))
        return hr;
    // Set only once the base has started, so a failed Init leaves the static filter without a
    // module and it lets messages pass.
    s_ModuleInst = this;
    const XUIMessageGetBounds bounds = CanvasBounds(m_hCanvas);
    SetOrthoProjection(s_matDefaultProj, 0.0f, bounds.width, 0.0f, bounds.height);
    m_hNavButtonClass = XuiFindClass("XuiNavButton");
    m_hBackButtonClass = XuiFindClass("XuiBackButton");
    m_hSceneClass = XuiFindClass("XuiScene");
    return hr;
}

XUIRESULT IStageModule::Uninit()
{
    // s_ModuleInst stays set after this; the destructor is what clears it.
    return XuiModule::Uninit();
}

XUIRESULT IStageModule::RunFrame(int ms)
{
    // Both times are updated before the base runs the frame, so code called within the frame reads
    // the current values.
    m_nFrameDelta = ms;
    m_nTotalTime += ms;
    return XuiModule::RunFrame(ms);
}

XUIRESULT IStageModule::ProcessInput(const void* data)
{
    // The result is a truth value and not a status code: 0 stands for no data or a failure, 1 for
    // input processed without one.
    if (!data)
        return 0;
    InputMessage input = *static_cast<const InputMessage*>(data);
    XUIRESULT hr;
    if (input.type >= IMT_TouchDown && input.type <= 7) {
        // x in the low half of the position word, y in the high half.
        const uint32_t word = input.getWord();
        tMath::tVector<float, 2> screen, canvas;
        // The casts to int16_t keep the sign, so positions left of or above the origin survive:
        // the word 0x0010FFF0 gives x -16 and y 16.
        screen[0] = float(int16_t(word & 0xFFFF));
        screen[1] = float(int16_t(word >> 16));
        TransformMousePosition(screen, canvas);
        hr = XuiProcessInputMessage(m_hCanvas, &input, &canvas);
    } else {
        hr = XuiProcessInputMessage(m_hCanvas, &input, nullptr);
    }
    return XUI_FAILED(hr) ? 0 : 1;
}

XUIRESULT IStageModule::Render()
{
    // Set again at each render, so matrices left behind by other drawing do not reach the UI.
    RHI::SetMatrix(RHI::MM_Projection, s_matDefaultProj);
    RHI::SetMatrix(RHI::MM_View, s_matDefaultView);
    return XuiModule::Render();
}

XUIRESULT IStageModule::Resize(int width, int height)
{
    XUIRESULT hr = XuiModule::Resize(width, height);
    if (XUI_FAILED(hr))
        return hr;
    const float screenW = float(GScreenWidth), screenH = float(GScreenHeight);
    const float w = float(width), h = float(height);
    // One unit stays one pixel and the extra room is split evenly. For a 480 x 272 screen resized
    // to 960 x 544, x runs from -240 to 720 and y from -136 to 408, which keeps the centre at
    // (240, 136).
    SetOrthoProjection(s_matDefaultProj, (screenW - w) / 2, (screenW + w) / 2, (screenH - h) / 2,
                       (screenH + h) / 2);
    return hr;
}

XUIRESULT IStageModule::TransformMousePosition(const tMath::tVector<float, 2>& in, tMath::tVector<float, 2>& out)
{
    XUIMessageGetBounds bounds = {0.0f, 0.0f};
    if (m_hCanvas)
        XuiSendMessageData(m_hCanvas, XM_GET_BOUNDS, &bounds, sizeof(bounds));
    const float screen[2] = {float(GScreenWidth), float(GScreenHeight)};
    const float size[2] = {bounds.width, bounds.height};
    for (int i = 0; i < 2; ++i) {
        // A canvas without a size would divide by zero: the position stays.
        if (size[i] <= 0.0f) {
            out[i] = in[i];
            continue;
        }
        // With equal sizes the extent is the screen size and the position comes out unchanged.
        // With a screen of 480 and a canvas of 960 the extent is 240, so 120 maps to 0 and 360 to
        // 480. Results are not clamped to the screen.
        const float extent = screen[i] * (screen[i] / size[i]);
        out[i] = screen[i] * (in[i] - (screen[i] - extent) * 0.5f) / extent;
    }
    return XUI_S_OK;
}

XUIRESULT IStageModule::RegisterStageClass(const char* name, const char* base, PFN_OBJECT_PROC proc,
                                           PFN_CREATEINST create, PFN_DESTROYINST destroy, XUIElementPropDef* props,
                                           uint32_t propCount, _XUICLASS** handle)
{
    if (props && propCount > 1) {
        // Sorts the caller's array in place, so the order in which a class lists its properties
        // does not decide their ids: "Width" and "Alpha" end as Alpha 0, Width 1. A table of one
        // entry skips this block and keeps the id it came with.
        qsort(props, propCount, sizeof(XUIElementPropDef), &_propDefSrtCmpFunc);
        // A property's id is its place in the sorted table.
        for (uint32_t i = 0; i < propCount; ++i)
            props[i].dwId = i;
    }
    XUIClass desc = {};
    desc.szClassName = name;
    desc.szBaseClassName = base;
    desc.pfnObjectProc = proc;
    desc.pfnCreateInstance = create;
    desc.pfnDestroyInstance = destroy;
    desc.pPropDefs = props;
    desc.dwPropDefCount = props ? propCount : 0;
    desc.dwExtensionFlag = 1;
    _XUICLASS* hClass = nullptr;
    XUIRESULT hr = XuiRegisterClass(&desc, &hClass);
    // On failure the caller's handle keeps its former value.
    if (XUI_SUCCEEDED(hr) && handle)
        *handle = hClass;
    return hr;
}

XUIRESULT IStageModule::RegisterXuiClasses()
{
    size_t count = 0;
    StageClassRow* rows = StageClassRows(&count);
    for (size_t i = 0; i < count; ++i) {
        StageClassRow& row = rows[i];
        uint32_t propCount = 0;
        // The classes' tables are their own static arrays, filled on first use.
        XUIElementPropDef* props = row.props ? const_cast<XUIElementPropDef*>(row.props(&propCount)) : nullptr;
        XUIRESULT hr = RegisterStageClass(row.name, row.base, row.proc, row.create, row.destroy, props, propCount,
                                          row.handle);
        // A failure is only traced, so one bad row does not keep the rows after it from being
        // registered.
        if (XUI_FAILED(hr))
            trace(__FILE__, __LINE__, false, false, false, "IStageModule: class %s not registered (0x%08x)",
                  row.name, unsigned(hr));
    }
    return XUI_S_OK;
}

XUIRESULT IStageModule::UnregisterXuiClasses()
{
    size_t count = 0;
    StageClassRow* rows = StageClassRows(&count);
    for (size_t i = 0; i < count; ++i) {
        *rows[i].handle = nullptr;
        // The row's handle is cleared just before this, so it does not go on naming a removed
        // class. That write is unconditional, so each row needs a handle address.
        XuiUnregisterClass(rows[i].name);
    }
    return XUI_S_OK;
}

_XUIOBJ* IStageModule::ISCurrentScene(unsigned layer)
{
    return m_pCanvas ? m_pCanvas->CurrentScene(layer) : nullptr;
}

bool IStageModule::ISInTransition(unsigned layer)
{
    return m_pCanvas && m_pCanvas->InTransition(layer);
}

XUIRESULT IStageModule::ISNavigateNewPage(unsigned layer, ISSceneInitData* init)
{
    return m_pCanvas ? m_pCanvas->NavigateNewPage(layer, init) : XUI_E_FAIL;
}

XUIRESULT IStageModule::ISNavigateForward(unsigned layer, ISSceneInitData* init)
{
    return m_pCanvas ? m_pCanvas->NavigateForward(layer, init) : XUI_E_FAIL;
}

XUIRESULT IStageModule::ISNavigateBack(unsigned layer)
{
    return m_pCanvas ? m_pCanvas->NavigateBack(layer) : XUI_E_FAIL;
}

XUIRESULT IStageModule::ISNavigateOneByOne(unsigned layer, ISSceneInitData* init)
{
    return m_pCanvas ? m_pCanvas->NavigateOneByOne(layer, init) : XUI_E_FAIL;
}

XUIRESULT IStageModule::ISLoadFirstScene(unsigned layer, ISSceneInitData* init)
{
    // The layer counts as taken as soon as it has a record, whatever scene the record holds. A
    // null init ends here as well, with the same trace.
    if (!m_pCanvas || !init || m_pCanvas->m_NavScenes.count(layer)) {
        trace(__FILE__, __LINE__, false, false, false, "ISLoadFirstScene: layer %u has a scene or no canvas", layer);
        return XUI_E_FAIL;
    }
    _XUIOBJ* hScene = nullptr;
    if (init->hScene) {
        Xui::XuiScene* scene = Xui::XuiSceneFromHandle(init->hScene);
        if (!scene)
            return XUI_E_INVALID_OBJECT;
        hScene = XuiGetOuter(init->hScene);
        const uint32_t previous = scene->m_nNavLayer;
        // Written before the call so the scene already carries its layer while the navigation
        // runs; a failure puts the old layer back, leaving the caller's scene as it was.
        scene->m_nNavLayer = layer;
        XUIRESULT hr = XuiSceneNavigateFirst(m_hCanvas, hScene, kAnyUser);
        if (XUI_FAILED(hr)) {
            scene->m_nNavLayer = previous;
            return hr;
        }
    } else {
        XUIRESULT hr = LoadFirstScene(init->szBasePath, init->szSceneFile, init, &hScene, kAnyUser);
        if (XUI_FAILED(hr))
            return hr;
    }
    Xui::XuiSceneFromHandle(hScene)->m_nNavLayer = layer;
    // Creates the layer's record, after which a second first scene for this layer is refused. The
    // timeline starts last, so a failure returned from it still leaves the scene installed.
    m_pCanvas->m_NavScenes[layer].hScene = hScene;
    return XuiElementPlayTimeline(hScene, 0, 0, -1, 1, 1);
}

XUIRESULT IStageModule::ISLoadLoadingPage(unsigned layer, ISSceneInitData* next, ISSceneInitData* loading)
{
    if (!m_pCanvas || !next || !loading || m_pCanvas->InTransition(layer))
        return XUI_E_FAIL;
    // Noted before CreateScene, since the record's hScene may be filled by then. It separates a
    // scene made here, which a failure must destroy, from one the caller supplied, which is left
    // alone.
    const bool madeHere = !loading->hScene;
    _XUIOBJ* hLoading = m_pCanvas->CreateScene(layer, loading);
    ISAutoNavigateScene* page = hLoading ? ISAutoNavigateScene::FromHandle(hLoading) : nullptr;
    if (!page) {
        // A scene made from the record for nothing would be left behind.
        if (hLoading && madeHere) {
            XuiDestroyObject(hLoading);
            loading->hScene = nullptr;
        }
        trace(__FILE__, __LINE__, false, false, false, "ISLoadLoadingPage: no loading scene for layer %u", layer);
        return XUI_E_FAIL;
    }
    // The page must receive the destination before next->hScene is overwritten below; in the other
    // order the record handed over would name the loading page itself. The caller's next is
    // changed by this call and ends up holding the loading scene.
    page->SetNextSceneData(*next);
    next->hScene = XuiGetOuter(hLoading);
    return ISNavigateNewPage(layer, next);
}

XUIRESULT IStageModule::MessageFilter(_XUIOBJ*, XUIMessage*)
{
    return XUI_S_OK;
}

XUIRESULT IStageModule::SceneMessageFilter(_XUIOBJ* hObj, XUIMessage* message)
{
    // A static function has no module of its own, so it goes through s_ModuleInst; without a
    // module the message passes.
    return s_ModuleInst ? s_ModuleInst->MessageFilter(hObj, message) : XUI_S_OK;
}

}  // namespace IStage
