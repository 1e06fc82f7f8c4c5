/*
 * Runs the UI runtime for a host: starts and stops it, steps it per frame, draws it and feeds it
 * input. Start registers the classes and creates a drawing context and the canvas, the root that
 * rendering, resizing and the first scene depend on. RunFrame then moves animations and timers on,
 * and Render draws through the delegates. Input records are turned into UI messages by free
 * functions that take their root as an argument and touch no module state.
 */
#include "xui/Core/XuiModule.h"

#include "BaseFramework/AppGameManager.h"
#include "GEBase/sys.h"
#include "GEBase/trace.h"
#include "GeneralLibrary/InputSystem/InputMessage.h"
#include "xui/Class/XuiCanvasClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Class/XuiSceneClass.h"
#include "xui/Class/XuiVisualClass.h"
#include "xui/Core/XuiAnim.h"
#include "xui/Core/XuiFocus.h"
#include "xui/Core/XuiObject.h"
#include "xui/Core/XuiRender.h"
#include "xui/Core/XuiTimer.h"

// Shared by the whole program: the module's methods and the free functions use this same variable.
uint8_t Xui::g_MouseUser = 0;

Xui::XuiModule::XuiModule() = default;

Xui::XuiModule::~XuiModule() = default;

XUIRESULT Xui::XuiModule::Init(XUIInitParams* params)
{
    return InitCommon(params);
}

// The runtime reads no start parameter.
XUIRESULT Xui::XuiModule::InitCommon(XUIInitParams*)
{
    if (m_bOwnsRuntime) {
        XUIRESULT hr = XuiInit();
        if (XUI_FAILED(hr))
            return hr;
    }
    // Set before the later steps: CreateMainCanvas refuses to run without it, and Uninit needs it
    // to shut down the runtime after a failed start.
    m_bInitialized = 1;
    XUIRESULT hr = RegisterXuiClasses();
    if (XUI_SUCCEEDED(hr))
        hr = XuiBuildInheritingTree();
    if (XUI_SUCCEEDED(hr))
        hr = CreateMainCanvas();
    if (XUI_FAILED(hr)) {
        trace(__FILE__, __LINE__, false, false, false, "XuiModule: start failed (0x%08x)", unsigned(hr));
        // Undoes the steps already done; its result is dropped so that the caller gets the first
        // error.
        Uninit();
    }
    return hr;
}

XUIRESULT Xui::XuiModule::Uninit()
{
    if (m_pDC) {
        Xui::XuiRenderDestroyDC(m_pDC);
        m_pDC = nullptr;
    }
    DestroyCanvas();
    // Placed after the canvas goes and before the classes are unregistered, while queued objects
    // still have their classes.
    Xui::XuiDestroyObjectInQueue();
    XUIRESULT hr = UnregisterXuiClasses();
    if (m_bOwnsRuntime && m_bInitialized)
        hr = XuiUninit();
    m_bInitialized = 0;
    m_bSkinLoaded = 0;
    return hr;
}

XUIRESULT Xui::XuiModule::RunFrame(int ms)
{
    // Queued objects go first, so this frame's animations and timers run without them. The result
    // is that of the timers; that of XuiAnimRun is dropped.
    Xui::XuiDestroyObjectInQueue();
    XuiAnimRun(ms);
    return XuiTimersRun(ms);
}

XUIRESULT Xui::XuiModule::Render()
{
    if (!m_hCanvas)
        return XUI_S_OK;
    XUIMessage message;
    XUIMessageRender data;
    XuiMessageRender(&message, &data, m_pDC, 0xFFFFFFFFu, m_pDC ? m_pDC->nBlendMode : 0);
    return XuiInvokeRender(m_hCanvas, &message);
}

XUIRESULT Xui::XuiModule::Resize(int width, int height)
{
    if (!m_hCanvas)
        return XUI_E_UNEXPECTED;
    // The old size has to be read before the bounds change, because XM_SIZE reports both. Going
    // from 1280 x 720 to 1920 x 1080 sends {1280, 720, 1920, 1080}; a canvas that does not answer
    // leaves the old size at 0 x 0.
    XUIMessageGetBounds old = {0.0f, 0.0f};
    XuiSendMessageData(m_hCanvas, XM_GET_BOUNDS, &old, sizeof(old));
    XUIRESULT hr = XuiElementSetBounds(m_hCanvas, float(width), float(height));
    if (XUI_FAILED(hr))
        return hr;
    XUIMessageSizeChanging size = {old.width, old.height, float(width), float(height)};
    return XuiSendMessageData(m_hCanvas, XM_SIZE, &size, sizeof(size));
}

