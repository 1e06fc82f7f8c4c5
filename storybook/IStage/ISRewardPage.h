// The reward pages: badge and level pop-ups shown one at a time from the
// reward queue, each for about a second.
#pragma once
#include "xui/Core/XuiObjectImplBase.h"

namespace IStage {

struct _rdparams_;

// The reward pop-ups alive: counted up at creation, down at destruction.
extern int GActivedRewardPageCount;

// "ISRewardPage": a stage message box that closes by itself a second after
// it has arrived (each press takes 800 ms off) and, when it has left, brings
// up the next queued request.
class ISRewardPage : public XuiObjectImplBase<ISRewardPage> {
public:
    static constexpr const char* kClassName = "ISRewardPage";
    static constexpr const char* kBaseClassName = "ISMessageBox";

    static XUIRESULT CreateInstance(_XUIOBJ* hObj, void** instance)
    {
        return CreateTaggedInstance(hObj, instance, "IStage/ISRewardPage.h");
    }

    XUIRESULT OnCreate();
    XUIRESULT OnDestroy();
    XUIRESULT OnNotifyPress(_XUIOBJ* source, int32_t& handled);
    XUIRESULT OnTimelineEnd(_XUIOBJ* hObj, int32_t& handled);
    XUIRESULT OnTimer(XUIMessageTimer* timer, int32_t& handled);

    // Milliseconds of frame time on screen since the arrival.
    int mElapsed = 0;
};

// Shows the request as a reward box on its parent: the current spread's
// visual prefix, its texts, and the badge alert unless it is quiet. The
// show's result.
XUIRESULT _ISShowRewardPage(const _rdparams_& request);

}  // namespace IStage

// Shows the front request of the reward queue when no reward pop-up is alive;
// it leaves the queue only once shown.
void ISUI_CheckRewardPagePopupEvent();
