// The stage's small button classes that pages, popups and the HUD place in
// their scene files:
// - "ISButton": a text button that reports presses through two signals
//   before its press visual starts, and whose text and size code can set;
// - "ISAutoButton": plays its whole press range and reports the release at
//   the range's end, not when the finger lifts;
// - "ISIndicatorButton": hands the end of its visual's animation to its
//   parent (the indicator scene).
#pragma once
#include <sigc++/signal.h>

#include <cstdint>

#include "xui/Core/XuiObjectImplBase.h"

struct XUIMessagePress;
struct XUIMessageHittest;

namespace Xui {
class XuiTextPresenter;
}

namespace IStage {

class ISButton : public XuiObjectImplBase<ISButton> {
public:
    static constexpr const char* kClassName = "ISButton";
    static constexpr const char* kBaseClassName = "XuiButton";

    XUIRESULT OnCreate();

    // Sends the text to the control; the send's result.
    XUIRESULT SetText(const char* text);
    // The control's text; null when it does not answer.
    const char* GetText();
    // Resizes the button and the text presenter of its visual alike.
    void SetBounder(float width, float height);
    // Remembers the first child of the visual that is a text presenter;
    // without a visual nothing changes.
    void FindViusalTextHandle();

    // Draws nothing and leaves the message to the button base.
    XUIRESULT OnRender(XUIMessageRender* render, int32_t& handled);
    XUIRESULT OnHittest(XUIMessageHittest* hit, int32_t& handled);
    XUIRESULT OnSetFocus(_XUIOBJ* other, int32_t& handled);
    XUIRESULT OnKillFocus(_XUIOBJ* other, int32_t& handled);
    XUIRESULT OnInitResources(XUIMessage* message, int32_t& handled);
    XUIRESULT OnMouseDown(XUIMessageMouse* mouse, int32_t& handled);
    XUIRESULT OnSetEnableState(int32_t enabled, int32_t& handled);

    sigc::signal<void> m_SigPress;
    sigc::signal<void, ISButton*> m_SigPressWithButton;
    Xui::XuiTextPresenter* m_pTextPresenter = nullptr;

private:
    XUIRESULT FocusChanging(_XUIOBJ* other, int32_t gaining);
};

class ISAutoButton : public XuiObjectImplBase<ISAutoButton> {
public:
    static constexpr const char* kClassName = "ISAutoButton";
    static constexpr const char* kBaseClassName = "XuiButton";

    XUIRESULT OnTimelineEnd(_XUIOBJ* hObj, int32_t& handled);
    XUIRESULT OnMouseUp(XUIMessageMouse* mouse, int32_t& handled);
    XUIRESULT OnPress(XUIMessagePress* press, int32_t& handled);
    // PressRelease is the button base's: an enabled button reports it.
};

class ISIndicatorButton : public XuiObjectImplBase<ISIndicatorButton> {
public:
    static constexpr const char* kClassName = "ISIndicatorButton";
    static constexpr const char* kBaseClassName = "XuiButton";

    XUIRESULT OnTimelineEnd(_XUIOBJ* hObj, int32_t& handled);
};

}  // namespace IStage
