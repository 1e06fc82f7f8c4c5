// "ISTouchAnimation": the touchable, animated object of a page. Its look is
// its visual's timeline: the idle range "Normal".."EndNormal", idle variants
// "Random0".."Random4" played after a random idle interval, and ranges that
// scripts play by name. A touch becomes a press: through the press signal
// when something is connected, else as a press notification to the page.
#pragma once
#include <sigc++/signal.h>

#include <cstdint>
#include <string>

#include "xui/Core/XuiObjectImplBase.h"

struct XUIMessagePress;
struct XUIMessageHittest;
struct XUIMessagePressRelease;
struct XUIMessagePlayVisual;

namespace IStage {

// Shuffles the n indices in place: for i = 1..n-1, i swaps with
// rand() % (i + 1). The one shuffle of the stage's random choices.
void ISShuffleIndices(int* indices, int n);

// The hit test of a control with a visual: inside the element's rectangle
// the visual's own shape decides; without a visual the rectangle does.
// updateTransform refreshes the world matrix first; refuseZeroWidth misses
// every point of an element without width.
XUIRESULT ISVisualHitTest(_XUIOBJ* control, XUIMessageHittest* hit, bool updateTransform, bool refuseZeroWidth);

class ISTouchAnimation : public XuiObjectImplBase<ISTouchAnimation> {
public:
    static constexpr const char* kClassName = "ISTouchAnimation";
    static constexpr const char* kBaseClassName = "XuiButton";

    enum AnimState {
        State_Idle = 0,
        State_RandomIdle = 1,
        State_Playing = 2,
    };

    // "EnableOverClick", "RandomIntervalBegin", "RandomIntervalEnd".
    static const XUIElementPropDef* _GetPropDef(uint32_t* count);

    // Plays the visual's timeline from the named frame to endName (to the
    // end when absent or not found), once. "Normal" returns to idle and
    // gives 0; a missing visual, timeline or start frame gives 0. 1 when it
    // plays; the new instance id goes to outInstId when given.
    int PlayAnimation(const char* name, const char* endName, int notifyEnd, int backToNormal, int* outInstId);
    // Back to the idle look with a new idle countdown.
    void Idle();
    // Stops counting as playing without touching the visual.
    void Pause();
    // Draws a new idle countdown and forgets the play in progress.
    void ResetIdleTime();
    // Plays one of "Press0".."Press4" picked at random, else "Press" to
    // "EndPress"; 1 when one started.
    int PlayRandomPressAnimation();

    XUIRESULT OnCreate();
    XUIRESULT OnDestroy();
    // The render delegate: the visual, then the children; or the visual
    // alone cut at its rectangle when its ClipChildren is set.
    XUIRESULT OnRender(XUIMessageRender* render, int32_t& handled);
    // Inside the rectangle the visual's own shape decides.
    XUIRESULT OnHittest(XUIMessageHittest* hit, int32_t& handled);
    XUIRESULT OnTimelineEnd(_XUIOBJ* hObj, int32_t& handled);
    XUIRESULT OnTimelineStart(_XUIOBJ* hObj, int32_t& handled);
    XUIRESULT OnInit(XUIMessageInit* init, int32_t& handled);
    XUIRESULT OnTimer(XUIMessageTimer* timer, int32_t& handled);
    XUIRESULT OnInitResources(XUIMessage* message, int32_t& handled);
    XUIRESULT OnMouseDown(XUIMessageMouse* mouse, int32_t& handled);
    XUIRESULT OnMouseUp(XUIMessageMouse* mouse, int32_t& handled);
    XUIRESULT OnPlayVisual(XUIMessagePlayVisual* play, int32_t& handled);
    XUIRESULT OnPress(XUIMessagePress* press, int32_t& handled);
    XUIRESULT OnPressRelease(XUIMessagePressRelease* release, int32_t& handled);

    sigc::signal<void> m_SigPress;
    int32_t m_bEnableOverClick = 0;
    int32_t m_nRandomIntervalBegin = 0;
    int32_t m_nRandomIntervalEnd = 0;
    int m_nAnimState = State_Idle;
    int m_nIdleCountdown = 0;
    int m_bNotifyEnd = 0;
    int m_bBackToNormal = 0;
    // Set while a press or commanded animation plays (state 2).
    int m_bPlaying = 0;
    // The instance id of the running play, -1 when none.
    int m_nAnimInst = -1;
    std::string m_LastAnimation;
    int m_bPointerDown = 0;

private:
    void SetState(int state);
    // Plays "Normal" to "EndNormal"; the play's result.
    XUIRESULT PlayNormal();
    // Bubbles the timeline notification with the state (1 ended, 2 started).
    void BubbleTimelineState(int32_t state);
    // Plays one of the random idle ranges; true when one started.
    bool PlayRandomIdle();
};

}  // namespace IStage