XUIRESULT Xui::XuiModule::TransformMousePosition(const tMath::tVector<float, 2>& in, tMath::tVector<float, 2>& out)
{
    out = in;
    return XUI_S_OK;
}

XUIRESULT Xui::XuiModule::CreateMainCanvas()
{
    // A second canvas is refused, as it would overwrite the handle and the drawing context of the
    // first.
    if (!m_bInitialized || m_hCanvas)
        return XUI_E_UNEXPECTED;
    XUIRESULT hr = Xui::XuiRenderCreateDC(&m_pDC);
    if (XUI_FAILED(hr))
        return hr;
    hr = XuiCreateObject("XuiCanvas", &m_hCanvas);
    if (XUI_FAILED(hr)) {
        // The other methods take a null handle to mean no canvas. The drawing context made above
        // stays in m_pDC for Uninit to destroy.
        m_hCanvas = nullptr;
        return hr;
    }
    _XUIOBJ* part = XuiDynamicCast(m_hCanvas, XuiCanvas::s_hClass);
    m_pCanvas = part ? static_cast<XuiCanvas*>(part->pInstance) : nullptr;
    return XuiElementSetBounds(m_hCanvas, float(GScreenWidth), float(GScreenHeight));
}

XUIRESULT Xui::XuiModule::DestroyCanvas()
{
    if (!m_hCanvas)
        return XUI_S_OK;
    XUIRESULT hr = XuiDestroyObject(m_hCanvas);
    m_hCanvas = nullptr;
    m_pCanvas = nullptr;
    return hr;
}

XUIRESULT Xui::XuiModule::LoadFirstScene(const char* basePath, const char* file, void* initData, _XUIOBJ** scene,
                                         uint32_t user)
{
    if (scene)
        *scene = nullptr;
    if (!m_hCanvas) {
        trace(__FILE__, __LINE__, false, false, false, "LoadFirstScene: no canvas");
        return XUI_E_UNEXPECTED;
    }
    _XUIOBJ* hScene = nullptr;
    XUIRESULT hr = XuiSceneCreate(basePath, file, initData, &hScene);
    if (XUI_FAILED(hr)) {
        trace(__FILE__, __LINE__, false, false, false, "LoadFirstScene: cannot create %s%s (0x%08x)",
              basePath ? basePath : "", file ? file : "", unsigned(hr));
        return hr;
    }
    // XUSER_FOCUSED is replaced by the user who has the focus: XUSER_ANY for an any-user holder,
    // else the lowest occupied slot, else 0. With no any-user holder and slot 2 the first one
    // filled, the scene is shown for user 2.
    if (user == XUSER_FOCUSED) {
        user = 0;
        if (_XUIOBJ* focus = XuiElementGetFocus()) {
            user = XuiElementGetFocusUser(focus);
        } else {
            for (uint32_t slot = 0; slot < XUSER_MAX_COUNT; ++slot) {
                if (_XUIOBJ* holder = XuiElementGetUserFocus(slot)) {
                    user = XuiElementGetFocusUser(holder);
                    break;
                }
            }
        }
    }
    hr = XuiSceneNavigateFirst(m_hCanvas, hScene, user);
    if (XUI_FAILED(hr)) {
        trace(__FILE__, __LINE__, false, false, false, "LoadFirstScene: cannot show %s (0x%08x)", file ? file : "",
              unsigned(hr));
        // The scene was not shown and the caller gets no handle to it, so it is destroyed here.
        XuiDestroyObject(hScene);
        return hr;
    }
    if (scene)
        *scene = hScene;
    return XUI_S_OK;
}

XUIRESULT Xui::XuiModule::LoadSkin(const char* path, const char* prefix)
{
    XUIRESULT hr = XuiLoadVisualFromText(path, prefix);
    if (XUI_FAILED(hr)) {
        trace(__FILE__, __LINE__, false, false, false, "LoadSkin: cannot load %s (0x%08x)", path ? path : "",
              unsigned(hr));
        return hr;
    }
    m_bSkinLoaded = 1;
    return XUI_S_OK;
}

