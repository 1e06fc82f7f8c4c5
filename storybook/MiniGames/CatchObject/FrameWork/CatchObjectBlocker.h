// "ISCatchObjectBlocker": a see-through control over the play area that
// hands its touches on to its targets and, while a touch is held, repeats
// its position to them every UI frame as a move, even when it stands still.
#pragma once
#include <vector>

#include "xui/Core/XuiObjectImplBase.h"

class CatchObjectBlocker : public XuiObjectImplBase<CatchObjectBlocker> {
public:
    static constexpr const char* kClassName = "ISCatchObjectBlocker";
    static constexpr const char* kBaseClassName = "XuiControl";

    XUIRESULT OnDestroy();
    XUIRESULT OnInit(XUIMessageInit* init, int32_t& handled);
    XUIRESULT OnTimer(XUIMessageTimer* timer, int32_t& handled);
    XUIRESULT OnMouseDown(XUIMessageMouse* mouse, int32_t& handled);
    XUIRESULT OnMouseUp(XUIMessageMouse* mouse, int32_t& handled);
    XUIRESULT OnMouseMove(XUIMessageMouse* mouse, int32_t& handled);

    void addTargetObject(_XUIOBJ* target) { mTargets.push_back(target); }
    void clearAll() { mTargets.clear(); }
    bool IsHeld() const { return mHeldX != -1.0f || mHeldY != -1.0f; }

    std::vector<_XUIOBJ*> mTargets;
    float mHeldX = -1.0f;
    float mHeldY = -1.0f;
    int mReserved = 0;

private:
    void SendToTargets(uint32_t id, XUIMessageMouse& mouse);
};
