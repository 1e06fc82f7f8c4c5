// The racer: it runs to the right on its own up to its top speed, changes
// depth layer while up or down is held, and is slowed or stopped by the
// blocks it runs into unless it is invincible. It never jumps.
#pragma once
#include "GE2D/GameObjects/XCharacter.h"
#include "GERender/AnimationController.h"

namespace RacingGame {

class RacingPlayer : public rflx::RttiBind<RacingPlayer, XCharacter>, public anim2d::AnimationSFXHandler {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(RacingPlayer)
    static const rflx::PropDef* _getPropDefs(unsigned* count);
    // The script class "RacingPlayer", "getRacingPlayer" on handles and
    // "setInvincible".
    static void _initializeHook();

    RacingPlayer() = default;
    ~RacingPlayer() override;

    void update(float dt) override;
    bool dealMessage(const XGameMsg& msg) override;
    bool changeDirection(eDirection direction) override;
    float getStateTime(unsigned state, unsigned param) override;
    void onStateExit(unsigned state, unsigned param) override;
    void onStateEnter(unsigned state, unsigned param) override;
    bool getStateTransitionInfo(unsigned from, unsigned to) override;
    bool initialIndividuality() override;
    void postCollision() override;
    void HandleSFXCallback(int& currentSound, int sound, anim2d::AnimationTrack const& track) override;

    // Switching on also times out the items around the racer.
    void setPlayerInvincible(bool on);
    bool isInvincible() const { return invincible; }
    float getAnimSpeedRatio() const;
    // The block's response ("Slow", "Stop") and its collision message; true
    // for any hit, false without a block or output.
    bool onCollideBlockObject(const XEntity* block, const void* collisionOutput);

    int32_t mDirectionWord = 0;
    Vec2 SpeedRange{0.0f, 200.0f};
    float Acceleration = 200.0f;
    float AnimSpeedScale = 1.0f;
    float CollideSpeed = 50.0f;
    bool invincible = false;

protected:
    void onBlockHit(const XObjectID& block, const Collision2DOutput& output) override;
};

}  // namespace RacingGame
