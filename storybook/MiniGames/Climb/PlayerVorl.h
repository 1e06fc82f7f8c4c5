// The climb's player: it climbs the side it hangs on, speeding up, jumps
// across to the other side (and depth layer) at each touch once its script
// allows jumps, is slowed or stopped by blocks, and can be made invincible.
#pragma once
#include "GE2D/GameObjects/XCharacter.h"
#include "GERender/AnimationController.h"

// Entity states of the climb.
namespace VorlStates {
enum : unsigned {
    kStopped = 1,
    kClimbing = 2,
    kTakeOff = 19,
    kFlight = 20,
    kLanding = 21,
    kWaiting = 22,
    kSlowed = 23,
    kState27 = 27,
};
} // namespace VorlStates

class PlayerVorl : public rflx::RttiBind<PlayerVorl, XCharacter>, public anim2d::AnimationSFXHandler {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(PlayerVorl)
    static const rflx::PropDef* _getPropDefs(unsigned* count);
    // "PlayerVorl", its methods and "getVorl" on handles.
    static void _initializeHook();

    PlayerVorl() = default;
    ~PlayerVorl() override;

    bool initialize(const XInitialParams* params) override;
    bool dealMessage(const XGameMsg& msg) override;
    float getStateTime(unsigned state, unsigned param) override;
    void onStateExit(unsigned state, unsigned param) override;
    void onStateEnter(unsigned state, unsigned param) override;
    bool initialIndividuality() override;
    void postCollision() override;
    bool detectCameraCollision(const Box&, XCollisionData*) override { return false; }
    bool detectEntityCollision(const Box& box, XCollisionData* data) override;
    void HandleSFXCallback(int& currentSound, int sound, anim2d::AnimationTrack const& track) override;

    // Jumps across to the other side; false when refused.
    bool jump();
    void enableJump(bool enable) { mJumpEnabled = enable; }
    bool isJumpEnabled() const { return mJumpEnabled; }
    void setPlayerInvincible(bool on);
    bool isInvincible() const { return mInvincible; }
    // Ground under the box on the layer: terrain shapes only.
    bool onGroundTest(const Box& box, unsigned layer, Vec2* move);
    bool onCollideBlockObject(const XEntity* block, const void* collisionOutput);

    bool mJumpEnabled = false;
    // The level gives the tuning; what it leaves out climbs as the level's
    // designers tuned the first climb.
    Vec2 NormalSpeed{0.0f, -100.0f};
    Vec2 MaxSpeed{0.0f, -300.0f};
    Vec2 JumpSpeed{-500.0f, -300.0f};
    float Acceleration = -30.0f;
    bool mInvincible = false;
};
