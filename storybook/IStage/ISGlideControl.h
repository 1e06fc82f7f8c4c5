// "ISGlideControl": a horizontal strip of small text buttons ("ISGlideButton")
// that a finger slides and that glides on, slows down and snaps like a
// physical object. Its body slides on a prismatic joint inside the nearest
// "ISCullControl", which clips it and whose left edge the buttons snap to.
#pragma once
#include <sigc++/signal.h>

#include <string>
#include <vector>

#include "GEBase/Math/tVector.h"
#include "xui/Core/XuiObjectImplBase.h"

class b2PrismaticJoint;

namespace IStage {

class ISPhysicsControl;

class ISGlideButton : public XuiObjectImplBase<ISGlideButton> {
public:
    static constexpr const char* kClassName = "ISGlideButton";
    static constexpr const char* kBaseClassName = "XuiButton";

    XUIRESULT OnCreate();
    // Snaps a button that the viewport's left edge cuts once the strip rests.
    XUIRESULT OnRender(XUIMessageRender* render, int32_t& handled);
    XUIRESULT OnWantFocus(int32_t* want, int32_t& handled);
    // Emits the button's text; the button base goes on with the press.
    XUIRESULT OnMouseDown(XUIMessageMouse* mouse, int32_t& handled);

    XUIRESULT SetText(const std::string& text);

    sigc::signal<void, std::string> mSigText;
};

class ISGlideControl : public XuiObjectImplBase<ISGlideControl> {
public:
    static constexpr const char* kClassName = "ISGlideControl";
    static constexpr const char* kBaseClassName = "ISPhysicsPolygon";

    static constexpr uint32_t kSelectTimer = 101;
    static constexpr float kButtonPitch = 20.0f;
    static constexpr float kButtonTop = 10.0f;
    static constexpr float kButtonWidth = 20.0f;
    static constexpr float kButtonHeight = 25.0f;
    static constexpr float kMaxX = 160.0f;
    static constexpr float kMinX = -245.0f;

    XUIRESULT OnCreate();
    XUIRESULT OnRender(XUIMessageRender* render, int32_t& handled);
    XUIRESULT OnHittest(XUIMessageHittest* hit, int32_t& handled);
    XUIRESULT OnWantFocus(int32_t* want, int32_t& handled);
    XUIRESULT OnTimer(XUIMessageTimer* timer, int32_t& handled);
    XUIRESULT OnInitResources(XUIMessage* message, int32_t& handled);
    XUIRESULT OnMouseDown(XUIMessageMouse* mouse, int32_t& handled);
    XUIRESULT OnMouseUp(XUIMessageMouse* mouse, int32_t& handled);
    XUIRESULT OnMouseMove(XUIMessageMouse* mouse, int32_t& handled);

    // One button per text, laid out left to right; the joint that holds the
    // strip on its line (null without a body or a viewport).
    b2PrismaticJoint* InitButtons(const std::vector<std::string>& texts);
    void ReflushButtonPosition();
    // Slides the strip by dx pixels unless that leaves its x range.
    void MoveButtonPosition(float dx);
    // The child element under the point (inside the strip's rectangle), or
    // null.
    _XUIOBJ* PickChild(const tMath::tVector<float, 2>& point);
    // Sends the mouse message, at whole pixels, to the child under it; that
    // child or null.
    _XUIOBJ* SendMouseMessage(XUIMessageMouse* mouse, unsigned long id);
    ISPhysicsControl* GetBaseObject();

    template <class T>
    void SetButtonNotify(T* receiver)
    {
        for (ISGlideButton* button : mButtons)
            button->mSigText.connect([receiver](std::string text) { receiver->OnButtonNotify(text); });
    }

    // Not owned: each is a child element of the strip.
    std::vector<ISGlideButton*> mButtons;
};

}  // namespace IStage
