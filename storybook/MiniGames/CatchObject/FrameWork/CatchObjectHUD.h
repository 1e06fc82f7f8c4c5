// "CatchObjectHUD": the catch game's HUD. Its "HUDBlocker" relays touches to
// the catch scene on the mini-game layer, and the end of every HUD range is
// passed on to that scene, whose states follow the ranges.
#pragma once
#include "xui/Core/XuiObjectImplBase.h"

class CatchObjectBlocker;

namespace IStage {

class CatchObjectHUD : public XuiObjectImplBase<CatchObjectHUD> {
public:
    static constexpr const char* kClassName = "CatchObjectHUD";
    static constexpr const char* kBaseClassName = "MiniGameHUD";

    XUIRESULT OnCreate();
    XUIRESULT OnTimelineStart(_XUIOBJ* owner, int32_t& handled);
    XUIRESULT OnTimelineEnd(_XUIOBJ* owner, int32_t& handled);

    CatchObjectBlocker* mRelay = nullptr;
    // Set once the relay was looked for: a HUD without one is traced once.
    bool mRelaySought = false;
};

}  // namespace IStage
