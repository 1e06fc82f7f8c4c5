// A collectable of a level: while it rests it may show an effect animation
// when the player touches it; collected, it flies into the backpack near the
// top left of the screen in one second and leaves the level.
#pragma once
#include "GE2D/BaseObject/IEntityManager.h"
#include "GE2D/GameObjects/XEntity.h"
#include "GEBase/Math/TAnimatedInterpolator.h"

// The backpack, in screen pixels.
extern const tMath::tVector<float, 2> gConstScreenDestPosi;

class PickAbleItem : public rflx::RttiBind<PickAbleItem, XEntity> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(PickAbleItem)
    static const rflx::PropDef* _getPropDefs(unsigned* count)
    {
        if (count)
            *count = 0;
        return nullptr;
    }

    ~PickAbleItem() override;
    bool initialize(const XInitialParams* params) override;
    void update(float dt) override;
    void render() override;
    RenderParams getRenderParams() override;
    UpdaterParams getUpdaterParams() override;
    // An item keeps the screen cell it was registered in.
    void refreshScreenID() override {}

    virtual void updateNormal(float dt);
    virtual bool updateFlyIntoBackpack(float dt);
    virtual void updateFlyOutBackpack(float) {}
    virtual void renderFlyIntoBackpack();
    virtual void renderFlyOutBackpack() {}
    virtual void addSample();
    virtual void startFlyIntoBackpack();

    // Drawing in screen pixels and back to the world camera's view.
    void beginRender();
    void endRender();

    int getFlyState() const { return mFlyState; }
    anim2d::AnimatedModel2D* getEffectModel() const { return mEffectModel; }

    tMath::TAnimatedInterpolator<Vec2> mPositionTrack;
    tMath::TAnimatedInterpolator<float> mScaleTrack;
    int32_t mFlyState = 0;
    float mFlyTime = 0;
    float mFlyDuration = 1.0f;
    anim2d::AnimatedModel2D* mEffectModel = nullptr;
    int32_t mEffectAnimation = -1;
};

// Accepts a valid item (of any item class).
class PickAbleItemFilterFunction : public XObjectFilterFunction {
public:
    bool operator()(XObjectID id) override;
};

extern PickAbleItemFilterFunction gDefaultPickAbleItemFilterFunction;
