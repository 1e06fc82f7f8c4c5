// The canvas: the root element of the UI tree. It keeps the current scene of
// each navigation layer, runs the navigations between scenes of a layer,
// draws the scenes layer by layer and routes key and pointer input to the
// focused or touched control.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <string>

#include "GEBase/Math/tVector.h"
#include "xui/Class/XuiSceneClass.h"
#include "xui/Core/XuiObjectImplBase.h"

namespace Xui {

// The current scene of one navigation layer.
struct XuiNavScene {
    _XUIOBJ* hScene = nullptr;
};

// The two scenes of a running new-page navigation (outer handles); a side is
// cleared when its transition has ended.
struct XuiNavigateEndTag {
    _XUIOBJ* hOutgoing = nullptr;
    _XUIOBJ* hIncoming = nullptr;
};

// A scene of a layer that is out of the canvas's child list.
struct UnlinkedSceneNode {
    UnlinkedSceneNode(_XUIOBJ* scene, int32_t flag);

    _XUIOBJ* hScene;
    XuiScene* pScene;
    // A set flag draws the scene even when it is not in transition.
    int32_t nFlag;

    // The same object: the outer handles are equal.
    bool operator==(const UnlinkedSceneNode& other) const;
};

class XuiCanvas : public XuiObjectImplBase<XuiCanvas> {
public:
    static constexpr const char* kClassName = "XuiCanvas";
    static constexpr const char* kBaseClassName = "XuiElement";

    // Navigation layers 0 to 9, each drawn with at most this many scenes.
    static constexpr uint32_t kLayerCount = 10;
    static constexpr uint32_t kScenesPerLayer = 10;

    XUIRESULT OnCreate();
    XUIRESULT OnDestroy();
    XUIRESULT OnRender(XUIMessageRender* render, int32_t& handled);
    XUIRESULT OnHittest(XUIMessageHittest* hit, int32_t& handled);
    XUIRESULT OnTransitionStart(XUIMessageTransition* data, int32_t& handled);
    XUIRESULT OnTransitionEnd(XUIMessageTransition* data, int32_t& handled);
    XUIRESULT OnGetVisualPrefix(XUIMessageGetSetVisualPrefix* data, int32_t& handled);
    XUIRESULT OnSetVisualPrefix(XUIMessageGetSetVisualPrefix* data, int32_t& handled);
    XUIRESULT OnKeyDown(XUIMessageInput* input, int32_t& handled);
    XUIRESULT OnKeyUp(XUIMessageInput* input, int32_t& handled);
    XUIRESULT OnMouseDown(XUIMessageMouse* mouse, int32_t& handled);
    XUIRESULT OnMouseUp(XUIMessageMouse* mouse, int32_t& handled);
    XUIRESULT OnMouseMove(XUIMessageMouse* mouse, int32_t& handled);

    _XUIOBJ* CurrentScene(uint32_t layer);
    XuiNavScene* _CurrentScene(uint32_t layer);
    // A scene for the layer from the record (the record's own scene when it
    // holds one); null on failure.
    _XUIOBJ* CreateScene(uint32_t layer, XuiSceneInitData* init);
    XUIRESULT NavigateForward(uint32_t layer, XuiSceneInitData* init);
    XUIRESULT NavigateBack(uint32_t layer);
    XUIRESULT NavigateNewPage(uint32_t layer, XuiSceneInitData* init);
    XUIRESULT NavigateOneByOne(uint32_t layer, XuiSceneInitData* init);
    // 1 while a scene of the layer plays a transition.
    int InTransition(uint32_t layer);
    // 1 when the scene was in the layer's unlinked list.
    int RemoveUnlinkedScene(uint32_t layer, _XUIOBJ* hScene);
    // Appends the scene to the layer's unlinked list unless it is there.
    void AddUnlinkedScene(uint32_t layer, _XUIOBJ* hScene);
    // The children between which the scene goes back into the child list so
    // that the children stay in layer order.
    void UpdataUnlinkNodeInfo(_XUIOBJ* hScene, _XUIOBJ** previous, _XUIOBJ** next);
    // Drops every reference the canvas and its scenes keep to a scene that
    // is being destroyed.
    void ForgetScene(_XUIOBJ* hScene);

    std::map<uint32_t, XuiNavScene> m_NavScenes;
    std::map<uint32_t, XuiSceneInitData> m_PendingPages;
    std::map<uint32_t, XuiNavigateEndTag> m_EndTags;
    std::string m_VisualPrefix;
    int32_t m_nTransitionCount = 0;
    std::map<uint32_t, std::list<UnlinkedSceneNode>> m_UnlinkedScenes;
    // The last frame left a scene out of its draw lists.
    bool m_bSkippingScenes = false;

private:
    // The checks every navigation starts with.
    bool CanNavigate(uint32_t layer);
    // An empty scene on the layer, or null.
    _XUIOBJ* CreateEmptyScene(uint32_t layer);
    // The new-page navigation of the layer's current scene to next, with its
    // end tag; a refused one destroys next and changes nothing else.
    XUIRESULT ReplaceScene(uint32_t layer, _XUIOBJ* next);
    // The control under the pointer (null for none or the canvas itself);
    // the caller's data and local get the point in its space.
    _XUIOBJ* PickUnderPointer(XUIMessageMouse* mouse, tMath::tVector<float, 2>* local);
    XUIRESULT RoutePointerToFocus(uint32_t id, XUIMessageMouse* mouse, int32_t& handled);
    XUIRESULT RouteKey(uint32_t id, XUIMessageInput* input, int32_t& handled);
};

// The canvas instance of an object whose class chain holds XuiCanvas, or null.
XuiCanvas* XuiCanvasFromHandle(_XUIOBJ* hObj);

}  // namespace Xui
