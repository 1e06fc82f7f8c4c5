// A catch item placed in the scene file (fish, debris, treasure): it sits
// where it was put until the factory makes it fall, and is put back there
// when too few are left.
#pragma once
#include "MiniGames/CatchObject/Item/CatchObjectNormal.h"

class CatchObjectClickableItem : public CatchObjectNormal {
public:
    int OnMouseDown(XUIMessageMouse*, int32_t&) override { return 0; }
    int OnTimelineEnd(_XUIOBJ* owner, int32_t& handled) override;
    void DoAction(int action) override;
    // Records the frame's position first: the place a reset puts it back.
    void FirstRun() override;

    tMath::tVector<float, 3> mRecordedPos{0.0f, 0.0f, 0.0f};
    tMath::tVector<float, 3> mHotPointOffset{0.0f, 0.0f, 0.0f};
    int mItemId = 0;          // 0 fish, 1 debris, 2 treasure
    float mFlashTime = 0.0f;  // how long the scene lets it flash before it falls
};
