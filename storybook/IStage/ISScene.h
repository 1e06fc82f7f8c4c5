// The stage's scene base: scenes that can look through a camera. The canvas
// routes pointer input into them with the picking and position mapping here,
// which take the cameras of the camera scenes on the way into account.
#pragma once
#include <functional>
#include <string>
#include <vector>


#include "GEBase/Math/tVector.h"
#include "IStage/ISTimelineStateChanged.h"
#include "xui/Core/XuiObjectImplBase.h"
#include "xui/Core/XuiTypes.h"

namespace Xui {
struct XuiTexture;

// Maps a screen position into the camera space of the object's scene-base
// part; without one the position passes unchanged. 0.
XUIRESULT XuiTransformMousePosition_ISSceneBase(_XUIOBJ* hObj, const tMath::tVector<float, 2>& in,
                                                tMath::tVector<float, 2>& out);
// Maps the position in place into the space of the nearest camera scene
// above the object; unchanged without one. 0.
XUIRESULT XuiTransformMousePosition_ISSceneWithCamera(tMath::tVector<float, 2>& position, _XUIOBJ* hObj);
// Maps a point of the element's own space to screen pixels, in place:
// through the camera of the nearest page scene above it, else through the
// stage's default view and projection. 0.
XUIRESULT XuiTransformPosition_ElementToScreen(tMath::tVector<float, 2>& position, _XUIOBJ* hElement);
// The topmost element of the wanted class (or one that wants focus) under
// the position in the object's subtree, or null. local, when given, gets the
// position in the space of the last camera scene passed.
_XUIOBJ* XuiPickObject_ISSceneWithCamera(const tMath::tVector<float, 2>& position, _XUIOBJ* hObj,
                                         _XUICLASS* hWanted, tMath::tVector<float, 2>* local);

}  // namespace Xui

struct ISMGetCameraMatrices;
struct XuiSceneInitData;
struct XUIMessageDragDrop;
struct XUIMessagePress;
struct XUIMessageInput;

namespace IStage {
class CollisionData;
}

// Data of XM_IS_GET_COLLISION_DATA: the page scene's collision data, null and
// 0 when it has none.
struct ISMGetCollisionData {
    IStage::CollisionData** ppData;
    uint32_t nCount;
};

namespace IStage {

// The next id of the one process-wide counter of animation and timeline
// plays: 1, 2, 3 ... (the value before the increment).
int ISGenAnimInst();

// "ISBaseScene": a scene that can look through a camera element ("ISCamera").
// It renders its subtree through the camera's matrices, is hit wherever the
// camera's rectangle is, and maps pointer positions into camera space. A
// hidden camera, or one without area, counts as absent.
class ISSceneBase : public XuiObjectImplBase<ISSceneBase> {
public:
    static constexpr const char* kClassName = "ISBaseScene";
    static constexpr const char* kBaseClassName = "XuiScene";

    XUIRESULT OnCreate();
    XUIRESULT OnRender(XUIMessageRender* render, int32_t& handled);
    XUIRESULT OnHittest(XUIMessageHittest* hit, int32_t& handled);
    XUIRESULT OnTimelineEnd(_XUIOBJ* hObj, int32_t& handled);
    XUIRESULT OnTimelineStart(_XUIOBJ* hObj, int32_t& handled);
    XUIRESULT OnTransitionStart(XUIMessageTransition* transition, int32_t& handled);

    // Makes the element the scene's camera and returns the previous one. An
    // element that is not an "ISCamera" is refused with a trace: the camera
    // stays and is returned. Null removes the camera.
    _XUIOBJ* SetCamera(_XUIOBJ* camera);
    // The first direct child that is an "ISCamera" becomes the camera; none
    // leaves the camera as it is.
    void PefetchCamera();
    // A screen position into the camera's space; unchanged without a usable
    // camera. 0.
    XUIRESULT TransformMousePosition(const tMath::tVector<float, 2>& in, tMath::tVector<float, 2>& out);
    // Fills the record from the camera when it is shown and answers; false
    // (the record zeroed) when the scene has no usable camera.
    bool GetCameraMatrices(ISMGetCameraMatrices& record);
    // Renders the scene as OnRender does; afterBase runs right after the
    // base part is drawn, still under the camera's matrices when there is a
    // camera. The base part's result.
    XUIRESULT RenderScene(XUIMessageRender* render, const std::function<void()>& afterBase);
    // The same with a plain callback (or none): what a frame's own drawing
    // uses, with nothing to build for it.
    XUIRESULT RenderScene(XUIMessageRender* render, void (*afterBase)(void* context), void* context);

