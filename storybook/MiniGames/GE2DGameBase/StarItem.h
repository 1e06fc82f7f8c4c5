// The collectable star of the world games: it rests or travels along its
// track until the player's box touches it, then plays its collect animation,
// reports itself to the world with XGM_GotItem and leaves when the animation
// ends. XGM_TimeUp makes it uncollectable.
#pragma once
#include "GE2D/GameObjects/PickAbleItem.h"
#include "GERender/AnimationController.h"

class StarItem : public rflx::RttiBind<StarItem, PickAbleItem>, public anim2d::AnimationPlaybackEventHandler {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(StarItem)
    static const rflx::PropDef* _getPropDefs(unsigned* count)
    {
        if (count)
            *count = 0;
        return nullptr;
    }

    ~StarItem() override;
    bool initialize(const XInitialParams* params) override;
    void render() override;
    bool dealMessage(const XGameMsg& msg) override;
    void updateLogic() override;
    void updateNormal(float dt) override;
    // A collected star stays where it was.
    bool updateFlyIntoBackpack(float) override { return false; }
    void startFlyIntoBackpack() override;
    void HandleAnimationCallback(anim2d::eAnimationPlaybackEvent event, anim2d::AnimationTrack const& track) override;

    bool isCollectable() const { return mCollectable; }

    // The level's "param1" (1 when 0 or missing) and "param2".
    int32_t mFirstValue = 1;
    int32_t mSecondValue = 0;
    bool mCollectable = true;
};
