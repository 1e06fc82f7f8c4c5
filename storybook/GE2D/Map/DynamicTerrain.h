// Terrain that levels place as an entity: the entity terrain queries ask
// it through four hooks. The base takes part in none of them, so a plain
// DynamicTerrain is an ordinary entity that game code may extend into
// moving ground, walls or floors.
#pragma once
#include "GE2D/Collision2D.h"
#include "GE2D/GameObjects/XEntity.h"

struct TerrainInfo;

class DynamicTerrain : public rflx::RttiBind<DynamicTerrain, XEntity> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(DynamicTerrain)
    static const rflx::PropDef* _getPropDefs(unsigned* count)
    {
        if (count)
            *count = 0;
        return nullptr;
    }

    bool initialize(const XInitialParams* params) override { return XEntity::initialize(params); }
    void update(float dt) override { XEntity::update(dt); }
    void render() override { XEntity::render(); }
    // Handles no message and passes none on.
    bool dealMessage(const XGameMsg&) override { return false; }

    // Each true when this terrain takes part in the query.
    virtual bool onSpecialGroudTest(const Box&, const Vec2&) { return false; }
    virtual bool getSpecialWallInfo(const Box&, const Vec2&, Vec2&) { return false; }
    virtual bool getSpecialFloorInfo(const Box&, const Vec2&, TerrainInfo&) { return false; }
    virtual bool dealSpecialCollision(const Box&, const Collision2DInput&, Collision2DOutput&) { return false; }
};