    _XUIOBJ* m_hCamera = nullptr;
    // The instance id of the timeline play in progress, -1 when none.
    int m_nAnimInst = -1;

private:
    // Renders the base part with the render context's culling set to the
    // rectangle and the matrix; the base part's result.
    XUIRESULT RenderBase(XUIMessageRender* render, const float rect[4], const float* cullMatrix);
};

class CollisionData;

// Loads the init record's skin under a fresh visual prefix (and tells the
// scene that prefix) and its default skin under the prefix + "skin2"; the
// names are copied into skin and defaultSkin. Failures are traced. The result
// of the last load, 0 when no name is given.
XUIRESULT ISLoadSceneSkins(_XUIOBJ* scene, const XuiSceneInitData& init, std::string& skin,
                           std::string& defaultSkin);
// The visual prefix the scene (or the nearest part above it) answers; null
// when none.
const char* ISSceneVisualPrefix(_XUIOBJ* scene);
// Frees the visuals loaded by ISLoadSceneSkins under the scene's prefix.
void ISFreeSceneSkins(_XUIOBJ* scene);

// The element's ids from below its scene (an "ISBaseScene" or
// "ISMiniGameScene") down to the element, joined with "/"; an element
// directly under the scene gives its own id. Empty for null.
std::string ISGetAbsIdPath(_XUIOBJ* element);

// "ISScene": the page scene. It loads the skins of its init record, gathers
// the collision data of its subtree for the draggable controls, maps pointer
// positions through its camera and turns presses, releases and drops into
// script events.
class ISScene : public XuiObjectImplBase<ISScene> {
public:
    static constexpr const char* kClassName = "ISScene";
    static constexpr const char* kBaseClassName = "ISBaseScene";

    XUIRESULT OnCreate();
    XUIRESULT OnRender(XUIMessageRender* render, int32_t& handled);
    XUIRESULT OnDestroy();
    XUIRESULT OnNotifyPress(_XUIOBJ* source, int32_t& handled);
    XUIRESULT OnNotifyPressRelease(_XUIOBJ* source, int32_t& handled);
    XUIRESULT OnTimelineEnd(_XUIOBJ* hObj, int32_t& handled);
    XUIRESULT OnInit(XUIMessageInit* init, int32_t& handled);
    XUIRESULT OnTransitionStart(XUIMessageTransition* transition, int32_t& handled);
    XUIRESULT OnKeyDown(XUIMessageInput* key, int32_t& handled);
    XUIRESULT OnInitResources(XUIMessage* message, int32_t& handled);
    XUIRESULT OnMouseDown(XUIMessageMouse* mouse, int32_t& handled);
    XUIRESULT OnMouseUp(XUIMessageMouse* mouse, int32_t& handled);
    XUIRESULT OnMouseMove(XUIMessageMouse* mouse, int32_t& handled);
    XUIRESULT OnDragDrop(XUIMessageDragDrop* drop, int32_t& handled);
    XUIRESULT OnPress(XUIMessagePress* press, int32_t& handled);
    XUIRESULT OnOtherMessage(XUIMessage* message);

    // Releases the collision data and gathers it again from the subtree,
    // each element before its children.
    void InitCollisionData();

    std::string m_Skin;
    std::string m_DefaultSkin;
    std::vector<CollisionData*> m_CollisionData;
    // The pictures of its skins' message boxes, loaded with the page and
    // held while it lives.
    std::vector<Xui::XuiTexture*> m_PopupImages;

private:
    void ReleaseCollisionData();
    void ReleasePopupImages();
    // Maps the pointer position in place through the scene's camera.
    void TransformMouse(XUIMessageMouse* mouse);
};

}  // namespace IStage
