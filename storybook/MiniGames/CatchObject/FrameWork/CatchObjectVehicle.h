// "ISCatchObjectVehicle": the vehicle the player drags between the catch
// game's lanes. A drag moves it within the borders and plays the up or down
// action, a release snaps it to the nearest lane, and the direction keys
// only change its action.
#pragma once
#include "MiniGames/CatchObject/FrameWork/CatchObjectVehicleBase.h"
#include "MiniGames/CatchObject/FrameWork/SimpleTimer.h"
#include "xui/Core/XuiObjectImplBase.h"

class CatchObjectVehicle : public CatchObjectVehicleBase, public XuiObjectImplBase<CatchObjectVehicle> {
public:
    static constexpr const char* kClassName = "ISCatchObjectVehicle";
    static constexpr const char* kBaseClassName = "XuiControl";
    // The result of a key refused while paused or stunned.
    static constexpr XUIRESULT kRefused = XUIRESULT(0x80004005);

    XUIRESULT OnCreate();
    XUIRESULT OnDestroy();
    XUIRESULT OnTimelineEnd(_XUIOBJ* owner, int32_t& handled);
    XUIRESULT OnKeyDown(XUIMessageInput* input, int32_t& handled);
    XUIRESULT OnKeyUp(XUIMessageInput* input, int32_t& handled);
    XUIRESULT OnTimer(XUIMessageTimer*, int32_t&) { return XUI_S_OK; }
    XUIRESULT OnInitResources(XUIMessage* message, int32_t& handled);
    XUIRESULT OnMouseDown(XUIMessageMouse* mouse, int32_t& handled);
    XUIRESULT OnMouseUp(XUIMessageMouse* mouse, int32_t& handled);
    XUIRESULT OnMouseMove(XUIMessageMouse* mouse, int32_t& handled);
    XUIRESULT OnPlayVisual(XUIMessagePlayVisual*, int32_t& handled)
    {
        handled = 1;
        return XUI_S_OK;
    }

    void ActionFinished() override { UpdateByInput(); }
    void UpdateByInput();
    void DoAction(int action) { ChangeAction(action); }
    // Replaces the control's visual; null does nothing.
    void ChangeVisual(const char* name);
    void Reset();
    void Stun_Set(float seconds);
    bool IsStunned() const { return mStun.IsRunning(); }

    // The lane a release at y snaps to.
    static float LaneOf(float y);

    _XUIOBJ* mObj = nullptr;
    SimpleTimer mStun;
    SimpleTimer mSpare;
    tMath::tVector<float, 3> mAnchor{0.0f, 0.0f, 0.0f};
    int mLeft = 0;
    int mRight = 0;
    int mUp = 0;
    int mDown = 0;
    tMath::tVector<float, 3> mStartPosition{0.0f, 0.0f, 0.0f};
    float mStartHotX = 0.0f;
    float mStartHotY = 0.0f;
    int mLastMoveAction = Action_Normal;
    int mResourcesReady = 0;

private:
    void ClearFlags() { mLeft = mRight = mUp = mDown = 0; }
    _XUIOBJ* Outer() const { return XuiGetOuter(m_hObj); }
};
