// The runner of the jungle rush: it runs to the right on its own, speeding up
// to its top speed, jumps when the screen is touched, stumbles through the
// blocks it hits and, while invincible, neither jumps nor stumbles.
#pragma once
#include "GE2D/GameObjects/XCharacter.h"

namespace RezaveDuve {

class Pim : public rflx::RttiBind<Pim, XCharacter> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(Pim)
    static const rflx::PropDef* _getPropDefs(unsigned* count);
    // The script class "JunglePim", "getJunglePim" on handles and
    // "setPlayerVorlInvincible".
    static void _initializeHook();

    Pim() = default;
    ~Pim() override = default;

    void update(float dt) override;
    bool dealMessage(const XGameMsg& msg) override;
    bool changeDirection(eDirection direction) override;
    bool isEntityCollisionNeedDetect(const XEntity* other, unsigned* layer) const override;
    using XCharacter::isEntityCollisionNeedDetect;
    float getStateTime(unsigned state, unsigned param) override;
    void onStateExit(unsigned state, unsigned param) override;
    void onStateEnter(unsigned state, unsigned param) override;
    bool getStateTransitionInfo(unsigned from, unsigned to) override;
    bool initialIndividuality() override;
    void postCollision() override;
    bool detectCameraCollision(const Box&, XCollisionData*) override { return false; }
    bool detectEntityCollision(const Box& box, XCollisionData* data) override;

    // From the run and landing states only, and never while invincible.
    void jump();
    // Switching on also times out the items around the runner.
    void setPlayerInvincible(bool on);
    bool isInvincible() const { return invincible; }
    float getAnimSpeedRatio() const;

    Vec2 SpeedRange{0.0f, 200.0f};
    float Acceleration = 200.0f;
    float AnimSpeedScale = 1.0f;
    float JumpSpeed = -300.0f;
    float CollideSpeed = 50.0f;
    bool invincible = false;
};

}  // namespace RezaveDuve
