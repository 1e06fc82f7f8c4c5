// The movable entity of the side-view games: a physics machine of movement
// states, a player controller with its own command container, a table of
// allowed state changes, collision against blocks and terrain during its
// step, a floor query that also stands on blocks, a camera look-ahead and
// the translation of action-script commands.
#pragma once
#include "GE2D/GameObjects/XEntity.h"

// Entity states of characters, as scripts name them.
enum eCharacterState : uint32_t {
    eChState_Idle = 1,
    eChState_Run = 2,
    eChState_Walk = 3,
    eChState_CrouchWalk = 4,
    eChState_CrouchIdle = 5,
    eChState_ChangeLayer = 10,
    eChState_ByVehicle = 13,
    eChState_Wait = 22,
    eChState_PickUp = 24,
    eChState_Say = 29,
    eChState_TeachingBegin = 30,
};

class XCharacter : public rflx::RttiBind<XCharacter, XEntity> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(XCharacter)
    static const rflx::PropDef* _getPropDefs(unsigned* count)
    {
        if (count)
            *count = 0;
        return nullptr;
    }
    // The script class "XCharacter", "getCharacter" on handles and the
    // state names.
    static void _initializeHook();

    XCharacter() = default;
    ~XCharacter() override = default;

    bool initialize(const XInitialParams* params) override;
    bool dealMessage(const XGameMsg& msg) override;
    void renderShadow() override;
    void setCameraForcus(XCamera& camera) override;
    bool changeDirection(eDirection direction) override;
    bool isEntityCollisionNeedDetect(const XEntity* other, unsigned* layer) const override;
    using XEntity::isEntityCollisionNeedDetect;
    bool isTerrainCollisionNeedDetect(unsigned layer) const override;
    bool getStateTransitionInfo(unsigned from, unsigned to) override;
    bool SCMoveCmd_translating(const ScriptCtrData& data, XCtrCmd& out) override;
    bool SCActionCmd_translating(const ScriptCtrData& data, XCtrCmd& out) override;
    bool detectCollision(const Box& box, XCollisionData* data) override;
    bool initialIndividuality() override;

    virtual bool detectTerrainCollision(const Box& box, XCollisionData* data);
    virtual bool detectCameraCollision(const Box&, XCollisionData*) { return false; }
    virtual bool detectEntityCollision(const Box& box, XCollisionData* data);
    // The floor under the box, standing on blocks as well as terrain.
    virtual void getFloorInfo(const Box& box, unsigned layer, const Vec2* move, TerrainInfo* current,
                              TerrainInfo* result);

    // The swept test of a character's box e against a block's box k, backed
    // off, with what overlap remains resolved along the shorter axis; false
    // when they do not meet.
    static bool resolveBlockOverlap(Box e, Box k, const Collision2DInput& input, Collision2DOutput& output);

    // The id of the physics machine's current state, -1 before its first step.
    int physicsState() const;

private:
    // Physics states in which the character takes part in no collision.
    bool collisionOff() const;
};
