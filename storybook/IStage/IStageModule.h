// The title's UI module: starts and stops the UI runtime, registers the
// stage's UI classes, owns the main canvas, runs the UI frame, renders with
// the stage's projection, and maps device input into the canvas. It also
// gives the stage its ten navigation layers, each one navigation record of
// the main canvas.
#pragma once

#include <cstdint>

#include "xui/Core/XuiModule.h"
#include "xui/Core/XuiObject.h"
#include "xui/Core/XuiProperty.h"

struct ISSceneInitData;

namespace rflx {
class EnumInfo;
}

namespace IStage {

// The navigation layers, registered with reflection as "SceneNavID".
enum SceneNavID {
    NavID_Book = 0,
    NavID_Menu = 1,
    NavID_PopUp_Aux = 2,
    NavID_Menu_Aux = 3,
    NavID_PopUp = 4,
    NavID_BookSFX = 5,
    NavID_MiniGame = 6,
    NavID_MiniGame_HUD = 7,
    NavID_PopUpEx = 8,
    NavID_TransAction = 9,
};

// The reflection record of "SceneNavID", for properties of that type.
const rflx::EnumInfo* SceneNavIDEnumInfo();

class IStageModule : public Xui::XuiModule {
public:
    IStageModule();
    ~IStageModule() override;
    IStageModule(const IStageModule&) = delete;
    IStageModule& operator=(const IStageModule&) = delete;

    // The module lives in the UI runtime's tagged memory.
    // Null when the memory is not there.
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block);

    // Starts the runtime with the stage classes and the 480 x 272 canvas, and
    // sets the projection to the canvas with the origin at the top left.
    XUIRESULT Init(XUIInitParams* params) override;
    XUIRESULT Uninit() override;
    XUIRESULT RunFrame(int ms) override;
    // Pointer positions (x in the low, y in the high signed half of the last
    // word) go through TransformMousePosition; true when the UI did not fail.
    XUIRESULT ProcessInput(const void* input) override;
    XUIRESULT Render() override;
    // Shows the 480 x 272 screen area centred and unscaled in the new size.
    XUIRESULT Resize(int width, int height) override;
    // A device position into canvas coordinates: a canvas of another size than
    // the screen is shown scaled to the screen and centred.
    XUIRESULT TransformMousePosition(const tMath::tVector<float, 2>& in, tMath::tVector<float, 2>& out) override;
    // The 71 stage classes in table order; a class that cannot be registered
    // is skipped. Always 0.
    XUIRESULT RegisterXuiClasses() override;
    XUIRESULT UnregisterXuiClasses() override;

    // Navigation of one layer through the main canvas. Without a canvas the
    // scene queries answer null or false and the navigations 0x80004005.
    _XUIOBJ* ISCurrentScene(unsigned layer);
    bool ISInTransition(unsigned layer);
    XUIRESULT ISNavigateNewPage(unsigned layer, ISSceneInitData* init);
    XUIRESULT ISNavigateForward(unsigned layer, ISSceneInitData* init);
    XUIRESULT ISNavigateBack(unsigned layer);
    XUIRESULT ISNavigateOneByOne(unsigned layer, ISSceneInitData* init);
    // Installs the layer's first scene (the record's scene object, or one
    // loaded from its files) and plays its timeline; 0x80004005 when the layer
    // has one already.
    XUIRESULT ISLoadFirstScene(unsigned layer, ISSceneInitData* init);
    // Shows a loading page on the layer that later moves on to next.
    XUIRESULT ISLoadLoadingPage(unsigned layer, ISSceneInitData* next, ISSceneInitData* loading);

    // Every message passes (0).
    XUIRESULT MessageFilter(_XUIOBJ* hObj, XUIMessage* message);
    static XUIRESULT SceneMessageFilter(_XUIOBJ* hObj, XUIMessage* message);

    int GetFrameDeltaTime() const { return m_nFrameDelta; }
    int GetFrameTotalTime() const { return m_nTotalTime; }

    // Registers one class: its property table, when it has one, is sorted by
    // name first and its ids renumbered; the handle is stored on success.
    static XUIRESULT RegisterStageClass(const char* name, const char* base, PFN_OBJECT_PROC proc,
                                        PFN_CREATEINST create, PFN_DESTROYINST destroy, XUIElementPropDef* props,
                                        uint32_t propCount, _XUICLASS** handle);

    static IStageModule* s_ModuleInst;
    // Column-major 4 x 4 matrices; the view stays identity.
    static float s_matDefaultProj[16];
    static float s_matDefaultView[16];
    static const float s_fProjNearZ;
    static const float s_fProjFarZ;

private:
    _XUICLASS* m_hNavButtonClass = nullptr;
    _XUICLASS* m_hBackButtonClass = nullptr;
    _XUICLASS* m_hSceneClass = nullptr;
    int m_nFrameDelta = 0;
    int m_nTotalTime = 0;
};

// The name order of property definitions: 0 for the same name pointer, else
// strcmp of the names.
int _propDefSrtCmpFunc(const void* a, const void* b);

}  // namespace IStage
