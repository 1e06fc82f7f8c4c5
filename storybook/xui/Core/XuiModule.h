// The host of the UI runtime: starts and stops it, registers the UI classes,
// owns the render context and the main canvas (the root of every UI tree),
// runs one UI frame, renders, resizes, loads the first scene and skins, and
// turns device input into UI messages. Programs derive from it and supply
// class registration and input processing.
#pragma once

#include <cstdint>

#include "GEBase/Math/tVector.h"
#include "xui/Core/XuiMessage.h"
#include "xui/Core/XuiTypes.h"

struct _XUIDC;
struct InputMessage;

// Start parameters of the runtime: the record's size (12), then two words
// that nothing reads.
struct XUIInitParams {
    uint32_t cbSize;
    uint32_t dwReserved0;
    uint32_t dwReserved1;
};

namespace Xui {

class XuiCanvas;

class XuiModule {
public:
    XuiModule();
    // Releases nothing: the owner calls Uninit first.
    virtual ~XuiModule();

    virtual XUIRESULT Init(XUIInitParams* params);
    virtual XUIRESULT Uninit();
    // Destroys the queued objects, advances the timelines, runs the timers.
    virtual XUIRESULT RunFrame(int ms);
    virtual XUIRESULT ProcessInput(const void* input) = 0;
    // Renders the canvas tree with an opaque white parent colour.
    virtual XUIRESULT Render();
    // Sets the canvas bounds and sends XM_SIZE, also when nothing changed.
    virtual XUIRESULT Resize(int width, int height);
    // Screen to canvas coordinates; the base copies the position.
    virtual XUIRESULT TransformMousePosition(const tMath::tVector<float, 2>& in, tMath::tVector<float, 2>& out);
    virtual XUIRESULT RegisterXuiClasses() = 0;
    virtual XUIRESULT UnregisterXuiClasses() = 0;
    // The render context and the canvas at screen size; XUI_E_UNEXPECTED
    // before Init or when a canvas exists.
    virtual XUIRESULT CreateMainCanvas();

    XUIRESULT InitCommon(XUIInitParams* params);
    // Creates the scene and shows it under the canvas for the user (253: the
    // user that has focus). A scene that cannot be shown is destroyed.
    XUIRESULT LoadFirstScene(const char* basePath, const char* file, void* initData, _XUIOBJ** scene,
                             uint32_t user);
    XUIRESULT LoadSkin(const char* path, const char* prefix);
    XUIRESULT DestroyCanvas();
    uint8_t GetMouseUser();
    XUIRESULT SetMouseUser(uint8_t user);

    _XUIOBJ* GetCanvas() const { return m_hCanvas; }

protected:
    _XUIDC* m_pDC = nullptr;
    _XUIOBJ* m_hCanvas = nullptr;
    XuiCanvas* m_pCanvas = nullptr;
    int32_t m_bInitialized = 0;
    int32_t m_bOwnsRuntime = 1;
    int32_t m_bSkinLoaded = 0;
};

// The user slot whose focus the pointer drives.
extern uint8_t g_MouseUser;

}  // namespace Xui

// The key or button code of an input value: one key bit gives its code, no
// key or several give 0.
uint32_t XuiInputKeyCode(uint32_t value);
// Turns one input record into a UI message under root: keys go to the root
// alone, pointer and orientation messages are broadcast. position (or null)
// replaces the input's pointer position. XUI_E_FAIL for other input types.
XUIRESULT XuiProcessInputMessage(_XUIOBJ* root, const InputMessage* input, const tMath::tVector<float, 2>* position);
// Sends to the object, then to its children from the last to the first, each
// subtree the same way; stops at a failure or when the message is handled.
XUIRESULT XuiBroadcastInputMessage(_XUIOBJ* hObj, XUIMessage* message);
XUIRESULT XuiSetMouseUser(uint8_t user);
uint8_t XuiGetMouseUser();
// The global clock in seconds.
float XuiGetTime();
