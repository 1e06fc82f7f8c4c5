/*
 * Runs a loading page as a state machine that OnRender advances by at most one step per frame.
 * OnInit records what to load and finds the progress slider, OnNavigateEnd starts the machine once
 * the page is in place, and the last step arms a timer whose OnTimer navigates. m_hNextScene and
 * m_Creation hold the coming scene until Navigate hands it over. The input counter and loading
 * count taken in OnCreate are given back by ReleaseInput, after a failed creation or else in
 * OnDestroy. Creating, waiting and navigating use the layer kept by OnTransitionEnd.
 */
#include "IStage/ISAutoNavigateScene.h"

#include "BaseFramework/AppGameManager.h"
#include "GEBase/GFHeap.h"
#include "GEBase/sys.h"
#include "GEBase/trace.h"
#include "GERender/FTFont.h"
#include "GERender/GLTextureManager.h"
#include "GERender/ImageDataCache.h"
#include "GERender/TilingTexture.h"
#include "IStage/ISBookImageList.h"
#include "IStage/ISCore.h"
#include "IStage/ISObjectCast.h"
#include "IStage/ISScene.h"
#include "IStage/ISSceneInitData.h"
#include "IStage/ISSound.h"
#include "ScriptManager/ScriptApi.h"
#include "Tomora/QzEngine.h"
#include "xui/Class/XuiCanvasClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Class/XuiImageClass.h"
#include "xui/Class/XuiSliderClass.h"
#include "xui/Core/XUIObjectData.h"
#include "xui/Core/XuiFocus.h"
#include "xui/Core/XuiTimer.h"

using namespace Xui;

