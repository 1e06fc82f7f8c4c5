// Obstacles that levels place: a block that may travel along a motion track
// and that characters stand on and run into, and the block that stands on
// every depth layer. The filter functors pick objects out of an entity
// manager query.
#pragma once
#include "GE2D/BaseObject/IEntityManager.h"
#include "GE2D/GameObjects/XEntity.h"
#include "GERender/AnimationController.h"

#include <string>

class BlockObject : public rflx::RttiBind<BlockObject, XEntity>, public anim2d::AnimationPlaybackEventHandler {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(BlockObject)
    static const rflx::PropDef* _getPropDefs(unsigned* count);

    ~BlockObject() override;
    bool initialize(const XInitialParams* params) override;
    void getLocatedScreen(std::vector<int>& keys) override;
    bool dealMessage(const XGameMsg& msg) override;
    void updateLogic() override;
    void HandleAnimationCallback(anim2d::eAnimationPlaybackEvent event, anim2d::AnimationTrack const& track) override;

    // Seconds the block holds still after a hit; negative: counts nothing.
    float mPauseTimer = 0;

    // Animation played when something runs into the block; its end removes it.
    int32_t CollideAnimateNum = 1;
    // A level flag the block itself does not read.
    bool IsCanBeDestory = false;
    // How a player reacts to running into it: "Slow" or "Stop".
    std::string PlayerResponse = "Slow";
};

// A block on every layer: layer tests shift it by the depth difference.
class AllLayerBlockObject : public rflx::RttiBind<AllLayerBlockObject, BlockObject> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(AllLayerBlockObject)
    static const rflx::PropDef* _getPropDefs(unsigned* count)
    {
        if (count)
            *count = 0;
        return nullptr;
    }

    bool dealMessage(const XGameMsg& msg) override;
    void updateLogic() override;
    void onStateEnter(unsigned state, unsigned param) override;
    bool getStateTransitionInfo(unsigned, unsigned) override { return true; }
    void HandleAnimationCallback(anim2d::eAnimationPlaybackEvent event, anim2d::AnimationTrack const& track) override;
};

class MotionInstance;

// The moving step of an entity on its track, as a block moves: the track
// loops (start mode 0) or stops at its end, the entity's model and box follow
// it and the entity's state becomes 1.
void moveOnTrack(XEntity& entity, MotionInstance& motion, float dt);
// Starts a motion that waits for XGM_StartMotion (start mode 1), from where
// it was paused or from its start; false for any other motion.
bool startWaitingMotion(MotionInstance* motion);

// Accepts a valid object that is the world's player.
class PlayerFilterFunction : public XObjectFilterFunction {
public:
    bool operator()(XObjectID id) override;
};

// Accepts a valid block (of any block class).
class BlockObjectFilterFunction : public XObjectFilterFunction {
public:
    bool operator()(XObjectID id) override;
};

extern PlayerFilterFunction gDefaultPlayerFilterFunction;
extern BlockObjectFilterFunction gDefaultBlockObjectFilterFunction;