uint8_t Xui::XuiModule::GetMouseUser()
{
    return XuiGetMouseUser();
}

XUIRESULT Xui::XuiModule::SetMouseUser(uint8_t user)
{
    return XuiSetMouseUser(user);
}

XUIRESULT XuiSetMouseUser(uint8_t user)
{
    Xui::g_MouseUser = user;
    return XUI_S_OK;
}

uint8_t XuiGetMouseUser()
{
    return Xui::g_MouseUser;
}

float XuiGetTime()
{
    return sys::getTime();
}

uint32_t XuiInputKeyCode(uint32_t value)
{
    // Bits 4 and 8 give codes 4 and 3.
    static const uint32_t kCodes[] = {1, 2, 4, 3, 5, 6, 7, 8, 9, 10, 11};
    // The index is the bit number, so exactly one set bit gives a code: 4 gives 4, 8 gives 3, 1024
    // gives 11. Zero, combined bits such as 3 and bits above the table give 0.
    for (uint32_t bit = 0; bit < sizeof(kCodes) / sizeof(kCodes[0]); ++bit) {
        if (value == (1u << bit))
            return kCodes[bit];
    }
    return 0;
}

XUIRESULT XuiProcessInputMessage(_XUIOBJ* root, const InputMessage* input, const tMath::tVector<float, 2>* position)
{
    if (!root || !input) {
        trace(__FILE__, __LINE__, false, false, false, "XuiProcessInputMessage: no root or no input");
        return XUI_E_FAIL;
    }
    uint32_t id = 0;
    switch (input->type) {
    case 1: id = XM_KEY_DOWN; break;
    case 2: id = XM_KEY_UP; break;
    case 4: id = XM_MOUSE_DOWN; break;
    case 5: id = XM_MOUSE_UP; break;
    case 6: id = XM_MOUSE_MOVE; break;
    case 8: id = XM_INPUT_TYPE_8; break;
    case 9: id = XM_ORIENTATION_CHANGED; break;
    default:
        trace(__FILE__, __LINE__, false, false, false, "XuiProcessInputMessage: input type %u is not handled",
              unsigned(input->type));
        return XUI_E_FAIL;
    }
    const uint32_t code = XuiInputKeyCode(input->value);
    XUIMessage message;
    XuiMessage(&message, id);
    if (id == XM_KEY_DOWN || id == XM_KEY_UP) {
        // Keys go to the root's outer part alone and are not broadcast. A local record is enough
        // because the send returns after the handlers have run.
        XUIMessageInput data = {code, code & 0xFF, 0, 0};
        message.cbData = sizeof(data);
        message.pvData = &data;
        return XuiSendMessage(XuiGetOuter(root), &message);
    }
    if (id == XM_ORIENTATION_CHANGED) {
        const uint32_t orientation = input->getWord();
        XUIMessageInput data = {orientation, orientation & 0xFF, 0, 0};
        message.cbData = sizeof(data);
        message.pvData = &data;
        return XuiBroadcastInputMessage(root, &message);
    }
    XUIMessageMouse data = {};
    data.dwButton = code;
    data.x = position ? position->x : float(input->x);
    data.y = position ? position->y : float(input->y);
    message.cbData = sizeof(data);
    message.pvData = &data;
    return XuiBroadcastInputMessage(root, &message);
}

XUIRESULT XuiBroadcastInputMessage(_XUIOBJ* hObj, XUIMessage* message)
{
    // The parent is asked before its children, and the last child before the first: with children
    // A and B the order is parent, B and its subtree, then A. Unlike XuiBroadcastMessage, the
    // first failure or handled flag ends the whole walk.
    XUIRESULT hr = XuiSendMessage(XuiGetOuter(hObj), message);
    if (XUI_FAILED(hr) || message->bHandled)
        return hr;
    _XUIOBJ* child = nullptr;
    for (XuiElementGetLastChild(hObj, &child); child; XuiElementGetPrev(child, &child)) {
        message->bHandled = 0;
        hr = XuiBroadcastInputMessage(child, message);
        if (XUI_FAILED(hr) || message->bHandled)
            return hr;
    }
    return hr;
}