namespace IStage {

namespace {

// Texture loads stop early when less than this much of the budget is free.
constexpr int kTextureReserveBytes = 0x40000;

// Runs with the texture manager queueing its loads; the earlier mode comes
// back after.
template <class F>
void WithQueuedTextures(F&& work)
{
    // Without a texture manager the work still runs. Restoring the mode found here, not a fixed
    // one, lets a caller that already queues keep its mode.
    GLTextureManager* textures = gxGetTextureManager();
    const int previous = textures ? textures->m_iLoadingMode : 0;
    if (textures)
        textures->m_iLoadingMode = 1;
    work();
    if (textures)
        textures->m_iLoadingMode = previous;
}

}  // namespace

ISAutoNavigateScene* ISAutoNavigateScene::FromHandle(_XUIOBJ* hObj)
{
    _XUIOBJ* part = s_hClass && hObj ? XuiDynamicCast(hObj, s_hClass) : nullptr;
    return part ? static_cast<ISAutoNavigateScene*>(part->pInstance) : nullptr;
}

void ISAutoNavigateScene::SetNextSceneData(const XuiSceneInitData& next)
{
    m_bPending = 1;
    if (next.szBasePath)
        m_NextBasePath = next.szBasePath;
    if (next.szSceneFile)
        m_NextSceneFile = next.szSceneFile;
    if (next.szSkin)
        m_NextSkin = next.szSkin;
    if (next.szDefaultSkin)
        m_NextDefaultSkin = next.szDefaultSkin;
    m_hNextScene = next.hScene;
}

int ISAutoNavigateScene::UpdateProgress()
{
    // The counter runs on even when nothing shows it. The old value is used, so the first frame
    // shows 0, the hundredth 99 and the next one 0 again.
    const int previous = m_nAnimCounter++;
    if (!m_hSlider || m_bRealProgress)
        return 0;
    XuiSliderSetValue(m_hSlider, previous % 100);
    return 1;
}

int ISAutoNavigateScene::SetProgressValue(int percent)
{
    if (!m_hSlider || !m_bRealProgress)
        return 0;
    XuiSliderSetValue(m_hSlider, percent < 0 ? 0 : (percent > 100 ? 100 : percent));
    return 1;
}

int ISAutoNavigateScene::LoadSpreadData()
{
    // -1 in either field means there is no spread to load. Both go back to -1 afterwards, so a
    // second call loads nothing.
    if (m_nSpread != -1 && m_nPage != -1) {
        Tomora::QzEngine::instance().internal_LoadSpreadData(m_nSpread, m_nPage);
        const int spread = m_nSpread;
        WithQueuedTextures([spread] { ISCore_CacheSpreadImages(spread); });
        m_nSpread = -1;
        m_nPage = -1;
    }
    return 1;
}

int ISAutoNavigateScene::LoadMiniGameData()
{
    GLTextureManager* textures = gxGetTextureManager();
    GLTexture::TextureParam previous = {};
    // The manager's default parameters are changed only for the broadcast and put back below;
    // otherwise later textures would take them as well.
    if (textures) {
        previous = textures->m_DefaultParam;
        textures->m_DefaultParam = GLTexture::TextureParam{0x2600, 0, 0x812F};
    }
    XuiCachingImageEnable(1);
    WithQueuedTextures([this] {
        if (m_hNextScene) {
            XUIMessage message;
            XuiMessage(&message, XM_INIT_RESOURCES);
            XuiBroadcastMessage(m_hNextScene, &message);
        }
    });
    XuiCachingImageEnable(0);
    if (textures)
        textures->m_DefaultParam = previous;
    return 1;
}

XUIRESULT ISAutoNavigateScene::OnCreate()
{
    m_hObj->renderDelegate.Bind<ISAutoNavigateScene, &ISAutoNavigateScene::OnRender>(this);
    // The flag records that the counter really was raised, so ReleaseInput lowers it once, and not
    // at all when there was no app.
    if (AppGameManager* app = appGet()) {
        app->RaiseAnyInput();
        m_bInputRaised = 1;
    }
    m_nSpread = m_nPage = -1;
    m_nStatus = m_nExpectedLoads = m_bPending = m_bRealProgress = m_nAnimCounter = 0;
    ISSnd_StopAll();
    Imgc_Clear();
    Tix_SweepCache();
    ISCore_AsyncLoadingAddCount();
    m_bAsyncCountHeld = 1;
    ISCore_UncacheSpreadImages();
    if (GLTextureManager* textures = gxGetTextureManager())
        textures->FreeUnused(true, 0);
    {
        TraceCategoryGuard guard(kTraceCategoryAll);
        trace("IStage/ISAutoNavigateScene.cpp", __LINE__, false, false, false, "XuiPoolString memoryUsed = %f",
              double(XuiPoolStringMemoryUsed()) * (1.0 / 1024) * (1.0 / 1024));
    }
    crim::cmReportMemory();
    gf_showMemoryReport();
    return XUI_S_OK;
}

XUIRESULT ISAutoNavigateScene::OnInit(XUIMessageInit* init, int32_t& handled)
{
    handled = 1;
    const XuiSceneInitData* data = init ? static_cast<const XuiSceneInitData*>(init->pvInitData) : nullptr;
    if (!data)
        return XUI_S_OK;
    // A failure to load skins does not stop the set-up: the slider and the spread are still read,
    // and hr is returned at the end.
    const XUIRESULT hr = ISLoadSceneSkins(m_hObj, *data, m_Skin, m_DefaultSkin);
    if (XuiElement* element = XuiElementFromHandle(m_hObj)) {
        for (XuiElement* child = element->m_pFirstChild; child; child = child->m_pNext) {
            _XUIOBJ* outer = XuiGetOuter(child->m_hObj);
            if (XuiSlider::s_hClass && XuiIsInstanceOf(outer, XuiSlider::s_hClass)) {
                m_hSlider = outer;
                // The slider's enabled state chooses real progress over the cycling one. It must
                // be read before the next call disables the slider.
                m_bRealProgress = XuiControlIsEnabled(outer);
                // The slider only shows progress: it must not be dragged.
                XuiControlSetEnable(outer, 0);
                break;
            }
        }
    }
    m_bPending = 1;
    // Loading pages are opened by the stage, always with its own record.
    const ISSceneInitData* stage = static_cast<const ISSceneInitData*>(data);
    // A scene that is not flagged as a loading scene keeps the -1 from OnCreate, and
    // LoadSpreadData then does nothing.
    if (stage->nLoadingScene) {
        m_nSpread = stage->nSpread;
        m_nPage = stage->nPage;
    }
    return hr;
}

void ISAutoNavigateScene::ReleaseInput()
{
    // Each flag is cleared before its count is given back, so a second call, such as OnDestroy
    // after a failed creation, changes nothing.
    if (m_bInputRaised) {
        m_bInputRaised = 0;
        if (AppGameManager* app = appGet())
            app->LowerAnyInput();
    }
    if (m_bAsyncCountHeld) {
        m_bAsyncCountHeld = 0;
        ISCore_AsyncLoadingReleaseCount();
    }
}

XUIRESULT ISAutoNavigateScene::OnDestroy()
{
    if (!m_Skin.empty())
        ISFreeSceneSkins(m_hObj);
    // A next scene that was made but not navigated to belongs to this page.
    if (m_Creation.hScene && m_Creation.hScene != m_hNextScene)
        XuiDestroyObject(m_Creation.hScene);
    // After Status_PrepareCreation both fields can hold the same handle; the test above leaves
    // that case to this line, so the scene is destroyed once.
    if (m_hNextScene)
        XuiDestroyObject(m_hNextScene);
    m_Creation.hScene = nullptr;
    m_hNextScene = nullptr;
    m_bPending = 0;
    ReleaseInput();
    if (GLTextureManager* textures = gxGetTextureManager())
        textures->Dump();
    return XUI_S_OK;
}

XUIRESULT ISAutoNavigateScene::OnTransitionEnd(XUIMessageTransition* transition, int32_t&)
{
    if (transition && transition->nKind == 1)
        m_Arrival = *transition;
    return XUI_S_OK;
}

XUIRESULT ISAutoNavigateScene::OnNavigateEnd(_XUIOBJ*, int32_t& handled)
{
    handled = 1;
    // Clearing the flag keeps a repeated message from restarting a loading under way.
    if (m_bPending) {
        m_bPending = 0;
        m_nStatus = Status_Start;
    }
    return XUI_S_OK;
}

XUIRESULT ISAutoNavigateScene::CreateNextScene()
{
    const unsigned started = sys::getTimeMS();
    XuiCachingImageEnable(1);
    XuiCanvas* canvas = XuiCanvasFromHandle(ISCore_GetCanvas());
    WithQueuedTextures([&] {
        m_Creation.hScene = canvas ? canvas->CreateScene(m_Arrival.nNavLayer, &m_Creation) : nullptr;
    });
    XuiCachingImageEnable(0);
    // A missing canvas ends here too, as the lambda yields null for it. OnRender has no case for
    // Status_Failed, so no further step runs.
    if (!m_Creation.hScene) {
        m_nStatus = Status_Failed;
        TraceCategoryGuard guard(kTraceCategoryAll);
        trace("IStage/ISAutoNavigateScene.cpp", __LINE__, false, false, false,
              "CreateScene failed! BasePath = %s, File = %s", m_NextBasePath.c_str(), m_NextSceneFile.c_str());
        // The page stays on screen: without this every touch would be
        // swallowed until something else navigates.
        ReleaseInput();
        return XUI_E_FAIL;
    }
    // The pre-created scene is now the creation record's.
    m_hNextScene = nullptr;
    m_nStatus = Status_LoadTextures;
    GLTextureManager* textures = gxGetTextureManager();
    if (textures) {
        // The time since the start plus 30 ms is passed on: after a creation of 200 ms the call
        // gets 230. PreAsynLoading then takes the address of m_nExpectedLoads, the figure
        // LoadOneTexture measures progress against.
        textures->FreeUnused(false, sys::getTimeMS() - started + 30);
        textures->PreAsynLoading(&m_nExpectedLoads);
    }
    return XUI_S_OK;
}

void ISAutoNavigateScene::LoadOneTexture()
{
    GLTextureManager* textures = gxGetTextureManager();
    if (!textures) {
        m_nStatus = Status_WaitForLayer;
        return;
    }
    textures->LoadOneAsynTexture();
    int done = 0, total = 0;
    textures->GetLoadingStatus(&done, &total);
    const int freeBytes = GLTextureManager::s_MaxVRamSize - static_cast<int>(GLTextureManager::s_uiTotalTextualSizeInMem);
    // Reaching the total ends the loading, even when done is still below m_nExpectedLoads.
    bool ends = done == total;
    // With 8 expected, 2 done shows 25. At 8 done with room left, the expectation grows to 9 and
    // the slider shows 88, so further textures creep towards 100 without reaching it. Without room
    // the loading ends, even if textures are still queued.
    if (done < m_nExpectedLoads) {
        SetProgressValue(static_cast<int>(100.0 * done / m_nExpectedLoads));
    } else if (freeBytes > kTextureReserveBytes) {
        m_nExpectedLoads = done + 1;
        SetProgressValue(static_cast<int>(100.0 * done / (done + 1)));
    } else {
        // Nothing expected at all counts as complete.
        SetProgressValue(m_nExpectedLoads > 0 ? static_cast<int>(100.0 * done / m_nExpectedLoads) : 100);
        ends = true;
    }
    if (ends) {
        textures->ClearAsynLoadingCache();
        m_nStatus = Status_WaitForLayer;
    }
}

XUIRESULT ISAutoNavigateScene::OnRender(XUIMessageRender*, int32_t& handled)
{
    XUIRESULT hr = XUI_S_OK;
    bool failedNow = false;
    const int status = m_nStatus;
    switch (m_nStatus) {
    case Status_Start:
        // The page before is gone: the fonts of the pages before it go, and
        // what they freed goes back to the system before the next page
        // loads, so that free fragments do not pile up from page to page.
        FTF_ReleaseStaleFonts();
        gf_trimHeap();
        // NextLoadingStatus adds one, so the numeric order of the Status values is the order of
        // the steps.
        NextLoadingStatus();
        break;
    case Status_LoadData:
        if (m_hNextScene)
            LoadMiniGameData();
        else
            LoadSpreadData();
        NextLoadingStatus();
        break;
    case Status_PrepareCreation:
        // These pointers refer to the m_Next strings and are used up to the navigation; the
        // strings must not change in between, or the pointers go stale.
        m_Creation.szBasePath = m_NextBasePath.c_str();
        m_Creation.szSceneFile = m_NextSceneFile.c_str();
        m_Creation.szSkin = m_NextSkin.c_str();
        m_Creation.szDefaultSkin = m_NextDefaultSkin.c_str();
        m_Creation.hScene = m_hNextScene;
        SetProgressValue(0);
        NextLoadingStatus();
        break;
    case Status_CreateScene:
        // CreateNextScene sets the next status itself, since it can end in Status_LoadTextures or
        // Status_Failed.
        hr = CreateNextScene();
        failedNow = XUI_FAILED(hr);
        break;
    case Status_LoadTextures:
        LoadOneTexture();
        break;
    case Status_WaitForLayer: {
        SetProgressValue(100);
        XuiCanvas* canvas = XuiCanvasFromHandle(ISCore_GetCanvas());
        // While the layer is still in transition the status stays and the check repeats on the
        // next frame; the sound is stopped only once the wait is over.
        if (!canvas || !canvas->InTransition(m_Arrival.nNavLayer)) {
            ISSnd_StopMusic();
            ISSnd_StopAmbient();
            NextLoadingStatus();
        }
        break;
    }
    case Status_ScheduleNavigation:
        for (_XUIOBJ* image : XuiImage::m_NeedResize) {
            if (XuiImage* part = ISObjectCast<XuiImage>(image))
                part->ReCalcSize();
        }
        XuiImage::m_NeedResize.clear();
        // Status_Idle follows at once, so the timer is armed a single time; from here OnTimer
        // takes over.
        XuiSetTimer(XuiGetOuter(m_hObj), kNavigateTimer, 100);
        m_nStatus = Status_Idle;
        break;
    default:
        break;
    }
    if (!failedNow)
        UpdateProgress();
    // A line for each step that moves the loading on: the log tells a frame
    // spent on a step from a frame that waits.
    if (m_nStatus != status)
        TRACE_ALWAYS("ISAutoNavigateScene: loading step %d done, next step %d", status, m_nStatus);
    handled = ISCore_IsLoadingScreenShown() ? 0 : 1;
    return hr;
}

void ISAutoNavigateScene::Navigate()
{
    // The copy keeps the scene handle for NavigateNewPage. Clearing the one in m_Creation before
    // the call means OnDestroy cannot destroy the scene being navigated to, even if the page goes
    // away during the call.
    XuiSceneInitData copy = m_Creation;
    // From here the navigation owns the new scene.
    m_Creation.hScene = nullptr;
    XuiCanvas* canvas = XuiCanvasFromHandle(ISCore_GetCanvas());
    const XUIRESULT hr = canvas ? canvas->NavigateNewPage(m_Arrival.nNavLayer, &copy) : XUI_E_FAIL;
    if (XUI_FAILED(hr)) {
        TraceCategoryGuard guard(kTraceCategoryAll);
        trace("IStage/ISAutoNavigateScene.cpp", __LINE__, false, false, false,
              "ISAutoNavigateScene: NavigateNewPage failed");
    }
    ISCore_CurrentScene(0);
    if (ISCore_IsMiniGameRunning())
        return;
    Tomora::QzEngine& engine = Tomora::QzEngine::instance();
    engine.switchTo(Tomora::ESS_Intro);
    engine.step(0);
}

XUIRESULT ISAutoNavigateScene::OnTimer(XUIMessageTimer* timer, int32_t& handled)
{
    if (!timer || timer->nId != kNavigateTimer)
        return 1;
    // Killed before navigating, so one arming leads to one navigation.
    XuiKillTimer(XuiGetOuter(m_hObj), kNavigateTimer);
    handled = 1;
    TRACE_ALWAYS("ISAutoNavigateScene: the navigation timer fired; the next scene follows");
    Navigate();
    return XUI_S_OK;
}

}  // namespace IStage
