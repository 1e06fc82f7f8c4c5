// What every item of the catch game is: the behaviour behind one
// "ISCatchObjectItemFrame" object, with its kind, its pause and stop flags
// and the hot point that the catch tests use.
#pragma once
#include <cstdint>

#include "GEBase/Math/tVector.h"
#include "xui/Core/XuiTypes.h"

struct XUIMessageTimer;
struct XUIMessageInit;
struct XUIMessage;
struct XUIMessageMouse;

class CatchObjectItemBase {
public:
    // Where MoveAway parks the hot point: outside every test box.
    static constexpr float kParked = -5000.0f;

    virtual ~CatchObjectItemBase() = default;
    virtual int OnCreate() { return 0; }
    // Stops the item's frame timer.
    virtual int OnDestroy();
    virtual int OnTimer(XUIMessageTimer*, int32_t&) { return 0; }
    virtual int OnInit(XUIMessageInit*, int32_t&) { return 0; }
    virtual int OnInitResources(XUIMessage*) { return 0; }
    virtual int OnTimelineEnd(_XUIOBJ*, int32_t&) { return 0; }
    virtual int OnMouseDown(XUIMessageMouse*, int32_t&) { return 0; }
    // The judge box: its corner and its width and height.
    virtual void GetJudgeAAWH(tMath::tVector<float, 3>& corner, tMath::tVector<float, 3>& size) = 0;
    virtual void DoAction(int action) = 0;
    virtual void Pause(int paused) { mPaused = paused; }

    // Binds the item to its frame's object and starts its per-frame timer.
    void Create(_XUIOBJ* obj);
    const tMath::tVector<float, 3>& GetHotPoint() const { return mHotPoint; }
    void MoveAway();

    int mKind = -1;  // 0 normal, 1 effect, 4 physical, 5 clickable
    int mPaused = 0;
    int mStopped = 0;  // set once caught or disappearing
    tMath::tVector<float, 3> mHotPoint{0.0f, 0.0f, 0.0f};
    _XUIOBJ* mObj = nullptr;

protected:
    // Plays the visual range from named frame "from" to "to" on the frame.
    void PlayRange(const char* from, const char* to, const char* current = nullptr);
    // Sets the frame's element show flag directly, without a message.
    void SetShown(int shown);
    // The size of obj's bounds times its scale; false when it has none.
    static bool ScaledBounds(_XUIOBJ* obj, tMath::tVector<float, 3>& size);
    // The frame control's visual, or null.
    _XUIOBJ* Visual() const;
};
