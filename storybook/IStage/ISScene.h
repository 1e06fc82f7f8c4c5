// The stage's scene base: scenes that can look through a camera. The canvas
// routes pointer input into them with the picking and position mapping here,
// which take the cameras of the camera scenes on the way into account.
#pragma once

#include "GEBase/Math/tVector.h"
#include "xui/Core/XuiObjectImplBase.h"
#include "xui/Core/XuiTypes.h"

namespace Xui {

// Maps a screen position into the camera space of the object's scene-base
// part; without one the position passes unchanged. 0.
XUIRESULT XuiTransformMousePosition_ISSceneBase(_XUIOBJ* hObj, const tMath::tVector<float, 2>& in,
                                                tMath::tVector<float, 2>& out);
// Maps the position in place into the space of the nearest camera scene
// above the object; unchanged without one. 0.
XUIRESULT XuiTransformMousePosition_ISSceneWithCamera(tMath::tVector<float, 2>& position, _XUIOBJ* hObj);
// The topmost element of the wanted class (or one that wants focus) under
// the position in the object's subtree, or null. local, when given, gets the
// position in the space of the last camera scene passed.
_XUIOBJ* XuiPickObject_ISSceneWithCamera(const tMath::tVector<float, 2>& position, _XUIOBJ* hObj,
                                         _XUICLASS* hWanted, tMath::tVector<float, 2>* local);

}  // namespace Xui

namespace IStage {

// The next id of the one process-wide counter of animation and timeline
// plays: 1, 2, 3 ... (the value before the increment).
int ISGenAnimInst();

// "ISBaseScene": a scene that can look through a camera element.
class ISSceneBase : public XuiObjectImplBase<ISSceneBase> {
public:
    static constexpr const char* kClassName = "ISBaseScene";
    static constexpr const char* kBaseClassName = "XuiScene";

    // Makes the element (of class "ISCamera") the scene's camera; returns the
    // previous one.
    _XUIOBJ* SetCamera(_XUIOBJ* camera);

    _XUIOBJ* m_hCamera = nullptr;
    // The instance id of the timeline play in progress, -1 when none.
    int m_nAnimInst = -1;
};

// "ISScene": the page scene.
class ISScene : public XuiObjectImplBase<ISScene> {
public:
    static constexpr const char* kClassName = "ISScene";
    static constexpr const char* kBaseClassName = "ISBaseScene";
};

}  // namespace IStage
