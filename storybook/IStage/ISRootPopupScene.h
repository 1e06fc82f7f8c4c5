// "ISRootPopupScene": the root scene of a pop-up layer (2, 4 and 8). It keeps
// the book's page and spread changes from its popups, resumes the book when a
// visual-dictionary box returns, and carries the stage's three user timers;
// also the interaction hooks of the stage.
#pragma once
#include "xui/Core/XuiObjectImplBase.h"

struct XUIMessageMessageBoxReturn;

namespace IStage {

class ISRootPopupScene : public XuiObjectImplBase<ISRootPopupScene> {
public:
    static constexpr const char* kClassName = "ISRootPopupScene";
    static constexpr const char* kBaseClassName = "XuiScene";

    // Touches beside the layer's popups go through to the layers beneath: the
    // root is hit only where one of its popups is.
    XUIRESULT OnHittest(XUIMessageHittest* hit, int32_t& handled);
    XUIRESULT OnDestroy();
    XUIRESULT OnWantFocus(int32_t* want, int32_t& handled);
    XUIRESULT OnTimer(XUIMessageTimer* timer, int32_t& handled);
    XUIRESULT OnMsgReturn(XUIMessageMessageBoxReturn* answer, int32_t& handled);
    XUIRESULT OnOtherMessage(XUIMessage* message);

    // What timer 2 runs when its check is due: the badge queue's check.
    static void (*sRewardCheck)();
};

// The user timers 0 to 2 (other indexes do nothing), each with a period of
// one second and a clock of its own. The ticks of timer 2 show the next
// queued badge once its clock has run a second, no speech plays and nothing
// loads.
enum { kISUserTimerCount = 3 };
extern const int GTimerTickInterval[kISUserTimerCount];
extern const int GTimerTickMaxInterval[kISUserTimerCount];
extern int GTimerTickStart[kISUserTimerCount];
extern int GTimerTickCount[kISUserTimerCount];

}  // namespace IStage

// Starts user timer i on the current scene of the popup layer (4) and
// restarts its clock.
void ISUI_SetUserTimerUICheck(int i);
// Kills user timer i there (when there is a scene) and restarts its clock.
void ISUI_KillUserTimerUICheck(int i);
// Restarts the clock of user timer i.
void ISUI_UserTimerUICheck(int i);

// Hooks with no effect: the end of every stage frame, a user interaction, and
// a press on a page.
void ISUI_RunFrameUICheck(int ms);
void ISUI_UserInteractUICheck();
void ISUI_DisableUserInteractUICheck(int disable);
